// The routing list's refill (filter, then sort by start question) and the
// routing check over a questionnaire of --size=N closed questions (default
// 1,000) with 2N routings: "Aller à" forward, script conditions naming the
// previous question, set-value scripts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSize.h"
#include "authoring/routing/RoutingModel.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Set by main before the benchmarks run, since each of them builds its questionnaire from it.
long g_size = 1000;

// Question codes are the index plus one and response codes are ten times the index plus 1 to 5, so
// the routings below can name both by arithmetic. The question at index 4 has code 5 and responses
// 41 to 45.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire(long n) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  for (long i = 0; i < n; ++i) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q" + std::to_string(i));
    question->SetCodeQuestion(static_cast<std::int32_t>(i + 1));
    for (int k = 0; k < 5; ++k)
      question->AddModalite(std::make_unique<CModalite>(static_cast<std::int32_t>(i * 10 + k + 1), "r" + std::to_string(k)));
    q->AddQuestion(std::move(question));
  }
  for (long i = 0; i < 2 * n; ++i) {
    auto f = std::make_unique<CFiltre>();
    // The remainder keeps start within 0 to n - 3, so the furthest target, code start + 3, is
    // still an existing question. This needs n to be at least 3.
    const long start = (i * 7) % (n - 2);
    f->SetCodeFiltre(static_cast<std::int32_t>(i + 1));
    f->SetCodeQuestionDepart(static_cast<std::int32_t>(start + 1));
    f->m_orderNumber = static_cast<std::int32_t>(i / n);
    // The three kinds take turns. For i = 3, start is 21: the routing leaves question 22 on its
    // first response, 211, and goes to question 24.
    if (i % 3 == 0) {
      f->SetTypeFiltre(CFiltre::kAllerA);
      f->SetCodeQuestionArrivee(static_cast<std::int32_t>(start + 3));
      f->m_conditionKind = 12;
      f->SetModalites(std::to_string(start * 10 + 1));
    } else if (i % 3 == 1) {
      f->SetTypeFiltre(CFiltre::kNePasPoser);
      f->SetCodeQuestionArrivee(static_cast<std::int32_t>(start + 2));
      f->m_conditionKind = 11;
      // The start question has code start + 1, so code start is the one before it. Codes begin at
      // 1, so a start of 0 names question 1 itself.
      f->SetCondition("??#" + std::to_string(start > 0 ? start : 1) + "?? = " + std::to_string(start * 10 + 1));
    } else {
      f->SetTypeFiltre(CFiltre::kSpecifierValeur);
      f->SetCodeQuestionArrivee(static_cast<std::int32_t>(start + 2));
      f->SetValueIfTrue("1");
    }
    q->AddFiltre(std::move(f));
  }
  return q;
}

void BM_Refill(benchmark::State& state) {
  auto q = MakeQuestionnaire(g_size);
  const int mode = static_cast<int>(state.range(0));
  const int current = static_cast<int>(g_size / 2);
  std::size_t rows = 0;
  // The list is built and sorted anew in each pass, but the questionnaire is shared, so scripts
  // compiled in an earlier pass can be reused.
  for (auto _ : state) {
    std::vector<int> listed = duvodi::routing::ListedRoutings(*q, mode, current, false);
    duvodi::routing::SortRoutingRows(*q, listed, duvodi::routing::kColAfter);
    rows = listed.size();
    benchmark::DoNotOptimize(listed.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Refill)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Mode 3 on routings that have not compiled their scripts yet (a copy keeps none).
void BM_RefillInvolvingCold(benchmark::State& state) {
  auto q = MakeQuestionnaire(g_size);
  const int current = static_cast<int>(g_size / 2);
  for (auto _ : state) {
    state.PauseTiming();
    // Copied afresh for each pass with the clock stopped, so only the listing, its compiling and
    // the sort are timed.
    auto fresh = std::make_unique<CQuestionnaire>(*q);
    state.ResumeTiming();
    std::vector<int> listed = duvodi::routing::ListedRoutings(*fresh, 3, current, false);
    duvodi::routing::SortRoutingRows(*fresh, listed, duvodi::routing::kColAfter);
    benchmark::DoNotOptimize(listed.data());
    state.PauseTiming();
    // Freed by hand while the clock is stopped; left to the end of the scope, the destruction
    // would be timed.
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RefillInvolvingCold)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
  auto q = MakeQuestionnaire(g_size);
  for (auto _ : state) {
    // A new check object per pass keeps results from carrying over. The generated routings are
    // expected to pass, so a refusal ends the benchmark with its message.
    duvodi::routing::CRoutingCheck check;
    std::string message;
    int index = -1;
    const bool ok = check.VerifyRoutings(*q, message, index);
    if (!ok) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 1000);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
