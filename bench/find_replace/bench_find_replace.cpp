// Find-all and replace-all over N questions (--size, default 5000), each
// with a long and a short caption and five responses in French and in
// English; the expression hits every long caption in both languages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/dialogs/FindReplace.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Generates a bilingual questionnaire, then times a search over it and the replacement of every
// hit. Each benchmark also checks its own result, so a search that misses captions or a
// replacement that skips questions shows up as an error instead of a good time. Both rely on
// exactly one hit per long caption: two per question, one in each language.
constexpr std::uint32_t kFrench = 1036, kEnglish = 1033;
long g_size = 5000;

std::unique_ptr<CQuestionnaire> Generate() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(kFrench, true));
  q->AddLanguage(std::make_unique<CLanguage>(kEnglish));
  for (int i = 0; i < g_size; ++i) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q" + std::to_string(i));
    question->SetCodeQuestion(i + 1);
    question->SetLongCaption(kFrench, "À quelle fréquence buvez-vous du café ? (" + std::to_string(i) + ")");
    question->SetLongCaption(kEnglish, "How often do you drink coffee? (" + std::to_string(i) + ")");
    // Neither these captions nor those of the responses contain the searched words; if they did,
    // the expected number of hits would no longer hold.
    question->SetShortCaption(kFrench, "Fréquence " + std::to_string(i));
    question->SetShortCaption(kEnglish, "Frequency " + std::to_string(i));
    for (int r = 0; r < 5; ++r) {
      auto response = std::make_unique<CModalite>();
      response->SetCode(r + 1);
      response->SetShortCaption(kFrench, "Réponse " + std::to_string(r));
      response->SetShortCaption(kEnglish, "Answer " + std::to_string(r));
      question->AddModalite(std::move(response));
    }
    q->AddQuestion(std::move(question));
  }
  return q;
}

// One branch for each language: the first hits only the French long caption, the second only the
// English one.
const char* const kExpression = "caf(é)|coff(ee)";

void BM_FindAll(benchmark::State& state) {
  const auto q = Generate();
  for (auto _ : state) {
    duvodi::CFindReplace engine;
    std::string error;
    if (!engine.Search(*q, kExpression, {}, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // 5000 questions with two long captions each must give 10000 hits.
    if (engine.Hits().size() != static_cast<std::size_t>(2 * g_size)) {
      state.SkipWithError("hits missing");
      return;
    }
  }
  state.counters["questions"] = static_cast<double>(g_size);
}
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
  for (auto _ : state) {
    // Replacing changes the questionnaire, so each iteration gets a new one, generated and
    // searched off the clock.
    state.PauseTiming();
    const auto q = Generate();
    duvodi::CFindReplace engine;
    std::string error;
    engine.Search(*q, kExpression, {}, error);
    state.ResumeTiming();
    std::vector<std::unique_ptr<duvodi::CScreenAction>> records;
    const int hits = static_cast<int>(engine.Hits().size());
    // In the usual regex replacement syntax $& is the whole match, so café is to become [café].
    for (int i = 0; i < hits; ++i) engine.Replace(*q, i, kExpression, "[$&]", records, error);
    // There are two hits per question but one record is expected for each question, so 10000
    // replacements must leave 5000 records.
    if (records.size() != static_cast<std::size_t>(g_size)) {
      state.SkipWithError("a question was not replaced");
      return;
    }
    state.PauseTiming();
    // The records are freed while the clock is stopped, so their destruction does not count.
    records.clear();
    state.ResumeTiming();
  }
  state.counters["questions"] = static_cast<double>(g_size);
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The size is taken before Google Benchmark reads the arguments; whatever is still unrecognized
  // after both makes the program return 1.
  g_size = nuvbench::TakeSize(argc, argv, 5000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
