// The report window shows its page in a web view and saves it as UTF-8;
// Enter and Escape (real keys) close it; it is never smaller than 600 by 300. The
// progress window's range travels as 16 bits.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "campaign/shell/FileUtils.h"
#include "campaign/dialogs/ReportDlg.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Runs the event loop until done() holds or the time is up. It does not report which of the two
// ended the wait, so callers check the condition again afterwards. done() is tested first, so a
// condition that already holds costs no round; otherwise it is called about every 5 ms and has to
// be cheap and repeatable.
void PumpFor(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(5);
  }
}

// Every report has the window id of its template: windows are told apart
// by address.
bool Gone(const wxWindow* window) {
  // The pointer is only compared with the windows still in the toolkit's list and never
  // dereferenced, so a window that has already been deleted may be passed in.
  for (wxWindow* w : wxTopLevelWindows)
    if (w == window) return false;
  return true;
}

}  // namespace

TEST(ReportDlg, ShowsThePageAndSavesItAsUtf8) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  // The last accented letter is spelled as its two UTF-8 bytes, C3 A9. The saved file is compared
  // with this string byte for byte, so a change of encoding on the way would show.
  const std::string html =
      "<html><body><h1>Rapport d'été</h1><p id='x'>caf\xC3\xA9</p></body></html>";
  // The call returns while the window stays open, which is why the test can go on to drive the
  // window with the pointer.
  tide::CReportDlg* dialog = tide::ShowReportDialog(nullptr, "Source File Problems", html);
  EXPECT_EQ(dialog->GetWindowText(), "Source File Problems");
  // A fatal check, because the steps below dereference the browser.
  ASSERT_NE(dialog->GetBrowser(), nullptr) << "the web view backend is missing";
  bool loaded = false;
  dialog->GetBrowser()->Bind(wxEVT_WEBVIEW_LOADED, [&loaded](wxWebViewEvent& e) {
    loaded = true;
    // Without Skip the event would stop here and handlers bound earlier would not see it.
    e.Skip();
  });
  // The page may have finished loading before the handler above was bound, and then no event
  // comes. A browser that is no longer busy therefore ends the wait too.
  PumpFor([&] { return loaded || !dialog->GetBrowser()->IsBusy(); }, 20);
  // Not being busy can also mean that loading has not begun, so the page source itself is awaited
  // before it is checked.
  PumpFor([&] { return dialog->GetBrowser()->GetPageSource().Contains("Rapport"); }, 20);
  EXPECT_TRUE(dialog->GetBrowser()->GetPageSource().Contains("Rapport"))
      << "the page is shown; loaded " << loaded << " busy " << dialog->GetBrowser()->IsBusy()
      << " url " << dialog->GetBrowser()->GetCurrentURL() << " source "
      << dialog->GetBrowser()->GetPageSource() << " text " << dialog->GetBrowser()->GetPageText();

  // The target already exists with other text, so Save has to replace the content: appending to it
  // or leaving it alone would fail the comparison with html.
  const std::string target = profile.Folder().File("report.html");
  platform::files::WriteFileAtomic(target, "older report");
  // Save... clicked with the pointer.
  nuvtest::CDialogUser user(*dialog);
  ASSERT_TRUE(user.Ready());
  // The answer is queued before the click because the click is what opens the file prompt.
  // Pending() falling to 0 then tells that the prompt came up and took it.
  nuvtest::Prompter().AnswerFile({target});
  ASSERT_TRUE(user.Click(tide::CReportDlg::IDC_SAVE));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
  std::string saved;
  platform::files::ReadFile(target, saved);
  EXPECT_EQ(saved, html);

  // Saving where no file can be written shows the error and keeps the window.
  nuvtest::Prompter().AnswerFile({profile.Folder().File("missing/folder/r.html")});
  // Two answers are queued here, the file name and then the OK for the error message. Pending()
  // reaches 0 only when both have been used, so a missing error message fails the wait below.
  nuvtest::Prompter().AnswerMessage(IDOK, "Unable to write");
  ASSERT_TRUE(user.Click(tide::CReportDlg::IDC_SAVE));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }));
  EXPECT_FALSE(Gone(dialog->GetSafeHwnd()));
  dialog->DestroyWindow();
  PumpFor([] { return false; }, 0);
}

TEST(ReportDlg, EnterAndEscapeCloseAndTheSizeHasAFloor) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  // Both reports are closed by the end of a round, so each key starts with a new pair.
  for (int key : {WXK_RETURN, WXK_ESCAPE}) {
    tide::CReportDlg* a = tide::ShowReportDialog(nullptr, "A", "<p>a</p>");
    tide::CReportDlg* b = tide::ShowReportDialog(nullptr, "B", "<p>b</p>");
    // The window addresses are kept apart from the dialogs because the key closes A: after that
    // only the address is used, and only by Gone.
    wxWindow* windowA = a->GetSafeHwnd();
    wxWindow* windowB = b->GetSafeHwnd();
    EXPECT_GE(windowA->GetMinSize().x, 600);
    EXPECT_GE(windowA->GetMinSize().y, 300);
    // 200 by 100 lies below the floor in both directions, so the size read back must have been
    // raised to at least 600 by 300.
    windowA->SetSize(200, 100);
    PumpFor([] { return false; }, 0);
    EXPECT_GE(windowA->GetSize().x, 600);
    EXPECT_GE(windowA->GetSize().y, 300);
    wxWindow* closeB = b->GetDlgItem(IDOK);
    ASSERT_TRUE(closeB);
    const wxPoint before = closeB->GetPosition();
    // The growth is measured on the client area, not assumed to be the 100 by 50 asked for, since
    // a window manager may grant something else. If the client area grows by 100 by 40, a button
    // at (500, 260) must end at (600, 300).
    const wxSize clientBefore = windowB->GetClientSize();
    windowB->SetSize(windowB->GetSize() + wxSize(100, 50));
    // A resize can take effect after SetSize returns, so the new client size is awaited.
    PumpFor([&] { return windowB->GetClientSize() != clientBefore; }, 5);
    const wxSize grown = windowB->GetClientSize() - clientBefore;
    EXPECT_EQ(closeB->GetPosition(), before + wxPoint(grown.x, grown.y))
        << "Close follows the corner";
    // The key as the keyboard gives it, to the report in front.
    windowA->Raise();
    nuvtest::CDialogUser user(*a);
    ASSERT_TRUE(user.Ready());
    user.Key(key);
    PumpFor([&] { return Gone(windowA); }, 5);
    EXPECT_TRUE(Gone(windowA)) << key;
    // B has no owner in common with A and must outlive it: the key closes one report, not every
    // open one.
    EXPECT_FALSE(Gone(windowB)) << "the other report stays";
    b->DestroyWindow();
    EXPECT_TRUE(Gone(windowB));
  }
}

// A report over a main window near an edge of the screen, or larger than
// the report leaves room for, opens whole on that screen.
TEST(ReportDlg, OpensWholeOnTheScreenWhereverTheMainWindowIs) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  // The client area leaves out task bars and panels. The index is written 0u because a plain 0
  // could also be taken as a null window pointer.
  const wxRect area = wxDisplay(0u).GetClientArea();
  wxFrame* main = new wxFrame(nullptr, wxID_ANY, "main");
  // The application's top window is swapped for the test's frame and put back at the end, before
  // the frame is destroyed, so that the application does not keep pointing at it.
  wxWindow* previous = wxTheApp->GetTopWindow();
  wxTheApp->SetTopWindow(main);
  // The frame hangs off the left edge, hangs off the bottom right corner, or fills the area. On an
  // area from 0 to 1919 the first spans -400 to 199 and the second starts at 1719, so about 200
  // columns of each are on the screen.
  const wxRect places[] = {{area.x - 400, area.y, 600, 400},
                           {area.GetRight() - 200, area.GetBottom() - 100, 600, 400},
                           {area.x, area.y, area.width, area.height}};
  for (const wxRect& place : places) {
    SCOPED_TRACE(place.x);
    main->SetSize(place);
    main->Show();
    tide::CReportDlg* report = tide::ShowReportDialog(main, "Source File Problems", "<p>r</p>");
    ASSERT_NE(report, nullptr);
    const wxRect shown = report->GetSafeHwnd()->GetRect();
    // Contains demands the whole rectangle, so a report with a single edge outside the area fails.
    EXPECT_TRUE(area.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x"
                                      << shown.height;
    report->DestroyWindow();
    PumpFor([] { return false; }, 0);
  }
  wxTheApp->SetTopWindow(previous);
  main->Destroy();
  PumpFor([] { return false; }, 0);
}

TEST(ProgressDlg, TheRangeTravelsAsSixteenBits) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  // 65535 is the largest range that survives and shows that the 16 bits are unsigned. 65636 is
  // 0x10064, whose low 16 bits are 0x64, hence 100.
  struct Case {
    int range, shown;
  } cases[] = {{10000, 10000}, {65535, 65535}, {65536 + 100, 100}};
  for (const Case& c : cases) {
    tide::CProgressDlg* dialog = tide::ShowProgressDialog(
        "Packaging campaign...", "Creating package location..", c.range, nullptr);
    EXPECT_EQ(dialog->m_progress->GetRange(), c.shown) << c.range;
    EXPECT_EQ(dialog->GetWindowText(), "Packaging campaign...");
    dialog->DestroyWindow();
  }
  PumpFor([] { return false; }, 0);
}

TEST(ReportDlg, OpenInBrowserWritesANewCleanlyNamedPageEachTime) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  // A browser that notes what it was asked to open.
  const std::string bin = profile.Folder().File("bin");
  std::filesystem::create_directories(bin);
  const std::string log = profile.Folder().File("opened.txt");
  // The script stands in for the system's opener and appends its first argument as one line, so
  // the number of newlines in the log is the number of pages opened.
  platform::files::WriteFileAtomic(bin + "/xdg-open",
                                   "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
  // Without the execute permission the search along PATH would pass over the script.
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  // The value is copied into a string because the pointer from getenv may not outlast the setenv
  // below, and the old value is needed again at the end.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  ::setenv("XDG_CACHE_HOME", profile.Folder().File("cache").c_str(), 1);
  // The two quotes, the angle brackets and the bar must drop out of the file name: five characters
  // go and "Wave 2026 final" is left.
  tide::CReportDlg* dialog = tide::ShowReportDialog(nullptr, "Wave \"2026\" <final>|", "<p>r</p>");
  // Open in Browser clicked twice with the pointer.
  nuvtest::CDialogUser user(*dialog);
  ASSERT_TRUE(user.Ready());
  ASSERT_TRUE(user.Click(tide::CReportDlg::IDC_OPEN_IN_BROWSER));
  nuvtest::PumpRounds();
  ASSERT_TRUE(user.Click(tide::CReportDlg::IDC_OPEN_IN_BROWSER));
  std::string opened;
  // The script runs as a process of its own, so its lines arrive some time after the clicks. The
  // log is read anew each round until it holds two.
  PumpFor(
      [&] {
        platform::files::ReadFile(log, opened);
        return std::count(opened.begin(), opened.end(), '\n') == 2;
      },
      10);
  // Asked for while XDG_CACHE_HOME still points into the profile. The result ends with a
  // separator, as the names below are joined to it directly.
  const std::string folder = tide::ReportPagesFolder();
  EXPECT_EQ(opened, folder + "Wave 2026 final - 1.htm\n" + folder + "Wave 2026 final - 2.htm\n");
  std::string page;
  // The second page is read to show that a repeated click writes a full page under the next number
  // and does not only raise the number.
  platform::files::ReadFile(folder + "Wave 2026 final - 2.htm", page);
  EXPECT_EQ(page, "<p>r</p>");
  dialog->DestroyWindow();
  ::setenv("PATH", oldPath.c_str(), 1);
  ::unsetenv("XDG_CACHE_HOME");
}
