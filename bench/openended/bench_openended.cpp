// The open-ended engine on --size=N generated answers (100,000 by default):
// about 20 words each from a Zipf vocabulary of 50,000 forms, ten tool
// words taking about one word in twenty, a closed question of 10 responses.
// Times the corpus build and load, the dictionary table, segment detection,
// the count table with test values and ranks, and characteristic answers.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "analysis/openended/Lexical.h"
#include "platform/files/Files.h"

using namespace zizuzoz;
using namespace platform::files;

namespace {

// Data() reads this only on its first call, so main must set it before any benchmark runs; a later
// change would alter the printed count but not the survey.
long g_size = 100000;

struct Survey {
  COuvSource source;
  std::vector<int> first;
  std::vector<std::vector<int>> codes;
  long words = 0;
};

// Built on the first call and then shared by all the benchmarks. The fixed seed makes repeated
// runs of one size draw the same answers.
Survey& Data() {
  static Survey s = [] {
    Survey d;
    std::mt19937 rng(7);
    const int V = 50000;
    std::vector<double> cumulative(V);
    double sum = 0;
    // Running sum of the weights 1, 1/2, 1/3 and so on, left unnormalised: it starts 1, 1.5, 1.83,
    // and draws are taken between 0 and the final sum.
    for (int i = 0; i < V; ++i) cumulative[i] = (sum += 1.0 / (i + 1));
    std::uniform_real_distribution<double> u(0, sum);
    const char* tools[] = {"le", "la", "de", "et", "un", "une", "des", "est", "en", "pour"};
    d.source.folder = CreateTempFolder("nuv-bench-ouv");
    d.source.toolWords.assign(std::begin(tools), std::end(tools));
    d.source.name = "1";
    for (long i = 0; i < g_size; ++i) {
      d.source.interviewKeys.push_back(std::to_string(i));
      int r = static_cast<int>(rng() % 10);
      d.first.push_back(r);
      // The same response again as a one-element list, the shape CharacteristicAnswers takes,
      // while CountByCategory takes the plain codes in first.
      d.codes.push_back({r});
      std::string a;
      // 10 plus 0 to 20 gives 10 to 30 words, 20 on average.
      int len = 10 + static_cast<int>(rng() % 21);
      for (int w = 0; w < len; ++w) {
        if (rng() % 20 == 0) {
          a += tools[rng() % 10];
        } else {
          // The first index whose running sum reaches the draw: 1.2 lies above 1 and below 1.5, so
          // it gives k = 1.
          auto k = std::lower_bound(cumulative.begin(), cumulative.end(), u(rng)) - cumulative.begin();
          // Responses shift the vocabulary a little so that tables differ.
          a += "m" + std::to_string((k + (k < 50 ? r : 0)) % V);
        }
        a += ' ';
      }
      d.words += len;
      d.source.answers.push_back(std::move(a));
    }
    return d;
  }();
  return s;
}

COuvCorpus& Opened() {
  // The initialiser calls Data(), so the survey is complete before the corpus exists and, as
  // statics are destroyed in reverse order, outlives it.
  static std::unique_ptr<COuvCorpus> c = [] {
    auto k = std::make_unique<COuvCorpus>(Data().source);
    k->Open();
    return k;
  }();
  return *c;
}

void BM_BuildAndLoad(benchmark::State& state) {
  for (auto _ : state) {
    COuvCorpus c(Data().source);
    // Load is skipped when Build returns false.
    bool ok = c.Build() && c.Load();
    benchmark::DoNotOptimize(ok);
  }
  // Items are words, so the reported rate is words per second.
  state.SetItemsProcessed(state.iterations() * Data().words);
}

void BM_DictionaryTable(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Opened().BuildDictionaryTable(1, false, 1, "Q"));
  state.SetItemsProcessed(state.iterations() * Data().words);
}

void BM_Segments(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Opened().BuildSegments());
  state.SetItemsProcessed(state.iterations() * Data().words);
  state.counters["segments"] = Opened().GetSegmentCount();
}

void BM_CountTestValuesRanks(benchmark::State& state) {
  COuvCorpus& c = Opened();
  for (auto _ : state) {
    // The counts feed the test values and these feed the ranks; 10 matches the response codes 0 to
    // 9 drawn in Data().
    auto t = c.CountByCategory(false, Data().first, 10);
    auto v = COuvCorpus::GetTestValues(t, c.GetFormCount(), 10);
    benchmark::DoNotOptimize(COuvCorpus::RankTestValues(v, c.GetFormCount(), 10));
  }
  state.SetItemsProcessed(state.iterations() * Data().words);
}

// One iteration runs both criteria, so its time covers two passes while the words are counted
// once.
void BM_Characteristic(benchmark::State& state) {
  for (auto _ : state)
    for (int criterion = 0; criterion < 2; ++criterion)
      benchmark::DoNotOptimize(CharacteristicAnswers(Opened(), false, criterion, Data().codes, 10, 5));
  state.SetItemsProcessed(state.iterations() * Data().words);
}

BENCHMARK(BM_BuildAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Segments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountTestValuesRanks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Characteristic)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The figures to compare between sizes: words, and the process's peak memory.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux, hence the division by 1024.
  std::printf("answers %ld, words %ld, peak memory %.1f MB\n", g_size, Data().words, usage.ru_maxrss / 1024.0);
  RemoveFolder(Data().source.folder);
  return 0;
}
