#include "platform/ui/testing/ServerWindow.h"

#include <dlfcn.h>

#include <string>

// Only the window record's layout is taken from Xlib: the calls are looked
// up at run time, as the rest of the harness looks up the toolkit's, so the
// test programs link to no display library of their own.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace nuvtest {

namespace {

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// The toolkit's display when it is on X, or null.
void* ToolkitDisplay() {
  static auto display = Lookup<void* (*)()>("gdk_display_get_default");
  static auto isDisplayX = Lookup<unsigned long (*)()>("gdk_x11_display_get_type");
  static auto isA = Lookup<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  if (!display || !isDisplayX || !isA) return nullptr;
  void* gdkDisplay = display();
  return gdkDisplay && isA(gdkDisplay, isDisplayX()) ? gdkDisplay : nullptr;
}

// The toolkit's connection to the server, or null off X.
Display* ServerOf() {
  static auto xDisplay = Lookup<Display* (*)(void*)>("gdk_x11_display_get_xdisplay");
  void* gdkDisplay = ToolkitDisplay();
  return gdkDisplay && xDisplay ? xDisplay(gdkDisplay) : nullptr;
}

// The server's errors are the caller's while it lives. A window the server
// listed a moment ago may be gone when it is asked about (a menu or tool tip
// closing, a frame the manager drops), and the toolkit ends the program on
// an error it did not expect.
class CErrorTrap {
 public:
  CErrorTrap() : m_display(ToolkitDisplay()) {
    if (m_display && Push()) Push()(m_display);
  }
  ~CErrorTrap() {
    if (m_display && Pop()) Pop()(m_display);
  }
  CErrorTrap(const CErrorTrap&) = delete;
  CErrorTrap& operator=(const CErrorTrap&) = delete;

 private:
  using Call = void (*)(void*);
  static Call Push() {
    static auto push = Lookup<Call>("gdk_x11_display_error_trap_push");
    return push;
  }
  static Call Pop() {
    static auto pop = Lookup<Call>("gdk_x11_display_error_trap_pop_ignored");
    return pop;
  }
  void* m_display;
};

// The X window of a toolkit window, or None.
Window XidOf(void* gdkWindow) {
  static auto xid = Lookup<Window (*)(void*)>("gdk_x11_window_get_xid");
  static auto isX = Lookup<unsigned long (*)()>("gdk_x11_window_get_type");
  static auto isA = Lookup<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  if (!gdkWindow || !xid || !isX || !isA || !isA(gdkWindow, isX())) return None;
  return xid(gdkWindow);
}

Window RootOf(Display* display) {
  static auto root = Lookup<Window (*)(Display*, int)>("XRootWindow");
  static auto screen = Lookup<int (*)(Display*)>("XDefaultScreen");
  return root && screen ? root(display, screen(display)) : None;
}

Window WindowProperty(Display* display, Window window, Atom property) {
  static auto get = Lookup<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                   unsigned long*, unsigned char**)>("XGetWindowProperty");
  static auto release = Lookup<int (*)(void*)>("XFree");
  if (!get || !release) return None;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = None;
  if (get(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<Window*>(data);
  if (data) release(data);
  return found;
}

}  // namespace

bool ViewableOnServer(void* gdkWindow) {
  const CErrorTrap trap;
  static auto attributes = Lookup<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
  Display* display = ServerOf();
  const Window window = XidOf(gdkWindow);
  if (!display || window == None || !attributes) return false;
  XWindowAttributes seen{};
  if (!attributes(display, window, &seen)) return false;
  return seen.map_state == IsViewable;
}

bool OriginOnServer(void* gdkWindow, int& x, int& y) {
  const CErrorTrap trap;
  static auto translate =
      Lookup<Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*)>("XTranslateCoordinates");
  Display* display = ServerOf();
  const Window window = XidOf(gdkWindow);
  if (!display || window == None || !translate) return false;
  Window child = None;
  return translate(display, window, RootOf(display), 0, 0, &x, &y, &child) != False;
}

bool WindowManagerRuns() {
  const CErrorTrap trap;
  static auto intern = Lookup<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
  Display* display = ServerOf();
  if (!display || !intern) return false;
  const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window named = WindowProperty(display, RootOf(display), check);
  return named != None && WindowProperty(display, named, check) == named;
}

unsigned long ScreenWindowOf(void* gdkWindow) {
  const CErrorTrap trap;
  static auto tree = Lookup<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>("XQueryTree");
  static auto release = Lookup<int (*)(void*)>("XFree");
  Display* display = ServerOf();
  Window window = XidOf(gdkWindow);
  if (!display || window == None || !tree || !release) return 0;
  const Window root = RootOf(display);
  // Up the server's tree to the root's child: the frame the manager put the
  // window in.
  for (int depth = 0; depth < 32; ++depth) {
    Window rootSeen = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!tree(display, window, &rootSeen, &parent, &children, &count)) return 0;
    if (children) release(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
  return 0;
}

unsigned long ScreenWindowAt(int x, int y, unsigned long wanted) {
  const CErrorTrap trap;
  static auto tree = Lookup<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>("XQueryTree");
  static auto release = Lookup<int (*)(void*)>("XFree");
  static auto attributes = Lookup<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
  Display* display = ServerOf();
  if (!display || !tree || !release || !attributes) return 0;
  Window rootSeen = None, parent = None, *children = nullptr;
  unsigned count = 0;
  if (!tree(display, RootOf(display), &rootSeen, &parent, &children, &count)) return 0;
  // The server lists the root's children bottom first. Windows no manager
  // stacks (menus, tool tips, drag images) come and go with the pointer:
  // the window a click goes through them to is the one asked for.
  Window found = 0;
  for (unsigned i = count; i-- > 0 && !found;) {
    XWindowAttributes seen{};
    if (!attributes(display, children[i], &seen) || seen.map_state != IsViewable) continue;
    if (seen.override_redirect && children[i] != wanted) continue;
    if (x >= seen.x && y >= seen.y && x < seen.x + seen.width + 2 * seen.border_width &&
        y < seen.y + seen.height + 2 * seen.border_width)
      found = children[i];
  }
  if (children) release(children);
  return found;
}

bool TypeAheadOnServer(const std::string& keys) {
  const CErrorTrap trap;
  Display* display = ServerOf();
  static auto toKeycode = Lookup<unsigned char (*)(Display*, unsigned long)>("XKeysymToKeycode");
  static auto sync = Lookup<int (*)(Display*, Bool)>("XSync");
  // The toolkit loads the extension's library; a second load only finds it.
  static void* xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_NOLOAD);
  static auto fake = xtst ? reinterpret_cast<int (*)(Display*, unsigned, Bool, unsigned long)>(
                                ::dlsym(xtst, "XTestFakeKeyEvent"))
                          : Lookup<int (*)(Display*, unsigned, Bool, unsigned long)>("XTestFakeKeyEvent");
  if (!display || !toKeycode || !sync || !fake) return false;
  std::string codes;
  for (const char c : keys) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
    if (c != '\r' && !plain) return false;
    const unsigned char code = toKeycode(display, c == '\r' ? 0xff0dUL : static_cast<unsigned long>(c));
    if (code == 0) return false;
    codes.push_back(static_cast<char>(code));
  }
  for (const char code : codes) {
    if (!fake(display, static_cast<unsigned char>(code), True, 0) ||
        !fake(display, static_cast<unsigned char>(code), False, 0))
      return false;
  }
  // The server has made every event once it answered; the toolkit reads
  // them all at its next turn, before its idle work.
  sync(display, False);
  return true;
}

bool PressChordOnServer(const std::vector<unsigned long>& keysyms) {
  const CErrorTrap trap;
  Display* display = ServerOf();
  static auto toKeycode = Lookup<unsigned char (*)(Display*, unsigned long)>("XKeysymToKeycode");
  static auto sync = Lookup<int (*)(Display*, Bool)>("XSync");
  static void* xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_NOLOAD);
  static auto fake = xtst ? reinterpret_cast<int (*)(Display*, unsigned, Bool, unsigned long)>(
                                ::dlsym(xtst, "XTestFakeKeyEvent"))
                          : Lookup<int (*)(Display*, unsigned, Bool, unsigned long)>("XTestFakeKeyEvent");
  if (!display || !toKeycode || !sync || !fake) return false;
  std::vector<unsigned char> codes;
  for (const unsigned long keysym : keysyms) {
    const unsigned char code = toKeycode(display, keysym);
    if (code == 0) return false;
    codes.push_back(code);
  }
  bool sent = true;
  for (const unsigned char code : codes) sent = fake(display, code, True, 0) && sent;
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) sent = fake(display, *it, False, 0) && sent;
  sync(display, False);
  return sent;
}

}  // namespace nuvtest
