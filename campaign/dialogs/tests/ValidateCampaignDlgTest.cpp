// The check of a campaign opened in Tide's main frame: its progress window
// with "Skip Validation", and the validation dialog correcting what it
// found as one undo step, the outcome added to its page; findings that
// cannot be corrected leave only Close.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/uiaction.h>

#include <chrono>
#include <thread>

#include "campaign/database/VersionUtils.h"
#include "campaign/dialogs/ValidateCampaignDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::CValidateCampaignDlg;

// The frame is a plain pointer because a wx window is ended through Destroy, not by delete. The
// core and the recent list are members, so they outlive the destructor body and with it the frame
// that refers to them.
struct SFrameRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  platform::ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  SFrameRig() {
    core.SetProductVersion("99.0.0.0");
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SFrameRig() {
    // Destroy only queues a top-level window for deletion. The pump afterwards lets that happen
    // while the core and the recent list still exist.
    frame->Destroy();
    nuvtest::PumpRounds();
  }
};

class ValidateCampaignTest : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and gtest then leaves out the test body, so no frame is built
    // without a display.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
};

// A campaign with one dangling matching is written to disk and opened again through the core. The
// dialog's states are gathered in variables while it is open and checked after OpenCampaign
// returns.
TEST_F(ValidateCampaignTest, ValidateCorrectsTheOpenedCampaignAsOneUndoStep) {
  rtest::SCommandCampaign s;
  s.c.VersionNumber = tide::kCurrentDatabaseVersion;
  for (nuvra_wave::CVolume* v : {s.v1, s.v2})
    v->MetaData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathAbsolute;
  // A matching of a campaign question that does not exist.
  s.v1->AddQuestionMatching(tide::NewQuestionMatching(4242, "77", *s.v1));
  const std::string path = s.folder.Path() + "/spoiled.qewx";
  ASSERT_TRUE(s.c.SaveArchive(path));

  SFrameRig rig;
  // Each flag starts at the opposite of what is expected below, so a dialog that never opens, or a
  // step that stops early, fails the checks.
  bool closeAtStart = true, validateAtStart = false, closeAfter = false, validateAfter = true;
  std::string page;
  // The answer is queued before OpenCampaign because the dialog is modal and opens inside that
  // call, which returns only after it has closed.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        // An ASSERT in here leaves only this lambda, not the test. The outer checks still run and
        // then see the starting values.
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CValidateCampaignDlg&>(user.Dialog());
        EXPECT_EQ(window.Title(), "Campaign Validation");
        closeAtStart = dialog.GetDlgItem(IDOK)->IsEnabled();
        validateAtStart = dialog.GetDlgItem(CValidateCampaignDlg::IDC_VALIDATE)->IsEnabled();
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "tide-campaign-validation");
        ASSERT_TRUE(user.Click(CValidateCampaignDlg::IDC_VALIDATE));
        // The click alone does not tell that the correction is done. Events are pumped until Close
        // becomes enabled, and only then are the buttons and the page read.
        ASSERT_TRUE(
            nuvtest::PumpUntil([&] { return dialog.GetDlgItem(IDOK)->IsEnabled(); }, 20000));
        closeAfter = dialog.GetDlgItem(IDOK)->IsEnabled();
        validateAfter = dialog.GetDlgItem(CValidateCampaignDlg::IDC_VALIDATE)->IsEnabled();
        page = dialog.m_html;
        ASSERT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(user.WaitClosed());
      },
      CValidateCampaignDlg::IDD);
  ASSERT_TRUE(rig.core.OpenCampaign(path));
  // Nothing left pending means that the queued answer was used, so opening the campaign did bring
  // up the dialog.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the validation dialog came";
  EXPECT_FALSE(closeAtStart);
  EXPECT_TRUE(validateAtStart);
  EXPECT_TRUE(closeAfter);
  EXPECT_FALSE(validateAfter);
  // The searched text runs from the heading into the closing body tag, so the outcome must be the
  // last thing on the page. On failure the last 300 characters are printed, or the whole page when
  // it is shorter.
  EXPECT_NE(page.find("<h2>The campaign is now valid; note that any changes to the campaign have "
                      "not been saved.</h2>\r\n\t</body>"),
            std::string::npos)
      << page.substr(page.size() > 300 ? page.size() - 300 : 0);
  // The volume is looked up by its identifier in the opened campaign, which is a different object
  // from the one saved above.
  nuvra_wave::CVolume* v1 = rig.core.GetCampaign()->FindVolume(s.v1->VolumeID);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->FindQuestionMatching(4242), nullptr) << "removed";
  EXPECT_EQ(rig.core.History().GetUndoCount(), 1);
  ASSERT_TRUE(rig.core.Undo());
  // The pointer v1 was fetched before the undo, so this check also relies on the undo keeping the
  // same volume object.
  EXPECT_NE(v1->FindQuestionMatching(4242), nullptr) << "one undo gives it back";
}

TEST_F(ValidateCampaignTest, OnlyLoopMismatchesLeaveCloseAndEscapeCloses) {
  SFrameRig rig;
  tide::ValidationFindings findings;
  // The one finding is a loop mismatch with null pointers and just a name, which leaves Validate
  // nothing to correct.
  findings.loopHierarchyMismatches.push_back({nullptr, nullptr, "LOOP"});
  CValidateCampaignDlg dialog(rig.frame, rig.core);
  dialog.SetResults(findings);
  // The page is set by hand because no check has run to write one for this dialog.
  dialog.m_html = "<html><body>\t</body>\r\n</html>\r\n";
  bool close = false, validate = true;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        close = dialog.GetDlgItem(IDOK)->IsEnabled();
        validate = dialog.GetDlgItem(CValidateCampaignDlg::IDC_VALIDATE)->IsEnabled();
        user.Key(WXK_ESCAPE);
        EXPECT_TRUE(user.WaitClosed());
      },
      CValidateCampaignDlg::IDD);
  dialog.DoModal();
  EXPECT_TRUE(close);
  EXPECT_FALSE(validate);
  EXPECT_EQ(dialog.GetResult(), -1) << "nothing validated";
}

// The work given to the window would go on for ten seconds by itself. A simulated click must end
// it sooner, through the shared cancel flag.
TEST_F(ValidateCampaignTest, SkipValidationEndsTheCheck) {
  SFrameRig rig;
  std::atomic<int> counter{0};
  std::atomic<bool> cancel{false};
  bool sawWindow = false;
  // The user clicks "Skip Validation" once the window is up.
  wxTheApp->CallAfter([&] {
    wxButton* skip = nullptr;
    // This runs from the event queue once RunSkippableValidation pumps events. The button is
    // accepted only when it is shown on screen, since the mouse click needs its real position.
    nuvtest::PumpUntil([&] {
      for (wxWindow* top : wxTopLevelWindows)
        if (top->GetLabel() == "Checking the campaign validity")
          for (wxWindow* child : top->GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child);
                button && button->GetLabel() == "Skip Validation" && button->IsShownOnScreen())
              skip = button;
      return skip != nullptr;
    });
    // With no button found the test does not hang: the work stops at its own limit, and sawWindow
    // stays false and fails the check.
    if (!skip) return;
    sawWindow = true;
    nuvtest::PumpRounds(5);
    wxUIActionSimulator mouse;
    // The target is the middle of the button in screen coordinates: a button at 100, 200 of size
    // 80 by 30 is clicked at 140, 215.
    mouse.MouseMove(skip->GetScreenRect().GetPosition() + skip->GetSize() / 2);
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    nuvtest::PumpRounds(3);
  });
  const auto started = std::chrono::steady_clock::now();
  tide::RunSkippableValidation(
      rig.frame, 100, counter, cancel,
      [&] {
        // Work that runs until it is told to stop (10 s at most).
        while (!cancel.load() &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
          counter.fetch_add(1);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      },
      0);
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(cancel.load()) << "skipped";
  // Eight seconds lies below the ten at which the work stops by itself, so passing means that the
  // click ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

}  // namespace
