// Shows the sample questionnaire in the main window as question mode lays it
// out and grabs the window, the tree's popup and the About box. With
// NUV_SCREENSHOT_DIR=<folder> the pictures are kept there (the README's).
#include "authoring/shell/frame/MainFrame.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <dlfcn.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "FrameTestUtil.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/settings/VersionInfo.h"
#include "authoring/shell/frame/AboutDlg.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/tree/MultiTree.h"
#include "authoring/shell/tree/UtilArbre.h"

namespace {

// Lets the window draw: a bounded number of event-loop passes, no waiting.
void Settle() {
  for (int i = 0; i < 50; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

wxImage Grab(const wxRect& rect) {
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  return shot.ConvertToImage();
}

// More than a few colours: something was drawn.
size_t Colours(const wxImage& image) {
  std::set<unsigned long> colours;
  for (int y = 0; y < image.GetHeight(); y += 7)
    for (int x = 0; x < image.GetWidth(); x += 7)
      colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
  return colours.size();
}

// Keeps the picture in NUV_SCREENSHOT_DIR; with NUV_SCREEN_FILE (the display
// server's own copy of the screen) that copy too, as <name>.xwd: it also
// holds the popups and dialogs, which a grab of the window does not.
// `grabbed`: the window grab holds the picture (true of the main window only).
void Keep(const wxImage& image, const std::string& name, bool grabbed = true) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  if (grabbed) {
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG));
  }
  if (const char* screen = std::getenv("NUV_SCREEN_FILE"); screen && *screen) {
    std::error_code ec;
    std::filesystem::copy_file(screen, std::string(folder) + "/" + name + ".xwd",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
}

}  // namespace

TEST(MainWindow, ShowsTheSampleQuestionnaireInQuestionMode) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxInitAllImageHandlers();
  CFrameFixture f;
  f.frame->SetSize(0, 0, 1280, 800);
  f.frame->ShowPaneBar(false);
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<duvodi::CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  sdi->ShowQuestionPanes(1, {});
  f.frame->Show();
  f.frame->Raise();
  f.frame->RecalcLayout();
  Settle();

  const wxRect rect = f.frame->GetScreenRect();
  const wxImage image = Grab(rect);
  ASSERT_TRUE(image.IsOk());
  EXPECT_GT(Colours(image), 4u);
  Keep(image, "duvodi-main-window");

  // The tree's popup, grabbed while it is open, then closed.
  duvodi::CLeftView* view = sdi->GetLeftView();
  ASSERT_NE(view, nullptr);
  duvodi::CMultiTree& tree = *view->GetTree();
  const wxTreeItemId item = FindTreeItemByData(tree, 2);
  tree.SelectOnly(item);
  wxRect itemRect;
  ASSERT_TRUE(tree.GetBoundingRect(item, itemRect, true));
  wxMenu popup;
  view->BuildContextMenu(popup);
  wxImage popupShot;
  wxTimer timer;
  int ticks = 0;
  // Kept a few ticks after it opened, then closed.
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (++ticks < 5) return;
    popupShot = Grab(rect);
    Keep(popupShot, "duvodi-tree-popup", false);
    timer.Stop();
    // The toolkit's own call closes it; no key is needed.
    using Popdown = void (*)(void*);
    if (auto close = reinterpret_cast<Popdown>(::dlsym(RTLD_DEFAULT, "gtk_menu_popdown"))) close(popup.m_menu);
  });
  timer.Start(100);
  view->PopupMenu(&popup, view->ScreenToClient(tree.ClientToScreen(itemRect.GetBottomRight())));
  EXPECT_EQ(ticks, 5) << "the popup's loop did not run";
  EXPECT_TRUE(popupShot.IsOk());

  // A dialog: the About box over the window.
  duvodi::CVersionInfo version;
  version.Read();
  duvodi::CAboutDlg about(f.frame, version);
  about.CentreOnParent();
  about.Show();
  about.Raise();
  for (int pass = 0; pass < 10; ++pass) Settle();
  EXPECT_TRUE(about.IsShown());
  Keep(Grab(about.GetScreenRect()), "duvodi-about-dialog", false);
  about.Hide();
  f.frame->Hide();
}
