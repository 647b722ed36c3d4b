// The designer stopped from outside (a logout's SIGTERM, Ctrl+C's SIGINT, a
// closed terminal's SIGHUP, SIGKILL) at each moment of a sitting, the whole
// program in a child process under a window manager, edited with real keys.
// After each stop: what the next start offers, and what stays beside the file.
// And what the program says on its terminal over a quiet sitting: nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>
#include <wx/uiaction.h>

#include "platform/files/Files.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The title the window manager's active window has, as the server holds
// it, when that window is process `pid`'s: "Duvodi - cafe" the main window,
// "Duvodi" a message box, "" the file chooser; "<none>" before any.
std::string ActiveTitle(pid_t pid) {
  const std::string active = Shell("xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# //p'");
  if (active.empty() || active == "0x0") return "<none>";
  const std::string owner = Shell("xprop -id " + active + " _NET_WM_PID 2>/dev/null | sed -n 's/.*= //p'");
  if (owner != std::to_string(pid)) return "<another program's>";
  const std::string name = Shell("xprop -id " + active + " WM_NAME 2>/dev/null");
  const auto quote = name.find('"');
  if (quote == std::string::npos) return name.find("WM_NAME") == 0 ? "" : "<none>";
  return name.substr(quote + 1, name.rfind('"') - quote - 1);
}

// Whether the window manager lists a window of process `pid` titled
// `title`, active or not.
bool ShowsWindow(pid_t pid, const std::string& title) {
  const std::string list = Shell("xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ','");
  std::size_t from = 0;
  while (from < list.size()) {
    auto end = list.find(' ', from);
    const std::string id = list.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? list.size() : end + 1;
    if (id.empty()) continue;
    if (Shell("xprop -id " + id + " _NET_WM_PID 2>/dev/null | sed -n 's/.*= //p'") != std::to_string(pid)) continue;
    if (Shell("xprop -id " + id + " WM_NAME 2>/dev/null") == "WM_NAME(STRING) = \"" + title + "\"") return true;
  }
  return false;
}

// Polls what the server reports until `done`; false after `ms`, a bound for
// a stuck program only.
template <class F>
bool Until(F done, int ms = 60000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool Chord(std::vector<unsigned long> keys) { return nuvtest::PressChordOnServer(keys); }

enum class EMoment { kNoChange, kChangedBeforeAutoSave, kChangedAfterAutoSave, kBoxOpen };

const char* Name(EMoment moment) {
  switch (moment) {
    case EMoment::kNoChange: return "no change";
    case EMoment::kChangedBeforeAutoSave: return "changed before any automatic save";
    case EMoment::kChangedAfterAutoSave: return "changed after an automatic save";
    case EMoment::kBoxOpen: return "changed, a box open";
  }
  return "";
}

// One sitting of the real program with a profile, data and lock folder of its own.
class CSitting {
 public:
  explicit CSitting(const std::string& home) : m_home(home) {
    fs::create_directories(m_home + "profile");
    fs::create_directories(m_home + "data");
    fs::create_directories(m_home + "run");
    // The automatic save every minute, as the designer set it; a later
    // sitting keeps the profile the earlier one left.
    if (!fs::exists(m_home + "profile/profile.reg"))
      std::ofstream(m_home + "profile/profile.reg")
        << "NuvraProfile 1\n\n[Software\\Quorlen\\Duvodi\\Settings]\n\"AutoSaveDelay\"=dword:00000001\n";
  }
  // `file`: what it opens, "" for none; `terminal`: where its standard
  // error goes, "" for nowhere.
  bool Start(const std::string& file, const std::string& terminal = "") {
    const std::string program = platform::files::ProgramFolder() + "../../Duvodi";
    m_pid = ::fork();
    if (m_pid == 0) {
      ::setenv("NUV_PROFILE_DIR", (m_home + "profile").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (m_home + "config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (m_home + "data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (m_home + "run").c_str(), 1);
      ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
      // The toolkit's settings kept in memory: a machine without a desktop
      // bus would have the file chooser say it cannot store them.
      if (!terminal.empty()) ::setenv("GSETTINGS_BACKEND", "memory", 1);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(terminal.empty() ? quiet : ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (file.empty())
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      else
        ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return m_pid > 0;
  }
  // The status of the stopped program.
  int Stop(int signal) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
  }
  // The status once the program ended by itself; -1 when it had not
  // within `ms`, a bound for a stuck program only.
  int Ended(int ms = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_pid = -1;
    return status;
  }
  pid_t Pid() const { return m_pid; }
  ~CSitting() {
    if (m_pid > 0) Stop(SIGKILL);
  }
  // The automatic-save copies the profile lists, read as plain text.
  std::vector<std::string> Entries() const {
    std::string text;
    platform::files::ReadFile(m_home + "profile/profile.reg", text);
    std::vector<std::string> entries;
    const std::string key = "\"AutoSavePath\"=\"";
    const auto at = text.find(key);
    if (at == std::string::npos) return entries;
    const std::string value = text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
    for (std::size_t from = 0; from < value.size();) {
      auto end = value.find("\\n", from);
      const std::string line = value.substr(from, end == std::string::npos ? std::string::npos : end - from);
      if (!line.empty()) entries.push_back(line.substr(0, line.find("\\t")));
      if (end == std::string::npos) break;
      from = end + 2;
    }
    return entries;
  }
  const std::string& Home() const { return m_home; }
  std::string Active() const { return ActiveTitle(m_pid); }
  bool Shows(const std::string& title) const { return ShowsWindow(m_pid, title); }

 private:
  std::string m_home;
  pid_t m_pid = -1;
};

// The first question's shortcut in an exchange file, read by Python's zip
// and XML readers.
std::string FirstShortcut(const std::string& qex) {
  return Shell(
      "python3 -c \"import sys,zipfile,xml.etree.ElementTree as E\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "r=E.fromstring(z.read('questionnaire.xml'))\n"
      "print(r.find('.//Questions/Question').get('Shortcut'))\" '" +
      qex + "' 2>&1");
}

// The client area of the active window, as the server places it.
wxRect ActiveArea() {
  const std::string active = Shell("xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*# //p'");
  const std::string info = Shell("xwininfo -id " + active + " 2>/dev/null");
  auto field = [&](const std::string& name) {
    const auto at = info.find(name + ":");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size() + 1);
  };
  return wxRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// Whether a popup menu of process `pid` is mapped on the screen.
bool ShowsPopupMenu(pid_t pid) {
  const std::string ids = Shell("xwininfo -root -children 2>/dev/null | sed -n 's/^ *\\(0x[0-9a-f]*\\) .*/\\1/p'");
  std::size_t from = 0;
  while (from < ids.size()) {
    auto end = ids.find('\n', from);
    const std::string id = ids.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? ids.size() : end + 1;
    const std::string props = Shell("xprop -id " + id + " _NET_WM_PID _NET_WM_WINDOW_TYPE 2>/dev/null");
    if (props.find("= " + std::to_string(pid) + "\n") == std::string::npos) continue;
    if (props.find("_NET_WM_WINDOW_TYPE_POPUP_MENU") == std::string::npos) continue;
    if (Shell("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos) return true;
  }
  return false;
}

struct SRow {
  int signal;
  EMoment moment;
};

bool Offered(const SRow& row) {
  if (row.moment == EMoment::kNoChange) return false;
  // A killed program wrote nothing more: only a copy written before it stays.
  if (row.signal == SIGKILL) return row.moment == EMoment::kChangedAfterAutoSave;
  return true;
}

// Ctrl+O until the sitting's file chooser is up: a window the manager has
// just made active may not have the keyboard yet.
bool OpenChooser(CSitting& sitting) {
  for (int tries = 0; tries < 20; ++tries) {
    if (!Chord({XK_Control_L, XK_o})) return false;
    if (Until([&] { return sitting.Active().empty(); }, 3000)) return true;
  }
  return false;
}

// Brings the started sitting on cafe.qex to the row's moment with real keys:
// "zz" over the shortcut the box holds, and Ctrl+O's file chooser.
void Reach(CSitting& sitting, const std::string& file, EMoment moment) {
  ASSERT_TRUE(sitting.Start(file));
  const std::string title = "Duvodi - cafe";
  ASSERT_TRUE(Until([&] { return sitting.Active() == title; })) << sitting.Active();
  // Once the chooser came and went, the keys go to the box.
  ASSERT_TRUE(OpenChooser(sitting)) << sitting.Active();
  ASSERT_TRUE(Chord({XK_Escape}));
  ASSERT_TRUE(Until([&] { return sitting.Active() == title; })) << sitting.Active();
  if (moment == EMoment::kNoChange) return;
  ASSERT_TRUE(Chord({XK_z}) && Chord({XK_z}));
  // The chooser shows once every key before it was served.
  ASSERT_TRUE(OpenChooser(sitting)) << sitting.Active();
  if (moment == EMoment::kBoxOpen) return;
  ASSERT_TRUE(Chord({XK_Escape}));
  ASSERT_TRUE(Until([&] { return sitting.Active() == title; })) << sitting.Active();
}

}  // namespace

// Each row stops the program at its moment; the next start then offers the
// typed edit exactly when the row kept it. A polite stop leaves neither the
// file's lock nor its temporary folder; SIGKILL leaves both, for the next
// open to reclaim.
TEST(SignalStop, EachStopAtEachMomentLeavesWhatTheNextStartOffers) {
  if (!nuvtest::HasDisplay() || !nuvtest::WindowManagerRuns() || nuvtest::BuildDir().empty())
    GTEST_SKIP() << "needs a display with a window manager and the build's sample";
  if (Shell("locale -a 2>/dev/null | grep -ci '^fr_FR.utf-\\?8$'") == "0") GTEST_SKIP() << "no French locale";
  const std::string sample = nuvtest::BuildDir() + "samples/cafe.qex";
  std::vector<SRow> rows;
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL})
    for (EMoment moment :
         {EMoment::kNoChange, EMoment::kChangedBeforeAutoSave, EMoment::kChangedAfterAutoSave, EMoment::kBoxOpen})
      rows.push_back({signal, moment});
  nuvtest::CTempFolder folder;
  struct SRunning {
    SRow row;
    std::string file;
    std::unique_ptr<CSitting> sitting;
  };
  // The rows after an automatic save wait for it together: each sitting
  // brought to its moment, then all stopped once their copies hold the edit.
  std::vector<SRunning> running;
  auto Check = [&](SRunning& run) {
    const SRow& row = run.row;
    SCOPED_TRACE(std::string(strsignal(row.signal)) + ", " + Name(row.moment));
    const int status = run.sitting->Stop(row.signal);
    if (row.signal == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by the signal itself: " << status;
    }
    const bool left = row.signal == SIGKILL;
    const std::string base = run.file.substr(0, run.file.size() - 4);
    EXPECT_EQ(fs::exists(run.file + ".lock"), left) << "the file's lock";
    EXPECT_EQ(fs::exists(base + ".tmp"), left) << "the temporary folder";
    std::string bytes, original;
    platform::files::ReadFile(run.file, bytes);
    platform::files::ReadFile(sample, original);
    EXPECT_TRUE(bytes == original) << "a stop wrote into the questionnaire";
    const std::vector<std::string> entries = run.sitting->Entries();
    if (Offered(row)) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(FirstShortcut(entries[0]), "zz");
    } else {
      for (const std::string& entry : entries) EXPECT_FALSE(fs::exists(entry)) << entry;
    }
    // The next start: the recovery box over the recovered questionnaire, or
    // none, Ctrl+O then opening its chooser over the main window.
    CSitting next(run.sitting->Home());
    ASSERT_TRUE(next.Start(""));
    ASSERT_TRUE(Until([&] { return next.Active().rfind("Duvodi", 0) == 0; })) << next.Active();
    if (Offered(row)) {
      // The recovery's box, whether or not the manager gave it the focus.
      EXPECT_TRUE(Until([&] { return next.Shows("Duvodi"); })) << next.Active();
      EXPECT_FALSE(fs::exists(base + ".tmp")) << "the recovery left the dead sitting's temporary folder";
      // Served by the box's own loop, the stop keeps the copy once more.
      EXPECT_EQ(next.Stop(SIGTERM), 0);
      ASSERT_EQ(next.Entries().size(), 1u);
      EXPECT_EQ(FirstShortcut(next.Entries()[0]), "zz");
    } else {
      ASSERT_TRUE(Until([&] { return next.Active().rfind("Duvodi - ", 0) == 0; })) << next.Active();
      EXPECT_TRUE(OpenChooser(next)) << next.Active();
      EXPECT_EQ(next.Stop(SIGTERM), 0);
    }
  };
  int index = 0;
  for (const SRow& row : rows) {
    if (row.moment != EMoment::kChangedAfterAutoSave) continue;
    const std::string home = folder.File("row" + std::to_string(index++) + "/");
    fs::create_directories(home);
    SRunning run{row, home + "cafe.qex", std::make_unique<CSitting>(home)};
    fs::copy_file(sample, run.file);
    Reach(*run.sitting, run.file, row.moment);
    running.push_back(std::move(run));
  }
  for (SRunning& run : running) {
    SCOPED_TRACE(strsignal(run.row.signal));
    // The automatic save comes a minute after the start; three are the bound
    // for a loaded machine.
    EXPECT_TRUE(Until(
        [&] {
          const auto entries = run.sitting->Entries();
          return entries.size() == 1 && fs::exists(entries[0]) && FirstShortcut(entries[0]) == "zz";
        },
        180000));
  }
  for (SRunning& run : running) Check(run);
  for (const SRow& row : rows) {
    if (row.moment == EMoment::kChangedAfterAutoSave) continue;
    const std::string home = folder.File("row" + std::to_string(index++) + "/");
    fs::create_directories(home);
    SRunning run{row, home + "cafe.qex", std::make_unique<CSitting>(home)};
    fs::copy_file(sample, run.file);
    Reach(*run.sitting, run.file, row.moment);
    Check(run);
  }
}

// A quiet sitting of the shipped program on the sample under a French
// locale: started, the tree's popup menu opened with the pointer, then
// ended with Fichier › Quitter from the keys, or by the close button of the
// window manager's title bar. Its terminal shows nothing: no toolkit
// message ("Debug: ..."), no GTK or GLib warning.
TEST(QuietTerminal, NothingOnTheTerminalAtStartInTheTreesPopupOrAtTheEnd) {
  if (!nuvtest::HasDisplay() || !nuvtest::WindowManagerRuns() || nuvtest::BuildDir().empty())
    GTEST_SKIP() << "needs a display with a window manager and the build's sample";
  if (Shell("locale -a 2>/dev/null | grep -ci '^fr_FR.utf-\\?8$'") == "0") GTEST_SKIP() << "no French locale";
  nuvtest::CTempFolder folder;
  for (const bool closeButton : {false, true}) {
    SCOPED_TRACE(closeButton ? "the close button" : "Fichier > Quitter");
    const std::string home = folder.File(closeButton ? "closed/" : "quit/");
    fs::create_directories(home);
    const std::string file = home + "cafe.qex";
    fs::copy_file(nuvtest::BuildDir() + "samples/cafe.qex", file);
    CSitting sitting(home);
    ASSERT_TRUE(sitting.Start(file, home + "terminal.txt"));
    const std::string title = "Duvodi - cafe";
    ASSERT_TRUE(Until([&] { return sitting.Active() == title; })) << sitting.Active();
    ASSERT_TRUE(OpenChooser(sitting)) << sitting.Active();
    ASSERT_TRUE(Chord({XK_Escape}));
    ASSERT_TRUE(Until([&] { return sitting.Active() == title; })) << sitting.Active();
    const wxRect area = ActiveArea();
    ASSERT_GT(area.width, 400) << area.x << "," << area.y;
    wxUIActionSimulator hand;
    if (!closeButton) {
      // The tree fills the left pane's height under the shortcut box.
      hand.MouseMove(area.x + 60, area.y + area.height / 2);
      hand.MouseClick(wxMOUSE_BTN_RIGHT);
      ASSERT_TRUE(Until([&] { return ShowsPopupMenu(sitting.Pid()); })) << "no popup menu";
      nuvtest::KeepScreenArea(area, "duvodi-quiet-popup");
      ASSERT_TRUE(Chord({XK_Escape}));
      ASSERT_TRUE(Until([&] { return !ShowsPopupMenu(sitting.Pid()); }));
      ASSERT_TRUE(Until([&] { return sitting.Active() == title; })) << sitting.Active();
      ASSERT_TRUE(Chord({XK_Alt_L, XK_f}));
      ASSERT_TRUE(Until([&] { return ShowsPopupMenu(sitting.Pid()); })) << "no Fichier menu";
      ASSERT_TRUE(Chord({XK_q}));
    } else {
      // The close button ends the title bar above the client area.
      const std::string extents = Shell("xprop -id $(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p') "
                                        "_NET_FRAME_EXTENTS | sed -n 's/.*= //p'");
      int left = 0, right = 0, top = 0, bottom = 0;
      ASSERT_EQ(std::sscanf(extents.c_str(), "%d, %d, %d, %d", &left, &right, &top, &bottom), 4) << extents;
      ASSERT_GT(top, 4);
      hand.MouseMove(area.GetRight() + right - top / 2, area.y - top / 2);
      hand.MouseClick(wxMOUSE_BTN_LEFT);
    }
    const int status = sitting.Ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string text;
    platform::files::ReadFile(home + "terminal.txt", text);
    // Less the one line any frame of the toolkit prints when a window manager
    // first shows it (a bare frame with nothing in it does the same).
    std::string terminal;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && !(line.find("Gtk-CRITICAL") != std::string::npos &&
                             line.find("gtk_distribute_natural_allocation: assertion 'extra_space >= 0' failed") !=
                                 std::string::npos))
        terminal += line + "\n";
    EXPECT_EQ(terminal, "");
  }
}
