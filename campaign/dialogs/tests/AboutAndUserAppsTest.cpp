// Help > About Tide and the Tools menu's user applications as a user meets
// them: the box with its links opened in the browser, and each
// application's menu text, state and start with the campaign's path.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "campaign/dialogs/AboutDlg.h"
#include "platform/ui/testing/KeepPicture.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Members are built in this order and destroyed in reverse, so the core and the recent list exist
// before the frame that refers to them and are still there when the destructor takes the frame
// down.
struct SAppsRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  platform::ui::CRecentFiles recent{10, "Recent File List"};
  tide::CMainFrame* frame = nullptr;
  nuvtest::CTempFolder folder;

  SAppsRig() {
    frame = new tide::CMainFrame(core, recent);
    EXPECT_TRUE(core.NewCampaign());
    frame->Show();
    nuvtest::PumpRounds();
  }
  ~SAppsRig() {
    // wxWidgets puts off deleting a top-level window until the event loop runs, so the rounds
    // pumped next let the frame go while the core is still alive.
    frame->Destroy();
    nuvtest::PumpRounds();
  }
  // A program that writes its arguments, one per line, to `out`.
  std::string Stub(const std::string& name, const std::string& out) {
    const std::string path = folder.File(name);
    // The arguments go to a ".part" file that is renamed when complete. The tests wait for `out`
    // to exist, and without the rename they could read it half written.
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << out
                        << ".part'\nmv '" << out << ".part' '" << out << "'\n";
    // The script can't be started without the execute permission.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  wxMenuItem* Item(const char* menu, unsigned id) {
    wxMenuBar* bar = frame->GetMenuBar();
    const int at = bar->FindMenu(menu);
    // Null if either the menu or the item is absent; callers check for it before using the item.
    return at == wxNOT_FOUND ? nullptr : bar->GetMenu(at)->FindChildItem(platform::ui::WxId(id));
  }
};

std::string Read(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AboutTide, ShowsTheVersionAndOpensItsLinksInTheBrowser) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SAppsRig rig;
  // The browser is whatever xdg-open the path finds first.
  const std::string opened = rig.folder.File("opened.txt");
  std::filesystem::create_directories(rig.folder.File("bin"));
  std::filesystem::rename(rig.Stub("xdg-open", opened), rig.folder.File("bin/xdg-open"));
  // Copied before setenv, which may invalidate the pointer that getenv returned. An unset PATH
  // becomes an empty string.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (rig.folder.File("bin") + ":" + oldPath).c_str(), 1);

  wxMenuItem* about = rig.Item("&Help", tide::ID_APP_ABOUT);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->GetItemLabelText(), "About Tide...");

  std::string caption, version, wiki, help;
  bool modal = false, closed = false;
  // The answer is queued first because choosing the menu item below opens a modal box and returns
  // after it has closed. What the box shows is copied into the locals, since its controls are gone
  // by the time they are compared.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        caption = window.Title();
        modal = rig.core.IsModal();
        nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "tide-about-box");
        version = user.Dialog().GetDlgItemText(tide::CAboutDlg::IDC_VERSION);
        auto* link = user.Dialog().Item<wxHyperlinkCtrl>(tide::CAboutDlg::IDC_WIKI);
        ASSERT_NE(link, nullptr);
        wiki = link->GetURL().utf8_string();
        help =
            user.Dialog().Item<wxHyperlinkCtrl>(tide::CAboutDlg::IDC_HELP)->GetURL().utf8_string();
        ASSERT_TRUE(user.Click(*link));
        // The browser runs as a process of its own, so its file turns up some time after the
        // click.
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return std::filesystem::exists(opened); }));
        user.Key(WXK_RETURN);
        closed = user.WaitClosed();
      },
      tide::CAboutDlg::IDD);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*rig.frame, platform::ui::WxId(tide::ID_APP_ABOUT)));
  nuvtest::PumpRounds();
  setenv("PATH", oldPath.c_str(), 1);

  EXPECT_TRUE(closed);
  EXPECT_EQ(caption, "About Tide");
  EXPECT_TRUE(modal);
  EXPECT_FALSE(rig.core.IsModal());
  EXPECT_EQ(version, "NuvraTide Version 1.0");
  EXPECT_EQ(wiki, "https://nuvra.example/tide/wiki");
  EXPECT_EQ(help, "https://nuvra.example/tide/help");
  // The stub writes one line per argument, so this also shows that the link was passed as a single
  // argument.
  EXPECT_EQ(Read(opened), wiki + "\n");
}

TEST(UserApplications, TheMenuFollowsTheirTitlesAndPathsAndStartsThemOnTheCampaign) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SAppsRig rig;
  const std::string out = rig.folder.File("args.txt");
  const std::string stub = rig.Stub("stub.sh", out);
  ASSERT_NE(rig.Item("&Tools", tide::ID_USER_APP1), nullptr);
  ASSERT_NE(rig.Item("&Tools", tide::ID_USER_APP2), nullptr);

  struct SCase {
    const char* title;
    std::string path;
    bool enabled;
  };
  // Both a title and a path are needed for an enabled item; either one alone leaves it disabled.
  const SCase cases[] = {
      {"Stub", stub, true},
      {"Only a title", "", false},
      {"", stub, false},
      {"", "", false},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.title);
    // The settings are changed while the frame is already up, so each case also checks that the
    // menu takes up new values when it is opened.
    tide::SUserDefinedApps& apps = rig.core.Settings().userApps;
    apps.app1Title = apps.app2Title = test.title;
    apps.app1Path = apps.app2Path = test.path;
    // Read from the opened Tools menu: an empty title shows a blank item.
    for (unsigned id : {tide::ID_USER_APP1, tide::ID_USER_APP2}) {
      const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowMenuId(*rig.frame, platform::ui::WxId(id));
      EXPECT_EQ(shown.text, *test.title ? std::string(test.title) : " ") << id;
      EXPECT_EQ(shown.enabled, test.enabled) << id;
    }
  }

  // The stub gets the campaign's path, and a program that cannot start is told.
  tide::SUserDefinedApps& apps = rig.core.Settings().userApps;
  apps.app1Title = "Stub";
  apps.app1Path = stub;
  apps.app2Title = "Ghost";
  // Nothing creates this file in the temporary folder, so starting it has to fail.
  apps.app2Path = rig.folder.File("no-such-program");
  // The name has spaces and a non-ASCII letter. Split at its spaces it would reach the stub as
  // several arguments and be written on several lines, where the check below expects one.
  rig.core.SetCampaignPath(rig.folder.File("Study of café.vad"));
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*rig.frame, "Tools > Stub"));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(Read(out), rig.folder.File("Study of café.vad") + "\n");

  nuvtest::Prompter().AnswerMessage(
      IDOK,
      "Unable to start the application 'Ghost'. Please check your installation is correct and "
      "try to start 'Ghost' manually.");
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuItem(*rig.frame, "Tools > Ghost"));
  nuvtest::PumpRounds();
  // No answer left over means that the error message did appear and took the one queued for it.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
