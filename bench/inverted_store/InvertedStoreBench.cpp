// The inverted store's hot paths: writing N interviews (flushed once at the
// end, or every K with --flush-every=K: each flush rewrites every file),
// reading them in id order and at random, in both storage modes, and
// importing an N-row table into a new survey's inverted store.
//   inverted_store_bench --size=N [--mode=1|2] [--flush-every=K] [--skip-import]
// The interviews come from a pool of 200 made before the clock starts.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "BenchSize.h"
#include "InvertedFixture.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/interchange/DataImporter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// On Linux ru_maxrss is in kilobytes, so 204800 prints as 200 MB. It is the high-water mark of the
// whole process and never falls, so each reported line also carries the peak of the steps before
// it.
long PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

void Report(const char* what, int mode, long n, double seconds) {
  std::printf("%-14s mode %d  %8ld interviews  %8.3f s  %7.2f us/interview  peak %ld MB\n", what, mode, n, seconds,
              seconds * 1e6 / static_cast<double>(n), PeakMb());
  std::fflush(stdout);
}

// A table held in memory, so the timed import reads no source file. The constructor fills the
// importer's own members, and the cells of each row must stay in the order of m_names, one for
// each of the ten columns.
class CBenchTable : public nuvratools::CTableImporter {
 public:
  explicit CBenchTable(long rows) {
    m_names = {"id", "sex", "age", "region", "score", "comment", "visit", "brand", "often", "spend"};
    // The fixed seed gives the same table on every run. The draws happen inside a braced list,
    // which C++ evaluates from left to right, so adding or moving a cell changes the values that
    // follow.
    std::mt19937 rng(5);
    for (long r = 0; r < rows; ++r) {
      using platform::jet::Value;
      m_rows.push_back({Value::Long(static_cast<std::int32_t>(r)), Value::Text(rng() % 2 ? "M" : "F"),
                        Value::Long(static_cast<std::int32_t>(18 + rng() % 60)), Value::Text("R" + std::to_string(rng() % 12)),
                        Value::Double(static_cast<double>(rng() % 1000) / 10.0), Value::Text("c" + std::to_string(rng() % 5000)),
                        Value::Date(platform::jet::OleDate{45000.0 + static_cast<double>(rng() % 365)}),
                        Value::Text("b" + std::to_string(rng() % 8)), Value::Long(static_cast<std::int32_t>(rng() % 5)),
                        Value::Double(static_cast<double>(rng() % 100000) / 100.0)});
    }
    m_open = true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  // 0 runs both modes.
  int onlyMode = 0;
  bool import = true;
  long flushEvery = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--mode=", 7) == 0) onlyMode = std::atoi(argv[i] + 7);
    if (std::strcmp(argv[i], "--skip-import") == 0) import = false;
    if (std::strncmp(argv[i], "--flush-every=", 14) == 0) flushEvery = std::atol(argv[i] + 14);
  }
  auto q = invtest::MakeLoopSurvey(286);
  std::vector<std::unique_ptr<CMasqueSaisie>> pool;
  std::mt19937 rng(1);
  for (int i = 0; i < 200; ++i) {
    pool.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*pool.back(), rng, i);
    // The pool interviews carry no id of their own; the reads below ask for ids 1 to n, so they
    // count on a new store numbering its writes from 1.
    pool.back()->SetInterviewId(0);
  }
  const std::string dir = platform::files::CreateTempFolder("invbench");
  for (int mode : {1, 2}) {
    if (onlyMode && mode != onlyMode) continue;
    const std::string path = dir + "/bench" + std::to_string(mode) + ".qes";
    auto start = Clock::now();
    {
      nuvratools::CDBStructureInverted store(path, mode);
      store.Open(false);
      for (long i = 0; i < n; ++i) {
        // Each write gets its own copy, which keeps the pool as it was made. Interview 200 starts
        // again at pool entry 0. The copying is part of the measured time.
        CMasqueSaisie m(*pool[static_cast<std::size_t>(i % 200)]);
        std::int32_t id = 0;
        store.WriteMasque(*q, m, id, 0, 0, true, true);
        // The test for a positive K comes first, which also avoids a modulo by zero. With K=1000
        // the flushes come after i = 999, 1999 and so on.
        if (flushEvery > 0 && (i + 1) % flushEvery == 0 && !store.FlushPendingInterviews()) {
          std::fprintf(stderr, "flush failed: %s\n", store.GetLastError().c_str());
          return 1;
        }
      }
      // Writes out what the last periodic flush left pending. It must come before the reads, which
      // open the same path with a new store.
      if (!store.FlushPendingInterviews()) return 1;
    }
    // The store has gone out of scope here, so its closing is counted; the two reads report while
    // theirs is still open.
    Report("write", mode, n, Seconds(start));
    {
      nuvratools::CDBStructureInverted store(path, mode);
      start = Clock::now();
      store.Open(true);
      CMasqueSaisie m(q.get());
      for (long i = 1; i <= n; ++i)
        if (!store.ReadMasque(m, static_cast<std::int32_t>(i), false)) return 1;
      Report("read in order", mode, n, Seconds(start));
    }
    {
      nuvratools::CDBStructureInverted store(path, mode);
      start = Clock::now();
      store.Open(true);
      CMasqueSaisie m(q.get());
      // Ids are drawn with replacement from 1 to n, so some interviews are read several times and
      // others not at all.
      std::mt19937 pick(9);
      for (long i = 1; i <= n; ++i)
        if (!store.ReadMasque(m, static_cast<std::int32_t>(1 + pick() % static_cast<unsigned>(n)), false)) return 1;
      Report("read at random", mode, n, Seconds(start));
    }
  }
  if (import) {
    // The rows are built before the clock starts, but their memory is in the reported peak.
    CBenchTable table(n);
    auto start = Clock::now();
    if (!table.ImportIntoNewSurvey(dir + "/imported.qes", true, 20, 10, nullptr)) {
      std::fprintf(stderr, "import failed: %s\n", table.GetLastError().c_str());
      return 1;
    }
    Report("import table", 2, n, Seconds(start));
  }
  platform::files::RemoveFolder(dir);
  return 0;
}
