// The report window shows its page in a web view and saves it as UTF-8;
// Enter and Escape close it; it is never smaller than 600 by 300. The
// progress window's range travels as 16 bits.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "campaign/shell/FileUtils.h"
#include "campaign/shell/ReportDlg.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

void PumpFor(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(5);
  }
}

bool Gone(const wxWindowID id) { return wxWindow::FindWindowById(id) == nullptr; }

}  // namespace

TEST(ReportDlg, ShowsThePageAndSavesItAsUtf8) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  const std::string html =
      "<html><body><h1>Rapport d'été</h1><p id='x'>caf\xC3\xA9</p></body></html>";
  tide::CReportDlg* dialog = tide::ShowReportDialog(nullptr, "Source File Problems", html);
  EXPECT_EQ(dialog->GetTitle(), "Source File Problems");
  ASSERT_NE(dialog->GetBrowser(), nullptr) << "the web view backend is missing";
  bool loaded = false;
  dialog->GetBrowser()->Bind(wxEVT_WEBVIEW_LOADED, [&loaded](wxWebViewEvent& e) {
    loaded = true;
    e.Skip();
  });
  PumpFor([&] { return loaded || !dialog->GetBrowser()->IsBusy(); }, 20);
  PumpFor([&] { return dialog->GetBrowser()->GetPageSource().Contains("Rapport"); }, 20);
  EXPECT_TRUE(dialog->GetBrowser()->GetPageSource().Contains("Rapport"))
      << "the page is shown; loaded " << loaded << " busy " << dialog->GetBrowser()->IsBusy()
      << " url " << dialog->GetBrowser()->GetCurrentURL() << " source "
      << dialog->GetBrowser()->GetPageSource() << " text " << dialog->GetBrowser()->GetPageText();

  const std::string target = profile.Folder().File("report.html");
  platform::files::WriteFileAtomic(target, "older report");
  nuvtest::Prompter().AnswerFile({target});
  dialog->OnSave();
  std::string saved;
  platform::files::ReadFile(target, saved);
  EXPECT_EQ(saved, html);

  // Saving where no file can be written shows the error and keeps the window.
  nuvtest::Prompter().AnswerFile({profile.Folder().File("missing/folder/r.html")});
  nuvtest::Prompter().AnswerMessage(IDOK, "Unable to write");
  dialog->OnSave();
  EXPECT_FALSE(Gone(dialog->GetId()));
  dialog->Destroy();
  PumpFor([] { return false; }, 0);
}

TEST(ReportDlg, EnterAndEscapeCloseAndTheSizeHasAFloor) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  for (int key : {WXK_RETURN, WXK_ESCAPE}) {
    tide::CReportDlg* a = tide::ShowReportDialog(nullptr, "A", "<p>a</p>");
    tide::CReportDlg* b = tide::ShowReportDialog(nullptr, "B", "<p>b</p>");
    EXPECT_GE(a->GetMinSize().x, 600);
    EXPECT_GE(a->GetMinSize().y, 300);
    a->SetSize(200, 100);
    PumpFor([] { return false; }, 0);
    EXPECT_GE(a->GetSize().x, 600);
    EXPECT_GE(a->GetSize().y, 300);
    wxWindow* closeB = b->FindWindow(wxID_OK);
    ASSERT_TRUE(closeB);
    const wxPoint before = closeB->GetPosition();
    const wxSize clientBefore = b->GetClientSize();
    b->SetSize(b->GetSize() + wxSize(100, 50));
    PumpFor([&] { return b->GetClientSize() != clientBefore; }, 5);
    const wxSize grown = b->GetClientSize() - clientBefore;
    EXPECT_EQ(closeB->GetPosition(), before + wxPoint(grown.x, grown.y))
        << "Close follows the corner";
    const wxWindowID idA = a->GetId();
    const wxWindowID idB = b->GetId();
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = key;
    press.SetEventObject(a);
    a->GetEventHandler()->ProcessEvent(press);
    PumpFor([&] { return Gone(idA); }, 5);
    EXPECT_TRUE(Gone(idA)) << key;
    EXPECT_FALSE(Gone(idB)) << "the other report stays";
    b->Destroy();
    PumpFor([&] { return Gone(idB); }, 5);
  }
}

TEST(ProgressDlg, TheRangeTravelsAsSixteenBits) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  tidecore::CTideProfile profile;
  struct Case {
    int range, shown;
  } cases[] = {{10000, 10000}, {65535, 65535}, {65536 + 100, 100}};
  for (const Case& c : cases) {
    tide::CProgressDlg* dialog = tide::ShowProgressDialog(
        "Packaging campaign...", "Creating package location..", c.range, nullptr);
    EXPECT_EQ(dialog->m_progress->GetRange(), c.shown) << c.range;
    EXPECT_EQ(dialog->GetTitle(), "Packaging campaign...");
    dialog->Destroy();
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
  platform::files::WriteFileAtomic(bin + "/xdg-open",
                                   "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  ::setenv("XDG_CACHE_HOME", profile.Folder().File("cache").c_str(), 1);
  tide::CReportDlg* dialog = tide::ShowReportDialog(nullptr, "Wave \"2026\" <final>|", "<p>r</p>");
  dialog->OnOpenInBrowser();
  dialog->OnOpenInBrowser();
  std::string opened;
  PumpFor(
      [&] {
        platform::files::ReadFile(log, opened);
        return std::count(opened.begin(), opened.end(), '\n') == 2;
      },
      10);
  const std::string folder = tide::ReportPagesFolder();
  EXPECT_EQ(opened, folder + "Wave 2026 final - 1.htm\n" + folder + "Wave 2026 final - 2.htm\n");
  std::string page;
  platform::files::ReadFile(folder + "Wave 2026 final - 2.htm", page);
  EXPECT_EQ(page, "<p>r</p>");
  dialog->Destroy();
  ::setenv("PATH", oldPath.c_str(), 1);
  ::unsetenv("XDG_CACHE_HOME");
}
