/*
 * Runs the main window: a survey is opened into a session, an agent is chosen on one tab, and that
 * agent's interviews are browsed, started or modified on another. The pages keep a reference to
 * the main dialog and share its session. Choosing an agent goes through SetCurrentAgent, which
 * also refreshes the interview page. After a survey opens, the agents are refreshed before the
 * interviews, because that can select the remembered agent. Interviews are keyed in the fast-entry
 * form or in screens, and newly stored ids are added to the agent afterwards.
 */
#include "entry/app/NuvraEntryDlg.h"
#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"

#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <ctime>
#include <filesystem>

#include "authoring/fastentry/FastEntryMessages.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/IniFile.h"
#include "entry/core/InterviewFilter.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "tools/datastore/ToolsData.h"

namespace nuvraentry {

namespace ui = platform::ui;
using namespace platform::ui;

namespace {

// The message `id` with its "%s" replaced by `name`.
std::string NamedIn(unsigned id, const std::string& name) {
  // Only the first "%s" is replaced; a text without one comes back unchanged.
  std::string text = platform::strings::LoadString(id);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// A loop counts as well as a question. A questionnaire holding neither has nothing to key, and
// OnNew refuses it.
bool HasQuestion(const CQuestionnaire& q) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).EstQuestion() || q.GetQuestion(i).EstBoucle()) return true;
  return false;
}

// Compares without regard to case, so "ANNA" and "anna" are the same name when looking for
// duplicates or for the remembered agent.
bool SameName(const std::string& a, const std::string& b) {
  return CStaticTools::ToLower(a) == CStaticTools::ToLower(b);
}

CInterviewTime Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The date becomes a day number and the time a fraction of a day: 06:00:00 is 21600 / 86400 =
  // 0.25.
  const long days = nuvdate::DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return CInterviewTime::Valid(static_cast<double>(days) + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0);
}

// The agents as a report list whose texts are asked for when drawn, so the
// interview counts follow the registry at every repaint.
class CAgentList : public wxListCtrl {
 public:
  CAgentList(wxWindow* parent, CEntrySession& session)
      : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
        m_session(session) {}
  std::vector<std::int32_t> m_rows;
  // Row i shows the agent whose id is m_rows[i]. The ids are replaced before the count is set,
  // because a virtual list may ask for the text of a row as soon as it knows the row exists.
  void SetRows(std::vector<std::int32_t> rows) {
    m_rows = std::move(rows);
    SetItemCount(static_cast<long>(m_rows.size()));
    Refresh();
  }

 protected:
  wxString OnGetItemText(long item, long column) const override {
    // A row out of range, or an agent no longer in the session, draws as empty text.
    if (item < 0 || item >= static_cast<long>(m_rows.size())) return {};
    const CAgent* agent = m_session.FindAgent(m_rows[static_cast<std::size_t>(item)]);
    if (!agent) return {};
    if (column == 0) return wxString::FromUTF8(agent->m_name);
    if (column == 1) return wxString::FromUTF8(agent->m_firstName);
    if (column == 2) return wxString::Format("%d", agent->GetInterviewCount());
    return {};
  }

 private:
  CEntrySession& m_session;
};

}  // namespace

// ---- CAgentPage -----------------------------------------------------------------

CAgentPage::CAgentPage(CNuvraEntryDlg& main)
    : CDialog({IDD, "", 301, 113, false, true,
               {{IDC_LIST, CtrlKind::Custom, "", 7, 7, 260, 99}, {IDC_NEW, CtrlKind::Button, "New...", 272, 7, 24, 24}}}),
      m_main(main) {
  MapCommand(IDC_NEW, [this] { NewAgent(); });
}

wxWindow* CAgentPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  // The control is created here as a CAgentList, which is what makes the static_cast in the other
  // methods of this page valid.
  m_list = new CAgentList(parent, m_main.Session());
  return m_list;
}

bool CAgentPage::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list->AppendColumn("Surname", wxLIST_FORMAT_LEFT, 112);
  m_list->AppendColumn("First name", wxLIST_FORMAT_LEFT, 90);
  m_list->AppendColumn("Interviews", wxLIST_FORMAT_LEFT, 100);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    // Selecting a row from code raises this event too. m_refilling mutes it while Refresh rebuilds
    // the list, since Refresh sets the agent itself.
    if (!m_refilling) m_main.SetCurrentAgent(AgentOfRow(e.GetIndex()));
  });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditAgent(); });
  return true;
}

// Gives 0 when there is no such row, the same value CanLeaveTab reads as no agent chosen.
std::int32_t CAgentPage::AgentOfRow(long row) const {
  const auto& rows = static_cast<CAgentList*>(m_list)->m_rows;
  return row < 0 || row >= static_cast<long>(rows.size()) ? 0 : rows[static_cast<std::size_t>(row)];
}

// Clears the rows selected so far, then selects and focuses the new one and scrolls it into view.
// Each search starts after the row just cleared.
void CAgentPage::Select(long row) {
  for (long r = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
       r = m_list->GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    m_list->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(row);
}

// Rebuilds the rows from the session and selects the agent whose two names match those in the
// settings file. Without a match no row is selected here and the current agent is left alone.
void CAgentPage::Refresh() {
  m_refilling = true;
  CIniFile ini;
  const std::string surname = ini.GetSurname(), first = ini.GetFirstname();
  std::vector<std::int32_t> rows;
  for (const auto& [id, agent] : m_main.Session().Agents()) rows.push_back(id);
  auto* list = static_cast<CAgentList*>(m_list);
  list->SetRows(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The ids were taken from the same session just above, so the agent is found and needs no null
    // test.
    const CAgent* agent = m_main.Session().FindAgent(rows[i]);
    // The loop does not stop at a match: if two agents bear the remembered names, the later one
    // ends up selected.
    if (SameName(agent->m_firstName, first) && SameName(agent->m_name, surname)) {
      Select(static_cast<long>(i));
      m_main.SetCurrentAgent(agent->m_id);
    }
  }
  m_refilling = false;
}

// The agent is written to the file first and added to the session only when that worked, so memory
// does not list an agent the file lacks. Both names must match an existing agent for the new one
// to be refused.
void CAgentPage::NewAgent() {
  CEntrySession& session = m_main.Session();
  if (!session.IsOpen()) return;
  if (session.Survey().IsFieldSurvey()) {
    AfxMessageBox(IDS_AGENT_QES_ONLY, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CAgentDlg dialog(GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  CDBStructure store(session.Survey().source->GetSurveyPath());
  if (!store.Open(false)) {
    AfxMessageBox(store.GetLastError(), MB_OK);
    return;
  }
  for (const auto& [id, agent] : session.Agents())
    if (SameName(agent->m_firstName, dialog.m_firstName) && SameName(agent->m_name, dialog.m_surname)) {
      AfxMessageBox(IDS_AGENT_EXISTS, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  // AddAgent receives the id by name and the code below uses it as the key of the new agent, so it
  // is read only after the call succeeded.
  std::int32_t id = 0;
  if (!store.AddAgent(id, dialog.m_surname, dialog.m_firstName)) {
    AfxMessageBox(store.GetLastError(), MB_OK);
    return;
  }
  session.Agents()[id] = std::make_unique<CAgent>(id, dialog.m_surname, dialog.m_firstName);
  auto* list = static_cast<CAgentList*>(m_list);
  // The new agent goes to the end instead of through Refresh, which would select the remembered
  // agent: with 4 rows it becomes row 4, counted from 0.
  std::vector<std::int32_t> rows = list->m_rows;
  rows.push_back(id);
  list->SetRows(rows);
  Select(static_cast<long>(rows.size()) - 1);
  m_main.SetCurrentAgent(id);
}

void CAgentPage::EditAgent() {
  CEntrySession& session = m_main.Session();
  const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  CAgent* agent = row < 0 ? nullptr : session.FindAgent(AgentOfRow(row));
  // A file opened read-only keeps its agents' names too.
  if (!agent || session.Survey().IsFieldSurvey() || session.IsReadOnly()) return;
  CAgentDlg dialog(GetSafeHwnd());
  dialog.m_surname = agent->m_name;
  dialog.m_firstName = agent->m_firstName;
  if (dialog.DoModal() != IDOK) return;
  CDBStructure store(session.Survey().source->GetSurveyPath());
  if (!store.Open(false)) return;
  if (!store.SaveAgent(agent->m_id, dialog.m_surname, dialog.m_firstName)) {
    AfxMessageBox(store.GetLastError(), MB_OK);
    return;
  }
  // The agent in memory takes the new names only after the file has them. The list stores no text,
  // so a repaint is enough to show them.
  agent->m_name = dialog.m_surname;
  agent->m_firstName = dialog.m_firstName;
  m_list->Refresh();
}

// ---- CInterviewPage ------------------------------------------------------------------

CInterviewPage::CInterviewPage(CNuvraEntryDlg& main)
    : CDialog({IDD, "", 277, 111, false, true,
               {{IDC_AGENT, CtrlKind::Static, "", 7, 7, 263, 10, kCtrlCenter},
                {IDC_FIRST, CtrlKind::Button, "|<", 40, 22, 24, 14},
                {IDC_PREVIOUS, CtrlKind::Button, "<", 66, 22, 24, 14},
                {IDC_POSITION, CtrlKind::Static, "", 94, 24, 88, 10, kCtrlCenter},
                {IDC_NEXT, CtrlKind::Button, ">", 186, 22, 24, 14},
                {IDC_LAST, CtrlKind::Button, ">|", 212, 22, 24, 14},
                {IDC_NEW, CtrlKind::Button, "&New", 60, 46, 70, 14},
                {IDC_MODIFY, CtrlKind::Button, "&Modify", 146, 46, 70, 14},
                {IDC_DELETE, CtrlKind::Button, "&Delete", 200, 90, 70, 14, kCtrlHidden},
                {IDC_FASTENTRY, CtrlKind::RadioButton, "Use Fast Data Entry", 60, 70, 120, 12, kCtrlGroup},
                {IDC_SCREENS, CtrlKind::RadioButton, "Use Screens", 60, 84, 120, 12}}}),
      m_main(main) {
  // The id is captured by value, because the loop variable is gone by the time a button is
  // clicked.
  for (int id : {IDC_FIRST, IDC_PREVIOUS, IDC_NEXT, IDC_LAST}) MapCommand(id, [this, id] { Navigate(id); });
  MapCommand(IDC_NEW, [this] { OnNew(); });
  MapCommand(IDC_MODIFY, [this] { OnModify(); });
}

bool CInterviewPage::OnInitDialog() {
  CDialog::OnInitDialog();
  GetSafeHwnd()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { GoToNumber(); });
  // A deleted interview leaves every agent.
  ui::BindMessage(*GetSafeHwnd(), duvodi::fastentry::kInterviewDeleted, [this](ui::WPARAM id, ui::LPARAM) -> ui::LRESULT {
    // An id can be listed under more than one agent, since OpenSurvey takes the administrator's
    // list as all interviews, so each agent is told to drop it. Refresh then shows the current
    // agent's new count.
    for (auto& [key, agent] : m_main.Session().Agents()) agent->RemoveInterview(static_cast<std::int32_t>(id));
    Refresh();
    return 0;
  });
  // Screens stay disabled until OnSurveyOpened finds that the survey has some.
  EnableItem(IDC_SCREENS, false);
  return true;
}

// One routine serves both directions: UpdateData(true) reads the controls into these members and
// UpdateData(false) writes them back. m_entryMode is the index within the radio group, 0 for fast
// entry and 1 for screens.
void CInterviewPage::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_POSITION, m_positionText);
  DDX_Text(dx, IDC_AGENT, m_agentText);
  DDX_Radio(dx, IDC_FASTENTRY, m_entryMode);
}

void CInterviewPage::ShowPosition() {
  m_positionText = std::to_string(m_position) + " / " + std::to_string(m_count);
  UpdateData(false);
}

// Puts the position on the agent's last interview, so 12 interviews show as "12 / 12". Without a
// current agent both numbers are 0 and the name is empty.
void CInterviewPage::Refresh() {
  if (const CAgent* agent = m_main.Session().FindAgent(m_main.Session().GetCurrentAgent())) {
    m_count = m_position = agent->GetInterviewCount();
    m_agentText = agent->GetDisplayName();
  } else {
    m_count = m_position = 0;
    m_agentText.clear();
  }
  ShowPosition();
}

void CInterviewPage::OnSurveyOpened() {
  // Screens need both a survey that has them and a way to make their windows. When both are there
  // they become the preset choice, otherwise fast entry does.
  const bool screens = m_main.Session().Survey().hasScreens && m_screenWindows != nullptr;
  m_entryMode = screens ? 1 : 0;
  EnableItem(IDC_SCREENS, screens);
  UpdateData(false);
}

void CInterviewPage::Navigate(int id) {
  // The radio choice is read first, because ShowPosition writes all the members back and would
  // reset a choice not yet read.
  UpdateData(true);
  // The position stays within 1 and the count, or at 0 when there are no interviews. Previous at 1
  // and Next at the last one change nothing.
  if (id == IDC_FIRST) m_position = m_count ? 1 : 0;
  else if (id == IDC_PREVIOUS && m_position > 1) --m_position;
  else if (id == IDC_NEXT && m_position < m_count) ++m_position;
  else if (id == IDC_LAST) m_position = m_count;
  ShowPosition();
}

void CInterviewPage::GoToNumber() {
  if (m_count < 1) return;
  CEnterIntegerDlg dialog("Select interview", "Interview no.:", m_position, 1, m_count, GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  m_position = dialog.m_value;
  ShowPosition();
}

// `id` goes in and out: 0 means a new interview, and the first successful save puts the stored id
// there. Later saves in the same run then update that interview instead of adding another. The
// host holds references to locals and lives only for this call.
bool CInterviewPage::RunScreens(CMasqueSaisie& engine, bool& completed, std::int32_t& id) {
  CScreenLoopHost host;
  host.save = [this, &id](CMasqueSaisie& written, bool done) {
    CEntrySession& session = m_main.Session();
    if (session.IsReadOnly()) {
      AfxMessageBox(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly,
                                           {session.Survey().path}),
                    MB_OK | MB_ICONINFORMATION);
      return false;
    }
    std::string why;
    auto store = CreateEntryStore(*session.Survey().source, &why);
    if (!store || !store->Open(false)) {
      AfxMessageBox(store ? store->GetLastError() : why, MB_OK);
      return false;
    }
    // The write works on a copy of the id, so a failed save leaves `id` at 0 and the next attempt
    // still counts as new.
    std::int32_t stored = id;
    // Only the first save of a new interview sets the end time; modifying a stored one, or saving
    // again, keeps it.
    if (id == 0) written.SetEndTime(Now());
    bool ok = false;
    {
      // The inner block ends the waiting display before an error message can appear.
      CWaitingForFile waiting(m_main.GetSafeHwnd());
      ok = store->WriteMasque(*session.Survey().questionnaire, written, stored, written.GetSeed(), written.GetAgentId(),
                              done, id == 0);
    }
    if (!ok) {
      AfxMessageBox(store->GetLastError(), MB_OK);
      return false;
    }
    id = stored;
    return true;
  };
  host.createWindow = m_screenWindows;
  host.enableParent = [this] {
    if (wxWindow* main = m_main.GetSafeHwnd()) main->Enable(true);
  };
  // The namespace is needed to reach the free function, as the bare name would find this method.
  return nuvraentry::RunScreens(engine, completed, host);
}

// Runs the form modally over the current agent's interviews, then brings the session and this page
// in line with the list it leaves behind.
void CInterviewPage::RunFastEntry(int position, std::int32_t seed) {
  CEntrySession& session = m_main.Session();
  const std::int32_t agent = session.GetCurrentAgent();
  const auto* ids = session.GetCurrentAgentInterviews();
  CFastEntryEntryDlg form(session.Survey().questionnaire.get(), GetSafeHwnd());
  // The number already drawn is handed out once, and later calls draw a fresh one. With seed 57
  // the first new interview gets 57 and the second gets the result of NextSeed. The lambda is
  // mutable because it zeroes its own copy.
  form.SetSeeds([this, seed]() mutable {
    const std::int32_t drawn = seed;
    seed = 0;
    return drawn > 0 ? drawn : m_main.NextSeed();
  });
  // Without a list for the current agent the form gets an empty one, so its position falls outside
  // the list and it starts a new interview.
  form.SetUpBrowsing(session.Survey().source.get(), ids ? *ids : std::vector<std::int32_t>{}, position, agent);
  if (!session.Survey().keepsVersions) form.SetVersionsLostIn(session.Survey().path);
  form.SetReadOnly(session.IsReadOnly());
  form.DoModal();
  // The full list also holds interviews stored while the form was open, whatever filter was on.
  // Deleted ones have already left the agents through the message bound in OnInitDialog.
  for (std::int32_t id : form.GetFullList()) session.AddInterviewToAgent(id, agent);
  m_count = static_cast<int>(form.GetFullList().size());
  // Keeps the position within a list that got shorter: position 8 with 6 interviews left becomes
  // 6.
  m_position = std::min(m_position, m_count);
  ShowPosition();
}

// The checks that can refuse an interview come before the number is drawn, so a refusal by one of
// them uses up no number.
void CInterviewPage::OnNew() {
  UpdateData(true);
  CEntrySession& session = m_main.Session();
  if (!session.IsOpen()) return;
  if (session.GetCurrentAgent() == kAdministrator) {
    AfxMessageBox(IDS_ADMIN_NO_INTERVIEW, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!HasQuestion(*session.Survey().questionnaire)) {
    AfxMessageBox(IDS_NO_QUESTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Drawn from the file before anything is keyed: used up even when the
  // interview is not kept; a file that cannot give one starts no interview.
  const std::int32_t seed = m_main.NextSeed();
  if (seed <= 0) return;
  if (m_entryMode != 1) {
    // One past the count is how the fast-entry form recognises a new interview: with 5 stored ones
    // it is opened at 6.
    RunFastEntry(m_count + 1, seed);
    return;
  }
  CMasqueSaisie engine(session.Survey().questionnaire.get());
  if (!engine.Creer(seed, 0, true)) {
    AfxMessageBox(IDS_CANNOT_CREATE, MB_OK);
    return;
  }
  // The survey path is passed only when the file cannot keep versions, and an empty string
  // otherwise.
  engine.SetVersion(AskNewInterviewVersion(*session.Survey().questionnaire, GetSafeHwnd(),
                                           session.Survey().keepsVersions ? std::string() : session.Survey().path));
  // The agent and the start time go into the engine before the screens run, because the save
  // callback writes what the engine holds.
  engine.SetAgentId(session.GetCurrentAgent());
  engine.SetStartTime(Now());
  engine.EvaluateScreenGroup(0, nullptr);
  bool completed = false;
  std::int32_t id = 0;
  // When the screens end without success, the agent's list and the count stay as they were.
  if (!RunScreens(engine, completed, id)) return;
  session.AddInterviewToAgent(id, session.GetCurrentAgent());
  m_count += 1;
  m_position = m_count;
  ShowPosition();
}

void CInterviewPage::OnModify() {
  UpdateData(true);
  CEntrySession& session = m_main.Session();
  // Position 0 means the agent has no interviews, so there is nothing to modify and the bell
  // answers.
  if (m_position == 0 || !session.IsOpen()) {
    wxBell();
    return;
  }
  if (m_entryMode != 1) {
    RunFastEntry(m_position);
    return;
  }
  CMasqueSaisie engine(session.Survey().questionnaire.get());
  // The page counts from 1 and the session from 0, so "3 / 5" asks for index 2; -1 means there is
  // no such interview.
  const std::int32_t id = session.GetInterviewIdAt(m_position - 1);
  if (id == -1) return;
  std::string why;
  {
    // The block releases the reading store before the screens run, since their save callback opens
    // another one for writing.
    auto store = CreateEntryStore(*session.Survey().source, &why);
    if (!store || !store->Open(true)) {
      AfxMessageBox(store ? store->GetLastError() : why, MB_OK);
      return;
    }
    // Set after the store is open and before the interview is read, so that it applies to this
    // read.
    if (session.IsReadOnly()) ReadWithoutMapping(*store);
    if (!store->ReadMasque(engine, id, true)) {
      AfxMessageBox(IDS_CANNOT_READ, MB_OK);
      return;
    }
  }
  bool completed = engine.IsCompleted();
  // A nonzero id makes the save callback treat the interview as an existing one, which leaves its
  // end time alone.
  std::int32_t written = id;
  RunScreens(engine, completed, written);
}

// ---- CNuvraEntryDlg ------------------------------------------------------------------

CNuvraEntryDlg::CNuvraEntryDlg(std::string surveyPath)
    : CDialog({IDD, "Nuvra Entry", 320, 178, false, false,
               {{IDC_STATIC, CtrlKind::Static, "Survey:", 7, 9, 30, 10},
                {IDC_PATH, CtrlKind::Static, "", 40, 9, 220, 10},
                {IDC_OPEN_FILE, CtrlKind::Button, "QES...", 266, 5, 22, 16},
                {IDC_OPEN_FIELD, CtrlKind::Button, "Field...", 291, 5, 22, 16},
                {IDC_TABS, CtrlKind::Custom, "", 7, 26, 306, 145}}}),
      m_path(std::move(surveyPath)) {
  MapCommand(IDC_OPEN_FILE, [this] { OnOpenFile(); });
  MapCommand(IDC_OPEN_FIELD, [this] { OnOpenField(); });
}

CNuvraEntryDlg::~CNuvraEntryDlg() = default;

wxWindow* CNuvraEntryDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TABS) return CDialog::CreateCustomControl(control, parent);
  m_tabs = new wxNotebook(parent, wxID_ANY);
  return m_tabs;
}

bool CNuvraEntryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (wxWindow* b = GetDlgItem(IDC_OPEN_FILE)) b->SetToolTip("Select an nuvra QES file");
  if (wxWindow* b = GetDlgItem(IDC_OPEN_FIELD)) b->SetToolTip("Select an nuvraField Survey");
  m_agents = std::make_unique<CAgentPage>(*this);
  m_interviews = std::make_unique<CInterviewPage>(*this);
  // Set before a survey can be opened below, since OnSurveyOpened tests it to decide whether
  // screens are offered.
  m_interviews->m_screenWindows = MakeScreenWindows(GetSafeHwnd());
  m_agents->Create(m_tabs);
  m_interviews->Create(m_tabs);
  m_tabs->AddPage(m_agents->GetSafeHwnd(), "Agents", true);
  m_tabs->AddPage(m_interviews->GetSafeHwnd(), "Interviews");
  // The third tab exists only when the settings ask for it, so index 2 is either this one or
  // absent.
  if (CIniFile().GetSendEmail()) m_tabs->AddPage(new wxPanel(m_tabs), "e-Mail");
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
    // A veto keeps the old page. Index 2 is let through without the agent check because the
    // earlier page is put back afterwards.
    if (e.GetSelection() != 2 && !CanLeaveTab(e.GetOldSelection())) e.Veto();
  });
  // The e-Mail tab has no page of its own: the page shown before it stays.
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
    const int before = e.GetOldSelection();
    // CallAfter waits until the page change is finished. ChangeSelection sends no page events, so
    // putting the old page back does not run these handlers again.
    if (e.GetSelection() == 2 && before >= 0 && before < 2)
      m_tabs->CallAfter([this, before] { m_tabs->ChangeSelection(static_cast<size_t>(before)); });
  });
  GetSafeHwnd()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    // Other keys are skipped on; without that the controls of the dialog would receive no keyboard
    // input.
    if (e.GetKeyCode() == WXK_F1) ShowHelp();
    else e.Skip();
  });
  // Noted before m_path may be filled from the settings, because it decides whether a read error
  // is shown.
  const bool given = !m_path.empty();
  if (!given) m_path = CIniFile().GetLastSurvey();
  const std::string wanted = AbsolutePath(m_path);
  // Cleared so that no path is shown unless OpenSurvey succeeds and sets it again.
  m_path.clear();
  // A survey that is gone is named. One named on the command line that cannot
  // be read says why; only the remembered one opens an empty program silently.
  std::error_code ec;
  // This form of exists returns false instead of throwing, so a path that cannot be checked is
  // reported like one that is gone.
  if (!wanted.empty() && !std::filesystem::exists(wanted, ec))
    AfxMessageBox(NamedIn(IDS_LAST_SURVEY_GONE, wanted), MB_OK | MB_ICONEXCLAMATION);
  else if (!wanted.empty())
    OpenSurvey(wanted, given);
  m_session.LoadSeed();
  ShowPath();
  return true;
}

void CNuvraEntryDlg::DoDataExchange(CDataExchange& dx) { DDX_Text(dx, IDC_PATH, m_path); }

void CNuvraEntryDlg::ShowPath() { SetDlgItemText(IDC_PATH, m_path); }

// A result of 0 or less means no number could be drawn and the reason has already been shown, so
// callers simply stop. The waiting display ends before that message opens.
std::int32_t CNuvraEntryDlg::NextSeed() {
  std::string error;
  std::int32_t seed = 0;
  {
    CWaitingForFile waiting(GetSafeHwnd());
    seed = m_session.NextSeed(&error);
  }
  if (seed <= 0) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  return seed;
}

namespace {

// SQLite's quick check of a survey file, as NuvraTools runs it at open: its
// finding, empty when the file is whole (or held by another program, which
// the open then says).
std::string DamageFinding(const std::string& path) {
  std::string finding;
  try {
    finding = platform::jet::Database::CheckIntegrity(path, true);
  } catch (const platform::jet::JetError& e) {
    // A file held by another program or a cancelled check says nothing about damage, so it gives
    // no finding. Other errors become the finding themselves.
    if (e.Case() == platform::jet::FailCase::kHeld || e.Case() == platform::jet::FailCase::kCancelled) return {};
    finding = e.what();
  }
  // Its first two lines, one after the other: a scrambled page lists each cell.
  std::string shown;
  int lines = 0;
  // Header lines starting with "***" and empty lines are skipped. A header followed by lines A, B,
  // C gives "A; B; ...", and the third counted line ends the loop.
  for (std::size_t from = 0; from < finding.size() && lines < 3;) {
    // The last line may have no newline: find then gives npos, and the size takes its place. The
    // step past the end that follows stops the loop.
    const std::size_t end = std::min(finding.find('\n', from), finding.size());
    const std::string line = finding.substr(from, end - from);
    from = end + 1;
    if (line.empty() || line.rfind("***", 0) == 0) continue;
    if (++lines == 3) shown += "; ...";
    else shown += (shown.empty() ? "" : "; ") + line;
  }
  // If every line was skipped, the whole finding is returned, because an empty result would mean
  // an undamaged file.
  return shown.empty() ? finding : shown;
}

}  // namespace

// The steps run in a fixed order: check for damage, open the session, let the user accept a
// damaged file, and only then update the window. `showReadError` decides whether an unreadable
// file is explained or passed over silently.
bool CNuvraEntryDlg::OpenSurvey(const std::string& chosen, bool showReadError) {
  const std::string path = AbsolutePath(chosen);
  const bool french = platform::ui::ProgramSpeaksFrench();
  // Checked before anything is keyed: a damaged file is named with its
  // reason and opened read-only, or not at all; it is never written into.
  const std::string finding = DamageFinding(path);
  bool readOnly = !platform::jet::CanWriteFile(path);
  if (!finding.empty()) {
    std::string why;
    // Opened read-only before the user is asked, because the offer can state how many interviews
    // are unreadable, and counting them needs the questionnaire and the ids.
    if (!m_session.OpenSurvey(path, false, true, &why)) {
      // Not even readable: the open's own reason, as for any file it refuses.
      if (showReadError) AfxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // How many interviews the damage holds: those a filter will leave out.
    std::size_t unreadable = 0;
    if (auto store = CreateEntryStore(*m_session.Survey().source); store && store->Open(true))
      if (const auto* all = m_session.FindAgent(kAdministrator))
        unreadable = CountUnreadable(*store, *m_session.Survey().questionnaire, all->m_interviews);
    const std::string offer =
        unreadable > 0 ? platform::ui::FileText(french, IDS_SURVEY_DAMAGED_READ_ONLY,
                                                {path, finding, std::to_string(unreadable)})
                       : platform::ui::FileText(french, IDS_SURVEY_DAMAGED_ALL_READ, {path, finding});
    if (AfxMessageBox(offer, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      // A refused offer closes the session again, and both pages are refreshed so they stop
      // showing agents and counts taken from it.
      m_session.CloseSurvey();
      m_agents->Refresh();
      m_interviews->Refresh();
      return false;
    }
    // Damage forces read-only even when the file itself could be written.
    readOnly = true;
  } else if (!m_session.OpenSurvey(path, showReadError, readOnly)) {
    return false;
  }
  m_path = path;
  ShowPath();
  m_agents->Refresh();
  m_interviews->OnSurveyOpened();
  m_interviews->Refresh();
  // Returns to the agents tab without page events, so the check on leaving a tab is not run.
  if (m_tabs) m_tabs->ChangeSelection(0);
  // A survey this user cannot change is said so at once; nothing new can
  // be keyed into it.
  m_agents->EnableItem(CAgentPage::IDC_NEW, !readOnly);
  m_interviews->EnableItem(CInterviewPage::IDC_NEW, !readOnly);
  // A damaged file was already announced as read-only by the question above, so this message is
  // for a healthy file that cannot be written.
  if (readOnly && finding.empty())
    AfxMessageBox(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly,
                                         {path}),
                  MB_OK | MB_ICONINFORMATION);
  return true;
}

// Updates the window in the same order as OpenSurvey, but without the damage check, and only after
// the session has accepted the survey.
bool CNuvraEntryDlg::OpenFieldSurvey(const std::string& path, std::int32_t surveyId, const std::string& surveyConnection,
                                     const std::string& fieldConnection, bool newFormat, bool showReadError) {
  if (!m_session.OpenFieldSurvey(path, surveyId, surveyConnection, fieldConnection, newFormat, showReadError)) return false;
  m_path = path;
  ShowPath();
  m_agents->Refresh();
  m_interviews->OnSurveyOpened();
  m_interviews->Refresh();
  if (m_tabs) m_tabs->ChangeSelection(0);
  return true;
}

// The agents page can call this before the interview page exists, hence the null test. The refresh
// moves that page to the new agent's last interview.
void CNuvraEntryDlg::SetCurrentAgent(std::int32_t id) {
  m_session.SetCurrentAgent(id);
  if (m_interviews) m_interviews->Refresh();
}

void CNuvraEntryDlg::OnOpenFile() {
  FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "qes";
  request.fileName = m_path;
  request.filter = "Nuvra survey (*.qes)|*.qes|";
  std::vector<std::string> paths;
  // Cancelling the file dialog keeps the survey that is open.
  if (!Prompter().FileDialog(request, paths) || paths.empty()) return;
  // The busy cursor lasts until the method returns, so it covers the damage check as well as the
  // open.
  wxBusyCursor wait;
  OpenSurvey(paths.front(), true);
}

void CNuvraEntryDlg::OnOpenField() {
  CSelectFieldTaskDlg dialog(GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  wxBusyCursor wait;
  // A task kept in a QES file takes the same path as an ordinary survey, damage check included.
  // The other kinds go through their connections, and kSingle selects the new format.
  if (dialog.m_storage == CSelectFieldTaskDlg::kFromQes) OpenSurvey(dialog.m_qesPath, true);
  else
    OpenFieldSurvey(dialog.m_qesPath, dialog.m_surveyId, dialog.m_surveyConnection, dialog.m_fieldConnection,
                    dialog.m_storage == CSelectFieldTaskDlg::kSingle, true);
}

bool CNuvraEntryDlg::CanLeaveTab(int tab) {
  // Only the agents tab, index 0, can hold the user back, and only while no agent is chosen.
  if (tab != 0 || m_session.GetCurrentAgent() != 0) return true;
  AfxMessageBox(IDS_SELECT_AGENT, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool CNuvraEntryDlg::SelectTab(int tab) {
  if (!m_tabs || tab < 0 || tab >= static_cast<int>(m_tabs->GetPageCount())) return false;
  if (tab == m_tabs->GetSelection()) return true;
  // Asked by hand because ChangeSelection sends no page-changing event, so the handler that could
  // veto a click does not run here.
  if (!CanLeaveTab(m_tabs->GetSelection())) return false;
  m_tabs->ChangeSelection(static_cast<size_t>(tab));
  return true;
}

int CNuvraEntryDlg::GetSelectedTab() const { return m_tabs ? m_tabs->GetSelection() : -1; }
int CNuvraEntryDlg::GetTabCount() const { return m_tabs ? static_cast<int>(m_tabs->GetPageCount()) : 0; }

std::string CNuvraEntryDlg::HelpFilePath() {
  // The help file is looked for beside the executable, so the current directory does not matter.
  return (std::filesystem::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path() / "NuvraEntry.chm")
      .string();
}

void CNuvraEntryDlg::ShowHelp() {
  const std::string path = HelpFilePath();
  std::error_code ec;
  // A file that is missing or cannot be checked gives a message instead of a launch that would
  // have nothing to open.
  if (!std::filesystem::exists(path, ec)) {
    AfxMessageBox(IDS_NO_HELP, MB_OK | MB_ICONINFORMATION);
    return;
  }
  wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

}  // namespace nuvraentry
