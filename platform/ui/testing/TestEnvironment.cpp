#include "platform/ui/testing/TestEnvironment.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Only Xlib's types: its calls are looked up at run time (the toolkit has
// loaded the library), as the rest of the harness does.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace nuvtest {

namespace {

std::filesystem::path ProgramPath() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace

// Each NAME=value of the test's ENVIRONMENT property, in the line CTest's
// file gives it: set_tests_properties([=[name]=] PROPERTIES  ENVIRONMENT "A=1;B=2" ...
// Only the suite's own paths (NUV_...) are taken: the rest belongs to that
// one CTest run (a shard's GTEST_SHARD_INDEX would make a program started
// by hand run a part of what its filter names).
void SetMissingFrom(const std::string& line) {
  const std::string key = "ENVIRONMENT \"";
  const std::size_t start = line.find(key);
  if (start == std::string::npos) return;
  const std::size_t from = start + key.size();
  const std::size_t end = line.find('"', from);
  if (end == std::string::npos) return;
  std::stringstream items(line.substr(from, end - from));
  std::string item;
  while (std::getline(items, item, ';')) {
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string name = item.substr(0, eq);
    if (name.rfind("NUV_", 0) != 0) continue;
    if (const char* had = std::getenv(name.c_str()); had && *had) continue;
    ::setenv(name.c_str(), item.substr(eq + 1).c_str(), 1);
  }
}

namespace {

pid_t g_display = -1;
pid_t g_manager = -1;
std::string g_managerFolder;

}  // namespace

void FindTestEnvironment() {
  const std::filesystem::path program = ProgramPath();
  if (program.empty()) return;
  std::ifstream ctest(program.parent_path() / "CTestTestfile.cmake");
  const std::string marker = "set_tests_properties([=[" + program.filename().string() + "]=]";
  std::string line;
  while (std::getline(ctest, line))
    if (line.rfind(marker, 0) == 0) SetMissingFrom(line);
}

bool StartOwnDisplay() {
  if (const char* mode = std::getenv("NUV_TEST_DISPLAY"); mode && std::string(mode) == "inherit")
    return false;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  if (child == 0) {
    // The display ends with the test program, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
    }
    const int fd = ::dup(ready[1]);  // without close-on-exec, for Xvfb
    const std::string fdText = std::to_string(fd);
    // Key repeat only after a minute: on a loaded machine a simulated press
    // held past the usual delay would otherwise type its key twice.
    // Under a window manager the frames take room of their own: the
    // largest window a test asks for (1380x900) still fits with its frame.
    const char* wm = std::getenv("NUV_TEST_WM");
    const char* screen = wm && *wm ? "1600x1200x24" : "1280x1024x24";
    ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen,
             "-nolisten", "tcp", "-ardelay", "60000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  // Xvfb writes the display number it chose once it accepts connections.
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  while (::poll(&wait, 1, 20000) > 0) {
    char c = 0;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) {
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return false;
  }
  g_display = child;
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  return true;
}

namespace {

// The one font family the window tests see (scripts/install-deps installs
// fonts-dejavu-core): its sans, mono and serif faces, and no other font of
// the machine. Every family a program asks for falls back to one of them.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kFontFiles[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",  "DejaVuSansMono.ttf",
                                      "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};

constexpr const char* kSecondFontFolder = "/usr/share/fonts/opentype/urw-base35";

std::string FontConfiguration(const std::string& cache) {
  std::string conf =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  conf += "  <dir>" + std::string(kFontFolder) + "</dir>\n";
  conf += "  <cachedir>" + cache + "</cachedir>\n";
  // The folder may hold more of the family (fonts-dejavu-extra): only the
  // core faces are taken, the same on every machine.
  conf += "  <selectfont>\n    <rejectfont><glob>" + std::string(kFontFolder) + "/*</glob></rejectfont>\n";
  conf += "    <acceptfont>\n";
  for (const char* file : kFontFiles) conf += "      <glob>" + std::string(kFontFolder) + "/" + file + "</glob>\n";
  // NUV_TEST_FONTS=second: a second family beside it (fonts-urw-base35's
  // sans, which desktops give for "Arial"), for the tests of what one
  // family's metrics hide, such as accents inked above the line.
  const char* fonts = std::getenv("NUV_TEST_FONTS");
  const bool second = fonts && std::string(fonts) == "second";
  if (second) {
    conf += "      <glob>" + std::string(kSecondFontFolder) + "/NimbusSans-Regular.otf</glob>\n";
    conf += "      <glob>" + std::string(kSecondFontFolder) + "/NimbusSans-Bold.otf</glob>\n";
  }
  conf += "    </acceptfont>\n  </selectfont>\n";
  if (second) {
    conf += "  <dir>" + std::string(kSecondFontFolder) + "</dir>\n";
    conf += "  <selectfont><rejectfont><glob>" + std::string(kSecondFontFolder) + "/*</glob></rejectfont></selectfont>\n";
    for (const char* family : {"Arial", "Helvetica", "Microsoft Sans Serif"})
      conf += "  <alias binding=\"same\"><family>" + std::string(family) +
              "</family><prefer><family>Nimbus Sans</family></prefer></alias>\n";
  }
  auto alias = [&](const char* generic, const char* family) {
    conf += "  <alias binding=\"same\"><family>" + std::string(generic) + "</family><prefer><family>" + family +
            "</family></prefer></alias>\n";
  };
  alias("sans-serif", "DejaVu Sans");
  alias("Sans", "DejaVu Sans");
  alias("serif", "DejaVu Serif");
  alias("Serif", "DejaVu Serif");
  alias("monospace", "DejaVu Sans Mono");
  alias("Monospace", "DejaVu Sans Mono");
  // Any other family asked for: the sans face.
  conf +=
      "  <match target=\"pattern\"><edit name=\"family\" mode=\"append_last\"><string>DejaVu Sans</string>"
      "</edit></match>\n";
  // Resolution and rendering fixed, whatever the machine's defaults.
  conf +=
      "  <match target=\"pattern\"><edit name=\"dpi\" mode=\"assign\"><double>96</double></edit></match>\n"
      "  <match target=\"font\">\n"
      "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
      "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
      "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>\n"
      "    <edit name=\"autohint\" mode=\"assign\"><bool>false</bool></edit>\n"
      "    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>\n"
      "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcdnone</const></edit>\n"
      "    <edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit>\n"
      "  </match>\n";
  // The core faces have no italic: it is slanted from the upright face, as
  // the usual configuration does.
  conf +=
      "  <match target=\"font\">\n"
      "    <test name=\"slant\"><const>roman</const></test>\n"
      "    <test target=\"pattern\" name=\"slant\" compare=\"not_eq\"><const>roman</const></test>\n"
      "    <edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix><double>1</double>"
      "<double>0.2</double><double>0</double><double>1</double></matrix></times></edit>\n"
      "    <edit name=\"slant\" mode=\"assign\"><const>oblique</const></edit>\n"
      "  </match>\n";
  conf += "</fontconfig>\n";
  return conf;
}

}  // namespace

std::string UseOwnFontsAndTheme() {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(kFontFolder) / kFontFiles[0], ec)) {
    std::fprintf(stderr, "%s/%s is missing (scripts/install-deps installs it): the window tests use the "
                 "machine's own fonts\n", kFontFolder, kFontFiles[0]);
    return {};
  }
  char folder[] = "/tmp/nuvlook.XXXXXX";
  if (!::mkdtemp(folder)) return {};
  const std::string dir = folder;
  std::filesystem::create_directories(dir + "/cache", ec);
  {
    std::ofstream conf(dir + "/fonts.conf");
    conf << FontConfiguration(dir + "/cache");
  }
  ::setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
  ::unsetenv("FONTCONFIG_PATH");
  ::unsetenv("FONTCONFIG_SYSROOT");
  // GTK's own theme at its own scale, whatever the desktop's settings say.
  ::setenv("GTK_THEME", "Adwaita", 1);
  ::setenv("GDK_SCALE", "1", 1);
  ::setenv("GDK_DPI_SCALE", "1", 1);
  ::unsetenv("GTK_MODULES");
  ::unsetenv("GTK2_RC_FILES");
  // GTK reads the user's gtk.css (fonts, sizes, paddings) and settings.ini
  // from the configuration folder: an empty one of our own. The profile has
  // its own folder (NUV_PROFILE_DIR).
  std::filesystem::create_directories(dir + "/config", ec);
  ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  return dir;
}

void FixToolkitSettings() {
  using Default = void* (*)();
  using Set = void (*)(void*, const char*, ...);
  auto settings = reinterpret_cast<Default>(::dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  auto set = reinterpret_cast<Set>(::dlsym(RTLD_DEFAULT, "g_object_set"));
  void* object = settings ? settings() : nullptr;
  if (!object || !set) return;
  // A desktop's settings.ini may name another font, size or resolution.
  // NUV_TEST_LARGE_TEXT=1: a second font at one and a half times the size,
  // as a desktop's larger text gives it, in force before any window is made
  // (the toolkit keeps the dialog units of the first font it measured).
  const bool large = std::getenv("NUV_TEST_LARGE_TEXT") && std::string(std::getenv("NUV_TEST_LARGE_TEXT")) == "1";
  set(object, "gtk-font-name", large ? "DejaVu Serif 10" : "DejaVu Sans 10", "gtk-xft-dpi",
      (large ? 144 : 96) * 1024, "gtk-xft-antialias", 1,
      "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", "gtk-xft-rgba", "none", "gtk-theme-name", "Adwaita",
      "gtk-icon-theme-name", "Adwaita", static_cast<char*>(nullptr));
}

namespace {

template <class F>
F Xlib(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// The window managers the tests know how to run, each with its command.
bool FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// What the tests need of openbox and nothing of a desktop's settings: one
// desktop, no margins, new windows focused, focus by click alone, a click on
// a title or in a window focuses and raises it (the click in the window
// then goes on to it), a title dragged moves it, no
// keys taken from the programs (Alt+F4 and the like stay theirs), no double
// click on a title (two clicks in a row never maximize or shade).
constexpr const char* kOpenboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast>
    <underMouse>no</underMouse><raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>LC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify></theme>
  <desktops><number>1</number><firstdesk>1</firstdesk></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <dock><noStrut>yes</noStrut></dock>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>8</dragThreshold><doubleClickTime>1</doubleClickTime>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
  <menu></menu>
  <applications></applications>
</openbox_config>
)";

// The window a property of `window` names, or None.
Window WindowProperty(Display* display, Window window, Atom property) {
  static auto get = Xlib<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                 unsigned long*, unsigned char**)>("XGetWindowProperty");
  static auto release = Xlib<int (*)(void*)>("XFree");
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

// Whether a window manager tells the display it manages the screen: the
// root names a check window that names itself (a manager that died leaves
// the root's property naming a window gone), and the manager's selection
// is owned.
bool ManagerAnnounced(Display* display) {
  static auto intern = Xlib<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
  static auto owner = Xlib<Window (*)(Display*, Atom)>("XGetSelectionOwner");
  static auto rootOf = Xlib<Window (*)(Display*, int)>("XRootWindow");
  static auto screenOf = Xlib<int (*)(Display*)>("XDefaultScreen");
  const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window root = rootOf(display, screenOf(display));
  const Window named = WindowProperty(display, root, check);
  if (named == None || WindowProperty(display, named, check) != named) return false;
  const std::string selection = "WM_S" + std::to_string(screenOf(display));
  return owner(display, intern(display, selection.c_str(), False)) != None;
}

// The last lines the manager wrote, for a failure's message.
std::string ManagerLog() {
  std::ifstream log(g_managerFolder + "/wm.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  if (text.size() > 2000) text = text.substr(text.size() - 2000);
  return text.empty() ? std::string() : " (it said: " + text + ")";
}

bool ManagerFails(const std::string& why) {
  std::fprintf(stderr, "NUV_TEST_WM: %s%s\n", why.c_str(), ManagerLog().c_str());
  StopWindowManager();
  return false;
}

}  // namespace

bool StartWindowManager() {
  const char* asked = std::getenv("NUV_TEST_WM");
  if (!asked || !*asked) return true;
  const std::string name = asked;
  if (name != "openbox") {
    std::fprintf(stderr, "NUV_TEST_WM=%s: the tests run only openbox\n", asked);
    return false;
  }
  if (g_display <= 0) {
    std::fprintf(stderr, "NUV_TEST_WM=%s: the tests start a window manager only on a display of their own "
                 "(not with NUV_TEST_DISPLAY=inherit, nor without Xvfb)\n", asked);
    return false;
  }
  if (!FindOnPath(name)) {
    std::fprintf(stderr, "NUV_TEST_WM=%s: %s is not installed (scripts/install-deps installs it)\n", asked, asked);
    return false;
  }
  using OpenDisplay = Display* (*)(const char*);
  static auto open = Xlib<OpenDisplay>("XOpenDisplay");
  static auto close = Xlib<int (*)(Display*)>("XCloseDisplay");
  static auto select = Xlib<int (*)(Display*, Window, long)>("XSelectInput");
  static auto rootOf = Xlib<Window (*)(Display*, int)>("XRootWindow");
  static auto screenOf = Xlib<int (*)(Display*)>("XDefaultScreen");
  static auto pending = Xlib<int (*)(Display*)>("XPending");
  static auto next = Xlib<int (*)(Display*, XEvent*)>("XNextEvent");
  static auto connection = Xlib<int (*)(Display*)>("XConnectionNumber");
  static auto flush = Xlib<int (*)(Display*)>("XFlush");
  if (!open || !close || !select || !rootOf || !screenOf || !pending || !next || !connection || !flush) {
    std::fprintf(stderr, "NUV_TEST_WM=%s: this program holds no X library to watch the display with\n", asked);
    return false;
  }
  char folder[] = "/tmp/nuvwm.XXXXXX";
  if (!::mkdtemp(folder)) return ManagerFails("no temporary folder for its configuration");
  g_managerFolder = folder;
  {
    std::ofstream conf(g_managerFolder + "/rc.xml");
    conf << kOpenboxConfig;
  }
  // The root watched before the manager starts: no announcement is missed.
  Display* display = open(nullptr);
  if (!display) return ManagerFails("the test display did not answer");
  const Window root = rootOf(display, screenOf(display));
  select(display, root, PropertyChangeMask);
  flush(display);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    close(display);
    return ManagerFails("it could not be started");
  }
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    const int log = ::open((g_managerFolder + "/wm.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
    }
    // Its own folders: nothing read from or left in the user's.
    ::setenv("XDG_CONFIG_HOME", g_managerFolder.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", g_managerFolder.c_str(), 1);
    ::unsetenv("SESSION_MANAGER");
    const std::string conf = g_managerFolder + "/rc.xml";
    ::execlp("openbox", "openbox", "--sm-disable", "--config-file", conf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  g_manager = child;
  // Each change of the root's properties looked at, until the manager has
  // announced itself; bounded only against a manager that hangs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ready = false, gone = false;
  while (!ready && !gone && std::chrono::steady_clock::now() < until) {
    while (pending(display)) {
      XEvent event;
      next(display, &event);
    }
    ready = ManagerAnnounced(display);
    if (ready) break;
    int status = 0;
    gone = ::waitpid(child, &status, WNOHANG) == child;
    if (gone) g_manager = -1;
    pollfd wait{connection(display), POLLIN, 0};
    ::poll(&wait, 1, 200);
  }
  close(display);
  if (gone) return ManagerFails("openbox ended before it took the screen");
  if (!ready) return ManagerFails("openbox never told the display it manages the screen");
  return true;
}

bool OwnWindowManager() { return g_manager > 0; }

void StopWindowManager() {
  if (g_manager > 0) {
    ::kill(g_manager, SIGTERM);
    ::waitpid(g_manager, nullptr, 0);
    g_manager = -1;
  }
  if (!g_managerFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(g_managerFolder, ec);
    g_managerFolder.clear();
  }
}

void StopOwnDisplay() {
  StopWindowManager();
  if (g_display <= 0) return;
  ::kill(g_display, SIGTERM);
  ::waitpid(g_display, nullptr, 0);
  g_display = -1;
}

}  // namespace nuvtest
