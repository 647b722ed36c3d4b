// Stx32's analyses on generated data (see CMakeLists.txt for the sizes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "platform/memory/GlobalMemory.h"
#include "stats/Acp.h"
#include "stats/Afc.h"
#include "stats/Counts.h"
#include "stats/Sorts.h"
#include "stats/Typologie.h"
#include "stats/detail/Eigen.h"

namespace {

using namespace platform::memory;

// Times the principal component, correspondence, typology, diagonalisation, sorting and
// cross-tabulation routines of Stx32 on random tables with fixed seeds, so that runs can be
// compared. Tables are built as vectors, copied by Block into the global memory handles most
// routines take, and released by FreeAll. Two further benchmarks give the principal component
// tables to FactoMineR and compare the eigenvalues. This size is the base of most row counts, some
// taking a tenth of it and the sort ten times it; the functions read it when they run, after main
// has set it.
long g_size = 100000;

// Copies the values into a new movable block. The caller owns the handle and must free it; the
// data can be reached only through GlobalLock.
template <class T>
HGLOBAL Block(const std::vector<T>& values) {
  HGLOBAL h = GlobalAlloc(GHND, values.size() * sizeof(T));
  std::memcpy(GlobalLock(h), values.data(), values.size() * sizeof(T));
  GlobalUnlock(h);
  return h;
}

// Null handles are skipped, so results that a routine left at 0 can be listed with the others.
void FreeAll(std::initializer_list<HGLOBAL> blocks) {
  for (HGLOBAL h : blocks)
    if (h) GlobalFree(h);
}

// Survey-like numeric answers: a few common factors and noise.
std::vector<double> NumericTable(std::int64_t rows, std::int64_t columns, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  std::vector<double> t(static_cast<std::size_t>(rows * columns));
  for (std::int64_t i = 0; i < rows; ++i) {
    const double f1 = normal(random), f2 = normal(random), f3 = normal(random);
    // Row-major, one row per interview. The factors are drawn once per row, which is what
    // correlates the columns, while the noise is drawn for each cell. Column 7, for example, is 3
    // * f1 + 1 * f2 + f3 + noise + 7.
    for (std::int64_t j = 0; j < columns; ++j)
      t[i * columns + j] =
          (j % 5 + 1) * f1 + (j % 3) * f2 + (j % 7 == 0 ? f3 : 0) + normal(random) + j;
  }
  return t;
}

// The same answers as columns of years, postal codes and timestamps: column
// j carries an offset of 1e4, 1e6 or 1e8 in turn.
std::vector<double> OffsetTable(std::int64_t rows, std::int64_t columns, unsigned seed) {
  std::vector<double> t = NumericTable(rows, columns, seed);
  // A constant added to a column leaves its correlations as they were, but for rounding: near 1e8
  // neighbouring doubles lie about 1.5e-8 apart, so the last digits of the answers are lost.
  for (std::int64_t i = 0; i < rows; ++i)
    for (std::int64_t j = 0; j < columns; ++j) t[i * columns + j] += j % 3 == 0 ? 1e4 : j % 3 == 1 ? 1e6 : 1e8;
  return t;
}

// A complete disjunctive table: `questions` questions of `responses` each.
std::vector<std::int16_t> DisjunctiveTable(std::int64_t rows, int questions, int responses,
                                           unsigned seed) {
  std::mt19937 random(seed);
  const std::int64_t columns = std::int64_t(questions) * responses;
  std::vector<std::int16_t> t(static_cast<std::size_t>(rows * columns), 0);
  for (std::int64_t i = 0; i < rows; ++i) {
    // Each row has a preferred response, taken outright about one time in three and otherwise only
    // by chance. This ties the questions together: with 10 responses it comes up in about 1/3 +
    // 2/3 * 1/10 = 40% of the answers.
    const unsigned kind = random() % static_cast<unsigned>(responses);
    for (int q = 0; q < questions; ++q) {
      const unsigned answer =
          (random() % 3 == 0 ? kind : random()) % static_cast<unsigned>(responses);
      // Exactly one cell is set per question, so each row sums to `questions`. With 10 responses,
      // answer 3 to question 2 (both from 0) falls in column 2 * 10 + 3 = 23.
      t[i * columns + q * responses + answer] = 1;
    }
  }
  return t;
}

void BM_Acp(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size / 10);
  const std::int16_t p = 50;
  const std::vector<double> data = NumericTable(n, p, 1);
  for (auto _ : state) {
    // The table is copied anew for each iteration, and that copy counts in the time.
    HGLOBAL t = Block(data), r = 0, u = 0, e = 0, m = 0, f = 0, q = 0, c = 0, g = 0;
    benchmark::DoNotOptimize(stx::ACPTrouverValeurPropre(p, 0, n, 0, t, &r, &u, &e, &m));
    // Works from the `u` and `e` the first call filled, so the order of the two calls is fixed and
    // the handles are freed only after both.
    benchmark::DoNotOptimize(
        stx::ACPCalculerCoordonnees(p, 0, n, 0, 5, t, 0, u, e, &f, &q, &c, &g));
    FreeAll({t, r, u, e, m, f, q, c, g});
  }
  state.counters["rows"] = n;
}

// The same answers with offsets: the same eigenvalues.
void BM_AcpOffset(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size / 10);
  const std::int16_t p = 50;
  const std::vector<double> data = OffsetTable(n, p, 1);
  for (auto _ : state) {
    HGLOBAL t = Block(data), r = 0, u = 0, e = 0, m = 0, f = 0, q = 0, c = 0, g = 0;
    benchmark::DoNotOptimize(stx::ACPTrouverValeurPropre(p, 0, n, 0, t, &r, &u, &e, &m));
    benchmark::DoNotOptimize(
        stx::ACPCalculerCoordonnees(p, 0, n, 0, 5, t, 0, u, e, &f, &q, &c, &g));
    FreeAll({t, r, u, e, m, f, q, c, g});
  }
  state.counters["rows"] = n;
}

// Stx32's eigenvalues of a table of `p` columns.
std::vector<double> Eigenvalues(const std::vector<double>& data, std::int16_t p) {
  const std::int32_t n = static_cast<std::int32_t>(data.size() / static_cast<std::size_t>(p));
  HGLOBAL t = Block(data), r = 0, u = 0, e = 0, m = 0;
  std::vector<double> values;
  if (stx::ACPTrouverValeurPropre(p, 0, n, 0, t, &r, &u, &e, &m)) {
    const double* lambda = static_cast<const double*>(GlobalLock(e));
    // `e` holds a p by p matrix with the eigenvalues on its diagonal: with p = 50, value 2 is at 2
    // * 51 = 102.
    for (std::int16_t a = 0; a < p; ++a) values.push_back(lambda[a * (p + 1)]);
    GlobalUnlock(e);
  }
  FreeAll({t, r, u, e, m});
  return values;
}

// FactoMineR's PCA of the same table (five axes, its default), timed by R
// itself around the call alone; `largest_difference` is the largest
// difference between its eigenvalues and ours, relative to the first.
void RunFactoMineR(benchmark::State& state, const std::vector<double>& data) {
  // Tried before anything is written, so a machine without R or the package reports this benchmark
  // as skipped and goes on to the others.
  if (std::system("Rscript -e 'suppressMessages(library(FactoMineR))' >/dev/null 2>&1") != 0) {
    state.SkipWithError("Rscript with FactoMineR is not installed");
    return;
  }
  const std::int32_t n = static_cast<std::int32_t>(g_size / 10);
  const std::int16_t p = 50;
  char folder[] = "/tmp/bench_stx32_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string input = std::string(folder) + "/data.bin",
                    script = std::string(folder) + "/pca.R",
                    output = std::string(folder) + "/time.txt";
  // The doubles go out raw and row by row, hence byrow = TRUE in the script. Both streams are
  // temporaries, closed at the end of their statement, so the files are complete before Rscript
  // reads them.
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()),
             static_cast<std::streamsize>(data.size() * sizeof(double)));
  std::ofstream(script) << "suppressMessages(library(FactoMineR))\n"
                        << "x <- matrix(readBin('" << input << "', 'double', " << data.size()
                        << "), ncol = " << p << ", byrow = TRUE)\n"
                        << "t <- system.time(r <- PCA(x, ncp = 5, graph = FALSE))[['elapsed']]\n"
                        << "cat(formatC(c(t, r$eig[, 1]), digits = 17, format = 'g'), file = '"
                        << output << "')\n";
  const std::vector<double> ours = Eigenvalues(data, p);
  double largest = 0;
  for (auto _ : state) {
    if (std::system(("Rscript '" + script + "' >/dev/null 2>&1").c_str()) != 0) {
      state.SkipWithError("Rscript failed");
      break;
    }
    std::ifstream figures(output);
    double seconds = 0;
    figures >> seconds;
    // Replaces the clock of the benchmark library, which would count R's start, the loading of the
    // package and the reading of the data. It takes effect because the benchmark is registered
    // with UseManualTime.
    state.SetIterationTime(seconds);
    for (std::size_t a = 0; a < ours.size(); ++a) {
      double theirs = 0;
      if (!(figures >> theirs)) break;
      // Dividing by the first eigenvalue, not by the one compared, keeps tiny eigenvalues from
      // inflating the figure.
      largest = std::max(largest, std::fabs(theirs - ours[a]) / ours[0]);
    }
  }
  // The files go first, since rmdir removes only an empty folder.
  std::remove(input.c_str()), std::remove(script.c_str()), std::remove(output.c_str()),
      rmdir(folder);
  state.counters["rows"] = n;
  if (!ours.empty()) state.counters["largest_difference"] = largest;
}

void BM_AcpFactoMineR(benchmark::State& state) {
  // Same rows, columns and seed as BM_Acp, so both programs analyse the same table.
  RunFactoMineR(state, NumericTable(g_size / 10, 50, 1));
}

void BM_AcpOffsetFactoMineR(benchmark::State& state) {
  RunFactoMineR(state, OffsetTable(g_size / 10, 50, 1));
}

void BM_Afcd(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size);
  // 30 questions of 10 responses make the 300 columns passed below. The table is copied once,
  // outside the timed loop, and serves each iteration.
  const std::vector<std::int16_t> data = DisjunctiveTable(n, 30, 10, 2);
  HGLOBAL t = Block(data);
  for (auto _ : state) {
    HGLOBAL s = 0, phi = 0, e = 0, f = 0, g = 0, qf = 0, qg = 0, cf = 0, cg = 0;
    benchmark::DoNotOptimize(stx::AFCDTrouverValeurPropre(n, 0, 300, 0, t, &s, &phi, &e));
    benchmark::DoNotOptimize(
        stx::AFCDCalculerCoordonnees(n, 0, 300, 0, 5, t, phi, e, &f, &g, &qf, &qg, &cf, &cg));
    FreeAll({s, phi, e, f, g, qf, qg, cf, cg});
  }
  GlobalFree(t);
}

void BM_TypologieComptages(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size);
  // 4 questions of 5 responses make the 20 columns passed below.
  const std::vector<std::int16_t> data = DisjunctiveTable(n, 4, 5, 3);
  HGLOBAL t = Block(data);
  for (auto _ : state) {
    HGLOBAL a = 0, g = 0;
    benchmark::DoNotOptimize(stx::TYPFaireGroupe(t, n, 0, 20, 0, 10, &a, &g));
    FreeAll({a, g});
  }
  GlobalFree(t);
}

void BM_Jacobi(benchmark::State& state) {
  const std::int64_t p = 300, rows = 3000;
  const std::vector<double> data = NumericTable(rows, p, 4);
  // `z` is a copy that Standardise changes in place. The products of its columns, divided by the
  // number of rows, then give the 300 by 300 correlation matrix. All of this is done before the
  // timed loop, which holds the diagonalisation alone.
  std::vector<double> mean(p), sd(p), z = data;
  stx::core::Standardise(z.data(), rows, 0, p, mean.data(), sd.data());
  std::vector<double> r(static_cast<std::size_t>(p * p), 0.0);
  for (std::int64_t k = 0; k < rows; ++k)
    for (std::int64_t i = 0; i < p; ++i)
      for (std::int64_t j = 0; j < p; ++j) r[i * p + j] += z[k * p + i] * z[k * p + j] / rows;
  for (auto _ : state) {
    std::vector<double> values, vectors;
    benchmark::DoNotOptimize(stx::detail::Diagonaliser(r, values, vectors, p));
  }
}

void BM_TriPondere(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size * 10);
  std::mt19937 random(5);
  std::vector<double> keys(n), weights(n);
  for (std::int32_t i = 0; i < n; ++i) {
    // At the default size a million keys share 100,000 values, so each occurs about ten times and
    // the sort meets many ties. The weights are the original row numbers, all different.
    keys[i] = static_cast<double>(random() % 100000) / 7;
    weights[i] = i;
  }
  for (auto _ : state) {
    // The sort works in the blocks themselves, so each iteration needs unsorted copies. Making and
    // freeing them is kept off the clock.
    state.PauseTiming();
    HGLOBAL k = Block(keys), w = Block(weights);
    state.ResumeTiming();
    stx::VBQuickSortPoids(k, w, n);
    state.PauseTiming();
    FreeAll({k, w});
    state.ResumeTiming();
  }
}

void BM_Croisement(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size);
  std::mt19937 random(6);
  const std::int16_t RA = 12, mA = 3, RB = 8, mB = 1;
  std::vector<double> weights(n);
  std::vector<std::int16_t> a(static_cast<std::size_t>(n) * mA),
      b(static_cast<std::size_t>(n) * mB);
  for (auto& w : weights) w = 0.5 + static_cast<double>(random() % 100) / 100;
  // Up to three codes per row, from 0 to 11, about a third of the cells holding -2, which is
  // outside that range. `b` has one code per row, from 0 to 7.
  for (auto& c : a) c = random() % 3 == 0 ? -2 : static_cast<std::int16_t>(random() % RA);
  for (auto& c : b) c = static_cast<std::int16_t>(random() % RB);
  HGLOBAL w = Block(weights), ha = Block(a), hb = Block(b);
  std::vector<std::int16_t> exA(RA, 0), exB(RB, 0);
  // One row and one column more than the codes: 13 * 9 = 117 cells.
  std::vector<double> table((RA + 1) * (RB + 1));
  double total = 0;
  for (auto _ : state) {
    stx::STXTcModaliteModalite(w, n, ha, RA, exA, mA, hb, RB, exB, mB, &total, table);
    benchmark::DoNotOptimize(total);
  }
  FreeAll({w, ha, hb});
}

// Registration happens before main, so no size may be fixed here. The iteration counts are set by
// hand, which stops the library from repeating these long runs until its own minimum time is
// reached.
BENCHMARK(BM_Acp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AcpFactoMineR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_AcpOffset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AcpOffsetFactoMineR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Afcd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypologieComptages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Jacobi)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TriPondere)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Croisement)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
