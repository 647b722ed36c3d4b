// Bold and a colour put on a long caption in its editor reach the page the
// test run shows: the screens generated again with "Générer tout", then the
// caption read from the page of the test-run window.
#include <wx/menu.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "nuvcmn/Ecran.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;

namespace caption_test_page {

void ChooseFromMenu(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
  nuvtest::PumpRounds(5);
}

using CaptionTestPageTest = QuestionPageTest;

TEST_F(CaptionTestPageTest, BoldAndAColourOnACaptionReachTheTestPage) {
  if (nuvtest::SourceDir().empty() || std::system("node --version > /dev/null 2>&1") != 0 ||
      !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no node or web view for the test run";
  using duvodi::htmledit::CHTMLEditCtrl;
  const int index = FirstQuestion(Model());
  CRightQuestionPage* page = Select(index);
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(SelectCaption(page->GetCaptionEditor(), index));
  if (IsSkipped()) return;
  // Bold from the formatting bar, clicked with the pointer.
  wxWindow* focus = wxWindow::FindFocus();
  ASSERT_NE(focus, nullptr);
  // The click is handled once the harness returns (it waits for the
  // pointer over the tool and for the release to be taken); the page's
  // script then runs in the browser's own process, which a loaded machine
  // may keep waiting: the wait is for the bold itself, not for a time.
  ASSERT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetFormattingBar(), ui::WxId(CHTMLEditCtrl::kBold)));
  // One format at a time, as a person gives them: the colour goes to the
  // selection once the bold one has reached the caption.
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] { return Live(index).GetLongCaption().find("<b>") != std::string::npos; }, 120000))
      << Live(index).GetLongCaption();
  // The colour arrow's popup belongs to the bar; while a caption has the
  // focus its items are the caption's, sensitive: the automatic colour
  // changes no text, more colours asks for one and puts it on the selection.
  const int colourTool = ui::WxId(CHTMLEditCtrl::kTextColour);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseToolDropDownId(*frame->GetFormattingBar(), colourTool,
                                                         ui::WxId(CHTMLEditCtrl::kAutomaticColour)));
  EXPECT_EQ(Live(index).GetLongCaption().find("color:"), std::string::npos) << Live(index).GetLongCaption();
  nuvtest::Prompter().AnswerColour(0x0000C0);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseToolDropDownId(*frame->GetFormattingBar(), colourTool,
                                                         ui::WxId(CHTMLEditCtrl::kMoreColours)));
  ASSERT_TRUE(nuvtest::PumpUntil(
      [&] {
        const std::string& caption = Live(index).GetLongCaption();
        return caption.find("<b>") != std::string::npos &&
               caption.find("color:#c00000") != std::string::npos;
      },
      120000))
      << Live(index).GetLongCaption();

  // Screen mode, every screen generated again (the user agrees to replace
  // those there are).
  ChooseFromMenu(*frame, 32838);
  ASSERT_EQ(app->GetMode(), 2);
  bool hadScreens = false;
  for (int i = 0; i < app->GetEditedQuestionnaire()->GetNbreEcran(); ++i)
    hadScreens = hadScreens || !app->GetEditedQuestionnaire()->GetEcran(i).IsDeleted();
  if (hadScreens) nuvtest::Prompter().AnswerMessage(IDYES);
  ChooseFromMenu(*frame, 32975);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The test run: the first page's HTML, then the window closed.
  duvodi::CIniFile ini;
  ini.SetZelphiPath(nuvtest::SourceDir() + "companion/app/zelphi.js");
  ini.SetSocketPort(nuvtest::FreePort());
  ini.SetWebPort(nuvtest::FreePort());
  ini.SetScriptPath(folder.Path());
  std::string shown;
  bool closed = false;
  wxTimer watch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* dlg = dynamic_cast<duvodi::testrun::CHtmlRunDlg*>(w);
      if (!dlg || closed) continue;
      duvodi::testrun::CHtmlBrowserView* view = dlg->GetHost()->GetView();
      if (dlg->GetCurrentInterview() > 0 && view && !view->IsBusy()) shown = view->GetPageSource();
      if (shown.find("quence") != std::string::npos ||
          std::chrono::steady_clock::now() > deadline) {
        closed = true;
        dlg->CloseWindow();
      }
    }
  });
  watch.Start(100);
  ChooseFromMenu(*frame, 32811);
  watch.Stop();
  ini.SetZelphiPath("");
  ini.SetSocketPort(3000);
  ini.SetWebPort(3500);
  ini.SetScriptPath("");
  ASSERT_TRUE(closed) << "the test-run window did not open";
  ASSERT_NE(shown.find("quence"), std::string::npos) << "the caption's page did not come\n"
                                                     << shown;
  // The question's label on the page is the stored caption: bold, in the
  // chosen colour.
  const std::string caption = Live(index).GetLongCaption();
  EXPECT_NE(shown.find("<b><span  style=\"color:#c00000\">"), std::string::npos) << shown;
  const std::size_t label = shown.find("class=\"nuvLabel\"");
  ASSERT_NE(label, std::string::npos) << shown;
  EXPECT_EQ(shown.find(">" + caption + "</div>", label), shown.find('>', label)) << shown;
}

}  // namespace caption_test_page
