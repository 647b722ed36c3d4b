// The merge of a generated questionnaire into the sample survey: N questions
// (--size, default 1000) with 5 responses, N/2 screens of the group "Web" and
// N/2 routings whose conditions name questions by shortcut and by id.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "BenchSize.h"
#include "Fixture.h"
#include "authoring/document/MergeQuestionnaire.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "samples/CoffeeSurvey.h"

namespace {

// Set in main before the benchmarks run, since Generate reads it each time the benchmark function
// is entered.
long g_size = 1000;

CQuestionnaire Generate() {
  const int questions = static_cast<int>(g_size);
  CQuestionnaire q = MakeLargeQuestionnaire(questions, 5);
  // Routings leave from the even positions and lead seven questions on, wrapping at the end: with
  // 1000 questions, i = 499 goes from position 998 to (998 + 7) % 1000 = 5.
  for (int i = 0; i < questions / 2; ++i) {
    auto f = std::make_unique<CFiltre>();
    f->SetTypeFiltre(CFiltre::kAllerA);
    const CQuestion& from = q.GetQuestion(i * 2);
    const CQuestion& other = q.GetQuestion((i * 2 + 7) % questions);
    f->SetCodeQuestionDepart(from.GetCodeQuestion());
    f->SetCodeQuestionArrivee(other.GetCodeQuestion());
    f->SetModalites("1;2");
    f->SetCondition("\"" + other.GetShortcut() + "\" = 1 and ??" + std::to_string(other.GetCodeQuestion()) + "??");
    q.AddFiltre(std::move(f));
  }
  auto group = std::make_unique<CScreenGroup>();
  group->SetName("Web");
  const int g = q.AddScreenGroup(std::move(group));
  for (int s = 0; s < questions / 2; ++s) {
    auto screen = std::make_unique<CEcran>(&q);
    for (int e = 0; e < 5; ++e) {
      auto element = std::make_unique<CElement>();
      // Neighbouring screens share questions, as each starts two further on but holds five: screen
      // 0 takes positions 0 to 4, screen 1 takes 2 to 6.
      element->SetCodeQuestion(q.GetQuestion((s * 2 + e) % questions).GetCodeQuestion());
      screen->AddElement(std::move(element));
    }
    screen->SetGroup(g);
    // The group is given what AddEcran returns, so the screen has to join the questionnaire first;
    // `screen` is empty after the move, hence SetGroup before it.
    q.GetAdrScreenGroup(g)->AddScreen(q.AddEcran(std::move(screen)));
  }
  return q;
}

void BM_MergeIntoSample(benchmark::State& state) {
  const CQuestionnaire source = Generate();
  const std::unique_ptr<CQuestionnaire> sample = nuvsample::MakeCoffeeSurvey();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration needs a fresh copy, because the merge adds to its target and the count check
    // below compares with the untouched sample.
    auto target = std::make_unique<CQuestionnaire>(*sample);
    state.ResumeTiming();
    if (!CMergeQuestionnaire().Merge(*target, source, true)) {
      state.SkipWithError("the merge refused");
      return;
    }
    if (target->GetNbreQuestion() != sample->GetNbreQuestion() + source.GetNbreQuestion()) {
      state.SkipWithError("questions missing after the merge");
      return;
    }
    state.PauseTiming();
    // Freed here while the clock is stopped; left to the end of the scope, the destruction would
    // be timed.
    target.reset();
    state.ResumeTiming();
  }
  state.counters["questions"] = static_cast<double>(source.GetNbreQuestion());
  state.counters["screens"] = static_cast<double>(source.GetNbreEcran());
}
BENCHMARK(BM_MergeIntoSample)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 1000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
