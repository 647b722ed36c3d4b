// The two script languages over a study in memory of --size=N interviews
// (100,000 by default): a condition of 60 tokens compiled and run, and an IF
// expression checked and computed. Each run reads its questions once.
#include <benchmark/benchmark.h>

#include <random>

#include "BenchSize.h"
#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/Expression.h"
#include "analysis/variables/tests/MemoryStudy.h"

namespace {

using zizuzoz::test::CMemoryStudy;

long g_interviews = 100000;

const char* const kCondition =
    "??AGE?? < 35 AND ??SEXE?? = 2 AND {1;3} IN ??BUES?? OR (??AGE?? >= 50 AND NOT (??SEXE?? = 1) "
    "AND "
    "SIZE(??BUES??) > 1) OR ??BUES:4?? = 1 AND ??BUDGET?? / 2 + 10 > 100 OR ??BUES??[1] = 2 AND "
    "??TASSES?? * 3 < 9";

const char* const kExpression =
    "IF ??TASSES?? > 0 THEN ??BUDGET?? / ??TASSES?? ELSEIF ??SEXE?? = 1 THEN ??AGE?? + 1 ELSE NR "
    "ENDIF";

CMemoryStudy& Study() {
  static CMemoryStudy study = [] {
    CMemoryStudy s;
    s.interviews = static_cast<std::int32_t>(g_interviews);
    std::mt19937 rng(84);
    auto& age = s.Add("AGE", CMemoryStudy::kNumeric);
    auto& sexe = s.Add("SEXE", CMemoryStudy::kSingle, 2);
    auto& bues = s.Add("BUES", CMemoryStudy::kMultiple, 5);
    auto& budget = s.Add("BUDGET", CMemoryStudy::kNumeric);
    auto& tasses = s.Add("TASSES", CMemoryStudy::kNumeric);
    for (long j = 0; j < g_interviews; ++j) {
      age.values.push_back(18 + rng() % 60);
      sexe.answers.push_back({static_cast<int>(rng() % 2)});
      std::vector<int> row;
      for (int r = 0; r < 5; ++r)
        if (rng() % 3 == 0) row.push_back(r);
      bues.answers.push_back(row);
      budget.values.push_back(rng() % 10 ? static_cast<double>(rng() % 500) : -999999.99);
      tasses.values.push_back(static_cast<double>(rng() % 5));
    }
    return s;
  }();
  return study;
}

void BM_Condition(benchmark::State& state) {
  CMemoryStudy& study = Study();
  for (auto _ : state) {
    zizuzoz::SScriptError error;
    std::vector<std::string> results;
    bool ok = zizuzoz::CompileAndRunScript(kCondition, error, study, results);
    if (!ok) state.SkipWithError("the condition does not compile");
    benchmark::DoNotOptimize(results.data());
  }
  state.SetItemsProcessed(state.iterations() * g_interviews);
}

void BM_Expression(benchmark::State& state) {
  CMemoryStudy& study = Study();
  for (auto _ : state) {
    zizuzoz::SExpressionError error;
    std::vector<double> values;
    bool ok = zizuzoz::ComputeExpressionValues(kExpression, study, values, error);
    if (!ok) state.SkipWithError("the expression does not compile");
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * g_interviews);
}

BENCHMARK(BM_Condition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expression)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_interviews = nuvbench::TakeSize(argc, argv, 100000);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
