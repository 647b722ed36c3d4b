#include "platform/ui/testing/TestEnvironment.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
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
  conf += "    </acceptfont>\n  </selectfont>\n";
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
  set(object, "gtk-font-name", "DejaVu Sans 10", "gtk-xft-dpi", 96 * 1024, "gtk-xft-antialias", 1,
      "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", "gtk-xft-rgba", "none", "gtk-theme-name", "Adwaita",
      "gtk-icon-theme-name", "Adwaita", static_cast<char*>(nullptr));
}

void StopOwnDisplay() {
  if (g_display <= 0) return;
  ::kill(g_display, SIGTERM);
  ::waitpid(g_display, nullptr, 0);
  g_display = -1;
}

}  // namespace nuvtest
