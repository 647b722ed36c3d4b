/*
 * Shows the question list of a running interview and ends with OK once a row the interview may
 * jump to has been chosen. The list is made during control creation, filled and placed on the
 * current position in OnInitDialog, and read in OnOK, which translates the row into an engine
 * position for m_position. A refused row leaves the dialog open with the reason in the status
 * line.
 */
#include "authoring/fastentry/MasqueGotoDlg.h"

#include <wx/utils.h>

#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryRules.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

constexpr unsigned kIdsGotoCaption = 64405;
constexpr unsigned kIdsGotoCancel = 64408;
constexpr unsigned kIdsGotoNotReached = 64411;

// The caption and Cancel in the program's language, from its string table.
std::string Text(unsigned id, const char* french) {
  std::string text;
  // An id the string table cannot supply falls back to the French text.
  return platform::strings::LoadString(id, text) ? text : std::string(french);
}

ui::CDialogTemplate GotoTemplate() {
  ui::CDialogTemplate t;
  t.id = CMasqueGotoDlg::IDD;
  t.caption = Text(kIdsGotoCaption, "Aller \xC3\xA0 question");
  t.cx = 355;
  t.cy = 188;
  // OK on a question not reached yet says why on the line left of the buttons.
  t.controls = {{CMasqueGotoDlg::IDC_LIST, ui::CtrlKind::Custom, "", 7, 7, 341, 148, 0},
                {CMasqueGotoDlg::IDC_STATUS, ui::CtrlKind::Static, "", 7, 169, 226, 10, 0},
                {IDOK, ui::CtrlKind::Button, "OK", 239, 167, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, ui::CtrlKind::Button, Text(kIdsGotoCancel, "Annuler"), 298, 167, 50, 14, 0}};
  return t;
}

}  // namespace

CMasqueGotoDlg::CMasqueGotoDlg(CMasqueSaisie* engine, bool listMode, wxWindow* parent)
    : CDialog(GotoTemplate(), parent), m_engine(engine), m_listMode(listMode) {}

wxWindow* CMasqueGotoDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  // OnInitDialog and OnOK use m_list without a test, so it has to be created here first.
  m_list = new CFastEntryList(parent, wxID_ANY);
  return m_list;
}

bool CMasqueGotoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list->SetupColumns();
  m_list->FillAll(m_engine, m_listMode, true);
  m_list->SetContextMenu(false);
  // The list's keys are the dialog's here: Enter is OK.
  m_list->SetSendsKeys(false);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
  // Another choice: the reason given for the last one goes.
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    SetDlgItemText(IDC_STATUS, "");
    e.Skip();
  });
  // Without an engine, or without a row for the position, row is -1 and nothing is selected at
  // first.
  const long row = m_engine ? m_list->RowOfSlot(m_engine->m_currentPosition) : -1;
  if (row >= 0) {
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(row);
  }
  SetInitialFocus(m_list);
  return false;
}

void CMasqueGotoDlg::OnOK() {
  const long row = m_list->SelectedRow();
  if (row < 0 || !m_engine) return;
  const int position = m_list->SlotOfRow(row);
  if (!GotoAccepts(*m_engine, position, m_freeJump)) {
    const int blocking = GotoBlockingSlot(*m_engine, position, m_freeJump);
    const CQuestionnaire* q = m_engine->GetQuestionnaire();
    std::string name;
    // With no blocking slot the name stays empty, and the message appears without a shortcut.
    if (blocking >= 0 && q) name = q->GetQuestion(m_engine->GetReponse(blocking).GetQuestionIndex()).GetShortcut();
    std::string text = Text(kIdsGotoNotReached, "Question pas encore atteinte : r\xC3\xA9pondez d'abord \xC3\xA0 %s.");
    // Replaced by a search and not by a printf-style call, so a translation without %s is shown as
    // it stands.
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    SetDlgItemText(IDC_STATUS, text);
    wxBell();
    return;
  }
  // Written after the check, so a refusal or Cancel leaves the value from before, -1 unless the
  // caller changed it.
  m_position = position;
  EndDialog(IDOK);
}

std::string CMasqueGotoDlg::GetStatusText() const { return GetDlgItemText(IDC_STATUS); }

}  // namespace duvodi
