// The fast-entry form on a survey another program holds (Python's sqlite3,
// a write transaction or an exclusive lock): the shared wait window up at
// once over a form that keeps painting, Cancel giving the form back with
// the clerk's change and the file as it was, then the same save once the
// other program let go.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <fstream>
#include <iterator>

#include "EntryGuiFixture.h"
#include "SurveyFixture.h"
#include "authoring/fastentry/FastEntryBottomPage.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/ServerWindow.h"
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

// The shared wait window, in the language the program's tables speak.
wxDialog* WaitWindow() {
  const wxString title = wxString::FromUTF8(ui::FileText(ui::ProgramSpeaksFrench(), ui::filetexts::kWaitTitle));
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetTitle() == title && !d->IsBeingDeleted()) return d;
  return nullptr;
}

// Watches the waits from inside them, between the layer's ticks: when the
// window is on the screen and the form painted again, the pointer goes to
// Cancel and clicks it a few ticks later.
struct SWaitWatch {
  CFastEntryEntryDlg* form = nullptr;
  int shownAtMs = -1;
  int paints = 0, paintsAtShow = 0;
  int ticks = 0, clickAt = -1;
  bool formTookInput = false;
  std::string picture;
  platform::jet::LockWaitHook window;

  explicit SWaitWatch(const std::string& name) : picture(name) {
    ui::InstallLockWaitWindow();
    window = platform::jet::SetLockWaitHook([this](const platform::jet::LockWait& w) { return Tick(w); });
  }
  ~SWaitWatch() { platform::jet::SetLockWaitHook({}); }

  bool Tick(const platform::jet::LockWait& w) {
    const bool goOn = window(w);
    wxDialog* shown = WaitWindow();
    // The form's bar: a window of the form's own that paints itself.
    wxWindow* formWindow = form ? form->GetBottomPage() : nullptr;
    if (!shown || !formWindow || !nuvtest::ViewableOnServer(shown->GTKGetDrawingWindow())) return goOn;
    if (shownAtMs < 0) {
      shownAtMs = w.elapsedMs;
      paintsAtShow = paints;
      formWindow->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
        ++paints;
        e.Skip();
      });
    }
    formTookInput = formTookInput || form->GetSafeHwnd()->IsEnabled();
    formWindow->Refresh();
    if (clickAt < 0 && paints >= paintsAtShow + 2) {
      nuvtest::KeepScreenArea(form->GetSafeHwnd()->GetScreenRect(), picture + "_form");
      nuvtest::KeepScreenArea(shown->GetScreenRect(), picture);
      clickAt = ticks + 5;
    }
    // The pointer goes to Cancel and clicks a few ticks later; again if the
    // wait goes on (a click the window manager took to raise the window).
    if (clickAt >= 0 && (ticks == clickAt - 5 || ticks == clickAt + 20)) {
      if (auto* cancel = dynamic_cast<wxButton*>(shown->FindWindow(wxID_CANCEL))) {
        wxUIActionSimulator().MouseMove(
            cancel->ClientToScreen(wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2)));
      }
      if (ticks == clickAt + 20) clickAt += 25;
    }
    if (++ticks == clickAt) wxUIActionSimulator().MouseClick();
    return goOn;
  }
};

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
      SWaitWatch watch(std::string("entry_wait_") + c.name);
      watch.form = &form;
      nuvtest::Prompter().AnswerMessage(IDYES, "modified. Do you want to save it?");
      nuvtest::Prompter().AnswerMessage(IDOK, "was cancelled while another program held it: nothing was written.");
      user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 20000));
      EXPECT_GE(watch.shownAtMs, 0) << "no wait window";
      EXPECT_LT(watch.shownAtMs, 500);
      EXPECT_GE(watch.paints, watch.paintsAtShow + 2) << "the form did not paint during the wait";
      EXPECT_FALSE(watch.formTookInput);
      EXPECT_TRUE(nuvtest::PumpUntil([] { return WaitWindow() == nullptr; }));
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
      SWaitWatch watch("entry_read_wait");
      watch.form = &form;
      nuvtest::Prompter().AnswerMessage(IDOK, "was cancelled while another program held it");
      user.Click(Bar(form, CFastEntryEntryDlg::IDC_NEXT));
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 20000));
      EXPECT_GE(watch.shownAtMs, 0);
      EXPECT_LT(watch.shownAtMs, 500);
      EXPECT_TRUE(nuvtest::PumpUntil([] { return WaitWindow() == nullptr; }));
      ASSERT_TRUE(form.IsOpen());
    }
    // The form reads again once the file is free.
    user.Click(Bar(form, CFastEntryEntryDlg::IDC_FIRST));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(form.GetPositionText(), "1 / 3");
    EXPECT_EQ(N(form), "10");
  });
}

INSTANTIATE_TEST_SUITE_P(Held, HeldFileEntry,
                         testing::Values(SHeldCase{"write", CPythonLockHolder::Mode::kWrite},
                                         SHeldCase{"exclusive", CPythonLockHolder::Mode::kExclusive}),
                         [](const testing::TestParamInfo<SHeldCase>& info) { return std::string(info.param.name); });

}  // namespace
