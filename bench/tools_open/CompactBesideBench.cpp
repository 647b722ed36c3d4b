// "Compacter et réparer" run as a script (`NuvraTools <survey> compact`) on
// the sample survey enlarged to --size=N interviews (200,000 by default):
// alone, then beside another program committing an interview every 100 ms
// (saver.py, Python's sqlite3 with the suite's 10 s wait) from before the
// compaction's start to after its end, on the sound survey and on a copy
// with one page of answers spoilt, which the compaction repairs first.
// Each line gives the compaction's time, its exit status and what it said,
// and the writer's saves and longest wait; every save told must be in the
// file afterwards, and the stock shell's quick check must say ok.
// Headless; the survey is written under $TMPDIR and removed at the end.
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BenchSize.h"
#include "SaverBeside.h"

namespace fs = std::filesystem;
using namespace toolsopen;

namespace {

struct Run {
  double seconds = 0;
  int status = -1;
  std::string said;  // its lines, joined
};

Run Compact(const std::string& survey, const std::string& messages) {
  Run r;
  const auto start = Clock::now();
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(NUV_BENCH_NUVRATOOLS, NUV_BENCH_NUVRATOOLS, survey.c_str(), "compact", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.seconds = Since(start);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(messages);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) r.said += (r.said.empty() ? "" : " / ") + line;
  return r;
}

void Print(const char* what, const Run& r) {
  std::printf("%-34s %7.2f s  exit %d%s%s\n", what, r.seconds, r.status, r.said.empty() ? "" : "  said: ",
              r.said.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 200000);
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv_bench_compact_beside_" + std::to_string(::getpid()) + "/";
  fs::create_directories(dir);
  const std::string survey = dir + "cafe.qes", lines = dir + "saves.txt", said = dir + "said.txt";
  long interviews = 0;
  const auto built = Clock::now();
  if (!Build(survey, size, interviews)) {
    fs::remove_all(dir);
    return 1;
  }
  std::printf("interviews: %ld, file: %.1f MB, written in %.1f s\n", interviews,
              static_cast<double>(fs::file_size(survey)) / 1e6, Since(built));
  const Run alone = Compact(survey, said);
  Print("compaction alone", alone);
  int status = alone.status == 0 ? 0 : 1, told = 0;
  long key = 100000000;
  for (const bool damaged : {false, true}) {
    if (damaged && !Spoil(survey)) {
      std::printf("no page to spoil\n");
      status = 1;
      break;
    }
    const int saves = static_cast<int>((alone.seconds * 1.5 + 1.0) / 0.1) + 1;
    const pid_t saver = StartSaver(survey, saves, key, lines, 100);
    key += saves;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // saves before the start too
    const Run beside = Compact(survey, said);
    waitpid(saver, nullptr, 0);
    const Saves s = ReadSaves(lines);
    told += s.told;
    Print(damaged ? "repair and compaction beside" : "compaction beside the writer", beside);
    PrintSaves("  the writer", s);
    // A refusal is printed, not failed: the writer was told. A lost save fails.
    if (beside.said.find("non reconnu") != std::string::npos) status = 1;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".endommage") != std::string::npos) fs::remove(e.path());
  }
  const long kept = std::atol(
      Shell(survey, "SELECT count(*) FROM \\\"NUV Reponse1\\\" WHERE Cle1 >= 100000000").c_str());
  const std::string check = Shell(survey, "PRAGMA quick_check");
  std::printf("saves told %d, in the file %ld; sqlite3 quick_check: %s\n", told, kept, check.c_str());
  if (kept != told || check != "ok") status = 1;
  fs::remove_all(dir);
  return status;
}
