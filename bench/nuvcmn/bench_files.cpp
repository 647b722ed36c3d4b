#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "BenchSize.h"

namespace fs = std::filesystem;

namespace {

int kQuestions = 5000;  // --size=
constexpr int kResponses = 20;

const CQuestionnaire& Large() {
  static const CQuestionnaire q = MakeLargeQuestionnaire(kQuestions, kResponses);
  return q;
}

std::string Folder() {
  static const std::string dir = [] {
    fs::path p = fs::temp_directory_path() / ("nuvcmn_bench_" + std::to_string(getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir;
}

std::string Path(const char* name) { return Folder() + "/" + name; }

void SetCounters(benchmark::State& state, const std::string& file) {
  state.counters["questions"] = kQuestions;
  state.counters["responses"] = kQuestions * kResponses;
  if (!file.empty()) state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_Generate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeLargeQuestionnaire(kQuestions, kResponses));
  SetCounters(state, "");
}

void BM_DeepCopy(benchmark::State& state) {
  for (auto _ : state) {
    CQuestionnaire copy = Large();
    benchmark::DoNotOptimize(copy.GetNbreQuestion());
  }
  SetCounters(state, "");
}

void BM_SaveXml(benchmark::State& state) {
  CQuestionnaire q = Large();
  for (auto _ : state)
    if (!q.SaveXMLFile(Path("large.xml"))) state.SkipWithError(q.GetLastError().c_str());
  SetCounters(state, Path("large.xml"));
}

void BM_OpenXml(benchmark::State& state) {
  CQuestionnaire w = Large();
  w.SaveXMLFile(Path("large.xml"));
  for (auto _ : state) {
    CQuestionnaire q;
    if (!q.ReadXMLFile(Path("large.xml")) || q.GetNbreQuestion() != kQuestions)
      state.SkipWithError("read failed");
  }
  SetCounters(state, Path("large.xml"));
}

void BM_SaveQex(benchmark::State& state) {
  CQuestionnaire q = Large();
  for (auto _ : state)
    if (!q.SaveToExchangeFormat(Path("large.qex"), Path("none"))) state.SkipWithError(q.GetLastError().c_str());
  SetCounters(state, Path("large.qex"));
}

void BM_OpenQex(benchmark::State& state) {
  CQuestionnaire w = Large();
  w.SaveToExchangeFormat(Path("large.qex"), Path("none"));
  for (auto _ : state) {
    CQuestionnaire q;
    if (!q.ReadFromExchangeFormat(Path("large.qex"), Path("res")) || q.GetNbreQuestion() != kQuestions)
      state.SkipWithError("read failed");
  }
  SetCounters(state, Path("large.qex"));
}

void BM_ArchiveStoreLoad(benchmark::State& state) {
  CQuestionnaire q = Large();
  std::size_t size = 0;
  for (auto _ : state) {
    CMemoryArchiveStream s;
    {
      CArchiveVersion ar(&s, CArchiveVersion::store);
      q.Serialize(ar, "");
    }
    size = s.GetBytes().size();
    CMemoryArchiveStream in(s.TakeBytes());
    CArchiveVersion ar(&in, CArchiveVersion::load);
    CQuestionnaire back;
    back.Serialize(ar, ".\\");
    benchmark::DoNotOptimize(back.GetNbreQuestion());
  }
  SetCounters(state, "");
  state.counters["bytes"] = static_cast<double>(size);
}

}  // namespace

BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeepCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveXml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenXml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveQex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenQex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArchiveStoreLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  kQuestions = static_cast<int>(nuvbench::TakeSize(argc, argv, kQuestions));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
