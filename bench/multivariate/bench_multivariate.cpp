// Hierarchical classification of --size=N interviews (5,000 by default) on
// four numeric questions, of 2 N on 6 and on 50 beside R's centroid hclust, a typology of 20 N interviews in 10 groups, the
// Jacobi solver on the correlation matrix of 300 variables, and the PCA of
// 2 N x 50 and of N x 600 and the MCA of 2 N interviews x 40 columns beside FactoMineR's on
// the same data (timed by R around the call alone, once the data are read).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "analysis/multivariate/MatrixHelpers.h"
#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/multivariate/MoteurTypologie.h"
#include "analysis/multivariate/MoteursFactoriels.h"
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

// 8 questions of 5 answers, each following a hidden group one time in three.
std::vector<std::uint8_t> Disjunctive(std::uint32_t seed, long rows, std::vector<double>& codes) {
  CRandomSequence random(seed);
  const int questions = 8, answers = 5;
  std::vector<std::uint8_t> t(static_cast<std::size_t>(rows) * questions * answers, 0);
  codes.assign(static_cast<std::size_t>(rows) * questions, 0);
  for (long i = 0; i < rows; ++i) {
    const int group = random.NextBelow(answers);
    for (int q = 0; q < questions; ++q) {
      const int a = random.NextBelow(3) == 0 ? group : random.NextBelow(answers);
      t[static_cast<std::size_t>(i) * questions * answers + q * answers + a] = 1;
      codes[static_cast<std::size_t>(i) * questions + q] = a + 1;
    }
  }
  return t;
}

// R with FactoMineR on `data` (rows x columns, row-major, read as the matrix
// x): `prepare` then `call`, the time of the call alone; a skip when R or
// FactoMineR is missing.
void TimeFactoMineR(benchmark::State& state, const std::vector<double>& data, long columns, const std::string& prepare,
                    const std::string& call) {
  if (std::system("Rscript -e 'suppressMessages(library(FactoMineR))' >/dev/null 2>&1") != 0) {
    state.SkipWithError("Rscript with FactoMineR is not installed");
    return;
  }
  char folder[] = "/tmp/bench_multivariate_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string input = std::string(folder) + "/data.bin", script = std::string(folder) + "/run.R",
                    output = std::string(folder) + "/time.txt";
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(double)));
  std::ofstream(script) << "suppressMessages(library(FactoMineR))\n"
                        << "x <- matrix(readBin('" << input << "', 'double', " << data.size() << "), ncol = " << columns
                        << ", byrow = TRUE)\n"
                        << prepare << "\n"
                        << "t <- system.time(" << call << ")[['elapsed']]\n"
                        << "cat(t, file = '" << output << "')\n";
  for (auto _ : state) {
    if (std::system(("Rscript '" + script + "' >/dev/null 2>&1").c_str()) != 0) {
      state.SkipWithError("Rscript failed");
      break;
    }
    double seconds = 0;
    std::ifstream(output) >> seconds;
    state.SetIterationTime(seconds);
  }
  std::remove(input.c_str());
  std::remove(script.c_str());
  std::remove(output.c_str());
  rmdir(folder);
}

void BM_Pca(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size * 2);
  const auto data = Interviews(4, n, 50);
  for (auto _ : state) {
    zizuzoz::CAcp engine(n, 0, 50, 0, data.data());
    zizuzoz::SResultatsFactoriels results;
    bool ok = engine.Run() && engine.ComputeResults(5, results);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["rows"] = n;
}

void BM_PcaFactoMineR(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size * 2);
  TimeFactoMineR(state, Interviews(4, n, 50), 50, "", "PCA(x, ncp = 5, graph = FALSE)");
  state.counters["rows"] = n;
}

// The PCA of N interviews on 600 numeric questions, as a study's numerics
// are analysed together, beside FactoMineR on the same data.
void BM_PcaWide(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size);
  const auto data = Interviews(7, n, 600);
  for (auto _ : state) {
    zizuzoz::CAcp engine(n, 0, 600, 0, data.data());
    zizuzoz::SResultatsFactoriels results;
    bool ok = engine.Run() && engine.ComputeResults(5, results);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["rows"] = n;
}

void BM_PcaWideFactoMineR(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size);
  TimeFactoMineR(state, Interviews(7, n, 600), 600, "", "PCA(x, ncp = 5, graph = FALSE)");
  state.counters["rows"] = n;
}

void BM_Mca(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size * 2);
  std::vector<double> codes;
  const auto table = Disjunctive(5, n, codes);
  for (auto _ : state) {
    zizuzoz::CAfcd engine(n, 0, 40, 0, table.data());
    zizuzoz::SResultatsFactoriels results;
    bool ok = engine.Run() && engine.ComputeResults(5, results);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["rows"] = n;
}

void BM_McaFactoMineR(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(g_size * 2);
  std::vector<double> codes;
  Disjunctive(5, n, codes);
  // The factors are made before the clock starts, as our table is.
  TimeFactoMineR(state, codes, 8, "d <- as.data.frame(lapply(1:8, function(k) factor(paste0('Q', k, '_', x[, k]))))",
                 "MCA(d, ncp = 5, graph = FALSE)");
  state.counters["rows"] = n;
}

// The classification of 2 N interviews (10,000 by default) on `columns`
// numerics, and R's hclust with the centroid method (on squared Euclidean
// distances, as it asks) on the same data, its distances included.
void BM_ClassificationWide(benchmark::State& state, int columns) {
  const auto n = static_cast<std::int32_t>(g_size * 2);
  auto data = Interviews(6, n, columns);
  for (auto _ : state) {
    zizuzoz::CMoteurClassificationNumerique engine(n, columns, 0, data.data());
    bool ok = engine.Run(false, 0, 0);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["rows"] = n;
}

void BM_ClassificationHclust(benchmark::State& state, int columns) {
  const auto n = static_cast<std::int32_t>(g_size * 2);
  TimeFactoMineR(state, Interviews(6, n, columns), columns, "", "hclust(dist(x)^2, method = 'centroid')");
  state.counters["rows"] = n;
}

BENCHMARK(BM_Classification)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ClassificationWide, 6_numerics, 6)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ClassificationHclust, 6_numerics, 6)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_ClassificationWide, 50_numerics, 50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ClassificationHclust, 50_numerics, 50)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Typology)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Jacobi)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Pca)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PcaFactoMineR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PcaWide)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PcaWideFactoMineR)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_Mca)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_McaFactoMineR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
