// NuvraTools opening the sample survey enlarged to --size=N interviews
// (1,000,000 by default) while another program saves an interview every
// second (saver.py: Python's sqlite3 waiting 10 s for a lock, as the suite's
// own store does). The same writer runs alone first, on the same file, and
// its longest wait is printed beside the longest wait it meets while the
// shipped program opens the survey, shows it and checks it. Then the
// program is closed 2 s after its window shows, and the time it takes to
// end is printed. Every save told is then read back by the stock shell,
// whose quick check must say ok. Last, the survey is opened again with one
// page of its answers spoilt: the time until the repair is offered. Needs
// a display (xvfb-run); the survey is written under $TMPDIR and removed at
// the end.
#include <signal.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchSize.h"
#include "SaverBeside.h"
// Last: its macros (None, Success) would spoil the project's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

using namespace toolsopen;

// The program's top-level windows that are shown, and their titles.
struct Shown {
  std::vector<Window> windows;
  std::vector<std::string> titles;
};

Shown ShownWindows(Display* d, pid_t pid) {
  Shown out;
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
        out.windows.push_back(children[i]);
        char* name = nullptr;
        XFetchName(d, children[i], &name);
        out.titles.emplace_back(name ? name : "");
        if (name) XFree(name);
      }
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return out;
}

// Asks the window to close, as its title bar's button does.
void Close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// Waits up to `seconds` for the program to end; false (and killed) if not.
// `cpu`: the seconds of processor it used (its open-time check's reading).
bool Ended(pid_t pid, double seconds, double& cpu) {
  const auto start = Clock::now();
  rusage u{};
  bool ended = false;
  while (!ended && Since(start) < seconds) {
    ended = wait4(pid, nullptr, WNOHANG, &u) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    wait4(pid, nullptr, 0, &u);
  }
  cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  return ended;
}

struct Open {
  double shown = -1;  // seconds until the first window showed
  std::vector<std::string> others;  // windows shown after the first (a message, an offer)
  Shown last;
};

// Starts the program on `survey` and watches its windows for `seconds`
// after the first shows (none: the start failed, or showed nothing in 60 s).
std::optional<Open> Start(Display* d, const std::string& survey, double seconds, pid_t& pid) {
  const auto start = Clock::now();
  std::fflush(stdout);
  pid = fork();
  if (pid == 0) {
    execl(NUV_BENCH_NUVRATOOLS, NUV_BENCH_NUVRATOOLS, survey.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Open o;
  while (Since(start) < 60) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    o.last = ShownWindows(d, pid);
    if (!o.last.windows.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (o.last.windows.empty()) return std::nullopt;
  o.shown = Since(start);
  const auto shown = Clock::now();
  while (Since(shown) < seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    o.last = ShownWindows(d, pid);
    for (std::size_t i = 1; i < o.last.titles.size(); ++i)
      if (std::find(o.others.begin(), o.others.end(), o.last.titles[i]) == o.others.end())
        o.others.push_back(o.last.titles[i]);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 1000000);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv_bench_tools_open_" + std::to_string(::getpid()) + "/";
  fs::create_directories(dir);
  const std::string survey = dir + "cafe.qes", lines = dir + "saves.txt";
  int status = 0;
  long interviews = 0;
  auto built = Clock::now();
  if (!Build(survey, size, interviews)) {
    fs::remove_all(dir);
    return 1;
  }
  std::printf("interviews: %ld, file: %.1f MB, written in %.1f s\n", interviews,
              static_cast<double>(fs::file_size(survey)) / 1e6, Since(built));
  constexpr int kAlone = 10, kBeside = 30;
  // The writer alone.
  pid_t saver = StartSaver(survey, kAlone, 100000000, lines);
  waitpid(saver, nullptr, 0);
  const Saves alone = ReadSaves(lines);
  PrintSaves("writer alone", alone);
  // The writer from the start of the program, for 30 s; the program's
  // window watched meanwhile, then closed.
  saver = StartSaver(survey, kBeside, 200000000, lines);
  pid_t program = -1;
  const auto open = Start(d, survey, kBeside - 1, program);
  waitpid(saver, nullptr, 0);
  const Saves beside = ReadSaves(lines);
  if (!open) {
    std::printf("NuvraTools showed no window\n");
    status = 1;
  } else {
    std::printf("NuvraTools window shown after %.3f s\n", open->shown);
    for (const std::string& t : open->others) std::printf("  then a window titled \"%s\"\n", t.c_str());
    auto closing = Clock::now();
    if (!open->last.windows.empty()) Close(d, open->last.windows.front());
    double cpu = 0;
    const bool ended = Ended(program, 20, cpu);
    std::printf("closed after 30 s: %s in %.3f s, having used %.2f s of processor\n",
                ended ? "ended" : "still running, killed", Since(closing), cpu);
  }
  PrintSaves("writer beside NuvraTools' open", beside);
  if (alone.longest > 0)
    std::printf("longest wait beside / alone: %.1f\n", beside.longest / alone.longest);
  // Closed 2 s after its window shows, while its check may still run.
  if (const auto early = Start(d, survey, 2, program)) {
    auto closing = Clock::now();
    Close(d, early->last.windows.front());
    double cpu = 0;
    const bool ended = Ended(program, 20, cpu);
    std::printf("closed 2 s after its window showed: %s in %.3f s, having used %.2f s of processor\n",
                ended ? "ended" : "still running, killed", Since(closing), cpu);
  }
  // Every save told is in the file, and the stock shell finds it whole.
  const long kept = std::atol(
      Shell(survey, "SELECT count(*) FROM \\\"NUV Reponse1\\\" WHERE Cle1 >= 100000000").c_str());
  const std::string check = Shell(survey, "PRAGMA quick_check");
  std::printf("saves told %d, in the file %ld; sqlite3 quick_check: %s\n", alone.told + beside.told, kept,
              check.c_str());
  if (kept != alone.told + beside.told || check != "ok" || beside.refused > 0) status = 1;
  // A damaged copy: the repair is offered once the check has read the file.
  if (!Spoil(survey)) {
    std::printf("no page to spoil\n");
    status = 1;
  } else if (const auto damaged = Start(d, survey, 0, program)) {
    const auto shown = Clock::now();
    bool offered = false;
    while (!offered && Since(shown) < 60) {
      offered = ShownWindows(d, program).windows.size() > 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // (Its text is not read: the program's second window here is the offer.)
    if (offered) std::printf("damaged copy: a second window (the repair offer) %.2f s after the first\n", Since(shown));
    else std::printf("damaged copy: no second window within 60 s\n");
    if (!offered) status = 1;
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
  }
  XCloseDisplay(d);
  fs::remove_all(dir);
  return status;
}
