// The answer finder with N candidates (--size=N, default 100000): loading
// them from an SQLite ODBC source (read, sorted and published by the
// worker), completing typed prefixes against them, and sorting many equal
// texts, which the middle-pivot quicksort of the first form did in
// quadratic time (timed on a tenth of N, at most 20000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "OdbcTestSupport.h"
#include "authoring/fastentry/FastFinder.h"
#include "platform/odbc/Odbc.h"

namespace {

// Times the finder's loading, completion and sorting, with an older sort beside it as a reference.
// main sets the size and builds the SQLite source before the benchmarks run, and they share both
// through these two globals. An empty g_file means there is no source: only the loading benchmark
// is then skipped, as the others work from names in memory.
long g_size = 100000;
std::string g_file;

// The fixed seed makes the list repeatable, and a shorter list is the beginning of a longer one.
// Each name has two to four syllables, and the index at its end keeps it unique.
std::vector<std::string> Names(long n) {
  std::mt19937 rng(42);
  const char* syllables[] = {"pa", "ris", "ly", "on", "me", "na", "ntes", "bor", "deaux", "lil", "le", "ré", "to", "ur"};
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    std::string s;
    for (int k = 2 + static_cast<int>(rng() % 3); k > 0; --k) s += syllables[rng() % std::size(syllables)];
    // Every syllable starts with an ASCII letter, so raising the first byte cannot damage an
    // accented character.
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    out.push_back(s + " " + std::to_string(i));
  }
  return out;
}

// Any false return leads main to clear g_file, even when the file name was already set here.
bool MakeSource() {
  std::string why;
  if (!odbctest::Ready(why)) return false;
  g_file = odbctest::NewFile("bench-cities.db");
  platform::odbc::Connection c;
  platform::odbc::Error e;
  if (!c.Open(odbctest::DriverText(g_file), false, e) || !c.Run("CREATE TABLE cities (name TEXT)", {}, e)) return false;
  // A single transaction holds all the inserts, so SQLite does not commit once per row.
  c.BeginTrans(e);
  platform::odbc::Statement insert;
  if (!insert.Prepare(c, "INSERT INTO cities VALUES (?)", e)) return false;
  for (const std::string& name : Names(g_size)) insert.Run({platform::jet::Value::Text(name)}, e);
  insert.Close();
  return c.CommitTrans(e);
}

void BM_LoadFromOdbc(benchmark::State& state) {
  if (g_file.empty()) {
    state.SkipWithError("no SQLite ODBC driver");
    return;
  }
  for (auto _ : state) {
    // The finder is built inside the loop because loading is what is measured.
    duvodi::CFastFinder finder(odbctest::DriverText(g_file), "SELECT name FROM cities", "");
    benchmark::DoNotOptimize(finder.Candidates().size());
  }
  state.SetItemsProcessed(state.iterations() * g_size);
}

// An edit field held in memory: the finder reads the typed text and caret from it and writes its
// completion back to it.
struct SEdit : duvodi::IFinderEdit {
  std::string text;
  long sel = 0;
  std::string GetText() const override { return text; }
  long GetSelectionStart() const override { return sel; }
  void SetTextSelectFrom(const std::string& t, long from) override {
    text = t;
    sel = from;
  }
};

void BM_Complete(benchmark::State& state) {
  duvodi::CFastFinder finder(Names(g_size), "");
  // With the same seed, these are the first 1000 candidates whenever the size is at least 1000, so
  // the typed prefixes have something to match.
  const std::vector<std::string> typed = Names(1000);
  for (auto _ : state) {
    for (const std::string& t : typed) {
      SEdit edit;
      // Each step sets the text and caret afresh, as if one more character had been typed, so an
      // earlier completion does not carry over. The shortest name has six bytes (two syllables of
      // two, a space and a digit), hence always six steps and the 6000 items below.
      for (std::size_t k = 1; k <= std::min<std::size_t>(t.size(), 6); ++k) {
        edit.text = t.substr(0, k);
        edit.sel = static_cast<long>(k);
        finder.Complete(edit);
      }
      benchmark::DoNotOptimize(edit.text);
    }
  }
  state.SetItemsProcessed(state.iterations() * 6000);
}

void BM_SortEqualTexts(benchmark::State& state) {
  // The default size gives 10000 copies; the cap of 20000 is reached from a size of 200000.
  const std::vector<std::string> equal(static_cast<std::size_t>(std::min(g_size / 10, 20000L)), "Paris");
  for (auto _ : state) {
    duvodi::CFastFinder finder(equal, "");
    benchmark::DoNotOptimize(finder.Candidates().size());
  }
}

// The first form's sort: middle pivot, below before, the rest after.
void PartQuicksort(std::vector<std::u32string>& v, long lo, long hi) {
  if (lo >= hi) return;
  // The pivot is copied because the swaps move the elements around. It is parked at hi during the
  // pass, then put at store, between the smaller texts and the rest.
  const std::u32string pivot = v[static_cast<std::size_t>((lo + hi) / 2)];
  std::swap(v[static_cast<std::size_t>((lo + hi) / 2)], v[static_cast<std::size_t>(hi)]);
  long store = lo;
  for (long i = lo; i < hi; ++i)
    if (v[static_cast<std::size_t>(i)] < pivot) std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(store++)]);
  std::swap(v[static_cast<std::size_t>(store)], v[static_cast<std::size_t>(hi)]);
  // When all texts are equal, none is below the pivot and store stays at lo: one side is empty and
  // the other is only one shorter. 10000 texts then take about 50 million comparisons and a
  // recursion nearly 10000 deep, which is why the callers cap the count.
  PartQuicksort(v, lo, store - 1);
  PartQuicksort(v, store + 1, hi);
}

void BM_SortEqualTextsFirstForm(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(std::min(g_size / 10, 20000L));
  for (auto _ : state) {
    // Rebuilt in each iteration, since the sort changes it in place.
    std::vector<std::u32string> equal(n, duvodi::FoldForFinder("Paris"));
    equal.back() = U"a";  // not already in order, as the first form checked
    PartQuicksort(equal, 0, static_cast<long>(n) - 1);
    benchmark::DoNotOptimize(equal.data());
  }
}

}  // namespace

BENCHMARK(BM_LoadFromOdbc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Complete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortEqualTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortEqualTextsFirstForm)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 100000);
  // Without a source the program still runs the benchmarks that need none.
  if (!MakeSource()) g_file.clear();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
