/*
 * Runs the form in which a questionnaire is answered slot by slot: an engine holds the answers and
 * the current position, the list above shows the slots, and the bottom page below shows the
 * current one. Moves arrive as messages from the child windows or as a row selection; a move that
 * succeeds leaves the new slot in m_engine->m_currentPosition and then shows it in both panes. The
 * flags m_filling and m_programmatic keep the form's own changes to the list from being taken for
 * a user's click. OnInitDialog has to build both panes before an interview starts, because
 * starting one fills the list and resets the page at once.
 */
#include "authoring/fastentry/FastEntryDlg.h"

#include <algorithm>
#include <set>

#include <wx/display.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntryMessages.h"
#include "authoring/fastentry/FastEntryRules.h"
#include "authoring/fastentry/FastEntrySelQuestionDlg.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;
using ui::LPARAM;
using ui::LRESULT;
using ui::WPARAM;

int CFastEntryDlg::s_bookmark = -1;

namespace {

// The list is the one control the template describes; the bottom page is created by OnInitDialog.
// The sizes here last until OnSize lays out both panes.
ui::CDialogTemplate FormTemplate() {
  ui::CDialogTemplate t;
  t.id = CFastEntryDlg::IDD;
  t.caption = "Test questionnaire";
  t.cx = 400;
  t.cy = 300;
  t.resizable = true;
  t.controls = {{CFastEntryDlg::IDC_LIST, ui::CtrlKind::Custom, "", 0, 0, 400, 150, 0}};
  return t;
}

}  // namespace

CFastEntryDlg::CFastEntryDlg(CQuestionnaire* questionnaire, wxWindow* parent)
    : CDialog(FormTemplate(), parent), m_questionnaire(questionnaire) {}

bool CFastEntryDlg::CanLeaveBrowsedInterview() { return m_bottom && m_bottom->CanLeaveInterview(); }

// Defined here because the header only declares the engine and timer types, and unique_ptr needs
// the full types to delete them.
CFastEntryDlg::~CFastEntryDlg() = default;

wxWindow* CFastEntryDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new CFastEntryList(parent, wxID_ANY);
  return m_list;
}

bool CFastEntryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wxWindow* window = GetSafeHwnd();
  m_bottom = new CFastEntryBottomPage(this);
  if (m_browseMode) m_bottom->ShowBrowseControls();
  // GetFromWindow gives -1 for a window that lies on no display; max turns that into display 0.
  const int display = std::max(0, wxDisplay::GetFromWindow(window));
  window->SetSize(wxDisplay(static_cast<unsigned>(display)).GetClientArea());
  m_list->SetupColumns();
  m_timer = std::make_unique<wxTimer>(window, ui::WxId(50000 + kTimerReselect));
  window->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, m_timer->GetId());
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnItemSelected(e.GetIndex()); });
  window->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnListCommand(ui::CommandId(e.GetId())); });

  ui::BindMessage(*window, fastentry::kFocusInput, [this](WPARAM, LPARAM) -> LRESULT {
    m_bottom->FocusInput();
    return 0;
  });
  // From the list: its keys go straight to the walk.
  ui::BindMessage(*window, fastentry::kNext, [this](WPARAM, LPARAM) -> LRESULT {
    MoveNext(0);
    return 1;
  });
  ui::BindMessage(*window, fastentry::kBack, [this](WPARAM, LPARAM) -> LRESULT {
    MoveBack(0);
    return 0;
  });
  ui::BindMessage(*window, fastentry::kFirstUnanswered, [this](WPARAM, LPARAM) -> LRESULT {
    GoToFirstUnanswered();
    return 0;
  });
  // Captures nothing, as the bookmark is static. A slot of -1, which F7 sends from a page without
  // an engine, clears it.
  ui::BindMessage(*window, fastentry::kSetBookmark, [](WPARAM, LPARAM slot) -> LRESULT {
    s_bookmark = static_cast<int>(slot);
    return 0;
  });
  ui::BindMessage(*window, fastentry::kGotoBookmark, [this](WPARAM, LPARAM) -> LRESULT {
    // The bookmark outlives the interview it was set in, so it is checked against this one: slot
    // 12 is ignored when there are 10 slots.
    if (m_engine && s_bookmark != -1 && s_bookmark < m_engine->GetNbreReponse()) {
      // Back to a bookmark the walk passed is a back move; ahead, the walk takes the kept answers.
      if (m_engine->GetWalkRank(s_bookmark) < m_engine->GetWalkRank(m_engine->m_currentPosition))
        m_engine->Reculer(s_bookmark);
      else
        m_engine->m_currentPosition = s_bookmark;
      SelectProgrammatic(s_bookmark);
      ui::PostMessage(GetSafeHwnd(), fastentry::kFocusInput);
    }
    return 0;
  });
  ui::BindMessage(*window, fastentry::kFilterEmpty, [](WPARAM, LPARAM) -> LRESULT { return 0; });
  // OnSize does nothing until both panes exist, so the first layout is made by hand.
  OnSize(window->GetClientSize().x, window->GetClientSize().y);
  if (m_browseMode) LoadInterviewAtPosition(true);
  else StartInterview();
  // The page's input takes the focus once the window is up.
  ui::PostMessage(window, fastentry::kFocusInput);
  return false;
}

// The list takes half the height up to 300 pixels, and the page the rest: 400 gives 200 and 200,
// 900 gives 300 and 600. The answer column takes what the first leaves: at a width of 1000 with a
// first column of 250 it gets 730, and it stays at 100 or more.
void CFastEntryDlg::OnSize(int cx, int cy) {
  if (!m_list || !m_bottom) return;
  const int h = cy >= 600 ? 300 : cy / 2;
  m_list->SetSize(0, 0, cx, h);
  m_bottom->SetSize(0, h, cx, cy - h);
  if (m_list->GetColumnCount() >= 2) m_list->SetColumnWidth(1, std::max(100, cx - m_list->GetColumnWidth(0) - 20));
}

void CFastEntryDlg::OnOK() { m_bottom->OnOK(); }
// Escape and the close box leave it to the bottom page's OK.
void CFastEntryDlg::OnCancel() { m_bottom->OnOK(); }

// The timer stops first, so that no pending reselection fires while the form is closing.
void CFastEntryDlg::CloseForm(bool ok) {
  if (m_timer) m_timer->Stop();
  EndDialog(ok ? IDOK : IDCANCEL);
}

// Puts m_filling back to what it was instead of clearing it, so a caller that has set the flag
// itself is still covered afterwards. Without an engine both fills leave an empty list.
void CFastEntryDlg::FillList() {
  const bool was = m_filling;
  m_filling = true;
  if (m_stopListMode) m_list->FillSelected(m_engine.get(), m_stopList);
  else m_list->FillAll(m_engine.get(), true);
  m_filling = was;
}

// The number comes from m_nextNumber when one is set, otherwise from the form's own counter, which
// gives 1, 2, 3 and so on.
void CFastEntryDlg::StartInterview() {
  const int number = m_nextNumber ? m_nextNumber() : ++m_testNumber;
  if (number <= 0) {
    // No number to give (said by whoever draws them): no interview starts.
    m_engine.reset();
    m_list->DeleteAllItems();
    m_bottom->ResetPages();
    return;
  }
  m_engine = std::make_unique<CMasqueSaisie>(m_questionnaire);
  m_engine->Creer(number, 0, true);
  // Version, agent and debug window are set before MoveNext takes the first step of the walk.
  m_engine->SetVersion(NewInterviewVersion());
  m_engine->SetAgentId(m_agentId);
  m_engine->SetDebugWindow(m_debugWindow);
  m_filling = true;
  FillList();
  m_filling = false;
  m_bottom->ResetPages();
  m_bottom->ShowKeyStrokes();
  MoveNext(0);
}

// Takes ownership of the engine, which must not be null as it is used at once. FillList has to
// follow the swap, because the list holds a raw pointer to the engine it was last filled from.
void CFastEntryDlg::LoadInterview(std::unique_ptr<CMasqueSaisie> engine) {
  m_engine = std::move(engine);
  m_engine->SetDebugWindow(m_debugWindow);
  m_filling = true;
  // Emptying the list makes FillAll build new rows. With an equal row count it would rewrite the
  // answers alone and keep the former interview's labels.
  m_list->DeleteAllItems();
  FillList();
  m_filling = false;
  m_bottom->ResetPages();
  m_bottom->ShowKeyStrokes();
  MoveNext(0);
}

bool CFastEntryDlg::InStopList(int slot) const {
  const int qi = m_engine->GetReponse(slot).GetQuestionIndex();
  return std::find(m_stopList.begin(), m_stopList.end(), qi) != m_stopList.end();
}

namespace {

// The walk asks questions only; the form also stops on the chapters and on
// the loops whose answer chooses their iterations, as their pages ask.
bool StopsOn(const CMasqueSaisie& engine, int slot) {
  const CReponse& r = engine.GetReponse(slot);
  const CQuestionnaire* q = engine.GetQuestionnaire();
  // MoveNext marks the slot it stops on as visited, so a marked chapter is passed over later. The
  // index is checked here because GetQuestion below needs it in range.
  if (r.IsIteration() || r.EstTypeReponseSautee() || r.m_visited || r.GetQuestionIndex() < 0 ||
      r.GetQuestionIndex() >= q->GetNbreQuestion())
    return false;
  const CQuestion& question = q->GetQuestion(r.GetQuestionIndex());
  if (question.EstChapitre()) return true;
  return question.EstBoucle() && question.GetTypeQuestion() != nuv::kLoopTable;
}

}  // namespace

// Lets the engine advance, then pulls the position back to the first chapter or loop it jumped
// over: from 4 to 9 with an unvisited chapter at 6, the walk stands at 6. In stop-list mode it
// calls itself until it meets a listed question; depth counts those calls and ends them after
// kStopListSteps.
void CFastEntryDlg::MoveNext(int depth) {
  if (!m_engine) return;
  const int from = m_engine->m_currentPosition;
  m_list->RefreshAnswer(from);
  CListe visited;
  if (!m_engine->Avancer(&visited)) {
    const int answer = AfxMessageBox(platform::strings::LoadString(63652), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) {
      // The engine may have moved before it reported the end, so a refusal puts the old position
      // back.
      m_engine->m_currentPosition = from;
      m_list->Refresh();
      return;
    }
    if (m_browseMode) {
      // An interview a routing ended as incomplete (a screen-out) is stored so.
      if (!SaveInterview(!m_engine->IsIncomplete())) {
        m_engine->m_currentPosition = from;
        m_list->Refresh();
        return;
      }
      // Reached only once the interview is saved. For agent -1 the position is held at the list's
      // size: with 5 entries, 6 becomes 5.
      ++m_position;
      if (m_agentId == -1 && m_position > static_cast<int>(m_currentList.size()))
        m_position = static_cast<int>(m_currentList.size());
    }
    m_bottom->UpdateNavigation();
    LoadInterviewAtPosition(true);
    return;
  }
  int to = m_engine->m_currentPosition;
  for (int s = from + 1; s < to; ++s)
    if (StopsOn(*m_engine, s)) {
      m_engine->m_currentPosition = to = s;
      break;
    }
  std::set<int> changed;
  // The rows walked over are redrawn, and so are later slots that hold a stored answer. From 4 to
  // 6, that is 4, 5, 6 and any stored slot after them; a negative start counts as 0.
  for (int i = std::max(0, from); i < m_engine->GetNbreReponse(); ++i)
    if (i <= to || m_engine->GetReponse(i).GetState() == CReponse::kStored) changed.insert(i);
  m_list->RefreshAnswers(changed);
  // A slot outside the stop list is neither marked visited nor shown.
  if (m_stopListMode && !InStopList(to)) {
    if (depth < kStopListSteps) MoveNext(depth + 1);
    return;
  }
  m_engine->GetAdrReponse(to)->m_visited = 1;
  SelectProgrammatic(to);
}

// Loops where MoveNext recurses; depth counts the slots stepped over because they are not in the
// stop list.
void CFastEntryDlg::MoveBack(int depth) {
  if (!m_engine) return;
  for (;;) {
    if (!m_engine->MoveBackForEntry(m_engine->m_currentPosition)) return;
    if (!m_stopListMode || InStopList(m_engine->m_currentPosition)) {
      SelectProgrammatic(m_engine->m_currentPosition);
      return;
    }
    if (depth >= kStopListSteps) return;
    ++depth;
  }
}

// Makes an ordinary forward move from the target, so the stops and row updates of MoveNext apply.
// A negative target leaves the position where it was.
void CFastEntryDlg::GoToFirstUnanswered() {
  if (!m_engine) return;
  const int target = FirstUnansweredTarget(*m_engine);
  if (target >= 0) m_engine->m_currentPosition = target;
  MoveNext(0);
  ui::PostMessage(GetSafeHwnd(), fastentry::kFocusInput);
}

// Selecting a row raises the same event as a click; the flag makes OnItemSelected ignore it.
void CFastEntryDlg::SelectProgrammatic(int slot) {
  const bool was = m_programmatic;
  m_programmatic = true;
  SelectResponseRow(slot);
  m_programmatic = was;
}

// A slot without a row, as the stop list can cause, leaves nothing selected and the bottom page
// unchanged.
void CFastEntryDlg::SelectResponseRow(int slot) {
  for (long row = m_list->SelectedRow(); row >= 0; row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  const long row = m_list->RowOfSlot(slot);
  if (row < 0) {
    m_list->Refresh();
    return;
  }
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(row);
  // The generic list tells its selection only to a user's change.
  if (m_bottom) m_bottom->ShowResponse(slot);
}

// Half a second later OnTimer puts the selection back on the current slot, if it is not there.
// Arming again restarts the wait.
void CFastEntryDlg::ArmTimer() {
  if (m_timer) m_timer->StartOnce(500);
}

// Stores the answer being left, then decides whether the clicked slot may be entered. An unreached
// slot ahead is refused; any other later slot needs the current answer to store successfully,
// while going back ignores that result.
void CFastEntryDlg::OnItemSelected(long row) {
  if (m_filling || m_programmatic || !m_engine) return;
  const int target = m_list->SlotOfRow(row);
  if (target < 0) return;
  const int current = m_engine->m_currentPosition;
  m_bottom->StoreAnswer(true, true);  // a click elsewhere is no Enter: no "no answer"
  m_list->RefreshAnswer(current);
  // Read after the store above, so this is the state that store left.
  const std::int16_t state = m_engine->GetReponse(target).GetState();
  bool allowed = true;
  if (state == CReponse::kSkipped || state == CReponse::kNotAsked || state == CReponse::kHidden) {
    ArmTimer();
  } else if (state == CReponse::kNotReached && target > current) {
    ArmTimer();
    allowed = false;
  } else if (target < current) {
    m_bottom->StoreAnswer(false, true);
  } else if (target > current && !m_bottom->StoreAnswer(false, true)) {
    wxBell();
    ArmTimer();
    allowed = false;
  }
  if (!allowed) {
    SelectProgrammatic(current);
    return;
  }
  // A row the walk passed is gone back to as a fresh walk would stand there,
  // the later answers kept; a later row shown is reached over the kept answers.
  if (m_engine->GetWalkRank(target) < m_engine->GetWalkRank(current)) m_engine->Reculer(target);
  else m_engine->m_currentPosition = target;
  m_bottom->ShowResponse(target);
}

void CFastEntryDlg::OnTimer() {
  if (m_timer) m_timer->Stop();
  if (!m_engine) return;
  const long row = m_list->RowOfSlot(m_engine->m_currentPosition);
  if (row < 0) {
    for (long r = 0; r < m_list->GetItemCount(); ++r) m_list->SetItemState(r, 0, wxLIST_STATE_SELECTED);
    return;
  }
  if (m_list->GetItemState(row, wxLIST_STATE_SELECTED)) return;
  SelectProgrammatic(m_engine->m_currentPosition);
}

// Sorted and without repeats: 7, 3, 7 becomes 3, 7.
void CFastEntryDlg::SetStopList(std::vector<int> questions) {
  std::sort(questions.begin(), questions.end());
  questions.erase(std::unique(questions.begin(), questions.end()), questions.end());
  m_stopList = std::move(questions);
  m_stopListMode = true;
  FillList();
  if (m_engine) SelectProgrammatic(m_engine->m_currentPosition);
}

// The stop list itself is kept, so the selection dialog opens with it next time.
void CFastEntryDlg::ShowAllQuestions() {
  m_stopListMode = false;
  FillList();
  if (m_engine) SelectProgrammatic(m_engine->m_currentPosition);
}

// The two ids are those of the menu built in CFastEntryList::OnRightClick.
void CFastEntryDlg::OnListCommand(unsigned id) {
  if (id == 32774) {
    ShowAllQuestions();
  } else if (id == 32773 && m_questionnaire) {
    CFastEntrySelQuestionDlg dialog(m_stopList, *m_questionnaire, GetSafeHwnd());
    if (dialog.DoModal() == IDOK) SetStopList(dialog.m_stopList);
  }
}

}  // namespace duvodi
