// The fast-entry form on a survey another program holds (Python's sqlite3,
// a write transaction or an exclusive lock): the shared wait window up at
// once over a form that keeps painting, Cancel giving the form back with
// the clerk's change and the file as it was, then the same save once the
// other program let go.
#include <gtest/gtest.h>


#include <fstream>
#include <iterator>

#include "EntryGuiFixture.h"
#include "SurveyFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/testing/TestPrompter.h"
#include "tools/datastore/ToolsData.h"

namespace {

using namespace entrygui;
using nuvraentry::CFastEntryEntryDlg;
using nuvtest::CDialogUser;
using nuvtest::CPythonLockHolder;
namespace ui = platform::ui;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stored numeric answer of interview `id` and the file's integrity, as
// Python's sqlite3 reads them.
std::string PythonReads(const std::string& path, int question, std::int32_t id) {
  const std::string command =
      "'" + nuvtest::PythonWith("sqlite3") +
      "' -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
      "print(c.execute('PRAGMA integrity_check').fetchone()[0]); "
      "print('%g' % c.execute('SELECT [' + sys.argv[2] + ';1] FROM [NUV Reponse1] WHERE Cle1=?', (int(sys.argv[3]),)).fetchone()[0])\" '" +
      path + "' " + std::to_string(question) + " " + std::to_string(id);
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

struct SHeldCase {
  const char* name;
  CPythonLockHolder::Mode mode;
};

struct HeldFileRead : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
    PrepareProfile();
    file = std::make_unique<CSurveyFile>();
    const Stored rows[] = {{0, "10", "Tea", 0, true}, {1, "20", "green tea", 1, false}, {2, "30", "coffee", 0, true}};
    for (const Stored& r : rows) ids.push_back(file->Write(file->agents[0], r));
    source = std::make_unique<nuvratools::CToolsData>(file->q.get(), file->path, 0);
    page = new wxFrame(nullptr, wxID_ANY, "page");
  }
  void TearDown() override {
    if (page) page->Destroy();
  }
  void Run(const std::function<void(CDialogUser&, CFastEntryEntryDlg&)>& drive) {
    CFastEntryEntryDlg form(file->q.get(), page);
    int seed = 100;
    form.SetSeeds([&] { return ++seed; });
    form.SetUpBrowsing(source.get(), ids, 2, file->agents[0]);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& w) {
          CDialogUser user(w);
          ASSERT_TRUE(user.Ready());
          drive(user, form);
          if (form.IsOpen()) {
            user.Key(WXK_ESCAPE);
            ASSERT_TRUE(user.WaitClosed());
          }
        },
        CFastEntryEntryDlg::IDD);
    form.DoModal();
  }
  static wxWindow& Bar(CFastEntryEntryDlg& form, int id) {
    return *form.GetBottomPage()->FindWindow(ui::CDialog::WxIdOf(id));
  }
  std::string N(CFastEntryEntryDlg& form) const {
    CMasqueSaisie* m = form.GetEngine();
    return m->GetReponse(file->Slot(*m, kN)).GetReponse();
  }

  std::unique_ptr<CSurveyFile> file;
  std::vector<std::int32_t> ids;
  std::unique_ptr<nuvratools::CToolsData> source;
  wxFrame* page = nullptr;
};

struct HeldFileEntry : HeldFileRead, ::testing::WithParamInterface<SHeldCase> {};

TEST_P(HeldFileEntry, ACancelledSaveKeepsTheChangeAndTheFileThenTheSameSaveLands) {
  const SHeldCase& c = GetParam();
  Run([&](CDialogUser& user, CFastEntryEntryDlg& form) {
    const int nSlot = file->Slot(*form.GetEngine(), kN);
    CMasqueSaisie::ErrorPtr e;
    ASSERT_TRUE(form.GetEngine()->StockerReponseNumerique(nSlot, "77", true, e));
    {
      CPythonLockHolder holder(file->path, c.mode);
      ASSERT_TRUE(holder.Holds());
      const std::string before = Bytes(file->path);
      nuvtest::CLockWaitWatch watch(*form.GetBottomPage(), *form.GetSafeHwnd(), std::string("entry_wait_") + c.name);
      nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
      nuvtest::Prompter().AnswerMessage(IDOK, "was cancelled: another program held it, nothing was written.");
      user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 20000));
      EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
      EXPECT_LT(watch.ShownAtMs(), 500);
      EXPECT_TRUE(watch.Painted()) << "the form did not paint during the wait";
      EXPECT_FALSE(watch.TopTookInput());
      EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::LockWaitWindowShown() == nullptr; }));
      // The form as the clerk left it, the file as it was.
      ASSERT_TRUE(form.IsOpen());
      EXPECT_EQ(form.GetPositionText(), "2 / 3");
      EXPECT_EQ(N(form), "77");
      EXPECT_TRUE(holder.Release());
      EXPECT_EQ(Bytes(file->path), before);
    }
    nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(form.GetPositionText(), "3 / 3");
  });
  EXPECT_EQ(PythonReads(file->path, kN, ids[1]), "ok\n77\n");
}

// Reading the next interview while another program holds the file
// exclusively (readers wait only for that lock): the same window; Cancel says the read was left, and the
// form stays usable.
TEST_F(HeldFileRead, ACancelledReadSaysSoAndTheFormGoesOn) {
  Run([&](CDialogUser& user, CFastEntryEntryDlg& form) {
    {
      CPythonLockHolder holder(file->path, CPythonLockHolder::Mode::kExclusive);
      ASSERT_TRUE(holder.Holds());
      nuvtest::CLockWaitWatch watch(*form.GetBottomPage(), *form.GetSafeHwnd(), "entry_read_wait");
      nuvtest::Prompter().AnswerMessage(IDOK, "was cancelled: another program held it");
      user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 20000));
      EXPECT_GE(watch.ShownAtMs(), 0);
      EXPECT_LT(watch.ShownAtMs(), 500);
      EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::LockWaitWindowShown() == nullptr; }));
      ASSERT_TRUE(form.IsOpen());
    }
    // The form reads again once the file is free.
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_FIRST));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(form.GetPositionText(), "1 / 3");
    EXPECT_EQ(N(form), "10");
  });
}

// Modify from the Interviews page while another program holds the file
// exclusively: the read fails with the store's message, the form does not
// open empty, and the page stays on the interview it showed.
TEST_F(HeldFileRead, AModifyThatCannotReadSaysWhyAndThePageKeepsItsPlace) {
  nuvraentry::CIniFile ini;
  ini.SetSurname("Smith");
  ini.SetFirstname("Jane");
  RunMain(file->path, [&](CDialogUser& user, nuvraentry::CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    nuvraentry::CInterviewPage& interviews = d.InterviewPage();
    ASSERT_TRUE(user.Click(*interviews.GetDlgItem(nuvraentry::CInterviewPage::IDC_FASTENTRY)));
    user.Click(*interviews.GetDlgItem(nuvraentry::CInterviewPage::IDC_FIRST));
    user.Click(*interviews.GetDlgItem(nuvraentry::CInterviewPage::IDC_NEXT));
    const std::string before = interviews.GetPositionText();
    ASSERT_EQ(before.rfind("2 / ", 0), 0u) << before;
    CPythonLockHolder holder(file->path, CPythonLockHolder::Mode::kExclusive);
    ASSERT_TRUE(holder.Holds());
    bool empty = false;
    nuvtest::Prompter().AnswerMessage(IDOK, "is in use by another program");
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& w) {
          CDialogUser u(w);
          auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
          // Closed by itself once the message is answered.
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return !form.IsOpen(); }, 30000)) << "the form stays open";
          empty = form.GetEngine() != nullptr;
        },
        CFastEntryEntryDlg::IDD);
    user.Click(*interviews.GetDlgItem(nuvraentry::CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_FALSE(empty) << "an empty interview was shown";
    EXPECT_EQ(interviews.GetPositionText(), before);
  });
}

INSTANTIATE_TEST_SUITE_P(Held, HeldFileEntry,
                         testing::Values(SHeldCase{"write", CPythonLockHolder::Mode::kWrite},
                                         SHeldCase{"exclusive", CPythonLockHolder::Mode::kExclusive}),
                         [](const testing::TestParamInfo<SHeldCase>& info) { return std::string(info.param.name); });

}  // namespace
