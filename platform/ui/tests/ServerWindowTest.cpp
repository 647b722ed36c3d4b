// The harness asks the display server about windows that other clients make
// and drop at any moment. A window gone between the server's list and the
// question about it must not end the test program.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {
namespace {

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

TEST(ServerWindowTest, WindowsDroppedWhileTheHarnessLooksAreNoError) {
  if (!HasDisplay()) GTEST_SKIP() << "no display";
  using Display = void;
  static auto open = Lookup<Display* (*)(const char*)>("XOpenDisplay");
  static auto close = Lookup<int (*)(Display*)>("XCloseDisplay");
  static auto root = Lookup<unsigned long (*)(Display*)>("XDefaultRootWindow");
  static auto create =
      Lookup<unsigned long (*)(Display*, unsigned long, int, int, unsigned, unsigned, unsigned,
                               unsigned long, unsigned long)>("XCreateSimpleWindow");
  static auto map = Lookup<int (*)(Display*, unsigned long)>("XMapWindow");
  static auto destroy = Lookup<int (*)(Display*, unsigned long)>("XDestroyWindow");
  static auto flush = Lookup<int (*)(Display*)>("XFlush");
  if (!open || !close || !root || !create || !map || !destroy || !flush) GTEST_SKIP() << "not on X";
  PumpRounds(2);  // the toolkit's own connection open
  // Another client's windows under the point the harness asks about, each
  // made, shown and dropped at once, as menus and tool tips come and go.
  std::atomic<bool> done{false};
  std::thread other([&] {
    Display* display = open(nullptr);
    if (display) {
      for (int i = 0; i < 3000; ++i) {
        const unsigned long window = create(display, root(display), 0, 0, 40, 40, 0, 0, 0);
        map(display, window);
        flush(display);
        destroy(display, window);
        flush(display);
      }
      close(display);
    }
    done = true;
  });
  long asked = 0;
  while (!done) {
    ScreenWindowAt(10, 10, 0);
    ++asked;
  }
  other.join();
  EXPECT_GT(asked, 0);
}

}  // namespace
}  // namespace nuvtest
