// Cross counts on --size=N interviews (200,000 by default): a multiple
// question of 12 responses by a single one of 8, with weights.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSize.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/study/MatriceReponses.h"
#include "platform/random/RandomSequence.h"

namespace {

long g_size = 200000;

void BM_CrossCounts(benchmark::State& state) {
  const auto rows = static_cast<std::int32_t>(g_size);
  CRandomSequence random(5);
  zizuzoz::CMatriceReponses lines(3), columns(1);
  lines.SetRowCount(rows);
  columns.SetRowCount(rows);
  std::vector<double> weights(static_cast<std::size_t>(rows));
  for (std::int32_t i = 0; i < rows; ++i) {
    int given = 1 + random.NextBelow(3);
    for (int c = 0; c < given; ++c) lines.SetAt(i, c, static_cast<std::int16_t>(random.NextBelow(12)));
    columns.SetAt(i, 0, static_cast<std::int16_t>(random.NextBelow(8)));
    weights[i] = 0.5 + random.NextUnit();
  }
  std::vector<std::int16_t> mapA(12), mapB(8);
  for (int i = 0; i < 12; ++i) mapA[i] = static_cast<std::int16_t>(i);
  for (int i = 0; i < 8; ++i) mapB[i] = static_cast<std::int16_t>(i + 1);
  zizuzoz::CLecteurDonnees loader(zizuzoz::SParametresCalcul{});
  for (auto _ : state) {
    std::vector<double> cells, figures;
    std::vector<std::uint8_t> respondents;
    zizuzoz::CLecteurDonnees::CrossAnswers(lines, columns, weights.data(), 12, mapA.data(), 8, mapB.data(), cells,
                                           &respondents);
    loader.ComputeCrossCells(figures, cells, 13, 12, mapA.data(), 12, 9, 8, mapB.data(), 0);
    double chi = 0, p = 0;
    std::int32_t df = 0;
    zizuzoz::ComputeChiSquare(figures, 13, 9, 12, 0, chi, df, p);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_CrossCounts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
