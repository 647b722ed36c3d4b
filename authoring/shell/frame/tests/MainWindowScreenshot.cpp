// Shows the sample questionnaire in the main window as question mode lays it
// out and grabs the window, the tree's popup and the About box. With
// NUV_SCREENSHOT_DIR=<folder> the pictures are kept there (the README's).
// Popups and dialogs are windows of their own that a grab of the screen
// misses on the test display: GTK draws them into a picture instead, which
// is laid over the main window where they stand.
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
#include <set>
#include <string>

#include "FrameTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/settings/VersionInfo.h"
#include "authoring/shell/frame/AboutDlg.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/views/UtilArbre.h"
#include "platform/files/Files.h"
#include "authoring/document/QuestionnaireDocument.h"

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

// Pixels that differ between two pictures of one size.
size_t Changed(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize()) return static_cast<size_t>(a.GetWidth()) * a.GetHeight();
  size_t n = 0;
  const unsigned char *p = a.GetData(), *q = b.GetData();
  for (size_t i = 0, size = static_cast<size_t>(a.GetWidth()) * a.GetHeight(); i < size; ++i)
    if (p[3 * i] != q[3 * i] || p[3 * i + 1] != q[3 * i + 1] || p[3 * i + 2] != q[3 * i + 2]) ++n;
  return n;
}

// Keeps the picture in NUV_SCREENSHOT_DIR.
void Keep(const wxImage& image, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG));
}

// The few GTK and cairo calls that draw a toplevel into a picture, looked up
// in the toolkit already loaded (the test links no GTK of its own).
template <class F>
F Toolkit(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// The toplevel of a GTK widget drawn by GTK into a picture, and where it
// stands on the screen; an empty picture when it is not on screen.
wxImage DrawToolkitWindow(void* widget, wxPoint& origin) {
  auto toplevel = Toolkit<void* (*)(void*)>("gtk_widget_get_toplevel");
  auto width = Toolkit<int (*)(void*)>("gtk_widget_get_allocated_width");
  auto height = Toolkit<int (*)(void*)>("gtk_widget_get_allocated_height");
  auto draw = Toolkit<void (*)(void*, void*)>("gtk_widget_draw");
  auto gdkWindow = Toolkit<void* (*)(void*)>("gtk_widget_get_window");
  auto gdkOrigin = Toolkit<int (*)(void*, int*, int*)>("gdk_window_get_origin");
  auto surfaceCreate = Toolkit<void* (*)(int, int, int)>("cairo_image_surface_create");
  auto cairoCreate = Toolkit<void* (*)(void*)>("cairo_create");
  auto flush = Toolkit<void (*)(void*)>("cairo_surface_flush");
  auto data = Toolkit<unsigned char* (*)(void*)>("cairo_image_surface_get_data");
  auto stride = Toolkit<int (*)(void*)>("cairo_image_surface_get_stride");
  auto cairoDestroy = Toolkit<void (*)(void*)>("cairo_destroy");
  auto surfaceDestroy = Toolkit<void (*)(void*)>("cairo_surface_destroy");
  if (!toplevel || !width || !height || !draw || !gdkWindow || !gdkOrigin || !surfaceCreate || !cairoCreate ||
      !flush || !data || !stride || !cairoDestroy || !surfaceDestroy || !widget)
    return {};
  void* top = toplevel(widget);
  void* window = gdkWindow(top);
  const int w = width(top), h = height(top);
  if (!window || w <= 1 || h <= 1) return {};
  gdkOrigin(window, &origin.x, &origin.y);
  constexpr int kRgb24 = 1;  // CAIRO_FORMAT_RGB24: 32 bits a pixel, B G R x in memory
  void* surface = surfaceCreate(kRgb24, w, h);
  void* cr = cairoCreate(surface);
  draw(top, cr);
  flush(surface);
  wxImage image(w, h);
  const unsigned char* pixels = data(surface);
  const int step = stride(surface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = pixels + y * step + x * 4;
      image.SetRGB(x, y, p[2], p[1], p[0]);
    }
  cairoDestroy(cr);
  surfaceDestroy(surface);
  return image;
}

// `over` with the toolkit window `widget` laid where it stands (`rect`: the
// screen rectangle `over` shows).
wxImage Overlay(const wxImage& over, const wxRect& rect, void* widget) {
  wxPoint origin;
  const wxImage top = DrawToolkitWindow(widget, origin);
  if (!top.IsOk()) return {};
  wxImage result = over.Copy();
  result.Paste(top, origin.x - rect.x, origin.y - rect.y);
  return result;
}

}  // namespace

TEST(MainWindow, ShowsTheSampleQuestionnaireInQuestionMode) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxInitAllImageHandlers();
  // The sample survey of the checkout when there is one, else the fixture's own.
  CFrameFixture f(false);
  std::string bytes;
  if (!nuvtest::SourceDir().empty() &&
      platform::files::ReadFile(nuvtest::SourceDir() + "samples/cafe.qex", bytes)) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(f.samplePath, bytes));
  }
  ASSERT_TRUE(f.document->OpenQuestionnaire(f.samplePath, true));
  f.frame->SetSize(0, 0, 1280, 1024);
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
  // The popup opens at the question shown (the first one).
  wxTreeItemId item = tree.GetFocusedItem();
  if (!item.IsOk()) item = FindTreeItemByData(tree, 2);
  ASSERT_TRUE(item.IsOk());
  wxRect itemRect;
  ASSERT_TRUE(tree.GetBoundingRect(item, itemRect, true));
  wxMenu popup;
  view->BuildContextMenu(popup);
  wxImage popupShot;
  wxTimer timer;
  int ticks = 0;
  // Kept a few ticks after it opened, drawn, then closed.
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (++ticks < 5) return;
    popupShot = Overlay(Grab(rect), rect, popup.m_menu);
    timer.Stop();
    // The toolkit's own call closes it; no key is needed.
    if (auto close = Toolkit<void (*)(void*)>("gtk_menu_popdown")) close(popup.m_menu);
  });
  timer.Start(100);
  view->PopupMenu(&popup, view->ScreenToClient(tree.ClientToScreen(itemRect.GetBottomRight())));
  EXPECT_EQ(ticks, 5) << "the popup's loop did not run";
  ASSERT_TRUE(popupShot.IsOk());
  EXPECT_GT(Changed(image, popupShot), 1000u) << "the popup was not drawn";
  Keep(popupShot, "duvodi-tree-popup");

  // A dialog: the About box over the window, as the About command runs it.
  duvodi::CVersionInfo version;
  version.Read();
  duvodi::CAboutDlg about(f.frame, version);
  wxImage aboutShot;
  nuvtest::Prompter().AnswerDialog([&](platform::ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    for (int pass = 0; pass < 10; ++pass) Settle();
    aboutShot = Overlay(Grab(rect), rect, user.Dialog().GetSafeHwnd()->GetHandle());
    user.Key(WXK_RETURN);
    user.WaitClosed();
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  ASSERT_TRUE(aboutShot.IsOk());
  EXPECT_GT(Changed(image, aboutShot), 1000u) << "the About box was not drawn";
  Keep(aboutShot, "duvodi-about-dialog");
  f.frame->Hide();
}
