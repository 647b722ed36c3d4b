// Hierarchical classification of --size=N interviews (5,000 by default) on
// four numeric questions, a typology of 20 N interviews in 10 groups, and
// the Jacobi solver on the correlation matrix of 300 variables.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSize.h"
#include "analysis/multivariate/MatrixHelpers.h"
#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/multivariate/MoteurTypologie.h"
#include "platform/random/RandomSequence.h"

namespace {

long g_size = 5000;

std::vector<double> Interviews(std::uint32_t seed, long rows, int columns) {
  CRandomSequence random(seed);
  std::vector<double> m(static_cast<std::size_t>(rows) * columns);
  for (long i = 0; i < rows; ++i) {
    int group = random.NextBelow(12);
    for (int j = 0; j < columns; ++j) m[i * columns + j] = group * (j + 1) % 7 + random.NextUnit() * 3;
  }
  return m;
}

void BM_Classification(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size);
  auto data = Interviews(1, n, 4);
  for (auto _ : state) {
    zizuzoz::CMoteurClassificationNumerique engine(n, 4, 0, data.data());
    bool ok = engine.Run(false, 0, 0);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Typology(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size * 20);
  auto data = Interviews(2, n, 6);
  for (auto _ : state) {
    zizuzoz::CMoteurTypologieNumerique engine(n, 0, 6, 0, data.data());
    std::vector<zizuzoz::CMoteurTypologie::SRowResult> rows;
    std::vector<zizuzoz::CMoteurTypologie::SGroupResult> groups;
    bool ok = engine.Run(10, rows, groups, false, 1);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Jacobi(benchmark::State& state) {
  const std::int32_t p = 300, rows = 2000;
  auto data = Interviews(3, rows, p);
  std::vector<double> means, deviations;
  zizuzoz::ComputeMeansAndDeviations(means, deviations, data.data(), rows, p);
  std::vector<double> r(static_cast<std::size_t>(p) * p, 0.0);
  for (std::int32_t k = 0; k < rows; ++k)
    for (std::int32_t i = 0; i < p; ++i)
      for (std::int32_t j = 0; j <= i; ++j)
        r[j + i * p] += (data[k * p + i] - means[i]) / deviations[i] * (data[k * p + j] - means[j]) / deviations[j] / rows;
  for (std::int32_t i = 0; i < p; ++i)
    for (std::int32_t j = 0; j < i; ++j) r[i + j * p] = r[j + i * p];
  for (auto _ : state) {
    std::vector<double> d, v;
    bool ok = zizuzoz::DiagonaliseJacobi(r, d, v, p);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * p);
}

BENCHMARK(BM_Classification)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Typology)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Jacobi)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
