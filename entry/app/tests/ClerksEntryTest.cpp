// Two clerks on one survey file: two programs, each with its own settings
// and its own display, key interviews into one copy of the bundled sample
// through New, in turn and at once, a save under another process's write
// lock among them. The interview numbers come from the file: no seed is
// given twice (Python's sqlite3), and the file stays whole
// (the sqlite3 shell). A file held past the wait at New says so and starts
// no interview.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/process/tests/Python.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

// A namespace of its own: the tests are built as one unit with the others.
namespace clerksentry {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CNuvraEntryDlg;
using entrygui::PrintedBy;
using nuvtest::CDialogUser;

// One clerk's work, run by the test below in a program of its own: NUV_CLERK_COUNT
// short interviews (SEXE, then OK and Yes) keyed through New into NUV_CLERK_FILE.
// With NUV_CLERK_HELD_SAVE, the first is saved while another process holds
// the file's write lock (Python's sqlite3 in a write transaction, as another
// clerk's save holds it): the save waits in the shared wait window, the
// other process lets go once the window is up, and the save lands.
TEST(TwoClerks, DISABLED_OneClerksInterviews) {
  const char* file = std::getenv("NUV_CLERK_FILE");
  const char* count = std::getenv("NUV_CLERK_COUNT");
  const bool heldSave = std::getenv("NUV_CLERK_HELD_SAVE") != nullptr;
  ASSERT_TRUE(file && count && nuvtest::HasDisplay());
  entrygui::PrepareProfile();
  entrygui::BeTheSampleInterviewer();
  entrygui::RunMain(file, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    for (int k = 0; k < std::atoi(count); ++k) {
      entrygui::AnswerVersion(-1);
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& w) {
            CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
            ASSERT_NE(form.GetEngine(), nullptr);
            const int slot = form.GetEngine()->m_currentPosition;
            u.Type("1");
            ASSERT_TRUE(nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000));
            nuvtest::Prompter().AnswerMessage(IDYES, "This questionnaire has been modified");
            if (heldSave && k == 0) {
              nuvtest::CPythonLockHolder holder(file, nuvtest::CPythonLockHolder::Mode::kWrite);
              ASSERT_TRUE(holder.Holds());
              nuvtest::CLockWaitWatch watch(*form.GetBottomPage(), *form.GetSafeHwnd(), "entry_clerk_held_save", false);
              watch.OnPainted([&] { holder.Release(); });
              u.Click(wxID_OK);
              ASSERT_TRUE(nuvtest::PumpUntil([&] { return !form.IsOpen(); }, 30000));
              EXPECT_GE(watch.ShownAtMs(), 0) << "the save did not wait for the other's lock";
              return;
            }
            u.Click(wxID_OK);
            ASSERT_TRUE(u.WaitClosed());
          },
          CFastEntryEntryDlg::IDD);
      user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
      ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
    }
  });
}

struct TwoClerksOnOneFile : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    python = nuvtest::PythonWith("sqlite3");
    if (python.empty()) GTEST_SKIP() << "no Python with sqlite3";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    ASSERT_NO_FATAL_FAILURE(entrygui::MakeSampleCopy(path));
  }
  // A clerk's program started: this test program keying `count` interviews
  // with its own display and settings.
  pid_t StartClerk(const std::string& name, int count, bool heldSave = false) {
    const std::string profile = folder.File("profile-" + name);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("NUV_CLERK_FILE", path.c_str(), 1);
      setenv("NUV_CLERK_COUNT", std::to_string(count).c_str(), 1);
      if (heldSave) setenv("NUV_CLERK_HELD_SAVE", "1", 1);
      setenv("NUV_PROFILE_DIR", profile.c_str(), 1);
      unsetenv("NUV_TEST_DISPLAY");
      execl("/proc/self/exe", "clerk", "--gtest_also_run_disabled_tests",
            "--gtest_filter=TwoClerks.DISABLED_OneClerksInterviews", "--gtest_brief=1", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  static bool Finished(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string Sql(const std::string& query) const {
    return PrintedBy("sqlite3 -readonly '" + path + "' '" + query + "'");
  }
  nuvtest::CTempFolder folder;
  std::string path, python;
};

TEST_F(TwoClerksOnOneFile, NeverShareAnInterviewNumberInTurnOrAtOnce) {
  const int before = std::atoi(Sql("select count(*) from \"NUV Reponse1\"").c_str());
  // In turn, then at once.
  EXPECT_TRUE(Finished(StartClerk("a", 2)));
  EXPECT_TRUE(Finished(StartClerk("b", 2)));
  const pid_t a = StartClerk("a", 5), b = StartClerk("b", 5);
  EXPECT_TRUE(Finished(a));
  EXPECT_TRUE(Finished(b));
  // At once again, the first save of one clerk made under another's write lock.
  const pid_t held = StartClerk("a", 3, true), other = StartClerk("b", 3);
  EXPECT_TRUE(Finished(held));
  EXPECT_TRUE(Finished(other));
  EXPECT_EQ(std::atoi(Sql("select count(*) from \"NUV Reponse1\"").c_str()), before + 20);
  // Python's sqlite3: every seed once.
  const std::string script = folder.File("seeds.py");
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("import sqlite3,sys\n"
               "db=sqlite3.connect('file:'+sys.argv[1]+'?mode=ro',uri=True)\n"
               "print(db.execute('select count(*) from (select Seed from \"NUV Reponse1\" group by Seed having count(*)>1)').fetchone()[0])\n",
               f);
    std::fclose(f);
  }
  EXPECT_EQ(PrintedBy("'" + python + "' '" + script + "' '" + path + "'"), "0\n");
  EXPECT_EQ(PrintedBy("sqlite3 '" + path + "' 'pragma integrity_check'"), "ok\n");
}

// Another program holds the file's write lock past the wait: New says the
// file is held, and no interview starts.
TEST_F(TwoClerksOnOneFile, NewOnAFileHeldPastTheWaitSaysSoAndStartsNoInterview) {
  entrygui::BeTheSampleInterviewer();
  const std::string counted = Sql("select count(*) from \"NUV Reponse1\"");
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    entrygui::CLockHolder holder(path);
    ASSERT_TRUE(holder.Holds());
    nuvtest::Prompter().AnswerMessage(IDOK, "is in use by");
    user.Click(*d.InterviewPage().GetDlgItem(nuvraentry::CInterviewPage::IDC_NEW));
    // Neither the version question nor the form came.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    holder.Release();
  });
  EXPECT_EQ(Sql("select count(*) from \"NUV Reponse1\""), counted);
}

}  // namespace clerksentry
