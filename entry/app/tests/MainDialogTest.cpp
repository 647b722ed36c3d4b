// NuvraEntry's main dialog under the test display: the program started
// with a file and with the last survey, the agents page, keying new
// interviews through the fast-entry form, seeds, and the failed opens.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "EntryGuiFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntrySelQuestionDlg.h"
#include "entry/app/EntryDialogs.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxPrompter.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace entrygui;
using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;

// Every test here works on its own survey file and a prepared profile. Start-up takes the last
// survey and the remembered agent from that profile, so a test writes them through CIniFile before
// it calls RunMain.
struct MainDialog : ::testing::Test {
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and gtest then leaves the test body out, so no test runs with
    // file still null.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    PrepareProfile();
    file = std::make_unique<CSurveyFile>();
  }
  // gtest builds a new fixture for each test, so interviews and agents written by one test are not
  // found by the next.
  std::unique_ptr<CSurveyFile> file;
};

// The program itself starts and shows a window of that title (its dialog,
// or the box that comes before it).
bool ProgramShows(const std::vector<std::string>& arguments, const std::string& title = "Nuvra Entry") {
  const std::string program = nuvtest::EnvValue("NUV_NUVRAENTRY");
  const pid_t pid = fork();
  if (pid == 0) {
    // execv takes pointers to non-const characters but does not write through them, hence the
    // casts. The pointers stay valid because program and arguments outlive the call, and the list
    // has to end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves without running the test program's exit handlers
    // or flushing its copied output buffers a second time; the parent then sees an ended child and
    // returns false.
    _exit(127);
  }
  // Only a failed fork (-1) gets here without a child, since the child itself never passes _exit.
  if (pid <= 0) return false;
  bool shown = false;
  // The steady clock does not follow changes of the system time, so the limit stays 20 seconds
  // whatever happens to the wall clock.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!shown && std::chrono::steady_clock::now() < until) {
    int status = 0;
    // With WNOHANG the call returns 0 while the program runs. Getting the pid back means it ended
    // before its window was seen, which counts as a failure; the child is already reaped, so there
    // is nothing to kill.
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    // xwininfo prints each window title in double quotes. The search includes both quotes, so the
    // dialog's "Nuvra Entry" and the box's "NuvraEntry" are told apart and a longer title does not
    // match. If popen fails, the round finds nothing and the next one tries again.
    FILE* tree = popen("xwininfo -root -tree 2>/dev/null", "r");
    char line[1024];
    while (tree && fgets(line, sizeof line, tree))
      if (std::string(line).find("\"" + title + "\"") != std::string::npos) shown = true;
    if (tree) pclose(tree);
    if (!shown) wxMilliSleep(50);  // polling the X server, not a wait for time
  }
  // The blocking waitpid after the signal collects the child. Without it a zombie would remain,
  // and a program still closing could show its window to the next call that looks for the same
  // title.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return shown;
}

TEST_F(MainDialog, TheProgramStartsWithAFileAndWithTheLastSurvey) {
  EXPECT_TRUE(ProgramShows({file->path}));
  // Set only after the first start, so that the second one, which gets no argument, depends on the
  // remembered path.
  nuvraentry::CIniFile().SetLastSurvey(file->path);
  EXPECT_TRUE(ProgramShows({}));
}

TEST_F(MainDialog, StartUpOpensTheFileOrTheLastSurveyAndAnUnreadableOneSilently) {
  file->Write(file->agents[0], {});
  RunMain(file->path, [&](CDialogUser&, CNuvraEntryDlg& d) {
    EXPECT_EQ(d.GetSurveyPath(), file->path);
    // The three are the Administrator, who is always listed first, and the two agents of the
    // survey file.
    EXPECT_EQ(d.Session().Agents().size(), 3u);
  });
  EXPECT_EQ(nuvraentry::CIniFile().GetLastSurvey(), file->path);
  // An empty path stands for a start without a file, so this opens the survey that the run before
  // has remembered.
  RunMain("", [&](CDialogUser&, CNuvraEntryDlg& d) { EXPECT_EQ(d.GetSurveyPath(), file->path); });
  // A last survey that is gone is named; an empty program kept on its Agents tab.
  nuvraentry::CIniFile().SetLastSurvey(file->path + ".missing");
  nuvtest::Prompter().AnswerMessage(IDOK, "The survey " + file->path + ".missing cannot be found");
  RunMain("", [&](CDialogUser&, CNuvraEntryDlg& d) {
    // The answer was queued before RunMain because the box comes up during start-up. Nothing
    // pending here proves that it was shown before the dialog could be used.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_FALSE(d.Session().IsOpen());
    EXPECT_EQ(d.GetSurveyPath(), "");
    EXPECT_EQ(d.GetTabCount(), 2);
    nuvtest::Prompter().AnswerMessage(IDOK, "You have to select an agent");
    // Without a survey there is no current agent, so the change to the interviews tab is refused
    // with the box queued above and the selection stays at 0.
    EXPECT_FALSE(d.SelectTab(1));
    EXPECT_EQ(d.GetSelectedTab(), 0);
  });
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // One that is there but cannot be read: silent.
  const std::string garbage = file->path + ".garbage.qes";
  { std::ofstream(garbage) << "not a survey"; }
  nuvraentry::CIniFile().SetLastSurvey(garbage);
  // The history keeps growing through the test. Its size now marks where this run begins, so the
  // loop below does not trip over the "cannot be found" box shown earlier.
  const std::size_t shown = nuvtest::Prompter().History().size();
  RunMain("", [&](CDialogUser&, CNuvraEntryDlg& d) { EXPECT_FALSE(d.Session().IsOpen()); });
  for (std::size_t i = shown; i < nuvtest::Prompter().History().size(); ++i)
    EXPECT_NE(nuvtest::Prompter().History()[i].kind, platform::ui::CTestPrompter::Kind::Message)
        << nuvtest::Prompter().History()[i].text;
  // With SendEmail a third tab without a page.
  platform::profile::WriteProfileInt("Settings", "SendEmail", 1);
  // The interviews tab needs a current agent; these names match the survey's first agent, so
  // SelectTab(1) can succeed.
  nuvraentry::CIniFile().SetSurname("Smith");
  nuvraentry::CIniFile().SetFirstname("Jane");
  RunMain(file->path, [&](CDialogUser&, CNuvraEntryDlg& d) {
    EXPECT_EQ(d.GetTabCount(), 3);
    ASSERT_TRUE(d.SelectTab(1));
    // Choosing the e-Mail tab leaves the interviews page shown.
    auto* tabs = dynamic_cast<wxNotebook*>(d.GetDlgItem(CNuvraEntryDlg::IDC_TABS));
    ASSERT_NE(tabs, nullptr);
    // SetSelection raises the notebook's page events as a user's choice would, and the rounds that
    // follow let their handlers run before the page is checked.
    tabs->SetSelection(2);
    nuvtest::PumpRounds();
    EXPECT_EQ(d.GetSelectedTab(), 1);
    EXPECT_TRUE(d.InterviewPage().GetSafeHwnd()->IsShownOnScreen());
  });
}

// A damaged survey named on the command line is named with the reason,
// and the program goes on with no survey, the remembered one untouched.
TEST_F(MainDialog, ADamagedSurveyOnTheCommandLineIsNamedWithItsReason) {
  file->Write(file->agents[0], {});
  std::string whole;
  ASSERT_TRUE(platform::files::ReadFile(file->path, whole));
  // Makes sure the survey is large enough for the damage to matter: half of it still holds over
  // 4096 bytes, and the flipped copy differs in thousands of places.
  ASSERT_GT(whole.size(), 8192u);
  std::string flipped = whole;
  // Inverts the bytes at 100, 103, 106 and so on. The first 100 stay as they were, so the file
  // still begins like a sound survey and the damage is met further in. Inverting all bits
  // guarantees that each chosen byte really changes.
  for (std::size_t i = 100; i < flipped.size(); i += 3) flipped[i] = static_cast<char>(~flipped[i]);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"text", "Surname;First name\nSmith;Jane\n"},
      {"flipped", flipped},
  };
  // The remembered survey is a good one, so each case can show that a failed start neither
  // replaces nor clears it.
  nuvraentry::CIniFile().SetLastSurvey(file->path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damaged = file->path + "." + c.name + ".qes";
    ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, c.bytes));
    // The index that the first entry of this run will have. The box is read back from there, which
    // is why the size is asserted before indexing.
    const std::size_t before = nuvtest::Prompter().History().size();
    nuvtest::Prompter().AnswerMessage(IDOK, "The survey " + damaged + " cannot be opened: ");
    RunMain(damaged, [&](CDialogUser&, CNuvraEntryDlg& d) {
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      EXPECT_FALSE(d.Session().IsOpen());
      EXPECT_EQ(d.GetSurveyPath(), "");
    });
    ASSERT_GT(nuvtest::Prompter().History().size(), before);
    const std::string& text = nuvtest::Prompter().History()[before].text;
    // A reason follows the name.
    const std::string lead = "The survey " + damaged + " cannot be opened: ";
    // The queued answer held only the lead, so a box without any reason would have satisfied it
    // too. More than three further characters are demanded here.
    EXPECT_GT(text.size(), lead.size() + 3) << text;
    EXPECT_EQ(nuvraentry::CIniFile().GetLastSurvey(), file->path);
    // The program itself shows the box and lives on.
    EXPECT_TRUE(ProgramShows({damaged}, "NuvraEntry"));
  }
}

// The language walk: every window NuvraEntry opens on a survey, and every
// box it shows, holds no French text of the shared windows. The survey's own
// texts aside (this one has none in French).
TEST_F(MainDialog, TheLanguageWalkFindsNoFrenchInAnyWindow) {
  file->Write(file->agents[0], {});
  nuvraentry::CIniFile ini;
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  // Indexing creates a missing entry, and texts taken twice under one name are added together. The
  // number of keys is therefore the number of differently named windows.
  std::map<std::string, std::vector<std::string>> shown;  // by window
  auto take = [&](const std::string& name, wxWindow& window) {
    const std::vector<std::string> texts = WindowTexts(window);
    shown[name].insert(shown[name].end(), texts.begin(), texts.end());
  };
  // A dialog taken as it shows, then cancelled.
  auto takeDialog = [&](const std::string& name, int templateId) {
    // Only queues the handler, so it has to be called before the click or command that opens the
    // dialog; that call does not return until the dialog is closed. The name is captured by value
    // because the handler runs after takeDialog has returned.
    nuvtest::Prompter().AnswerDialog(
        [&, name](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          take(name, *u.Dialog().GetSafeHwnd());
          ASSERT_TRUE(u.Click(IDCANCEL));
        },
        templateId);
  };
  const std::size_t before = nuvtest::Prompter().History().size();
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    take("main dialog, Agents", *d.GetSafeHwnd());
    takeDialog("new agent", nuvraentry::CAgentDlg::IDD);
    ASSERT_TRUE(user.Click(*d.AgentPage().GetDlgItem(nuvraentry::CAgentPage::IDC_NEW)));
    takeDialog("field survey", nuvraentry::CSelectFieldTaskDlg::IDD);
    ASSERT_TRUE(user.Click(*d.GetDlgItem(CNuvraEntryDlg::IDC_OPEN_FIELD)));
    ASSERT_TRUE(d.SelectTab(1));
    take("main dialog, Interviews", *d.GetSafeHwnd());
    // Chooses fast entry as the mode, so that the Modify click further down opens the form whose
    // handler is queued next.
    ASSERT_TRUE(user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          take("fast entry", *form.GetSafeHwnd());
          // The list's commands that open windows: a filter per kind of question, the question choice.
          wxListCtrl& list = *form.GetList();
          // Finds the list row of a question: the question gives a slot in the engine, and each
          // row carries its slot as item data. Returns -1 when the question is not listed, which
          // the filter loop asserts against before using the row.
          auto rowOf = [&](int question) {
            const int slot = file->Slot(*form.GetEngine(), question);
            for (long row = 0; row < list.GetItemCount(); ++row)
              if (static_cast<int>(list.GetItemData(row)) == slot) return row;
            return -1L;
          };
          // The filter command opens a different dialog for each kind of question, so one question
          // of each kind is needed to see all three.
          const std::pair<int, int> filters[] = {{kS, nuvraentry::CFastEntryFilterClosedDlg::IDD},
                                                 {kN, nuvraentry::CFastEntryFilterNumericDlg::IDD},
                                                 {kO, nuvraentry::CFastEntryFilterOpenDlg::IDD}};
          for (const auto& [question, dialog] : filters) {
            const long row = rowOf(question);
            ASSERT_GE(row, 0) << question;
            // The template id is part of the name, so the three filters are kept as three windows
            // and not merged into one entry.
            takeDialog("filter " + std::to_string(dialog), dialog);
            form.RunListCommand(CFastEntryEntryDlg::ID_FILTER_RESPONSES, row);
          }
          takeDialog("visible questions", duvodi::CFastEntrySelQuestionDlg::IDD);
          form.RunListCommand(CFastEntryEntryDlg::ID_SELECT_VISIBLE, rowOf(kS));
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    ASSERT_TRUE(user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY)));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  for (const char* window : {"main dialog, Agents", "new agent", "field survey", "main dialog, Interviews", "fast entry",
                             "visible questions"})
    EXPECT_FALSE(shown[window].empty()) << window << " was not shown";
  // Six windows named in the loop above plus three filters. That loop creates an entry for a name
  // it misses, so this count mainly guards the filters. It has to come before "boxes" is added as
  // a tenth key.
  EXPECT_EQ(shown.size(), 9u);
  const auto& history = nuvtest::Prompter().History();
  for (std::size_t i = before; i < history.size(); ++i)
    if (history[i].kind == platform::ui::CTestPrompter::Kind::Message) shown["boxes"].push_back(history[i].text);
  // The history gives only the text of a box, so the labels of its buttons are fetched separately
  // and checked with the rest.
  const std::vector<std::string> buttons = platform::ui::MessageBoxButtonLabels();
  shown["boxes"].insert(shown["boxes"].end(), buttons.begin(), buttons.end());
  for (const auto& [window, texts] : shown)
    for (const std::string& french : FrenchAmong(texts)) ADD_FAILURE() << window << " shows \"" << french << "\"";
  // The check itself finds what it looks for.
  EXPECT_EQ(FrenchAmong({"Annuler", "Aller \xC3\xA0 question", "Cancel", "Go To question"}).size(), 2u);
}

TEST_F(MainDialog, TheLastSurveyIsRememberedAbsoluteAndReopensFromAnotherFolder) {
  // The current folder belongs to the whole process, so it is kept here and put back at the end;
  // later tests would otherwise start in a temporary folder that is gone.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path folder = std::filesystem::path(file->path).parent_path();
  nuvtest::CTempFolder elsewhere;
  std::filesystem::current_path(folder);
  // A bare file name, which can be found only because the current folder is the survey's own. Had
  // it been remembered as given, the start from the other folder below would not find it.
  RunMain("entry.qes", [&](CDialogUser&, CNuvraEntryDlg& d) { EXPECT_TRUE(d.Session().IsOpen()); });
  EXPECT_EQ(nuvraentry::CIniFile().GetLastSurvey(), file->path);
  std::filesystem::current_path(elsewhere.Path());
  RunMain("", [&](CDialogUser&, CNuvraEntryDlg& d) {
    EXPECT_TRUE(d.Session().IsOpen());
    EXPECT_EQ(d.GetSurveyPath(), file->path);
  });
  // The program itself, started from that other folder.
  EXPECT_TRUE(ProgramShows({}));
  std::filesystem::current_path(before);
}

TEST_F(MainDialog, AgentsPageListsChoosesCreatesAndRenamesAgents) {
  const std::int32_t a = file->Write(file->agents[0], {});
  const std::int32_t b = file->Write(42, {});  // an agent without a record
  nuvraentry::CIniFile ini;
  ini.SetSurname("RAY");
  ini.SetFirstname("bob");
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    wxListCtrl* list = d.AgentPage().GetList();
    // Four rows: the Administrator, the file's two agents, and one for 42, who is known only from
    // an interview.
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(0, 0), "Administrator");
    // The Administrator's count covers all interviews, here the one of agent 42 and the one of the
    // first agent.
    EXPECT_EQ(list->GetItemText(0, 2), "2");
    EXPECT_EQ(list->GetItemText(1, 1), "Jane");
    EXPECT_EQ(list->GetItemText(3, 0), "Unknown");
    EXPECT_EQ(d.Session().FindAgent(42)->m_interviews, std::vector<std::int32_t>{b});
    EXPECT_EQ(d.Session().FindAgent(file->agents[0])->m_interviews, std::vector<std::int32_t>{a});
    // The remembered agent (letter case aside) is current.
    EXPECT_EQ(d.Session().GetCurrentAgent(), file->agents[1]);
    // The current agent has no interview of his own, so the page is empty although the survey
    // holds two.
    EXPECT_EQ(d.InterviewPage().GetPositionText(), "0 / 0");
    // A click chooses another.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    nuvtest::PumpRounds();
    EXPECT_EQ(d.Session().GetCurrentAgent(), file->agents[0]);
    EXPECT_EQ(d.InterviewPage().GetPositionText(), "1 / 1");
    // Queues one visit to the agent dialog: OK with a blank surname is refused and the dialog
    // stays open, then OK is pressed with the surname filled in. A non-empty message is the box
    // expected after that second OK. The handler copies its values because it runs only when New
    // is clicked.
    auto answerAgent = [&](const std::string& surname, const std::string& first, const std::string& message) {
      nuvtest::Prompter().AnswerDialog(
          [=](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            u.Dialog().SetDlgItemText(nuvraentry::CAgentDlg::IDC_SURNAME, "");
            u.Dialog().SetDlgItemText(nuvraentry::CAgentDlg::IDC_FIRSTNAME, first);
            nuvtest::Prompter().AnswerMessage(IDOK, "Please enter a name");
            u.Click(IDOK);  // no surname yet: refused
            EXPECT_TRUE(w.IsOpen());
            u.Dialog().SetDlgItemText(nuvraentry::CAgentDlg::IDC_SURNAME, surname.empty() ? "X" : surname);
            if (!message.empty()) nuvtest::Prompter().AnswerMessage(IDOK, message);
            u.Click(IDOK);
          },
          nuvraentry::CAgentDlg::IDD);
    };
    // The duplicate, letter case aside, is refused.
    answerAgent("SMITH", "jane", "Agent already exists!");
    user.Click(*d.AgentPage().GetDlgItem(nuvraentry::CAgentPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(list->GetItemCount(), 4);
    // A new agent: listed last, chosen, remembered, in the store.
    answerAgent("Doe", "John", "");
    user.Click(*d.AgentPage().GetDlgItem(nuvraentry::CAgentPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(4, 0), "Doe");
    // The id given to the new agent is known only to the program, so it is read from the row and
    // used later to check the store.
    const std::int32_t doe = d.AgentPage().AgentOfRow(4);
    EXPECT_EQ(d.Session().GetCurrentAgent(), doe);
    EXPECT_EQ(nuvraentry::CIniFile().GetSurname(), "Doe");
    // Renaming by double-click: the store keeps the new names.
    nuvtest::Prompter().AnswerDialog(
        [](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          EXPECT_EQ(u.Dialog().GetDlgItemText(nuvraentry::CAgentDlg::IDC_SURNAME), "Doe");
          // The surname typed over.
          ASSERT_TRUE(u.Click(nuvraentry::CAgentDlg::IDC_SURNAME));
          // Selects the whole old surname, so that the typing replaces "Doe" instead of adding to
          // it.
          u.Key('A', wxMOD_CONTROL);
          u.Type("Dupont");
          // Typed keys arrive through the event loop some time after Type returns. Pressing OK
          // before the field holds the full name could store only a part of it.
          ASSERT_TRUE(nuvtest::PumpUntil(
              [&] { return u.Dialog().GetDlgItemText(nuvraentry::CAgentDlg::IDC_SURNAME) == "Dupont"; }));
          u.Click(IDOK);
        },
        nuvraentry::CAgentDlg::IDD);
    // A double click on the agent's row with the real pointer.
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(4, row));
    // The simulator moves the real pointer in screen coordinates, hence ClientToScreen. The point
    // lies a quarter across and halfway down the row, and the rounds let the move be handled
    // before the double click.
    wxUIActionSimulator hand;
    hand.MouseMove(list->ClientToScreen(wxPoint(row.x + row.width / 4, row.y + row.height / 2)));
    nuvtest::PumpRounds(3);
    hand.MouseDblClick();
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
    nuvtest::PumpRounds(3);
    EXPECT_EQ(list->GetItemText(4, 0), "Dupont");
    // A second store on the same file shows what was really written, not what the running session
    // holds in memory.
    CDBStructure store(file->path);
    ASSERT_TRUE(store.Open(true));
    std::vector<std::int32_t> ids;
    std::vector<std::string> firsts, surnames;
    ASSERT_TRUE(store.GetAgentList(ids, firsts, surnames));
    // Neither the Administrator nor agent 42 is among them: both appear in the list on the page
    // without a record in the store.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{file->agents[0], file->agents[1], doe}));
    EXPECT_EQ(surnames, (std::vector<std::string>{"Smith", "Ray", "Dupont"}));
  });
}

// Types one interview through the fast-entry form and answers Yes at its end.
void KeyInterview(CDialogUser& user, CFastEntryEntryDlg& form, const std::string& s, const std::string& n,
                  const std::string& o, const std::string& e) {
  // Waits until the form stands on the given question. Keys are handled asynchronously, so typing
  // without this wait could put an answer into the question before. The engine may be null for a
  // moment, which counts as not there yet.
  auto at = [&](int question) {
    return nuvtest::PumpUntil([&] {
      CMasqueSaisie* m = form.GetEngine();
      return m && m->m_currentPosition == m->TrouverCodeQuestion(question, 2, 0);
    });
  };
  ASSERT_TRUE(at(kS));
  // The code alone completes this closed question and moves the form on; the numeric and the open
  // answer below need Return.
  user.Type(s);
  ASSERT_TRUE(at(kN));
  user.Type(n);
  user.Key(WXK_RETURN);
  ASSERT_TRUE(at(kO));
  user.Type(o);
  user.Key(WXK_RETURN);
  ASSERT_TRUE(at(kE));
  // Queued before the last answer is typed, because that answer completes the interview and brings
  // up the box with no further key.
  nuvtest::Prompter().AnswerMessage(IDYES, "Question completed. Do you want to start a new one?");
  user.Type(e);
  // The box has to be answered before returning, or the next interview's keys could meet it
  // instead of the form.
  ASSERT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }));
}

TEST_F(MainDialog, NewInterviewsAreKeyedThroughFastEntryWithSeedsNeverReused) {
  // The first interview then takes seed 11, which the check at the end relies on.
  platform::profile::WriteProfileInt("Settings", "Seed", 10);
  nuvraentry::CIniFile ini;
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  std::vector<std::int32_t> written;
  auto run = [&](int interviews) {
    RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
      ASSERT_EQ(d.Session().GetCurrentAgent(), file->agents[0]);
      ASSERT_TRUE(d.SelectTab(1));
      // Counts are compared with this start value because the second run opens a survey that
      // already holds the two interviews of the first.
      const int before = d.InterviewPage().GetCount();
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
            // The numbering starts again in every run: the first run keys 40 and 41, the second
            // keys 40 once more.
            for (int i = 0; i < interviews; ++i) KeyInterview(u, form, "2", std::to_string(40 + i), "Tea " + std::to_string(i), "1");
            // The list holds the earlier interviews as well as the ones just keyed, so after the
            // second run it has three ids, not one.
            written = form.GetFullList();
            u.Key(WXK_ESCAPE);  // a new interview not begun: nothing to save
            ASSERT_TRUE(u.WaitClosed());
          },
          CFastEntryEntryDlg::IDD);
      user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      EXPECT_EQ(d.InterviewPage().GetCount(), before + interviews);
      EXPECT_EQ(d.Session().FindAgent(-1)->GetInterviewCount(), before + interviews);
      EXPECT_EQ(d.AgentPage().GetList()->GetItemText(0, 2), std::to_string(before + interviews));
    });
  };
  run(2);
  ASSERT_EQ(written.size(), 2u);
  run(1);
  ASSERT_EQ(written.size(), 3u);
  // A fresh store reads each interview back as keyed, with its own seed.
  std::vector<std::int32_t> seeds;
  for (std::size_t i = 0; i < written.size(); ++i) {
    auto m = file->Read(written[i]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetAgentId(), file->agents[0]);
    EXPECT_TRUE(m->IsCompleted());
    // Typed codes count from 1 and the answers from 0: the "2" keyed for this question is answer
    // 1, and the "1" keyed for the last one is answer 0.
    EXPECT_EQ(m->GetReponse(file->Slot(*m, kS)).GetCodes(), std::vector<std::int32_t>{file->Code(kS, 1)});
    // The third interview is the first of its run, so index 2 expects 40 again, not 42.
    EXPECT_EQ(m->GetReponse(file->Slot(*m, kN)).GetReponse(), std::to_string(40 + (i == 2 ? 0 : i)));
    EXPECT_EQ(m->GetReponse(file->Slot(*m, kE)).GetCodes(), std::vector<std::int32_t>{file->Code(kE, 0)});
    seeds.push_back(m->GetSeed());
  }
  // Every interview started took a seed (the new ones left open too), none twice.
  EXPECT_EQ(seeds[0], 11);
  // Only growth is demanded, not 12 and 13, because the interview left open at the end of the
  // first run took a seed in between.
  EXPECT_GT(seeds[1], seeds[0]);
  EXPECT_GT(seeds[2], seeds[1]);
  // The second run also ended with an open interview after the third one. If the third had seed
  // 14, the stored value must be at least 15.
  EXPECT_GE(nuvraentry::CIniFile().GetSeed(), seeds[2] + 1);
}

TEST_F(MainDialog, TheAdministratorCannotKeyAndModifyWithoutAnInterviewBeeps) {
  nuvraentry::CIniFile ini;
  // This surname with an empty first name is remembered as the Administrator, whose id is -1.
  ini.SetSurname("Administrator");
  ini.SetFirstname("");
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_EQ(d.Session().GetCurrentAgent(), -1);
    ASSERT_TRUE(d.SelectTab(1));
    nuvtest::Prompter().AnswerMessage(IDOK, "Cannot create a new interview with the Administrator");
    // No dialog answer is queued, only the message: the click is expected to end at the box
    // without opening the form.
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));  // 0 / 0: a beep
    EXPECT_EQ(d.InterviewPage().GetEntryMode(), 0);  // no screens: fast entry
    EXPECT_FALSE(d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_SCREENS)->IsEnabled());
  });
}

// A survey without a question: New says so and opens no form.
TEST_F(MainDialog, NewOnASurveyWithoutAQuestionSaysSoAndOpensNothing) {
  nuvtest::CTempFolder dir;
  CQuestionnaire empty;
  empty.SetName("empty");
  empty.AddLanguage(std::make_unique<CLanguage>(2057, true));
  empty.SetCurrentLanguage(2057);
  const std::string path = dir.File("empty.qes");
  {
    // The inner block closes this store before the program opens the same file.
    CDBStructure store(path);
    ASSERT_TRUE(store.CreateDatabase(empty.GetFileVersion())) << store.GetLastError();
    ASSERT_TRUE(store.DoSaveQuestionnaire(empty)) << store.GetLastError();
    ASSERT_TRUE(store.VerifyResponseStructure(empty)) << store.GetLastError();
    std::int32_t agent = 0;
    // An agent is needed although the survey has no question, since the interviews tab, where New
    // is, cannot be chosen without one.
    ASSERT_TRUE(store.AddAgent(agent, "Smith", "Jane"));
  }
  nuvraentry::CIniFile ini;
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.Session().IsOpen());
    ASSERT_TRUE(d.SelectTab(1));
    nuvtest::Prompter().AnswerMessage(IDOK, "This survey has no question");
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(d.InterviewPage().GetPositionText(), "0 / 0");
  });
}

TEST_F(MainDialog, AFailedOpenKeepsThePreviousSurveyWhole) {
  const std::int32_t id = file->Write(file->agents[0], {});
  const std::string garbage = file->path + ".bad.qes";
  ASSERT_TRUE(platform::files::WriteFileAtomic(garbage, "not a survey"));
  nuvraentry::CIniFile ini;
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  RunMain(file->path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    // Two ways to fail: a file that exists but is no survey, and a path where nothing exists. The
    // second pass also shows that the first left the session usable.
    for (const std::string& path : {garbage, file->path + ".missing"}) {
      nuvtest::Prompter().AnswerFile({path});
      // Queued without a text, so the same answer serves both failures whatever each box says.
      nuvtest::Prompter().AnswerMessage(IDOK);
      user.Click(*d.GetDlgItem(CNuvraEntryDlg::IDC_OPEN_FILE));
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      EXPECT_EQ(d.GetSurveyPath(), file->path);
      EXPECT_EQ(d.GetDlgItemText(CNuvraEntryDlg::IDC_PATH), file->path);
      EXPECT_EQ(d.Session().GetCurrentAgent(), file->agents[0]);
      // The id shows that the old survey's interviews are still loaded, not merely its path still
      // displayed.
      EXPECT_EQ(d.Session().GetInterviewIdAt(0), id);
      EXPECT_EQ(d.InterviewPage().GetPositionText(), "1 / 1");
      EXPECT_EQ(d.GetSelectedTab(), 1);
    }
    EXPECT_EQ(nuvraentry::CIniFile().GetLastSurvey(), file->path);
  });
}

}  // namespace

namespace {

// The README's picture: the sample survey with two agents and their
// interviews (NUV_SCREENSHOT_DIR and NUV_SAMPLE_QES, the build's cafe.qes).
TEST_F(MainDialog, Screenshot) {
  const char* dir = std::getenv("NUV_SCREENSHOT_DIR");
  const char* sample = std::getenv("NUV_SAMPLE_QES");
  if (!dir || !sample) return;  // the picture is made only when asked for (a skip would mark the whole program skipped)
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  // Agents and interviews are added below, so the work is done on a copy and the sample stays
  // unchanged.
  std::filesystem::copy_file(sample, path);
  {
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(path));
    q.PreparerSaisie();
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(false));
    ASSERT_TRUE(store.VerifyResponseStructure(q)) << store.GetLastError();
    std::int32_t smith = 0, ray = 0;
    ASSERT_TRUE(store.AddAgent(smith, "Smith", "Jane"));
    ASSERT_TRUE(store.AddAgent(ray, "Martin", "Paul"));
    for (int i = 0; i < 5; ++i) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(m.Creer(i + 1));
      // Walks through the questionnaire until it can go no further, storing an answer at each
      // stop. The limit of 400 steps keeps a questionnaire that jumps back from looping forever.
      for (int guard = 0; guard < 400 && m.Avancer(); ++guard) m.StockerAutreReponse(m.m_currentPosition, false);
      std::int32_t id = 0;
      // Interviews 0 to 2 go to the first agent and 3 and 4 to the second, so both have a count to
      // show. The second interview alone is written with false for the flag that i != 1 gives.
      ASSERT_TRUE(store.WriteMasque(q, m, id, i + 1, i < 3 ? smith : ray, i != 1, true)) << store.GetLastError();
    }
  }
  nuvraentry::CIniFile ini;
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  // Copies the window's client area from the screen into a PNG. The window must be visible and
  // fully painted, which is what Update and the 30 rounds are for.
  auto shoot = [&](wxWindow* w, const std::string& name) {
    w->Update();
    nuvtest::PumpRounds(30);
    wxClientDC dc(w);
    const wxSize size = w->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    // The bitmap is taken out of the memory DC before saving, because wxWidgets does not allow
    // reliable use of a bitmap still selected into one.
    memory.SelectObject(wxNullBitmap);
    EXPECT_TRUE(bitmap.SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG));
  };
  RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    shoot(d.GetSafeHwnd(), "nuvraentry-main-dialog.png");
    ASSERT_TRUE(d.SelectTab(1));
    shoot(d.GetSafeHwnd(), "nuvraentry-interviews-page.png");
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          shoot(u.Dialog().GetSafeHwnd(), "nuvraentry-fast-entry.png");
          u.Key(WXK_ESCAPE);
          ASSERT_TRUE(u.WaitClosed());
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
  });
}

}  // namespace
