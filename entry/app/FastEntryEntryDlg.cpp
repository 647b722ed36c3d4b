/*
 * Keys and browses stored interviews through a list of ids and a 1-based position; a position
 * outside the list means a new interview. SetUpBrowsing supplies the list and the data source, so
 * it comes before the dialog is shown. An interview is read into an engine and its answers are
 * copied as a snapshot; comparing the two later decides whether leaving asks to save. Filters
 * narrow the current list, keep earlier lists on a stack for undoing, and leave the full list
 * alone. The store is opened anew for each operation and released at its end.
 */
#include "entry/app/FastEntryEntryDlg.h"

#include <algorithm>
#include <ctime>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryMessages.h"
#include "entry/app/EntryDialogs.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/Survey.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/GaugeDlg.h"

namespace nuvraentry {

namespace ui = platform::ui;
using platform::strings::LoadString;

namespace {

// Local time as a day number plus the fraction of the day gone by: 18:00:00 is 64800 seconds, so
// it adds 64800 / 86400 = 0.75. The struct tm counts years from 1900 and months from 0, hence the
// two offsets.
CInterviewTime Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const long days = nuvdate::DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return CInterviewTime::Valid(static_cast<double>(days) + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0);
}

}  // namespace

CFastEntryEntryDlg::CFastEntryEntryDlg(CQuestionnaire* questionnaire, wxWindow* parent)
    : CFastEntryDlg(questionnaire, parent), m_page(parent) {}

CFastEntryEntryDlg::~CFastEntryEntryDlg() = default;

// Both lists start out equal and part later, when a filter replaces the current one. The position
// is 1-based: with 5 ids, 5 loads the last interview and 6 starts a new one.
void CFastEntryEntryDlg::SetUpBrowsing(nuvratools::CToolsData* source, const std::vector<std::int32_t>& ids, int position,
                                       std::int32_t agent) {
  m_browseMode = true;
  m_source = source;
  m_fullList = m_currentList = ids;
  m_position = position;
  m_agentId = agent;
}

bool CFastEntryEntryDlg::OnInitDialog() {
  // The bar exists before the first interview is loaded.
  const bool result = CFastEntryDlg::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  SetWindowText("Fast Entry");
  if (wxWindow* cancel = m_bottom->FindWindow(wxID_CANCEL)) cancel->SetLabel(wxString::FromUTF8(LoadString(IDS_CANCEL)));
  UpdateBar();
  // The shortcut menu of this program, on the list; its commands on the form.
  m_list->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
    // HitTest gives -1 when the click falls below the last row, and the menu still opens. The
    // point is relative to the list, so it is turned into screen coordinates before another window
    // uses it.
    int flags = 0;
    ShowMenu(m_list->HitTest(e.GetPosition(), flags), m_list->ClientToScreen(e.GetPosition()));
  });
  m_bottom->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { GoToNumber(); });
  // Leaving the form with OK or the close box offers to save the interview.
  if (wxWindow* ok = m_bottom->FindWindow(wxID_OK))
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
  // ApplyFilterResult posts this message when a filter keeps nothing.
  ui::BindMessage(*window, duvodi::fastentry::kFilterEmpty, [](ui::WPARAM, ui::LPARAM) -> ui::LRESULT {
    AfxMessageBox(IDS_FILTER_EMPTY, MB_OK);
    return 0;
  });
  return result;
}

// Outside browse mode the form closes without asking. In browse mode a refusal from
// CanLeaveInterview, such as Cancel or a failed save, keeps it open.
void CFastEntryEntryDlg::OnOK() {
  if (!m_browseMode || CanLeaveInterview()) CloseForm(true);
}

void CFastEntryEntryDlg::OnCancel() { OnOK(); }

// The question comes up only for an interview that differs from its snapshot, and every answer but
// Yes keeps the form open. Nothing is saved on this path.
void CFastEntryEntryDlg::CancelForm() {
  if (m_engine && IsChanged() &&
      AfxMessageBox(ui::FileText(ui::ProgramSpeaksFrench(), IDS_ABANDON_INTERVIEW), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  CloseForm(false);
}

std::string CFastEntryEntryDlg::GetPositionText() const {
  return m_bottom ? m_bottom->GetPositionText() : std::string();
}

void CFastEntryEntryDlg::UpdateBar() {
  if (m_bottom) m_bottom->UpdateNavigation();
}

bool CFastEntryEntryDlg::ConfirmDeleteInterview() {
  return AfxMessageBox(IDS_DELETE_INTERVIEW, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Gives back an opened store, or null once the reason has been shown, so callers just return on
// null without a message of their own.
std::unique_ptr<CDBStructureVirtual> CFastEntryEntryDlg::OpenStore(bool readOnly) {
  std::string why;
  auto store = m_source ? CreateEntryStore(*m_source, &why) : nullptr;
  if (!store) {
    AfxMessageBox(why, MB_OK);
    return nullptr;
  }
  if (!store->Open(readOnly)) {
    AfxMessageBox(store->GetLastError(), MB_OK);
    return nullptr;
  }
  // This tests the form's m_readOnly and not the argument: ordinary loads and filters also pass
  // true, yet only a survey opened for looking at is read without mapping.
  if (m_readOnly) ReadWithoutMapping(*store);
  return store;
}

// Reads into a fresh engine, so the one on show stays untouched until the outcome is known. A
// failed first load closes the form; a failed later one leaves it open and empty, so the clerk can
// move on. With `advance` false the question selected before is selected again where possible.
void CFastEntryEntryDlg::LoadInterviewAtPosition(bool advance) {
  if (InNewInterview()) {
    StartInterview();
    UpdateBar();
    return;
  }
  const int kept = m_engine ? m_engine->m_currentPosition : 0;
  auto engine = std::make_unique<CMasqueSaisie>(m_questionnaire);
  // InNewInterview has already ruled out positions below 1 and past the end, so position 1 maps to
  // index 0 without a further check.
  const std::int32_t id = m_currentList[static_cast<std::size_t>(m_position - 1)];
  bool read = false;
  if (id != -1) {
    if (auto store = OpenStore(true)) {
      read = store->ReadMasque(*engine, id, true);
      // A file held, damaged or gone is said as such; a missing interview
      // keeps the program's own sentence.
      if (!read && store->GetLastCase() != platform::jet::FailCase::kOther)
        AfxMessageBox(store->GetLastError(), MB_OK);
      else if (!read)
        AfxMessageBox(IDS_CANNOT_READ, MB_OK);
    }
  }
  if (!read && !m_shown) {
    // Modify of an interview that cannot be read: the message said why, and
    // the form closes rather than open empty.
    m_engine.reset();
    m_list->DeleteAllItems();
    m_bottom->ResetPages();
    // CallAfter delays the close until the running handler has returned, so the form is not torn
    // down from inside its own loading code.
    GetSafeHwnd()->CallAfter([this] { CloseForm(false); });
    return;
  }
  if (!read) {
    // No list click may reach a response the empty engine does not have.
    m_engine = std::move(engine);
    m_list->DeleteAllItems();
    m_bottom->ResetPages();
    // The snapshot is taken of the empty engine, so IsChanged answers false and leaving this
    // position does not offer to save it.
    TakeSnapshot();
    UpdateBar();
    return;
  }
  if (advance) {
    LoadInterview(std::move(engine));
  } else {
    // The count is taken before the move, because `engine` is null afterwards. A kept position of
    // 7 is not restored in an interview with 5 responses.
    const int end = engine->GetNbreReponse();
    LoadInterview(std::move(engine));
    // The same question stays selected when this interview reaches it.
    if (kept >= 0 && kept < end && m_engine->GetReponse(kept).EstTypeReponseLisible()) {
      // The engine's position and the list's selected row are set together, so both name the same
      // question.
      m_engine->m_currentPosition = kept;
      SelectResponseRow(kept);
    }
  }
  m_shown = true;
  // Taken after the load and the selection, so whatever loading itself did to the responses does
  // not count as the clerk's change.
  TakeSnapshot();
  UpdateBar();
}

// Stores the interview and returns true only once it is written. Without an engine, or in a
// read-only form, it returns false silently; the failures further down show a message.
bool CFastEntryEntryDlg::SaveInterview(bool completed) {
  if (!m_engine || m_readOnly) return false;
  auto store = OpenStore(false);
  if (!store) return false;
  // Worked out before the lists change: adding the new id below makes InNewInterview answer false.
  const bool isNew = InNewInterview();
  std::int32_t id = 0;
  // Only a new interview gets an end time here, so modifying a stored one does not move it. It is
  // set before the engine is copied, or the written copy would lack it.
  if (isNew) m_engine->SetEndTime(Now());
  else id = m_currentList[static_cast<std::size_t>(m_position - 1)];
  // Written as a fresh walk with the answers given leaves it: the kept later
  // answers the walk still reaches are taken, those it skips are not.
  CMasqueSaisie written(*m_engine);
  // The walk forward happens on a copy, so the form's engine keeps its place and its responses
  // whether the write succeeds or not.
  written.AvancerReponsesGardees();
  // Either the engine's own flag or the caller's can ask for completed, but a walk that still
  // lacks answers overrules both: `completed` true with IsIncomplete true is stored as not
  // completed.
  const bool done = (m_engine->IsCompleted() || completed) && !written.IsIncomplete();
  bool stored = false;
  {
    CWaitingForFile waiting(GetSafeHwnd());
    stored = store->WriteMasque(*m_questionnaire, written, id, m_engine->GetSeed(), m_engine->GetAgentId(), done, false);
  }
  if (!stored) {
    // The interview stays in the form: the clerk may save it again.
    AfxMessageBox(store->GetLastError(), MB_OK);
    return false;
  }
  // The new id joins both lists and the position moves onto it. With 5 ids and position 6, the
  // list grows to 6 and position 6 is now a stored interview, so a second save rewrites it instead
  // of adding another.
  if (isNew) {
    m_currentList.push_back(id);
    m_fullList.push_back(id);
    m_position = static_cast<int>(m_currentList.size());
  }
  // From here the saved answers are the reference, so leaving right after a save asks nothing.
  TakeSnapshot();
  return true;
}

// An interview not yet stored has nothing to delete and counts as success. For a stored one the
// file is changed first, and the lists follow only when that worked.
bool CFastEntryEntryDlg::DeleteInterview() {
  if (InNewInterview()) return true;
  auto store = OpenStore(false);
  if (!store) return false;
  const std::int32_t id = m_currentList[static_cast<std::size_t>(m_position - 1)];
  if (!store->DeleteInterview(id, *m_questionnaire)) {
    AfxMessageBox(store->GetLastError(), MB_OK);
    return false;
  }
  // The position stays as it is. After deleting 3 of 5 it names the former fourth interview; after
  // deleting 5 of 5 it lies one past the end.
  m_currentList.erase(m_currentList.begin() + (m_position - 1));
  const auto it = std::find(m_fullList.begin(), m_fullList.end(), id);
  if (it != m_fullList.end()) m_fullList.erase(it);
  // The saved lists lose the id too, or removing a filter later would bring back an interview that
  // no longer exists.
  for (auto& saved : m_filterStack) saved.erase(std::remove(saved.begin(), saved.end(), id), saved.end());
  if (m_page) ui::SendMessage(m_page, duvodi::fastentry::kInterviewDeleted, static_cast<ui::WPARAM>(id), 0);
  return true;
}

bool CFastEntryEntryDlg::IsInterviewCompleted() { return m_engine && m_engine->IsCompleted(); }

// The file is changed before the engine, so a failed write leaves the flag in the form as it was.
// A new interview has no id to mark, hence the early false.
bool CFastEntryEntryDlg::SetInterviewCompleted(bool completed) {
  if (InNewInterview()) return false;
  auto store = OpenStore(false);
  if (!store) return false;
  if (!store->SetInterviewCompleted(m_currentList[static_cast<std::size_t>(m_position - 1)], completed)) {
    AfxMessageBox(store->GetLastError(), MB_OK);
    return false;
  }
  if (m_engine) m_engine->SetCompleted(completed);
  return true;
}

// Keeps the codes and the text of each response in engine order, the same order IsChanged walks.
void CFastEntryEntryDlg::TakeSnapshot() {
  m_snapshot.clear();
  if (!m_engine) return;
  for (int i = 0; i < m_engine->GetNbreReponse(); ++i) {
    const CReponse& r = m_engine->GetReponse(i);
    m_snapshot.emplace_back(r.GetCodes(), r.GetReponse());
  }
}

bool CFastEntryEntryDlg::IsChanged() const {
  if (!m_engine) return false;
  // A different number of responses is a change by itself, as when an answer opens a further
  // question. The test also keeps the index into the snapshot within range below.
  if (static_cast<int>(m_snapshot.size()) != m_engine->GetNbreReponse()) return true;
  for (int i = 0; i < m_engine->GetNbreReponse(); ++i) {
    const CReponse& r = m_engine->GetReponse(i);
    const auto& was = m_snapshot[static_cast<std::size_t>(i)];
    if (r.GetCodes() != was.first || r.GetReponse() != was.second) return true;
  }
  return false;
}

std::int32_t CFastEntryEntryDlg::NewInterviewVersion() {
  return AskNewInterviewVersion(*m_questionnaire, GetSafeHwnd(), m_versionsLostIn);
}

// The base class makes the engine. The snapshot at the end marks the untouched interview as
// unchanged, so leaving it at once does not ask to save.
void CFastEntryEntryDlg::StartInterview() {
  CFastEntryDlg::StartInterview();
  if (!m_engine) {
    // The file gave no number (the message is shown): the form closes.
    GetSafeHwnd()->CallAfter([this] { CloseForm(false); });
    return;
  }
  m_engine->SetStartTime(Now());
  m_shown = true;
  TakeSnapshot();
}

bool CFastEntryEntryDlg::CanLeaveInterview() {
  if (!m_engine) return true;
  // The answer being typed goes into the engine first.
  if (!m_bottom->CanLeaveInterview()) return false;
  // Nothing can be saved into a file opened read-only.
  if (!IsChanged() || m_readOnly) return true;
  // Cancel stays, No leaves and drops the changes, and Yes leaves only when the save succeeds, so
  // a failed write does not lose what was keyed.
  const int answer = AfxMessageBox(IDS_INTERVIEW_MODIFIED, MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  return answer == IDNO || SaveInterview(false);
}

void CFastEntryEntryDlg::RunBarCommand(int id) {
  if (m_bottom) m_bottom->RunBrowseCommand(id);
}

void CFastEntryEntryDlg::GoToNumber() {
  // An empty list has no number to choose. The save question comes before the number is asked, so
  // cancelling the number dialog afterwards keeps the same interview on show.
  if (m_currentList.empty() || !CanLeaveInterview()) return;
  CEnterIntegerDlg dialog("Select interview", "Interview no.:", std::max(1, m_position), 1,
                          static_cast<int>(m_currentList.size()), GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  m_position = dialog.m_value;
  LoadInterviewAtPosition(false);
}

void CFastEntryEntryDlg::ShowMenu(long row, const wxPoint& screen) {
  wxMenu menu;
  menu.Append(ui::WxId(ID_FILTER_RESPONSES), "Filter responses");
  menu.Append(ui::WxId(ID_COMPLETED_ONLY), "Show completed only");
  menu.Append(ui::WxId(ID_INCOMPLETE_ONLY), "Show incompletes only");
  menu.Append(ui::WxId(ID_REMOVE_LAST), "Remove last filter");
  menu.Append(ui::WxId(ID_SHOW_ALL), "Show all interviews");
  menu.AppendSeparator();
  menu.Append(ui::WxId(ID_SELECT_VISIBLE), "Select visible questions");
  menu.Append(ui::WxId(ID_ALL_QUESTIONS), "Show all questions");
  menu.Enable(ui::WxId(ID_REMOVE_LAST), !m_filterStack.empty());
  // While a filter runs, no other command reaches the lists it works on.
  if (m_filterRunning)
    for (int id : {ID_FILTER_RESPONSES, ID_COMPLETED_ONLY, ID_INCOMPLETE_ONLY, ID_REMOVE_LAST, ID_SHOW_ALL})
      menu.Enable(ui::WxId(id), false);
  // The popup takes coordinates relative to the window that opens it. It returns the chosen id
  // instead of sending a menu event, so the command is run by hand; wxID_NONE means the menu was
  // dismissed.
  const int chosen = GetSafeHwnd()->GetPopupMenuSelectionFromUser(menu, GetSafeHwnd()->ScreenToClient(screen));
  if (chosen != wxID_NONE) RunListCommand(ui::CommandId(chosen), row);
}

void CFastEntryEntryDlg::RunListCommand(int id, long row) {
  // Needed besides the greyed menu items, because this method is public and can be called without
  // the menu.
  if (m_filterRunning) return;
  switch (id) {
    case ID_FILTER_RESPONSES: FilterResponses(row); break;
    case ID_COMPLETED_ONLY: FilterByCompletion(true); break;
    case ID_INCOMPLETE_ONLY: FilterByCompletion(false); break;
    case ID_REMOVE_LAST: RemoveLastFilter(); break;
    case ID_SHOW_ALL: ShowAllInterviews(); break;
    case ID_ALL_QUESTIONS: ShowAllQuestions(); break;
    case ID_SELECT_VISIBLE: {
      // Passed to the form as a menu event and processed before ProcessEvent returns, unlike the
      // other commands, which call a method directly.
      wxCommandEvent e(wxEVT_MENU, ui::WxId(ID_SELECT_VISIBLE));
      GetSafeHwnd()->GetEventHandler()->ProcessEvent(e);
      break;
    }
    default: break;
  }
}

void CFastEntryEntryDlg::FilterResponses(long row) {
  if (!m_engine || !CanLeaveInterview()) return;
  // A list row and a response slot are different numberings, so the row is translated first. A
  // click beside the rows or on an element that is not a question ends in one of the quiet returns
  // below.
  const int slot = m_list->SlotOfRow(row);
  if (slot < 0 || slot >= m_engine->GetNbreReponse()) return;
  const int index = m_engine->GetReponse(slot).GetQuestionIndex();
  if (index < 0 || index >= m_questionnaire->GetNbreQuestion()) return;
  const CQuestion& question = m_questionnaire->GetQuestion(index);
  if (question.GetTypeElement() != nuv::kElementQuestion) return;
  // A question inside a loop can have several responses, so the loop codes of the clicked one go
  // along with the question.
  const std::vector<std::int32_t> loops = LoopCodesOf(*m_engine, slot);
  const int type = question.GetTypeQuestion();
  // Types 1, 6 and 7 are filtered by codes, 4 by text and 5 by number. Another type opens no
  // dialog and changes nothing.
  if (type == 1 || type == 6 || type == 7) {
    CFastEntryFilterClosedDlg dialog(question, m_questionnaire->GetCurrentLanguage(), GetSafeHwnd());
    if (dialog.DoModal() == IDOK) FilterByClosedResponses(question, loops, dialog.m_mode, dialog.m_codes);
  } else if (type == 4) {
    CFastEntryFilterOpenDlg dialog(question, GetSafeHwnd());
    if (dialog.DoModal() == IDOK)
      FilterByOpenResponse(question, loops, dialog.m_text, dialog.m_wholeField != 0, dialog.m_caseSensitive != 0);
  } else if (type == 5) {
    CFastEntryFilterNumericDlg dialog(question, GetSafeHwnd());
    if (dialog.DoModal() == IDOK) FilterByNumericResponse(question, loops, dialog.m_operator, dialog.m_valueA, dialog.m_valueB);
  }
}

void CFastEntryEntryDlg::FilterByCompletion(bool completed) {
  // Unsaved answers are never dropped by a filter.
  if (m_filterRunning || !CanLeaveInterview()) return;
  auto store = OpenStore(true);
  if (!store) return;
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> flags;
  if (!store->GetInterviewIds(ids, seeds, agents, flags)) {
    AfxMessageBox(store->GetLastError(), MB_OK);
    return;
  }
  std::vector<std::int32_t> matching;
  // An id without a flag counts as not completed: with ids 4, 7, 9 and flags 1, 0, asking for
  // incompletes gives 7 and 9. The ids come from the store, and ApplyFilterResult then cuts them
  // down to the current list.
  for (std::size_t i = 0; i < ids.size(); ++i)
    if ((i < flags.size() && flags[i] != 0) == completed) matching.push_back(ids[i]);
  ApplyFilterResult(matching);
}

// This method and the two after it only wrap their values in a condition; checks, progress and
// result handling are shared in RunFilter.
void CFastEntryEntryDlg::FilterByClosedResponses(const CQuestion& question, const std::vector<std::int32_t>& loopCodes,
                                                 int mode, const std::vector<std::int32_t>& codes) {
  RunFilter(question, loopCodes, CFilterCondition::Closed(mode, codes));
}

void CFastEntryEntryDlg::FilterByNumericResponse(const CQuestion& question, const std::vector<std::int32_t>& loopCodes,
                                                 int op, double a, double b) {
  RunFilter(question, loopCodes, CFilterCondition::Numeric(op, a, b));
}

void CFastEntryEntryDlg::FilterByOpenResponse(const CQuestion& question, const std::vector<std::int32_t>& loopCodes,
                                              const std::string& text, bool wholeField, bool caseSensitive) {
  RunFilter(question, loopCodes, CFilterCondition::Open(text, wholeField, caseSensitive));
}

// Tests the interviews of the current list, not the full one, so successive filters narrow each
// other.
void CFastEntryEntryDlg::RunFilter(const CQuestion& question, const std::vector<std::int32_t>& loopCodes,
                                   const CFilterCondition& condition) {
  int index = -1;
  if (m_filterRunning || !m_questionnaire->FindQuestionById(question.GetCodeQuestion(), index)) return;
  auto store = OpenStore(true);
  if (!store) return;
  m_filterRunning = true;
  std::vector<std::int32_t> matching;
  std::string error;
  bool ran = false, cancelled = false;
  std::size_t unreadable = 0;
  {
    nuvratools::CGaugeDlg gauge(GetSafeHwnd());
    // The tools' progress window, in this program's words.
    if (wxWindow* cancel = gauge.GetDlgItem(IDCANCEL)) cancel->SetLabel(wxString::FromUTF8(LoadString(IDS_CANCEL)));
    gauge.SetRange(0, static_cast<int>(m_currentList.size()));
    gauge.SetText(LoadString(IDS_SELECTING));
    // The namespace is spelled out to reach the free function; the bare name would find this
    // method.
    ran = nuvraentry::RunFilter(*store, *m_questionnaire, question.GetCodeQuestion(), loopCodes, condition, m_currentList,
                                matching, error, [&](std::size_t i) {
                                  // Messages are pumped at interviews 0, 20, 40 and so on, so a
                                  // click on Cancel can take up to 20 interviews to be noticed.
                                  gauge.SetPos(static_cast<int>(i));
                                  // The gauge repaints; the menu keeps other commands off the lists meanwhile.
                                  if (i % 20 == 0) nuvratools::PumpMessages();
                                  // Annuler stops the pass; a partial result is no filter.
                                  cancelled = gauge.IsCancelRequested();
                                  return !cancelled;
                                },
                                &unreadable);
  }
  // Lowered before the returns below, so a cancelled or failed pass does not leave the filter
  // commands blocked.
  m_filterRunning = false;
  // Tested before `ran`, so a pass the clerk stopped is not reported as an error.
  if (cancelled) return;
  if (!ran) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  // Said before the result: those interviews are neither in nor out of it.
  if (unreadable > 0)
    AfxMessageBox(ui::FileText(ui::ProgramSpeaksFrench(), IDS_FILTER_UNREADABLE,
                               {std::to_string(unreadable), m_source ? m_source->GetSurveyPath() : std::string()}),
                  MB_OK | MB_ICONEXCLAMATION);
  ApplyFilterResult(matching);
}

void CFastEntryEntryDlg::ApplyFilterResult(const std::vector<std::int32_t>& matching) {
  std::vector<std::int32_t> kept = KeepMatching(m_currentList, matching);
  // An empty result leaves the list, the stack and the position alone, so the interview on show
  // stays. The message is posted, not sent, so its box opens after this call has returned.
  if (kept.empty()) {
    ui::PostMessage(GetSafeHwnd(), duvodi::fastentry::kFilterEmpty);
    return;
  }
  // The list is saved before it is overwritten: narrowing 10 interviews to 4 puts the 10 on the
  // stack, ready for RemoveLastFilter.
  m_filterStack.push_back(m_currentList);
  m_currentList = std::move(kept);
  m_position = 1;
  m_filtered = true;
  UpdateBar();
  LoadInterviewAtPosition(false);
}

void CFastEntryEntryDlg::RemoveLastFilter() {
  if (m_filterStack.empty() || !CanLeaveInterview()) return;
  m_currentList = std::move(m_filterStack.back());
  m_filterStack.pop_back();
  m_position = 1;
  // Undoing one of two filters leaves one on the stack, so the list still counts as filtered.
  m_filtered = !m_filterStack.empty();
  UpdateBar();
  LoadInterviewAtPosition(true);
}

void CFastEntryEntryDlg::ShowAllInterviews() {
  if (!CanLeaveInterview()) return;
  m_filterStack.clear();
  // Copied and not moved, since the full list must outlive this call. It includes interviews
  // stored since the form opened.
  m_currentList = m_fullList;
  m_position = 1;
  m_filtered = false;
  UpdateBar();
  LoadInterviewAtPosition(true);
}

}  // namespace nuvraentry
