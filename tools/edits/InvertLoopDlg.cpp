/*
 * Lets the user pick a question and one of the loops around it, then passes both to
 * CMergeSurveyInvert. Each combo row carries its question index as client data, and that index,
 * not the row number, is what reaches the engine. Choosing a target refills the loop list, so the
 * loop on offer belongs to the current target. The combos are built by CreateCustomControl and
 * must exist before OnInitDialog fills them.
 */
#include "tools/edits/InvertLoopDlg.h"

#include <wx/bmpcbox.h>
#include <wx/utils.h>

#include <cstdint>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "tools/dataops/MergeSurveyInvert.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;
using Dlg = CInvertLoopDlg;

namespace {

CDialogTemplate InvertTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Inverser boucle";
  t.cx = 362;
  t.cy = 138;
  // Labels sit 3 units below the top of their field to line up with its text: the field at 7 has
  // its label at 10.
  auto label = [](const char* text, int y) { return CDialogControl{IDC_STATIC, CtrlKind::Static, text, 7, y + 3, 90, 10, 0}; };
  t.controls = {label("Question cible :", 7),
                {Dlg::IDC_TARGET, CtrlKind::Custom, "", 100, 7, 255, 14, 0},
                label("Raccourci cible:", 27),
                {Dlg::IDC_TARGET_SHORTCUT, CtrlKind::Edit, "", 100, 27, 255, 12, 0},
                label("Boucle à inverser:", 47),
                {Dlg::IDC_LOOP, CtrlKind::Custom, "", 100, 47, 255, 14, 0},
                label("Raccourci de la boucle:", 67),
                {Dlg::IDC_LOOP_SHORTCUT, CtrlKind::Edit, "", 100, 67, 255, 12, 0},
                {Dlg::IDC_HIDE, CtrlKind::CheckBox, "Rendre les questions sources invisibles à l'analyse", 7, 89, 348,
                 10, 0},
                {IDOK, CtrlKind::Button, "OK", 247, 117, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 305, 117, 50, 14, 0}};
  return t;
}

// Turns the selected row back into a question index, or -1 when there is no combo or no selection.
// The row number will not do: the first row of the loop list may well stand for question 12.
int IndexOfSelection(const wxBitmapComboBox* combo) {
  if (!combo || combo->GetSelection() == wxNOT_FOUND) return -1;
  return static_cast<int>(
      reinterpret_cast<std::intptr_t>(combo->GetClientData(static_cast<unsigned>(combo->GetSelection()))));
}

// The index itself is stored in the client data pointer, so it points to no memory and there is
// nothing to free. The icon is set second because it needs the row number that Append returns.
void AppendQuestion(wxBitmapComboBox& combo, const duvodi::CUtilArbre& icons, const CQuestion& q, int index) {
  const unsigned at = static_cast<unsigned>(combo.Append(wxString::FromUTF8(q.GetShortcut()), wxNullBitmap,
                                                         reinterpret_cast<void*>(static_cast<std::intptr_t>(index))));
  icons.SetComboItemImage(combo, at, duvodi::GetQuestionImageIndex(q));
}

}  // namespace

CInvertLoopDlg::CInvertLoopDlg(CToolsData& data, wxWindow* parent)
    : CDialog(InvertTemplate(), parent), m_data(data), m_targetIcons(std::make_unique<duvodi::CUtilArbre>()),
      m_loopIcons(std::make_unique<duvodi::CUtilArbre>()) {}

// Defined here, where CUtilArbre is a complete type. The header only declares it, and unique_ptr
// cannot delete an incomplete type.
CInvertLoopDlg::~CInvertLoopDlg() = default;

// Serves the two Custom entries of the template. The target combo is recognised by its id and any
// other id is taken as the loop combo, so a third custom control would need its own branch.
wxWindow* CInvertLoopDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  auto* combo = new wxBitmapComboBox(parent, WxIdOf(control.id), "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxCB_READONLY);
  if (control.id == IDC_TARGET) {
    m_target = combo;
    combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTargetChanged(); });
  } else {
    m_loop = combo;
  }
  return combo;
}

bool CInvertLoopDlg::OnInitDialog() {
  // The image lists are attached before any row is added, since the rows refer to their icons by
  // number. The loop list gets no rows here; it waits for a target to be chosen.
  m_targetIcons->SetComboImageList(*m_target);
  m_loopIcons->SetComboImageList(*m_loop);
  if (const CQuestionnaire* q = m_data.GetQuestionnaire())
    for (int i = 0; i < q->GetNbreQuestion(); ++i) AppendQuestion(*m_target, *m_targetIcons, q->GetQuestion(i), i);
  return CDialog::OnInitDialog();
}

void CInvertLoopDlg::OnTargetChanged() {
  // Cleared before anything can return, so a loop of the previous target never stays on offer. For
  // enclosing loops 9 then 4, innermost first, the rows become 4, then 9.
  m_loop->Clear();
  const CQuestionnaire* q = m_data.GetQuestionnaire();
  const int target = IndexOfSelection(m_target);
  if (!q || target < 0) return;
  CListe loops;
  q->IsQuestionInLoop(target, loops);
  // The enclosing loops come innermost first; the list shows the outermost first.
  for (int k = loops.GetSize() - 1; k >= 0; --k) {
    const int loop = loops.GetAt(k);
    if (loop >= 0 && loop < q->GetNbreQuestion()) AppendQuestion(*m_loop, *m_loopIcons, q->GetQuestion(loop), loop);
  }
}

// The two combos are not exchanged here; OnOK reads their selection directly.
void CInvertLoopDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_TARGET_SHORTCUT, m_targetShortcut);
  ui::DDX_Text(dx, IDC_LOOP_SHORTCUT, m_loopShortcut);
  ui::DDX_Check(dx, IDC_HIDE, m_hide);
}

void CInvertLoopDlg::OnOK() {
  if (!UpdateData(true)) return;
  const int target = IndexOfSelection(m_target);
  const int loop = IndexOfSelection(m_loop);
  if (target < 0) {
    AfxMessageBox(EditText(61572), MB_OK);
    return;
  }
  // This also stops a target that lies in no loop, because its loop list is empty and nothing can
  // be selected.
  if (loop < 0) {
    AfxMessageBox(EditText(64100), MB_OK);
    return;
  }
  CMergeSurveyInvert engine;
  std::string error;
  bool ok = false;
  {
    wxBusyCursor busy;
    ok = engine.InvertLoop(m_data, target, m_targetShortcut, loop, m_loopShortcut, m_hide != 0, error);
  }
  // The engine's message is shown and the dialog stays open with the choices intact.
  if (!ok) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace nuvratools
