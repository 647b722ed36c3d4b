// Stx32's calculator and table layout (see CMakeLists.txt for the sizes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "platform/memory/GlobalMemory.h"
#include "platform/ui/TextMeasurer.h"
#include "stats/Calculator.h"
#include "stats/StringArray.h"
#include "stats/draw/Dessin.h"

namespace {

using namespace platform::memory;

// Times two operations: evaluating one long conditional expression over g_size rows, and tracing a
// 10,000 by 20 table scrolled to its middle. Setup fills data and passes it in global memory
// handles made by Block; the expression is also parsed there, so the timed loops repeat only the
// evaluation or the drawing call. main sets g_size before the registered benchmarks run, and only
// BM_Calculateur reads it, the table's dimensions being constants.
long g_size = 100000;

template <class T>
HGLOBAL Block(const std::vector<T>& values) {
  // GHND asks for movable memory, so the handle is not an address: the copy needs GlobalLock's
  // pointer. The caller owns the returned handle and has to release it with GlobalFree.
  HGLOBAL h = GlobalAlloc(GHND, values.size() * sizeof(T));
  std::memcpy(GlobalLock(h), values.data(), values.size() * sizeof(T));
  GlobalUnlock(h);
  return h;
}

// SI ... SINONSI ... FINSI over two numeric questions and a closed one,
// with arithmetic chains and functions: about 200 tokens.
std::string Expression() {
  std::string branch;
  std::string e = "SI ??age?? > 60 ALORS (??revenu?? / 12) * 1,5";
  // Thresholds fall from 55 to 11 in steps of 4 while the q code cycles through 1 to 5. With age
  // 30 and q 3, k = 2 fails (30 > 47) and k = 7 is the first branch to hold (30 > 27).
  for (int k = 0; k < 12; ++k)
    e += " SINONSI (??age?? > " + std::to_string(55 - 4 * k) +
         ") ET (??q?? = " + std::to_string(k % 5 + 1) + ") ALORS RAC (??revenu?? + " +
         std::to_string(k) + ")";
  e += " SINON LN (??revenu?? + 1) FINSI";
  return e;
}

void BM_Calculateur(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(g_size);
  // A fixed seed gives the same rows on every run, so timings can be compared.
  std::mt19937 random(3);
  std::vector<double> age(n), revenu(n);
  std::vector<std::int16_t> q(n);
  for (std::int32_t i = 0; i < n; ++i) {
    age[i] = i % 17 == 0 ? stx::kNonRepondu : static_cast<double>(random() % 90);
    revenu[i] = i % 23 == 0 ? stx::kNonInterroge : static_cast<double>(random() % 100000);
    // The cast to a signed type comes before the subtraction, so a draw of 0 gives -1. Values run
    // from -1 to 4, hence the branches testing q = 5 never match.
    q[i] = static_cast<std::int16_t>(random() % 6) - 1;
  }
  // Same order as the questions below: age, revenu, q.
  const std::vector<HGLOBAL> answers = {Block(age), Block(revenu), Block(q)};
  const std::vector<stx::QuestionCalcul> questions = {
      {1, u"age", 5, 0}, {1, u"revenu", 6, 0}, {1, u"q", 1, 0}};
  const std::string expression = Expression();
  std::string message;
  std::int16_t position = 0, length = 0, count = 0, type = 0;
  std::vector<std::int16_t> types, positions, lengths;
  std::vector<std::string> texts;
  // The first pass fills count, types, texts, positions and lengths, which the second reads; ||
  // stops before the grammar check if the vocabulary check fails.
  if (!stx::CALEstVocabulaireExpression(&expression, message, position, length, count, types, texts,
                                        positions, lengths, 3, questions) ||
      !stx::CALEstGrammaireExpression(0, count, message, position, length, types, texts, positions,
                                      lengths, type, 0, 0)) {
    state.SkipWithError(message.c_str());
    return;
  }
  state.counters["tokens"] = count;
  for (auto _ : state) {
    HGLOBAL h = stx::CALCalculerExpression(count, types, texts, answers, n);
    benchmark::DoNotOptimize(h);
    // The result block is released inside the loop, so its release is part of the measured time.
    GlobalFree(h);
  }
  for (HGLOBAL h : answers) GlobalFree(h);
}

void BM_TableauAuMilieu(benchmark::State& state) {
  constexpr int rows = 10000, columns = 20;
  stx::DefTableau def;
  def.Titre = "Tableau";
  def.NbNiveauxLignes = 1;
  def.NbNiveauxColonnes = 1;
  def.NbLignes = rows;
  def.NbColonnes = columns;
  stx::STRInitialiserTableau(&def.LibellesLignes[0]);
  stx::STRInitialiserTableau(&def.LibellesColonnes[0]);
  for (int r = 0; r < rows; ++r)
    stx::STRAjouterChaine(&def.LibellesLignes[0], "Ligne " + std::to_string(r));
  for (int c = 0; c < columns; ++c)
    stx::STRAjouterChaine(&def.LibellesColonnes[0], "Col " + std::to_string(c));
  std::vector<double> values(static_cast<std::size_t>(rows) * columns);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 1000) / 7;
  def.hValeurs = Block(values);
  def.hTypesLignes = Block(std::vector<std::int16_t>(rows, 0));
  def.NbDecimales[0] = 1;
  const platform::ui::CFixedTextMeasurer measurer;
  stx::Traces traces;
  stx::MiseEnPageTableau page;
  // First the height, then the top edge that puts the middle on the screen.
  stx::TracerTableau(0, 0, def, 1, true, 1200, 800, measurer, traces, page);
  // Depends on the call above having filled page.hauteur: a height of 200,000 gives a top of
  // -100,000.
  const int top = -page.hauteur / 2;
  for (auto _ : state) {
    stx::TracerTableau(top, 0, def, 1, true, 1200, 800, measurer, traces, page);
    benchmark::DoNotOptimize(traces.data());
  }
  state.counters["drawn"] = static_cast<double>(traces.size());
  stx::STRLibererTableau(&def.LibellesLignes[0]);
  stx::STRLibererTableau(&def.LibellesColonnes[0]);
  GlobalFree(def.hValeurs);
  GlobalFree(def.hTypesLignes);
}

}  // namespace

// Exactly three iterations, instead of letting the library pick a number.
BENCHMARK(BM_Calculateur)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TableauAuMilieu)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
