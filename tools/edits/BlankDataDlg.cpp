/*
 * Empties the answers of chosen questions in a selection of interviews. The question picker fills
 * m_chosen and the tree, while m_selection holds the interview criteria. OK turns those criteria
 * into interview ids, asks for confirmation, then passes the ids and m_chosen to
 * CMergeSurvey::BlankAnswers. m_result keeps what the engine returned, and the dialog closes when
 * that is not negative.
 */
#include "tools/edits/BlankDataDlg.h"

#include <wx/treectrl.h>
#include <wx/utils.h>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"
#include "tools/edits/QuestionPickers.h"
#include "tools/shell/GaugeDlg.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// The tree control owns its item data and deletes it with the item, so these are created with new
// and not freed here.
struct CChosenItem : wxTreeItemData {
  explicit CChosenItem(int i) : index(i) {}
  int index;
};

CDialogTemplate BlankTemplate() {
  CDialogTemplate t;
  t.id = CBlankDataDlg::IDD;
  t.caption = "Filtre supplémentaire";
  t.cx = 374;
  t.cy = 288;
  t.controls = {{IDC_STATIC, CtrlKind::GroupBox, "Questions", 7, 7, 360, 180, 0},
                {CBlankDataDlg::IDC_TREE, CtrlKind::TreeView, "", 14, 19, 320, 160, 0},
                {CBlankDataDlg::IDC_CHOOSE, CtrlKind::Button, "...", 340, 19, 20, 14, 0}};
  CInterviewSelectionGroup::AddControls(t.controls, 7, 192, 360, "Interviews terminées seulement");
  // The filter is typed in the questionnaire's script language.
  for (CDialogControl& c : t.controls) {
    // Clears the read-only bit alone and keeps the other styles. The loop has to follow
    // AddControls, which appends the controls it looks for.
    if (c.id == CInterviewSelectionGroup::kFilter) c.style &= ~ui::kCtrlReadOnly;
    if (c.id == CInterviewSelectionGroup::kFilterButton) c.style |= ui::kCtrlHidden;
  }
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 259, 267, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 317, 267, 50, 14, 0});
  return t;
}

}  // namespace

CBlankDataDlg::CBlankDataDlg(CToolsData& data, wxWindow* parent)
    : CDialog(BlankTemplate(), parent), m_data(data), m_icons(std::make_unique<duvodi::CUtilArbre>()) {
  MapCommand(IDC_CHOOSE, [this] { OnChooseQuestions(); });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
}

CBlankDataDlg::~CBlankDataDlg() = default;

bool CBlankDataDlg::OnInitDialog() {
  m_tree = Item<wxTreeCtrl>(IDC_TREE);
  if (m_tree) {
    m_tree->SetWindowStyleFlag(wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_NO_LINES | wxBORDER_SUNKEN);
    m_icons->SetTreeImageList(*m_tree);
    // The root is hidden and serves as the parent that OnChooseQuestions appends to.
    m_tree->AddRoot("");
  }
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  return ok;
}

void CBlankDataDlg::DoDataExchange(ui::CDataExchange& dx) { m_selection.Exchange(dx); }

void CBlankDataDlg::OnChooseQuestions() {
  CSelQuestionsDlg picker(m_data, GetSafeHwnd());
  picker.m_filter = 0;
  picker.m_chosen = m_chosen;
  if (picker.DoModal() != IDOK) return;
  m_chosen = picker.m_chosen;
  // The earlier picks stay in the tree; the blanking takes the last one.
  const CQuestionnaire& q = *m_data.GetQuestionnaire();
  // Picking questions 2 and 5, then 5 alone, leaves three rows in the tree but m_chosen holding
  // just 5.
  for (int index : m_chosen) {
    const CQuestion& question = q.GetQuestion(index);
    const int image = duvodi::GetQuestionImageIndex(question);
    m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(question.GetShortcut()), image, image,
                       new CChosenItem(index));
  }
}

void CBlankDataDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_chosen.empty()) {
    AfxMessageBox(EditText(61572), MB_OK);
    return;
  }
  wxWindow* self = GetSafeHwnd();
  // The dialog stays disabled through selection, confirmation and blanking, so every way out from
  // here on must enable it again.
  self->Disable();
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(m_data, ids)) {
    self->Enable();
    return;
  }
  if (AfxMessageBox(EditText(64231, {std::to_string(ids.size())}), MB_OKCANCEL | MB_DEFBUTTON2) != IDOK) {
    self->Enable();
    return;
  }
  CMergeSurvey engine;
  {
    // The block destroys the gauge before the dialog is enabled and a message is shown. The engine
    // keeps a pointer to the gauge, so it must not run again after the block.
    CGaugeDlg gauge(self);
    gauge.SetText(EditText(64232));
    engine.SetProgress(&gauge);
    m_result = engine.BlankAnswers(m_data, ids, m_chosen);
  }
  self->Enable();
  // A failure wrote nothing: the dialog stays with the reason.
  if (m_result < 0) {
    AfxMessageBox(engine.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Zero rewritten interviews is not a failure: nothing is reset, but the count is still reported
  // and the dialog closes.
  if (m_result > 0 && m_data.GetSourceType() == CToolsData::questionnaireFile) m_data.ResetInvertedDB();
  AfxMessageBox(EditText(64230, {std::to_string(m_result)}), MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
