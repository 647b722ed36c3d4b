// The questionnaire to RTF and back: ExportToRTF over --size=N questions
// (default 5,000: half closed with four responses, in chapters of ten) with
// 2N/5 routings printed as sentences, then CRTFImport of the written
// document. Each runs at N/4, N/2 and N, so the growth with size shows.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSize.h"
#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/RTFImport.h"
#include "authoring/export/tests/ExportFixture.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

long g_size = 5000;

int Questions(const benchmark::State& state) {
  return static_cast<int>(g_size * state.range(0) / 4);
}

void BM_Export(benchmark::State& state) {
  const int n = Questions(state);
  const auto q = exporttest::MakeLargeQuestionnaire(n, n * 2 / 5);
  const auto options = exporttest::DefaultOptions();
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("q.rtf");
  for (auto _ : state)
    if (!duvodi::ExportToRTF(path, *q, options, {}, {})) state.SkipWithError("export failed");
  state.counters["questions"] = n;
  state.counters["bytes"] = static_cast<double>(platform::files::FileSize(path));
}
BENCHMARK(BM_Export)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state) {
  const int n = Questions(state);
  const auto q = exporttest::MakeLargeQuestionnaire(n, n * 2 / 5);
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("q.rtf");
  if (!duvodi::ExportToRTF(path, *q, exporttest::DefaultOptions(), {}, {}))
    state.SkipWithError("export failed");
  std::string bytes;
  platform::files::ReadFile(path, bytes);
  int read = 0;
  for (auto _ : state) {
    CQuestionnaire back;
    duvodi::CRTFImport import(back);
    import.ImportText(bytes);
    read = back.GetNbreQuestion();
    benchmark::DoNotOptimize(read);
  }
  state.counters["questions"] = read;
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Import)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 5000);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
