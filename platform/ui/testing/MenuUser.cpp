#include "platform/ui/testing/MenuUser.h"

#include <dlfcn.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/accel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {

namespace {

// The toolkit's own answers, looked up at run time: the test programs do
// not build against the toolkit's headers.
template <class F>
F Toolkit(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

struct SToolkit {
  int (*sensitive)(void*) = Toolkit<int (*)(void*)>("gtk_widget_get_sensitive");
  int (*visible)(void*) = Toolkit<int (*)(void*)>("gtk_widget_get_visible");
  int (*mapped)(void*) = Toolkit<int (*)(void*)>("gtk_widget_get_mapped");
  void* (*window)(void*) = Toolkit<void* (*)(void*)>("gtk_widget_get_window");
  void* (*parent)(void*) = Toolkit<void* (*)(void*)>("gtk_widget_get_parent");
  void (*allocation)(void*, int*) = Toolkit<void (*)(void*, int*)>("gtk_widget_get_allocation");
  int (*origin)(void*, int*, int*) = Toolkit<int (*)(void*, int*, int*)>("gdk_window_get_origin");
  void (*popdown)(void*) = Toolkit<void (*)(void*)>("gtk_menu_popdown");
  void (*deactivate)(void*) = Toolkit<void (*)(void*)>("gtk_menu_shell_deactivate");
  int (*pending)() = Toolkit<int (*)()>("gtk_events_pending");
  int (*iteration)(int) = Toolkit<int (*)(int)>("gtk_main_iteration_do");
  int (*active)(void*) = Toolkit<int (*)(void*)>("gtk_check_menu_item_get_active");
  // What the display reports: everything asked carried out by the server,
  // the toolkit's grab, the item under the pointer.
  void* (*display)() = Toolkit<void* (*)()>("gdk_display_get_default");
  void (*sync)(void*) = Toolkit<void (*)(void*)>("gdk_display_sync");
  void* (*selected)(void*) = Toolkit<void* (*)(void*)>("gtk_menu_shell_get_selected_item");
  void* (*grabWidget)() = Toolkit<void* (*)()>("gtk_grab_get_current");
  void* (*seat)(void*) = Toolkit<void* (*)(void*)>("gdk_display_get_default_seat");
  void* (*pointer)(void*) = Toolkit<void* (*)(void*)>("gdk_seat_get_pointer");
  void* (*root)() = Toolkit<void* (*)()>("gdk_get_default_root_window");
  void* (*devicePosition)(void*, void*, int*, int*, unsigned*) =
      Toolkit<void* (*)(void*, void*, int*, int*, unsigned*)>("gdk_window_get_device_position");
  void* (*toplevel)(void*) = Toolkit<void* (*)(void*)>("gtk_widget_get_toplevel");
  int (*deviceGrabbed)(void*, void*) = Toolkit<int (*)(void*, void*)>("gdk_display_device_is_grabbed");
  bool Ok() const {
    return sensitive && visible && mapped && window && parent && allocation && origin && popdown && deactivate &&
           pending && iteration && display && sync && selected &&
           grabWidget && seat && pointer && root && devicePosition && toplevel && deviceGrabbed;
  }
};

const SToolkit& Gtk() {
  static const SToolkit gtk;
  return gtk;
}

// How long a step waits for the display before it fails: wide, for a
// machine with every core busy; each wait ends as soon as what it waits for
// is there.
constexpr int kPatienceMs = 30000;

// The whole screen kept as a picture, for a wait that failed; " (the
// screen: <file>)", or nothing when no picture could be kept.
std::string KeepFailurePicture() {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = folder && *folder ? folder : std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv-failures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  static int count = 0;
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("outside-a-test");
  name += "-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".png";
  const wxSize size = wxGetDisplaySize();
  if (size.x <= 0 || size.y <= 0) return "";
  wxBitmap shot(size.x, size.y, 24);
  {
    wxScreenDC screen;
    ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const std::string file = dir + "/" + name;
  if (!shot.ConvertToImage().SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) return "";
  return " (the screen: " + file + ")";
}

// Serves the toolkit until `done` holds or `ms` went by. A popup runs its
// own loop, inside which wxYield may not be called.
bool Serve(const std::function<bool()>& done, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (Gtk().pending()) Gtk().iteration(0);
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    if (done && done()) return true;
    if (std::chrono::steady_clock::now() > until) return !done;
    wxMilliSleep(5);
  }
}

// Where and when the harness last saw each button's press handled, and
// the toolkit's double-click time and distance (GTK's settings: 400 ms and
// 5 pixels unless a desktop set others).
struct SPress {
  std::chrono::steady_clock::time_point when;
  wxPoint at;
};
SPress& LastPress(wxMouseButton button) {
  static std::map<int, SPress> last;
  return last[button];
}
int DoubleClickSetting(const char* name, int otherwise) {
  int value = otherwise;
  auto settings = Toolkit<void* (*)()>("gtk_settings_get_default");
  auto get = Toolkit<void (*)(void*, const char*, ...)>("g_object_get");
  if (void* s = settings && get ? settings() : nullptr) get(s, name, &value, nullptr);
  return value >= 0 ? value : otherwise;
}

// Where the server has the pointer, and which buttons it holds down (GDK's
// button masks: 1 << 8 the left, 1 << 10 the right), asked of the server.
struct SPointer {
  wxPoint at;
  unsigned buttons = 0;
};
SPointer PointerNow() {
  SPointer now;
  void* display = Gtk().display();
  if (!display) return now;
  unsigned mask = 0;
  Gtk().devicePosition(Gtk().root(), Gtk().pointer(Gtk().seat(display)), &now.at.x, &now.at.y, &mask);
  now.buttons = mask & ((1u << 8) | (1u << 9) | (1u << 10));
  return now;
}
unsigned ButtonMask(wxMouseButton button) {
  return button == wxMOUSE_BTN_RIGHT ? 1u << 10 : button == wxMOUSE_BTN_MIDDLE ? 1u << 9 : 1u << 8;
}

// Everything this program asked of the display carried out by the server,
// and every event the server sent back handled: what a step waits for
// before the next, in place of a time.
void Settle() {
  if (void* display = Gtk().display()) Gtk().sync(display);
  for (int i = 0; i < 1000 && Gtk().pending(); ++i) Gtk().iteration(0);
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

// Serves the toolkit until `done` holds, settling between tries; on a
// loaded machine that may take long, so the bound is wide. A wait that ends
// without its condition fails the running test saying what was awaited,
// with a picture of the screen.
bool Await(const std::function<bool()>& done, const std::string& what) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  for (;;) {
    Settle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) break;
    wxMilliSleep(5);
  }
  ADD_FAILURE() << "The display never showed " << what << KeepFailurePicture();
  return false;
}

// The pointer moved to `to` and the move taken: the server has it there and
// the toolkit has handled the motion.
void MoveTo(wxPoint to) {
  wxUIActionSimulator().MouseMove(to);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (PointerNow().at != to && std::chrono::steady_clock::now() < until) {
    Settle();
    wxMilliSleep(2);
  }
  Settle();
}

// A button pressed or let go and the toolkit done with it. A press is a
// new click, not the second of a double click.
void Button(bool down, wxMouseButton button = wxMOUSE_BTN_LEFT) {
  const wxPoint at = PointerNow().at;
  if (down) AwaitClickApart(button, at);
  wxUIActionSimulator user;
  if (down)
    user.MouseDown(button);
  else
    user.MouseUp(button);
  auto held = [button] { return (PointerNow().buttons & ButtonMask(button)) != 0; };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (held() != down && std::chrono::steady_clock::now() < until) {
    Settle();
    wxMilliSleep(2);
  }
  Settle();
  if (down) NotePressed(button, at);
}

// No button held, and the last release handled.
bool ButtonsUp() {
  return Await([] { return PointerNow().buttons == 0; }, "every mouse button let go");
}

// This program's top-level window whose frame is the screen window
// `frame`; null when none is.
wxWindow* TopOfScreenWindow(unsigned long frame) {
  for (wxWindow* top : wxTopLevelWindows)
    if (top->IsShown() && top->GetHandle() && ScreenWindowOf(Gtk().window(top->GetHandle())) == frame) return top;
  return nullptr;
}

// The answers to windows in the way, newest first.
std::vector<std::function<bool(wxWindow&)>*>& InTheWayAnswers() {
  static std::vector<std::function<bool(wxWindow&)>*> answers;
  return answers;
}

// A window of this program over the point, answered as the user answers
// it when a test said how; true once one was.
bool AnswerInTheWay(wxPoint at, unsigned long wanted) {
  wxWindow* over = TopOfScreenWindow(ScreenWindowAt(at.x, at.y, wanted));
  if (!over) return false;
  wxWeakRef<wxWindow> alive(over);
  for (auto* answer : std::vector<std::function<bool(wxWindow&)>*>(InTheWayAnswers()))
    if (alive && (*answer)(*alive)) return true;
  return false;
}

// Whether the toolkit's top-level `gtkTop` holds the keyboard (the server
// gave it the focus).
bool Active(void* gtkTop) {
  static const auto active = Toolkit<int (*)(void*)>("gtk_window_is_active");
  return active && active(gtkTop);
}

struct SGdkRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Clicks the title of the frame the window manager gave `gtkTop`, at a
// place of it no other window covers, as a user clicks a window forward.
// False when the frame has no title, or every place of it lies under
// another window.
bool ClickTitle(void* gtkTop) {
  static const auto extents = Toolkit<void (*)(void*, SGdkRect*)>("gdk_window_get_frame_extents");
  void* top = Gtk().window(gtkTop);
  const unsigned long frame = ScreenWindowOf(top);
  if (!extents || !top || !frame) return false;
  SGdkRect outer;
  extents(top, &outer);
  int cx = 0, cy = 0;
  Gtk().origin(top, &cx, &cy);
  if (cy - outer.y < 6) return false;
  const int y = outer.y + (cy - outer.y) / 2;
  const int middle = outer.x + outer.width / 2;
  for (int step = 0; step <= outer.width / 24; ++step) {
    const int x = middle + (step % 2 ? 1 : -1) * 24 * ((step + 1) / 2);
    if (x < outer.x + 8 || x > outer.x + outer.width - 8) continue;
    if (ScreenWindowAt(x, y) != frame) continue;
    MoveTo({x, y});
    Button(true);
    Button(false);
    return true;
  }
  return false;
}

// This program's top-level window over the point, when it is not the one
// wanted, dragged by its title until its frame lies below the point; true
// once the server shows it moved off the point.
bool MoveAside(wxPoint at, unsigned long wanted) {
  static const auto extents = Toolkit<void (*)(void*, SGdkRect*)>("gdk_window_get_frame_extents");
  const unsigned long over = ScreenWindowAt(at.x, at.y, wanted);
  wxWindow* top = over && over != wanted ? TopOfScreenWindow(over) : nullptr;
  if (!top || !extents) return false;
  void* gdkTop = Gtk().window(top->GetHandle());
  SGdkRect outer;
  extents(gdkTop, &outer);
  int cx = 0, cy = 0;
  Gtk().origin(gdkTop, &cx, &cy);
  if (cy - outer.y < 6 || !ButtonsUp()) return false;
  const wxPoint grip(outer.x + std::min(40, outer.width / 2), outer.y + (cy - outer.y) / 2);
  if (ScreenWindowAt(grip.x, grip.y) != over) return false;
  const int down = at.y - outer.y + 24;
  MoveTo(grip);
  Button(true);
  // Past the manager's drag threshold, then on in steps, as a hand moves.
  for (int step = 1; step <= 8; ++step) MoveTo({grip.x, grip.y + down * step / 8});
  Button(false);
  return Serve(
      [&] {
        Settle();
        return ScreenWindowAt(at.x, at.y, wanted) != over;
      },
      kPatienceMs);
}

// The top-level `gtkTop` brought up as a user does before acting at the
// screen point `point`: viewable on the server, the window a click there
// meets first (with no point, for keys alone, anywhere) and, with `focus`
// under a window manager, the one holding the keyboard. Without a manager it is raised (nothing else would); under one
// the user clicks its title. A wait that ends without it fails the test,
// naming what lies over the point.
// The point is asked for anew at each look: a window manager may still be
// placing a window just shown, which moves what lies under it.
bool BringUpWhere(void* gtkTop, const std::function<std::optional<wxPoint>()>& where, bool focus,
                  const std::string& what) {
  if (!gtkTop) return false;
  void* top = Gtk().window(gtkTop);
  if (!Await([&] { return (top = Gtk().window(gtkTop)) && ViewableOnServer(top); }, what + " on the screen"))
    return false;
  const bool managed = WindowManagerRuns();
  std::optional<wxPoint> point = where();
  auto up = [&] {
    point = where();
    const unsigned long frame = ScreenWindowOf(top);
    return frame && (!point || ScreenWindowAt(point->x, point->y, frame) == frame) &&
           (!focus || !managed || Active(gtkTop));
  };
  Settle();
  if (up()) return true;
  // A window the program keeps above this one is answered first, where the
  // test said how.
  if (point && AnswerInTheWay(*point, ScreenWindowOf(top))) {
    Settle();
    if (up()) return true;
  }
  // Under a window manager a window the program keeps above this one (a
  // tool window over its main window) is dragged aside by its title, as a
  // user moves it out of the way.
  if (point && managed && MoveAside(*point, ScreenWindowOf(top))) {
    Settle();
    if (up()) return true;
  }
  static const auto raise = Toolkit<void (*)(void*)>("gdk_window_raise");
  // A window just shown has no title until the manager has framed it: the
  // hand waits for the title, then clicks it (unless the window came up
  // meanwhile).
  auto clickTitle = [&] {
    return Serve(
        [&] {
          Settle();
          return up() || ClickTitle(gtkTop);
        },
        kPatienceMs);
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!managed) {
      if (raise) raise(top);
    } else if (!ButtonsUp() || !clickTitle()) {
      break;
    }
    // A click the window manager has not taken yet is waited for, and
    // once more made, as a user who sees nothing happen clicks again.
    if (Serve([&] {
          Settle();
          return up();
        }, attempt == 0 ? kPatienceMs / 3 : kPatienceMs))
      return true;
  }
  const unsigned long over = point ? ScreenWindowAt(point->x, point->y, ScreenWindowOf(top)) : ScreenWindowOf(top);
  wxWindow* overTop = TopOfScreenWindow(over);
  const std::string title = overTop ? std::string(overTop->GetLabel().utf8_str()) : std::string();
  ADD_FAILURE() << "The display never brought up " << what
                << (ScreenWindowOf(top) != over
                        ? std::string(": it lies under ") + (title.empty() ? "a window not of this program" : "\"" + title + "\"")
                        : std::string(": it never took the focus"))
                << KeepFailurePicture();
  return false;
}

bool BringUpAt(void* gtkTop, std::optional<wxPoint> point, bool focus, const std::string& what) {
  return BringUpWhere(gtkTop, [point] { return point; }, focus, what);
}

wxRect ScreenRect(void* widget) {
  int box[4] = {0, 0, 0, 0};
  Gtk().allocation(widget, box);
  int x = 0, y = 0;
  if (void* window = Gtk().window(widget)) Gtk().origin(window, &x, &y);
  return {x + box[0], y + box[1], box[2], box[3]};
}

void PointAt(void* widget) {
  const wxRect r = ScreenRect(widget);
  // Two moves: the toolkit selects on entering an item.
  MoveTo({r.x + r.width / 2 - 1, r.y + r.height / 2});
  MoveTo({r.x + r.width / 2, r.y + r.height / 2});
}

bool Shown(wxMenu& menu) { return menu.m_menu && Gtk().mapped(menu.m_menu); }

// A hand that waits for the toolkit to react moves a little now and then,
// as a user does (the toolkit reacts to motion, not to a pointer at rest).
// Every few moves it goes along the item, away from where a submenu opens
// (while the pointer stays on the way to an open submenu the toolkit keeps
// that submenu's entry lit), and now and then it steps just off the item and
// back: a person whose item does not light does so, and the toolkit lights
// an item when the pointer comes into it, not while it moves within.
class CJiggle {
 public:
  explicit CJiggle(const wxRect& r) : m_r(r), m_next(std::chrono::steady_clock::now() + kStill) {}
  void operator()() {
    if (std::chrono::steady_clock::now() < m_next) return;
    const int step = m_step++ % 10;
    const int x = m_r.x + m_r.width / 2;
    const int offsets[] = {2, -2, -std::max(2, m_r.width / 4), -2};
    if (step == 9) {
      // Off and back in one go: the hand is on the item whenever it is looked at.
      const int below = m_r.y + m_r.height + 3;
      MoveTo({x, below < wxGetDisplaySize().y ? below : std::max(0, m_r.y - 3)});
    }
    MoveTo({x + offsets[step % 4], m_r.y + m_r.height / 2});
    m_next = std::chrono::steady_clock::now() + kStill;
  }

 private:
  static constexpr std::chrono::milliseconds kStill{300};
  wxRect m_r;
  std::chrono::steady_clock::time_point m_next;
  int m_step = 0;
};

// The menu is up as the user sees it: mapped, its window viewable on the
// server, the pointer grabbed by the toolkit (so the server sends it the
// pointer's events) and the toolkit's own grab on its menus (so the
// toolkit gives them to the menu); a popup holds that grab itself. The
// toolkit opens a menu in steps (mapped, then shown on the server, then the
// grabs taken), and a menu's updates run between the first two: one that
// asks the clipboard what it holds waits for the answer in a loop of its
// own, where this program's timers run with the popup only half open.
bool Ready(wxMenu& menu, bool popup = false) {
  if (!Shown(menu)) return false;
  void* grab = Gtk().grabWidget();
  if (popup ? grab != menu.m_menu : grab == nullptr) return false;
  void* display = Gtk().display();
  if (!display || !Gtk().deviceGrabbed(display, Gtk().pointer(Gtk().seat(display)))) return false;
  return ViewableOnServer(Gtk().window(Gtk().toplevel(menu.m_menu)));
}

// Points at an item of `menu` until the toolkit shows it as the one under
// the pointer: a hand that does not see it lit moves a little and looks again.
bool Hover(wxMenu& menu, wxMenuItem& item) {
  void* widget = item.GetMenuItem();
  if (!Await([&] { return Ready(menu); }, "the menu holding \"" + std::string(item.GetItemLabelText().utf8_str()) +
                                              "\" up with the pointer grab"))
    return false;
  PointAt(widget);
  CJiggle jiggle(ScreenRect(widget));
  return Await(
      [&] {
        if (Gtk().selected(menu.m_menu) == widget) return true;
        jiggle();
        return false;
      },
      "\"" + std::string(item.GetItemLabelText().utf8_str()) + "\" lit under the pointer");
}

// Hovers a submenu's entry until the toolkit shows the submenu. A greyed
// or empty submenu never opens, and the toolkit says nothing: that is told
// before any wait.
bool OpenSubmenu(wxMenu& menu, wxMenuItem& item) {
  wxMenu* sub = item.GetSubMenu();
  if (!sub || !Gtk().sensitive(item.GetMenuItem())) return false;
  bool any = false;
  for (wxMenuItem* entry : sub->GetMenuItems())
    any = any || (entry->GetMenuItem() && Gtk().visible(entry->GetMenuItem()));
  if (!any) return false;
  if (!Hover(menu, item)) return false;
  // Coming back from another submenu, the toolkit waits for the pointer to
  // move again before it gives up that submenu: the hand keeps moving.
  CJiggle jiggle(ScreenRect(item.GetMenuItem()));
  return Await(
      [&] {
        if (Shown(*sub)) return true;
        jiggle();
        return false;
      },
      "the submenu \"" + std::string(item.GetItemLabelText().utf8_str()) + "\" open");
}

std::string Label(const wxMenuItem& item) { return std::string(item.GetItemLabelText().utf8_str()); }

std::vector<wxMenuItem*> ShownItems(wxMenu& menu) {
  std::vector<wxMenuItem*> items;
  for (wxMenuItem* item : menu.GetMenuItems())
    if (!item->IsSeparator() && item->GetMenuItem() && Gtk().visible(item->GetMenuItem())) items.push_back(item);
  return items;
}

void Read(wxMenu& menu, const std::string& prefix, std::vector<SShownItem>& out) {
  for (wxMenuItem* item : ShownItems(menu)) {
    SShownItem shown;
    shown.submenu = item->IsSubMenu();
    shown.id = shown.submenu ? 0 : platform::ui::CommandId(item->GetId());
    // The recent files' entries follow what was opened before (on this
    // machine, by earlier tests): the recent-files list answers for them.
    if (shown.id >= platform::ui::ID_FILE_MRU_FILE1 && shown.id <= platform::ui::ID_FILE_MRU_FILE16) continue;
    // The window list names the test's own files and windows.
    if (shown.id >= platform::ui::ID_WINDOW_LIST_FIRST && shown.id <= platform::ui::ID_WINDOW_LIST_LAST) continue;
    shown.path = prefix + Label(*item);
    shown.enabled = Gtk().sensitive(item->GetMenuItem()) != 0;
    shown.checked = item->IsCheckable() && Gtk().active && Gtk().active(item->GetMenuItem()) != 0;
    if (shown.submenu)
      for (wxMenuItem* entry : ShownItems(*item->GetSubMenu()))
        shown.entryEnabled = shown.entryEnabled || Gtk().sensitive(entry->GetMenuItem()) != 0;
    out.push_back(shown);
    if (shown.submenu && shown.enabled && OpenSubmenu(menu, *item)) Read(*item->GetSubMenu(), shown.path + " > ", out);
  }
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = path.find(" > ", from);
    parts.push_back(path.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 3;
  }
}

// Walks `parts` from `menu`: submenus hovered open, the last item clicked.
bool Choose(wxMenu& menu, const std::vector<std::string>& parts, std::size_t at,
            const std::function<void()>& hovered) {
  const std::vector<wxMenuItem*> shown = ShownItems(menu);
  for (wxMenuItem* item : shown) {
    if (Label(*item) != parts[at]) continue;
    if (!Gtk().sensitive(item->GetMenuItem())) {
      std::fprintf(stderr, "\"%s\" is greyed in the open menu\n", parts[at].c_str());
      return false;
    }
    if (at + 1 < parts.size()) {
      if (OpenSubmenu(menu, *item)) return Choose(*item->GetSubMenu(), parts, at + 1, hovered);
      std::fprintf(stderr, "the submenu \"%s\" did not open\n", parts[at].c_str());
      return false;
    }
    if (item->IsSubMenu()) return false;
    if (!Hover(menu, *item)) return false;
    if (hovered) {
      // Let the toolkit draw the item under the pointer first.
      Serve({}, 150);
      hovered();
    }
    // The command may replace the frame's bar (a document's menus), and with
    // it this menu: it is asked about only while it lives.
    wxWeakRef<wxMenu> alive(&menu);
    auto gone = [&] { return !alive || !Shown(*alive); };
    // The toolkit lets a release that comes too soon after the menu opened
    // go by (the menu stays, nothing chosen): the user clicks again.
    for (int click = 0; click < 5 && !gone(); ++click) {
      Button(true);
      if (gone()) break;
      Button(false);
      if (!gone() && alive && Gtk().selected(alive->m_menu) != item->GetMenuItem()) Hover(*alive, *item);
    }
    return Await(gone, "the menu closed after the click on \"" + parts[at] + "\"");
  }
  // Said, so that a failed choice names what the menu showed instead.
  std::string labels;
  for (wxMenuItem* item : shown) labels += (labels.empty() ? "\"" : ", \"") + Label(*item) + "\"";
  std::fprintf(stderr, "no item \"%s\" shown in the open menu (it shows %s)\n", parts[at].c_str(),
               labels.empty() ? "nothing" : labels.c_str());
  return false;
}

// The chain of menus from `menu` down to the item of id `wxId`, each
// submenu's entry before its items.
bool ChainTo(wxMenu& menu, int wxId, std::vector<wxMenuItem*>& chain) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    chain.push_back(item);
    if (!item->IsSubMenu() && item->GetId() == wxId) return true;
    if (item->IsSubMenu() && ChainTo(*item->GetSubMenu(), wxId, chain)) return true;
    chain.pop_back();
  }
  return false;
}


// Notes each menu the toolkit maps, for the popups a program makes itself.
class COpenedMenus : public wxEventFilter {
 public:
  COpenedMenus() { wxEvtHandler::AddFilter(this); }
  ~COpenedMenus() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    wxMenu* menu = nullptr;
    if (event.GetEventType() == wxEVT_MENU_OPEN || event.GetEventType() == wxEVT_MENU_CLOSE)
      menu = static_cast<wxMenuEvent&>(event).GetMenu();
    if (event.GetEventType() == wxEVT_MENU_OPEN && menu && !first) first = menu;
    // A popup the toolkit could not keep up is gone with its menu.
    if (event.GetEventType() == wxEVT_MENU_CLOSE && menu == first) first = nullptr;
    if (event.GetEventType() == (left ? wxEVT_LEFT_DOWN : wxEVT_RIGHT_DOWN)) {
      pressTaken = true;
      NotePressed(left ? wxMOUSE_BTN_LEFT : wxMOUSE_BTN_RIGHT, PointerNow().at);
    }
    if (event.GetEventType() == (left ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP)) releaseTaken = true;
    return Event_Skip;
  }
  wxMenu* first = nullptr;
  // Whether the popup comes from the left button (a tool's drop-down).
  bool left = false;
  // The right press reached a window (its handlers have run once the
  // dispatch that brought it returned).
  bool pressTaken = false;
  // The same for the release.
  bool releaseTaken = false;
};

// Right-clicks `at` (or presses the left button there, for a tool's
// drop-down) and runs `work` on the popup inside the popup's own loop, then
// closes whatever is still open. False when no popup came.
bool WithPopup(wxWindow& window, wxPoint at, const std::function<void(wxMenu&)>& work,
               wxMouseButton button = wxMOUSE_BTN_RIGHT) {
  if (!Gtk().Ok()) return false;
  // A window just shown is pointed at once it is on the screen, as a user
  // sees it first.
  if (!window.IsShownOnScreen()) {
    PumpUntil([&] { return window.IsShownOnScreen(); }, 3000);
    PumpRounds(5);
  }
  // The release of an earlier click (a row selected just before) is taken
  // before the right button goes down.
  if (!ButtonsUp()) return false;
  // The window is clicked where the user sees it: brought up first, and for
  // the menu key given the focus.
  if (!BringUp(window, at, button == wxMOUSE_BTN_NONE)) return false;
  // A popup that never came, or was mapped but never came up on the server
  // with the pointer grab, is closed and asked for again, as a user would
  // right-click again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    COpenedMenus opened;
    opened.left = button == wxMOUSE_BTN_LEFT;
    bool done = false, pressed = false, deaf = false, closedByRelease = false;
    std::chrono::steady_clock::time_point mappedAt{};
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (done || !opened.first || !opened.first->m_popupShown || !Shown(*opened.first)) return;
      wxMenu& menu = *opened.first;
      // A popup still opening is left to open: this tick may run inside
      // its opening (see Ready), and is over before the next step.
      const auto now = std::chrono::steady_clock::now();
      if (mappedAt == std::chrono::steady_clock::time_point{}) mappedAt = now;
      if (!Ready(menu, true)) {
        if (now - mappedAt < std::chrono::milliseconds(kPatienceMs)) return;
        deaf = true;
      }
      done = true;
      timer.Stop();
      // The button is let go once the popup is up, as a hand would.
      if (pressed) {
        wxUIActionSimulator().MouseUp(button);
        pressed = false;
        Serve({}, 50);
        // A release long after the press (a loaded machine brought the
        // popup up late) is taken by the toolkit for the end of a drag off
        // every item, and closes the popup: it is asked for again.
        Serve([&] { return (PointerNow().buttons & ButtonMask(button)) == 0; }, kPatienceMs);
        Settle();
        if (!deaf && !Shown(menu)) {
          closedByRelease = true;
          deaf = true;
        }
      }
      if (!deaf) work(menu);
      if (menu.m_popupShown) Gtk().popdown(menu.m_menu);
    });
    timer.Start(50);
    wxUIActionSimulator user;
    if (button == wxMOUSE_BTN_NONE) {
      // The keyboard's menu key (Shift+F10) with the focus in the window, the
      // pointer over it (the test display gives keys to the window under it).
      user.MouseMove(window.ClientToScreen(at));
      Serve({}, 30);
      auto inside = [&] {
        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
          if (w == &window) return true;
        return false;
      };
      if (!inside()) window.SetFocus();
      Serve(inside, 2000);
      user.Char(WXK_F10, wxMOD_SHIFT);
      const bool came = Serve([&] { return done; }, 3000);
      timer.Stop();
      Serve({}, 100);
      if (came && !deaf) return true;
      continue;
    }
    const wxPoint screen = window.ClientToScreen(at);
    user.MouseMove(screen.x - 1, screen.y);
    Serve({}, 30);
    user.MouseMove(screen);
    Serve({}, 30);
    pressed = true;
    AwaitClickApart(button, screen);
    user.MouseDown(button);
    // Served as the program's own loop serves it, not from inside a yield:
    // a window's update that waits for the clipboard yields itself.
    bool came = Serve([&] { return done || opened.pressTaken; }, 3000) && done;
    if (!opened.pressTaken) NotePressed(button, screen);
    // A window that tells a right drag from a right click opens its popup
    // on the release: the hand lets go and the timer keeps serving, for the
    // popup's own loop would otherwise wait for a user forever.
    if (!came && pressed) {
      pressed = false;
      user.MouseUp(button);
      // The release taken (however long a loaded machine takes), a popup it
      // opens comes in the moments after; one that never comes is asked for
      // again.
      came = (Serve([&] { return done || opened.releaseTaken; }, kPatienceMs) && done) ||
             Serve([&] { return done; }, 3000);
    }
    if (pressed) user.MouseUp(button);
    timer.Stop();
    Serve({}, 100);
    if (came && !deaf) return true;
    if (closedByRelease)
      std::fprintf(stderr, "A popup closed as the button was let go long after the press: right-clicked again\n");
    else if (deaf)
      std::fprintf(stderr, "A popup was mapped but never shown on the server with the pointer grab: right-clicked again\n");
  }
  // What lies under the pointer says where the clicks went.
  void* under = nullptr;
  if (auto at_position = Toolkit<void* (*)(void*, int*, int*)>("gdk_device_get_window_at_position"))
    under = at_position(Gtk().pointer(Gtk().seat(Gtk().display())), nullptr, nullptr);
  wxWindow* top = wxGetTopLevelParent(&window);
  void* grab = Gtk().grabWidget();
  void* display = Gtk().display();
  const bool grabbed = display && Gtk().deviceGrabbed(display, Gtk().pointer(Gtk().seat(display)));
  std::fprintf(stderr,
               "No popup came after 4 tries at (%d, %d) of a %s (under the pointer: %s; the window's own: %s; the "
               "toolkit's grab: %s; the pointer %s)%s\n",
               at.x, at.y, static_cast<const char*>(wxString(window.GetClassInfo()->GetClassName()).utf8_str()),
               under ? "a window of this program" : "none of this program's",
               top && top->IsShownOnScreen() ? "shown" : "not shown",
               !grab ? "none" : top && grab == Gtk().toplevel(window.GetHandle()) ? "the window's own" : "elsewhere",
               grabbed ? "grabbed" : "not grabbed", KeepFailurePicture().c_str());
  return false;
}

// The top-level window with the popup over it, read from the screen while
// the popup's own loop runs (no yield there).
void KeepPopupPicture(wxWindow& window, wxMenu& menu, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  Serve({}, 1500);
  wxWindow* top = wxGetTopLevelParent(&window);
  wxRect rect(top->GetScreenPosition(), top->GetSize());
  rect.Union(ScreenRect(menu.m_menu));
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// The bar's menus with their titles, in order.
std::vector<std::pair<wxMenu*, std::string>> BarMenus(wxFrame& frame) {
  std::vector<std::pair<wxMenu*, std::string>> menus;
  if (wxMenuBar* bar = frame.GetMenuBar())
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
      menus.emplace_back(bar->GetMenu(i), std::string(bar->GetMenuLabelText(i).utf8_str()));
  return menus;
}

// One click on a menu's title where the user sees it: its window brought up
// first (a window the program opened above it, a window manager's stacking,
// a window just closed still over it on the server).
bool ClickTitle(wxMenu& menu, const std::string& label) {
  auto middle = [&] {
    const wxRect title = ScreenRect(menu.m_owner);
    return std::optional<wxPoint>(wxPoint(title.x + title.width / 2, title.y + title.height / 2));
  };
  if (!BringUpWhere(Gtk().toplevel(menu.m_owner), middle, false, "the menu bar's title \"" + label + "\""))
    return false;
  PointAt(menu.m_owner);
  Button(true);
  Button(false);
  return true;
}

// Clicks a menu's title in the bar until the menu shows. On a loaded display
// a click can be lost (a window just closed still over the bar on the
// server): a hand that sees no menu come brings its window up and clicks again.
bool OpenFromBar(wxMenu& menu) {
  if (!menu.m_owner) return false;
  // A bar the frame has just put up (a portfolio brought to the front shows
  // its own) gets its place on the toolkit's next pass: the title is pointed
  // at once it is on screen, as a user sees it before clicking.
  Settle();
  void* top = Gtk().window(Gtk().toplevel(menu.m_owner));
  const std::string label = std::string(wxStripMenuCodes(menu.GetTitle()).utf8_str());
  if (!Serve([&] { return ScreenRect(menu.m_owner).width > 1 && ViewableOnServer(top); }, kPatienceMs)) {
    ADD_FAILURE() << "The menu bar's title \"" << label << "\" never came on the screen (its width "
                  << ScreenRect(menu.m_owner).width << ", its window "
                  << (ViewableOnServer(top) ? "viewable" : "not viewable") << ")" << KeepFailurePicture();
    return false;
  }
  if (!ButtonsUp()) return false;
  for (int attempt = 0; attempt < 4 && !Shown(menu); ++attempt) {
    if (!ClickTitle(menu, label)) return false;
    if (Serve([&] { return Shown(menu); }, 3000)) break;
    std::fprintf(stderr, "A click on a title of the menu bar opened no menu: clicked again\n");
  }
  return Await([&] { return Ready(menu); }, "a menu of the bar open with the pointer grab");
}

void CloseBar(wxMenu& menu) {
  if (menu.m_owner)
    if (void* bar = Gtk().parent(menu.m_owner)) Gtk().deactivate(bar);
  Await([&] { return !Shown(menu); }, "the bar's menu closed");
}

// The tool bar's tools with the toolkit's item of each, in order: the
// toolkit holds one item for each tool, in the bar's order.
std::vector<std::pair<wxToolBarToolBase*, void*>> Tools(wxToolBar& bar) {
  std::vector<std::pair<wxToolBarToolBase*, void*>> tools;
  auto count = Toolkit<int (*)(void*)>("gtk_toolbar_get_n_items");
  auto nth = Toolkit<void* (*)(void*, int)>("gtk_toolbar_get_nth_item");
  if (!Gtk().Ok() || !count || !nth) return tools;
  void* toolbar = bar.GTKGetToolbar();
  const int n = std::min(count(toolbar), static_cast<int>(bar.GetToolsCount()));
  for (int pos = 0; pos < n; ++pos) {
    wxToolBarToolBase* tool = bar.GetToolByPos(pos);
    void* item = nth(toolbar, pos);
    if (!tool || !item || tool->IsSeparator() || !Gtk().visible(item)) continue;
    tools.emplace_back(tool, item);
  }
  return tools;
}

std::string ToolName(const wxToolBarToolBase& tool) {
  std::string name(tool.GetShortHelp().utf8_str());
  if (name.empty()) name = std::string(wxStripMenuCodes(tool.GetLabel()).utf8_str());
  for (char& c : name)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return name;
}

// Lets the bar run its updates, as the program's idle time does.
void LetUpdatesRun(wxToolBar& bar) {
  PumpRounds();
  bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
  Serve({}, 30);
}

// The tools a self-drawn bar shows: buttons only, within its length.
std::vector<wxAuiToolBarItem*> Tools(wxAuiToolBar& bar) {
  std::vector<wxAuiToolBarItem*> tools;
  for (int i = 0; i < static_cast<int>(bar.GetToolCount()); ++i) {
    wxAuiToolBarItem* item = bar.FindToolByIndex(i);
    if (!item || !bar.GetToolFitsByIndex(i)) continue;
    const int kind = item->GetKind();
    if (kind != wxITEM_NORMAL && kind != wxITEM_CHECK && kind != wxITEM_RADIO && kind != wxITEM_DROPDOWN) continue;
    tools.push_back(item);
  }
  return tools;
}

std::string ToolName(const wxAuiToolBarItem& item) {
  std::string name(item.GetShortHelp().utf8_str());
  if (name.empty()) name = std::string(wxStripMenuCodes(item.GetLabel()).utf8_str());
  for (char& c : name)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return name;
}

// Presses the arrow of the drop-down tool of toolkit id `wxId` and runs
// `work` on the menu it opens, inside that menu's own loop, then closes
// whatever is still open. False when the bar shows no such tool, it is
// greyed or no menu came.
bool WithDropDown(wxToolBar& bar, int wxId, const std::function<void(wxMenu&)>& work) {
  if (!Gtk().Ok()) return false;
  LetUpdatesRun(bar);
  void* widget = nullptr;
  for (auto& [tool, item] : Tools(bar))
    if (tool->GetId() == wxId && tool->GetKind() == wxITEM_DROPDOWN) widget = item;
  if (!widget || !Gtk().sensitive(widget)) return false;
  const wxRect r = ScreenRect(widget);
  // The arrow is the tool's right edge.
  const wxPoint arrow(r.x + r.width - 5, r.y + r.height / 2);
  for (int attempt = 0; attempt < 3; ++attempt) {
    COpenedMenus opened;
    bool done = false, pressed = false, dropped = false;
    std::chrono::steady_clock::time_point mappedAt{};
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (done || !opened.first || !opened.first->m_popupShown || !Shown(*opened.first)) return;
      wxMenu& menu = *opened.first;
      // As for a popup: a menu still opening is left to open, and one that
      // never comes up with the grab answers no click: the arrow is pressed
      // again.
      const auto now = std::chrono::steady_clock::now();
      if (mappedAt == std::chrono::steady_clock::time_point{}) mappedAt = now;
      if (!Ready(menu, true)) {
        if (now - mappedAt < std::chrono::milliseconds(kPatienceMs)) return;
        dropped = true;
      }
      done = true;
      timer.Stop();
      // The button is let go once the menu is up, as a hand would.
      if (pressed) {
        pressed = false;
        Button(false);
      }
      if (menu.m_popupShown && !dropped) work(menu);
      if (menu.m_popupShown) Gtk().popdown(menu.m_menu);
    });
    timer.Start(20);
    if (!ButtonsUp()) return false;
    if (!BringUp(bar, bar.ScreenToClient(arrow), false)) return false;
    MoveTo({arrow.x - 1, arrow.y});
    MoveTo(arrow);
    pressed = true;
    Button(true);
    for (int round = 0; round < 20 && !done; ++round) Settle();
    if (pressed) Button(false);
    timer.Stop();
    Settle();
    // No menu, or one the toolkit could not show: the user presses again.
    if (done && !dropped) return true;
  }
  return false;
}

}  // namespace

std::vector<SShownItem> CMenuUser::ReadToolBar(wxAuiToolBar& bar, const std::string& prefix) {
  std::vector<SShownItem> items;
  PumpRounds();
  bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
  PumpRounds();
  for (wxAuiToolBarItem* item : Tools(bar)) {
    SShownItem shown;
    shown.id = platform::ui::CommandId(item->GetId());
    shown.path = prefix + ToolName(*item);
    shown.enabled = (item->GetState() & wxAUI_BUTTON_STATE_DISABLED) == 0;
    shown.checked = (item->GetState() & wxAUI_BUTTON_STATE_CHECKED) != 0;
    items.push_back(shown);
  }
  return items;
}

bool CMenuUser::ClickTool(wxAuiToolBar& bar, const std::string& name) {
  for (wxAuiToolBarItem* item : Tools(bar))
    if (ToolName(*item) == name) return ClickToolId(bar, item->GetId());
  return false;
}

bool CMenuUser::ClickToolId(wxAuiToolBar& bar, int wxId, const std::function<void()>& pressing) {
  PumpRounds();
  bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
  PumpRounds();
  for (wxAuiToolBarItem* item : Tools(bar)) {
    if (item->GetId() != wxId) continue;
    if (item->GetState() & wxAUI_BUTTON_STATE_DISABLED) return false;
    const wxRect rect = bar.GetToolRect(item->GetId());
    const wxPoint centre = bar.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    if (!ButtonsUp()) return false;
    if (!BringUp(bar, bar.ScreenToClient(centre), false)) return false;
    // Two moves: the bar marks the tool under the pointer as it enters.
    MoveTo({centre.x - 1, centre.y});
    MoveTo(centre);
    if (pressing) pressing();
    Button(true);
    Button(false);
    PumpRounds();
    return true;
  }
  return false;
}

bool CMenuUser::ChooseToolDropDownId(wxAuiToolBar& bar, int toolWxId, int wxId) {
  PumpRounds();
  bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
  PumpRounds();
  wxAuiToolBarItem* tool = bar.FindTool(toolWxId);
  if (!tool || !tool->HasDropDown() || (tool->GetState() & wxAUI_BUTTON_STATE_DISABLED)) return false;
  const wxRect rect = bar.GetToolRect(toolWxId);
  // The arrow is the tool's right end.
  const wxPoint arrow(rect.GetRight() - 3, rect.y + rect.height / 2);
  bool chosen = false;
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    bool missing = false;
    WithPopup(
        bar, arrow,
        [&](wxMenu& menu) {
          std::vector<wxMenuItem*> chain;
          if (!ChainTo(menu, wxId, chain)) {
            missing = true;
            return;
          }
          std::vector<std::string> parts;
          for (wxMenuItem* item : chain) parts.push_back(Label(*item));
          chosen = Choose(menu, parts, 0, {});
        },
        wxMOUSE_BTN_LEFT);
    PumpRounds();
    if (missing) return false;
  }
  return chosen;
}

std::vector<SShownItem> CMenuUser::ReadToolBar(wxToolBar& bar, const std::string& prefix) {
  std::vector<SShownItem> items;
  LetUpdatesRun(bar);
  for (auto& [tool, item] : Tools(bar)) {
    SShownItem shown;
    shown.id = platform::ui::CommandId(tool->GetId());
    shown.path = prefix + ToolName(*tool);
    shown.enabled = Gtk().sensitive(item) != 0;
    items.push_back(shown);
  }
  return items;
}

bool CMenuUser::ClickTool(wxToolBar& bar, const std::string& name) {
  LetUpdatesRun(bar);
  for (auto& [tool, item] : Tools(bar))
    if (ToolName(*tool) == name) return ClickToolId(bar, tool->GetId());
  return false;
}

bool CMenuUser::ClickToolId(wxToolBar& bar, int wxId) {
  LetUpdatesRun(bar);
  for (auto& [tool, item] : Tools(bar)) {
    if (tool->GetId() != wxId) continue;
    if (!Gtk().sensitive(item)) return false;
    const wxRect r = ScreenRect(item);
    // A drop-down tool's arrow is on its right: its button is hit left of
    // the middle.
    const int x = tool->GetKind() == wxITEM_DROPDOWN ? r.x + r.width / 4 : r.x + r.width / 2;
    if (!ButtonsUp()) return false;
    if (!BringUp(bar, bar.ScreenToClient(wxPoint(x, r.y + r.height / 2)), false)) return false;
    MoveTo({x - 1, r.y + r.height / 2});
    MoveTo({x, r.y + r.height / 2});
    Button(true);
    Button(false);
    PumpRounds();
    return true;
  }
  return false;
}

std::vector<SShownItem> CMenuUser::ReadPopup(wxWindow& window, wxPoint at, const std::string& picture) {
  std::vector<SShownItem> items;
  WithPopup(window, at, [&](wxMenu& menu) {
    Read(menu, "", items);
    if (!picture.empty()) KeepPopupPicture(window, menu, picture);
  });
  return items;
}

bool CMenuUser::ChoosePopupItem(wxWindow& window, wxPoint at, const std::string& path,
                                const std::function<void()>& hovered) {
  bool chosen = false;
  // An item not chosen was never clicked: on a loaded display the popup may
  // have been asked about before the click's selection reached it, and the
  // user right-clicks again.
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    WithPopup(window, at, [&](wxMenu& menu) { chosen = Choose(menu, Split(path), 0, hovered); });
    PumpRounds();
  }
  return chosen;
}

std::vector<SShownItem> CMenuUser::ReadDropDown(wxToolBar& bar, int wxId) {
  std::vector<SShownItem> items;
  WithDropDown(bar, wxId, [&](wxMenu& menu) { Read(menu, "", items); });
  return items;
}

bool CMenuUser::ChooseDropDownItem(wxToolBar& bar, int wxId, const std::string& path,
                                   const std::function<void()>& hovered) {
  bool chosen = false;
  // As for a popup: an item not chosen was never clicked, and the arrow is
  // pressed again.
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    if (!WithDropDown(bar, wxId, [&](wxMenu& menu) { chosen = Choose(menu, Split(path), 0, hovered); })) break;
    PumpRounds();
  }
  return chosen;
}

std::vector<SShownItem> CMenuUser::ReadMenuBar(wxFrame& frame) {
  std::vector<SShownItem> items;
  if (!Gtk().Ok()) return items;
  wxMenu* last = nullptr;
  for (auto& [menu, title] : BarMenus(frame)) {
    // Once one menu is open, pointing at another title opens it.
    if (!OpenFromBar(*menu)) continue;
    last = menu;
    Read(*menu, title + " > ", items);
  }
  if (last) CloseBar(*last);
  PumpRounds();
  return items;
}

bool CMenuUser::ChooseMenuItem(wxFrame& frame, const std::string& path, const std::function<void()>& hovered) {
  const std::vector<std::string> parts = Split(path);
  if (!Gtk().Ok() || parts.size() < 2) return false;
  for (auto& [menu, title] : BarMenus(frame)) {
    if (title != parts[0]) continue;
    if (!OpenFromBar(*menu)) return false;
    wxWeakRef<wxMenu> alive(menu);
    const bool chosen = Choose(*menu, parts, 1, hovered);
    if (alive && (!chosen || Shown(*alive))) CloseBar(*alive);
    PumpRounds();
    return chosen;
  }
  return false;
}

namespace {

bool PathTo(wxMenu& menu, int wxId, const std::string& prefix, std::string& path) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    const std::string here = prefix + Label(*item);
    if (!item->IsSubMenu() && item->GetId() == wxId) {
      path = here;
      return true;
    }
    if (item->IsSubMenu() && PathTo(*item->GetSubMenu(), wxId, here + " > ", path)) return true;
  }
  return false;
}

}  // namespace

std::string MenuPath(wxFrame& frame, int wxId) {
  std::string path;
  for (auto& [menu, title] : BarMenus(frame))
    if (PathTo(*menu, wxId, title + " > ", path)) return path;
  return path;
}


SShownItem CMenuUser::ShowMenuId(wxFrame& frame, int wxId, const std::function<void()>& hovered) {
  SShownItem shown;
  if (!Gtk().Ok()) return shown;
  if (!frame.IsShown()) frame.Show();
  if (!WindowManagerRuns()) frame.Raise();
  PumpUntil([&] { return frame.IsShownOnScreen(); });
  PumpRounds();
  for (auto& [menu, title] : BarMenus(frame)) {
    std::vector<wxMenuItem*> chain;
    if (!ChainTo(*menu, wxId, chain)) continue;
    // Found by id, not by label: opening the menu runs its updates, which
    // may rename the item.
    if (!OpenFromBar(*menu)) return shown;
    wxWeakRef<wxMenu> alive(menu);
    // Opening may have filled the menu again (a window list): its items
    // are looked up anew.
    chain.clear();
    if (!ChainTo(*menu, wxId, chain)) {
      CloseBar(*menu);
      PumpRounds();
      return shown;
    }
    std::string path = title;
    bool open = true;
    for (std::size_t i = 0; i + 1 < chain.size() && open; ++i) {
      path += " > " + Label(*chain[i]);
      open = Gtk().sensitive(chain[i]->GetMenuItem()) &&
             OpenSubmenu(i == 0 ? *menu : *chain[i - 1]->GetSubMenu(), *chain[i]);
    }
    if (open) {
      wxMenuItem& item = *chain.back();
      shown.path = path + " > " + Label(item);
      shown.id = platform::ui::CommandId(item.GetId());
      shown.enabled = Gtk().sensitive(item.GetMenuItem()) != 0;
      shown.checked = item.IsCheckable() && Gtk().active && Gtk().active(item.GetMenuItem()) != 0;
      shown.text = std::string(item.GetItemLabel().utf8_str());
      wxMenu& holder = chain.size() == 1 ? *menu : *chain[chain.size() - 2]->GetSubMenu();
      if (hovered && shown.enabled && Hover(holder, item)) hovered();
    }
    if (alive) CloseBar(*alive);
    PumpRounds();
    return shown;
  }
  return shown;
}

bool CMenuUser::TitleOpensMenu(wxFrame& frame, int wxId) {
  if (!Gtk().Ok()) return false;
  for (auto& [menu, title] : BarMenus(frame)) {
    std::vector<wxMenuItem*> chain;
    if (!ChainTo(*menu, wxId, chain)) continue;
    if (!menu->m_owner) return false;
    Settle();
    if (!ButtonsUp() || !ClickTitle(*menu, title)) return false;
    // The toolkit maps a bar's menu while it handles the press: once the
    // press and the release are handled, a menu that did not show never will.
    Settle();
    if (!Shown(*menu)) return false;
    CloseBar(*menu);
    PumpRounds();
    return true;
  }
  ADD_FAILURE() << "The menu bar holds no item of id " << wxId;
  return false;
}

bool CMenuUser::ChooseMenuId(wxFrame& frame, int wxId, const std::function<void()>& hovered) {
  if (!frame.IsShown()) frame.Show();
  if (!WindowManagerRuns()) frame.Raise();
  PumpUntil([&] { return frame.IsShownOnScreen(); });
  PumpRounds();
  const std::string path = MenuPath(frame, wxId);
  return !path.empty() && ChooseMenuItem(frame, path, hovered);
}

std::vector<SShownItem> CMenuUser::ReadKeyPopup(wxWindow& window) {
  std::vector<SShownItem> items;
  const wxSize size = window.GetClientSize();
  WithPopup(window, wxPoint(size.x / 2, size.y / 2), [&](wxMenu& menu) { Read(menu, "", items); }, wxMOUSE_BTN_NONE);
  return items;
}

bool CMenuUser::ChooseKeyPopupId(wxWindow& window, int wxId) {
  const wxSize size = window.GetClientSize();
  bool chosen = false, refused = false;
  for (int attempt = 0; attempt < 3 && !chosen && !refused; ++attempt) {
    WithPopup(
        window, wxPoint(size.x / 2, size.y / 2),
        [&](wxMenu& menu) {
          std::vector<wxMenuItem*> chain;
          if (!ChainTo(menu, wxId, chain) || (chain.size() == 1 && !Gtk().sensitive(chain.back()->GetMenuItem()))) {
            refused = true;
            return;
          }
          std::vector<std::string> parts;
          for (wxMenuItem* item : chain) parts.push_back(Label(*item));
          chosen = Choose(menu, parts, 0, {});
        },
        wxMOUSE_BTN_NONE);
    PumpRounds();
  }
  return chosen;
}

bool BringUp(wxWindow& window, wxPoint at, bool focus) {
  wxWindow* top = wxGetTopLevelParent(&window);
  if (!top || !Gtk().Ok()) return false;
  if (!top->IsShown()) top->Show();
  if (!WindowManagerRuns()) top->Raise();
  const std::string name = std::string(wxString(window.GetClassInfo()->GetClassName()).utf8_str());
  if (!Await([&] { return window.IsShownOnScreen() && window.GetSize().x > 0; }, "the " + name + " shown"))
    return false;
  return BringUpWhere(top->GetHandle(), [&] { return std::optional<wxPoint>(window.ClientToScreen(at)); }, focus,
                   "the window \"" + std::string(top->GetLabel().utf8_str()) + "\" (at its " + name + ")");
}

bool BringUp(wxWindow& window, bool focus) {
  if (!window.IsShownOnScreen()) PumpUntil([&] { return window.IsShownOnScreen(); }, kPatienceMs);
  const wxSize size = window.GetClientSize();
  return BringUp(window, wxPoint(size.x / 2, size.y / 2), focus);
}

bool SizeWindow(wxWindow& window, const wxRect& rect) {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(&window));
  if (!top) return false;
  // Without a window manager no one maximizes or restores a window: the
  // request is only noted.
  if (WindowManagerRuns() && top->IsMaximized()) {
    top->Maximize(false);
    if (!Await([&] { return !top->IsMaximized(); }, "the window restored from maximized")) return false;
  }
  top->SetSize(rect);
  return Await([&] { return top->GetSize() == rect.GetSize(); },
               "the window at " + std::to_string(rect.width) + "x" + std::to_string(rect.height));
}

CAnswerInTheWay::CAnswerInTheWay(std::function<bool(wxWindow&)> answer) : m_answer(std::move(answer)) {
  InTheWayAnswers().insert(InTheWayAnswers().begin(), &m_answer);
}

CAnswerInTheWay::~CAnswerInTheWay() {
  auto& answers = InTheWayAnswers();
  answers.erase(std::remove(answers.begin(), answers.end(), &m_answer), answers.end());
}

namespace {

// The window brought up for keys: under a window manager keys go to the
// focused window wherever the pointer is, so its middle may lie under a
// window kept above it (a find box over its frame); without one they go
// to the window under the pointer, which is put at its middle.
bool BringUpForKeys(wxWindow& window) {
  if (!WindowManagerRuns()) return BringUp(window, true);
  wxWindow* top = wxGetTopLevelParent(&window);
  if (!top || !Gtk().Ok()) return false;
  if (!top->IsShown()) top->Show();
  if (!Await([&] { return window.IsShownOnScreen(); }, "the window for the keys shown")) return false;
  return BringUpAt(top->GetHandle(), std::nullopt, true,
                   "the window \"" + std::string(top->GetLabel().utf8_str()) + "\" for the keys");
}

}  // namespace

bool PressKeys(wxWindow& window, const std::string& accelerator) {
  wxAcceleratorEntry entry;
  if (!entry.FromString(wxString::FromUTF8(accelerator))) return false;
  int modifiers = 0;
  if (entry.GetFlags() & wxACCEL_CTRL) modifiers |= wxMOD_CONTROL;
  if (entry.GetFlags() & wxACCEL_SHIFT) modifiers |= wxMOD_SHIFT;
  if (entry.GetFlags() & wxACCEL_ALT) modifiers |= wxMOD_ALT;
  int key = entry.GetKeyCode();
  // A letter is its key: the shift is a modifier of its own.
  if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
  // Keys go to the window holding the focus: under a window manager, the
  // one the user clicked forward.
  if (!BringUpForKeys(window)) return false;
  const wxSize size = window.GetClientSize();
  MoveTo(window.ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
  auto inside = [&] {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
      if (w == &window) return true;
    return false;
  };
  if (!inside()) window.SetFocus();
  if (!Await(inside, "the focus in the window before " + accelerator)) return false;
  wxUIActionSimulator().Char(key, modifiers);
  Settle();
  PumpRounds();
  return true;
}

wxPoint ItemPoint(wxTreeCtrl& tree, const wxTreeItemId& item) {
  tree.EnsureVisible(item);
  PumpRounds(3);
  wxRect rect;
  tree.GetBoundingRect(item, rect, true);
  return {rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2};
}

std::vector<std::string> Differences(const std::vector<SShownItem>& shown, const ShownTable& expected) {
  std::vector<std::string> out;
  std::map<std::string, bool> want(expected.begin(), expected.end());
  auto word = [](bool on) { return on ? "enabled" : "disabled"; };
  for (const SShownItem& item : shown) {
    auto it = want.find(item.path);
    if (it == want.end()) {
      out.push_back(item.path + ": shown " + word(item.enabled) + ", not in the table");
      continue;
    }
    if (it->second != item.enabled)
      out.push_back(item.path + ": shown " + word(item.enabled) + ", expected " + word(it->second));
    want.erase(it);
  }
  for (const auto& [path, on] : want) out.push_back(path + ": expected " + std::string(word(on)) + ", not shown");
  return out;
}

namespace {

struct STableRow {
  std::string path;
  bool on = false;
  std::string why;
};

std::vector<STableRow> ReadTableRows(const std::string& table) {
  std::vector<STableRow> rows;
  std::ifstream in(SourceDir() + table);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::size_t reason = line.find('\t', tab + 1);
    STableRow row;
    row.on = line.substr(0, tab) == "on";
    row.path = line.substr(tab + 1, reason == std::string::npos ? std::string::npos : reason - tab - 1);
    if (reason != std::string::npos) row.why = line.substr(reason + 1);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

ShownTable ReadShownTable(const std::string& table) {
  ShownTable rows;
  for (const STableRow& row : ReadTableRows(table)) rows.emplace_back(row.path, row.on);
  return rows;
}

void ExpectShownAsTable(const std::vector<SShownItem>& shown, const std::string& table) {
  if (std::getenv("NUV_WRITE_MENU_TABLES")) {
    std::map<std::string, std::string> reasons;
    for (const STableRow& row : ReadTableRows(table)) reasons[row.path] = row.why;
    std::ofstream out(SourceDir() + table);
    out << "# What is live in this state, as the menus show it: on or off, a tab, the item's path, a tab, why.\n";
    for (const SShownItem& item : shown)
      out << (item.enabled ? "on" : "off") << '\t' << item.path << '\t' << reasons[item.path] << '\n';
    return;
  }
  const std::vector<STableRow> rows = ReadTableRows(table);
  ASSERT_FALSE(rows.empty()) << table << " is missing or empty";
  ShownTable expected;
  for (const STableRow& row : rows) {
    expected.emplace_back(row.path, row.on);
    if (row.why.empty()) ADD_FAILURE() << table << ": " << row.path << " says not why it is " << (row.on ? "on" : "off");
  }
  for (const std::string& difference : Differences(shown, expected)) ADD_FAILURE() << table << ": " << difference;
}

}  // namespace nuvtest

namespace nuvtest {

namespace {

// The item of `wxId` in the popup the button opens at `at`, chosen; a
// choice that did not take is asked for again, a greyed item is not.
bool ChooseIdFrom(wxWindow& window, wxPoint at, int wxId, const std::function<void()>& hovered,
                  wxMouseButton button) {
  bool chosen = false, greyed = false;
  for (int attempt = 0; attempt < 3 && !chosen && !greyed; ++attempt) {
    WithPopup(
        window, at,
        [&](wxMenu& menu) {
          std::vector<wxMenuItem*> chain;
          if (!ChainTo(menu, wxId, chain)) return;
          // Labels read now: the popup's updates have run.
          std::vector<std::string> parts;
          for (wxMenuItem* item : chain) parts.push_back(Label(*item));
          for (wxMenuItem* item : chain) greyed = greyed || !Gtk().sensitive(item->GetMenuItem());
          if (!greyed) chosen = Choose(menu, parts, 0, hovered);
        },
        button);
    PumpRounds();
  }
  return chosen;
}

}  // namespace

bool CMenuUser::ChoosePopupId(wxWindow& window, wxPoint at, int wxId, const std::function<void()>& hovered) {
  return ChooseIdFrom(window, at, wxId, hovered, wxMOUSE_BTN_RIGHT);
}

bool CMenuUser::ChooseButtonMenuId(wxWindow& button, int wxId) {
  const wxSize size = button.GetClientSize();
  return ChooseIdFrom(button, wxPoint(size.x / 2, size.y / 2), wxId, {}, wxMOUSE_BTN_LEFT);
}

bool CMenuUser::ChooseButtonMenuItem(wxWindow& button, const std::string& path) {
  const wxSize size = button.GetClientSize();
  bool chosen = false;
  // As for a popup: an item not chosen was never clicked, and the button is
  // clicked again.
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    WithPopup(
        button, wxPoint(size.x / 2, size.y / 2),
        [&](wxMenu& menu) { chosen = Choose(menu, Split(path), 0, {}); }, wxMOUSE_BTN_LEFT);
    PumpRounds();
  }
  return chosen;
}

SShownItem CMenuUser::ShowPopupId(wxWindow& window, wxPoint at, int wxId) {
  SShownItem found;
  const unsigned id = platform::ui::CommandId(wxId);
  for (const SShownItem& item : ReadPopup(window, at))
    if (!item.submenu && item.id == id) found = item;
  return found;
}

}  // namespace nuvtest

namespace nuvtest {

namespace {

// The top-level window the server shows under the pointer, as it stacks
// them (null over none of this program's).
void* TopWindowAtPointer() {
  static const auto at = Toolkit<void* (*)(void*, int*, int*)>("gdk_device_get_window_at_position");
  static const auto top = Toolkit<void* (*)(void*)>("gdk_window_get_toplevel");
  void* display = Gtk().display();
  if (!display || !at || !top) return nullptr;
  void* window = at(Gtk().pointer(Gtk().seat(display)), nullptr, nullptr);
  return window ? top(window) : nullptr;
}

}  // namespace

namespace {

// The pointer over `at` (client coordinates of `window`) on the server, the
// window shown and on top there, no button held: where a hand starts a
// click or a drag.
bool PointerOver(wxWindow& window, wxPoint at) {
  wxWindow* top = wxGetTopLevelParent(&window);
  if (top && !top->IsShown()) top->Show();
  if (top) top->Raise();
  if (!Await([&] { return window.IsShownOnScreen(); }, "the window to click shown")) return false;
  if (!ButtonsUp()) return false;
  MoveTo(window.ClientToScreen(at));
  // Without a window manager the windows opened since may lie over this
  // one: it is raised until the server shows it under the pointer.
  void* own = top && top->GetHandle() ? Gtk().window(top->GetHandle()) : nullptr;
  return !own || Await(
                     [&] {
                       if (TopWindowAtPointer() == own) return true;
                       top->Raise();
                       return false;
                     },
                     "the window to click on top under the pointer");
}

}  // namespace

void AwaitClickApart(wxMouseButton button, wxPoint at) {
  static const int time = DoubleClickSetting("gtk-double-click-time", 400);
  static const int distance = DoubleClickSetting("gtk-double-click-distance", 5);
  const SPress& last = LastPress(button);
  if (std::abs(at.x - last.at.x) > distance || std::abs(at.y - last.at.y) > distance) return;
  // A little over the toolkit's time: the press it compares with was
  // handled a moment after the server stamped it.
  const auto apart = last.when + std::chrono::milliseconds(time + 50);
  const auto now = std::chrono::steady_clock::now();
  if (now < apart)
    Serve({}, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(apart - now).count()) + 1);
}

void NotePressed(wxMouseButton button, wxPoint at) { LastPress(button) = {std::chrono::steady_clock::now(), at}; }

bool ClickAt(wxWindow& window, wxPoint at, int clicks) {
  if (!Gtk().Ok() || clicks < 1 || clicks > 2) return false;
  if (at == wxDefaultPosition) {
    const wxSize size = window.GetClientSize();
    at = wxPoint(size.x / 2, size.y / 2);
  }
  if (!PointerOver(window, at)) return false;
  if (clicks == 2) {
    // The toolkit tells a double click by the time between the presses on
    // the server: both are sent at once.
    const wxPoint on = PointerNow().at;
    AwaitClickApart(wxMOUSE_BTN_LEFT, on);
    wxUIActionSimulator().MouseDblClick();
    if (!ButtonsUp()) return false;
    NotePressed(wxMOUSE_BTN_LEFT, on);
  } else {
    Button(true);
    Button(false);
  }
  Settle();
  PumpRounds();
  return true;
}

bool DragAlong(wxWindow& window, wxPoint from, const std::vector<wxPoint>& path) {
  if (!Gtk().Ok() || path.empty() || !PointerOver(window, from)) return false;
  Button(true);
  // Each move reaches the window before the next: a loaded machine would
  // otherwise hand the release over before the last move.
  for (const wxPoint& to : path) MoveTo(window.ClientToScreen(to));
  Button(false);
  Settle();
  PumpRounds();
  return true;
}

}  // namespace nuvtest
