// The export of a sub-population of a million interviews as a user meets it:
// chosen from the menu, it shows its progress with Annuler, and Annuler
// leaves the old target as it was with nothing beside it; an export killed
// while it writes leaves a ".part" that the next start removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <string>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/data/Export.h"
#include "analysis/data/TablesReponses.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/study/Vecteur.h"
#include "bench/ZizuzozBenchSurvey.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace export_progress {

constexpr int kInterviews = 1000000;

class ExportProgress : public zizuzoz::test::AppWindowTest {
 protected:
  void SetUp() override {
    zizuzoz::test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_survey = m_dir.File("large.qes");
    ASSERT_TRUE(zizuzoz::MakeFileInChild(m_survey, *zizuzoz::Survey(), kInterviews));
    // An earlier export under the target's name, which nothing but a
    // finished export may replace.
    m_target = m_dir.File("export.qes");
    ASSERT_TRUE(platform::files::WriteFileAtomic(m_target, m_old));
  }
  bool TargetUntouched() {
    std::string now;
    return platform::files::ReadFile(m_target, now) && now == m_old;
  }
  std::string m_survey, m_target, m_old = "the earlier export";
};

}  // namespace export_progress

using export_progress::ExportProgress;

// Fichier > Exporter une sous-population, the whole survey chosen in dialog
// 171: the progress window comes with its bar moving and its Annuler, which
// the mouse clicks; nothing is written. Then the same export to its end.
TEST_F(ExportProgress, ShowsItsProgressAndAnnulerLeavesTheTargetAsItWas) {
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  ASSERT_TRUE(StartApp({m_survey}));
  ASSERT_TRUE(m_app->IsStudyOpen());
  auto exportAll = [&] {
    nuvtest::Prompter().AnswerFile({m_target});
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        zizuzoz::CSubPopulationDlg::IDD);
    EXPECT_TRUE(FromMenu(zizuzoz::CMainFrame::kExportSubPopulation));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  };
  bool moved = false, clicked = false;
  std::string label;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    auto* window = dynamic_cast<zizuzoz::CRunProgress*>(wxWindow::FindWindowByName("CRunProgress"));
    if (!window || !window->IsShownOnScreen() || clicked) return;
    auto* gauge = dynamic_cast<wxGauge*>(window->FindWindow(zizuzoz::CGaugeDlg::IDC_GAUGE));
    if (!gauge || gauge->GetValue() <= gauge->GetRange() / 5) return;  // past the copy, into the records
    moved = true;
    clicked = true;
    watch.Stop();
    Screenshot(*window, "zizuzoz-export-progress.png", 0);
    wxWindow* cancel = window->FindWindow(zizuzoz::CRunProgress::IDC_CANCEL_RUN);
    ASSERT_TRUE(cancel);
    label = cancel->GetLabel().utf8_string();
    wxUIActionSimulator mouse;
    mouse.MouseMove(cancel->ClientToScreen(wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2)));
    mouse.MouseClick();
  });
  watch.Start(20);
  exportAll();
  watch.Stop();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  EXPECT_TRUE(moved) << "no progress shown";
  EXPECT_TRUE(clicked);
  EXPECT_EQ(label, "Annuler");
  for (const auto& shown : nuvtest::Prompter().History())
    EXPECT_NE(shown.kind, platform::ui::CTestPrompter::Kind::Message) << shown.text;
  EXPECT_TRUE(TargetUntouched());
  EXPECT_FALSE(platform::files::PathExists(m_target + ".part"));
  nuvtest::PumpRounds();
  EXPECT_FALSE(wxWindow::FindWindowByName("CRunProgress"));

  // Left to its end, it replaces the earlier export with every interview.
  exportAll();
  EXPECT_FALSE(TargetUntouched());
  EXPECT_FALSE(platform::files::PathExists(m_target + ".part"));
  platform::jet::Database copy = platform::jet::Database::Open(m_target, true);
  zizuzoz::CTablesReponses tables(copy);
  zizuzoz::KeyMap keys;
  ASSERT_TRUE(tables.BuildKeyMap(1, 0, false, keys));
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(export_progress::kInterviews));
}

// An export killed while it writes (here a process of its own doing the
// program's export, killed once it is into the records): its ".part" stays
// beside the old target until the program starts again, which removes it.
TEST_F(ExportProgress, AKilledExportsPartIsRemovedAtTheNextStart) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(ready[0]);
    bool told = false;
    try {
      platform::jet::Database db = platform::jet::Database::Open(m_survey, true);
      zizuzoz::CTablesReponses tables(db);
      zizuzoz::KeyMap keys;
      if (!tables.BuildKeyMap(1, 0, false, keys)) ::_exit(2);
      zizuzoz::CVecteur filter(static_cast<std::int32_t>(keys.size()));
      filter.Fill(1.0);
      zizuzoz::SMessage error;
      zizuzoz::ExportSubPopulation(m_survey, m_target, keys, filter, error, {}, [&](double done) {
        if (done > 0.2 && !told) told = ::write(ready[1], "!", 1) == 1;
        return true;
      });
    } catch (...) {
    }
    ::_exit(3);  // killed before: the export did not get here
  }
  ASSERT_GT(writer, 0);
  ::close(ready[1]);
  char byte = 0;
  {
    nuvtest::CHangGuard guard(600);
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the export never got into the records";
  }
  ::close(ready[0]);
  ::kill(writer, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed";
  ASSERT_TRUE(platform::files::PathExists(m_target + ".part"));
  EXPECT_TRUE(TargetUntouched());

  ASSERT_TRUE(StartApp({m_survey}));
  EXPECT_FALSE(platform::files::PathExists(m_target + ".part"));
  EXPECT_TRUE(TargetUntouched());
}
