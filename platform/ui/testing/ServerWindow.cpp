#include "platform/ui/testing/ServerWindow.h"

#include <dlfcn.h>

// Only the window record's layout is taken from Xlib: the calls are looked
// up at run time, as the rest of the harness looks up the toolkit's, so the
// test programs link to no display library of their own.
#include <X11/Xlib.h>

namespace nuvtest {

namespace {

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

bool ViewableOnServer(void* gdkWindow) {
  static auto display = Lookup<void* (*)()>("gdk_display_get_default");
  static auto xDisplay = Lookup<Display* (*)(void*)>("gdk_x11_display_get_xdisplay");
  static auto xid = Lookup<Window (*)(void*)>("gdk_x11_window_get_xid");
  static auto isX = Lookup<unsigned long (*)()>("gdk_x11_window_get_type");
  static auto isA = Lookup<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
  static auto attributes = Lookup<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
  if (!gdkWindow || !display || !xDisplay || !xid || !isX || !isA || !attributes) return false;
  if (!isA(gdkWindow, isX())) return false;
  void* gdkDisplay = display();
  if (!gdkDisplay) return false;
  XWindowAttributes seen{};
  if (!attributes(xDisplay(gdkDisplay), xid(gdkWindow), &seen)) return false;
  return seen.map_state == IsViewable;
}

}  // namespace nuvtest
