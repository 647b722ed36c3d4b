// The hierarchy model over N questions (--size, default 5000): one chapter
// per ten questions, two levels of chapters. Opening splits the working
// questionnaire; OK inserts a chapter, moves ten questions into it and
// gives every question its place.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "authoring/dialogs/Hierarchy.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Generates a questionnaire with parts, chapters and questions, then times opening the hierarchy
// on it and a full edit from opening to OK. The edit runs against a fresh copy each time and
// checks that every element of the copy has been given a position.
long g_size = 5000;

std::unique_ptr<CQuestionnaire> Generate() {
  auto q = std::make_unique<CQuestionnaire>();
  int id = 1;
  // Elements are appended in document order, and chapters and questions draw their ids from the
  // same counter, so ids follow the order without gaps.
  auto add = [&](bool chapter, std::int16_t level, const std::string& shortcut) {
    auto question = std::make_unique<CQuestion>(chapter ? nuv::kElementChapter : nuv::kElementQuestion,
                                                chapter ? 0 : nuv::kTypeClosed, shortcut);
    question->SetCodeQuestion(id++);
    question->SetLevel(level);
    q->AddQuestion(std::move(question));
  };
  for (long i = 0; i < g_size; ++i) {
    // The part comes before the chapter, and the chapter before its questions: i = 0 adds PART0,
    // CH0 and Q0 with ids 1, 2 and 3. 5000 questions bring 50 parts and 500 chapters, 5550
    // elements in all.
    if (i % 100 == 0) add(true, 1, "PART" + std::to_string(i / 100));
    if (i % 10 == 0) add(true, 2, "CH" + std::to_string(i / 10));
    add(false, 3, "Q" + std::to_string(i));
  }
  // id is already one past the last one used, so 5550 elements leave 5550 here.
  q->m_lastQuestionId = id - 1;
  return q;
}

void BM_Open(benchmark::State& state) {
  const auto working = Generate();
  for (auto _ : state) {
    duvodi::CHierarchy hierarchy(*working);
    benchmark::DoNotOptimize(hierarchy.Chapters(duvodi::CHierarchy::kRoot).size());
  }
  // Chapters are counted too, so the default size shows 5550 rather than 5000.
  state.counters["questions"] = static_cast<double>(working->GetNbreQuestion());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_InsertMoveAndOk(benchmark::State& state) {
  const auto working = Generate();
  for (auto _ : state) {
    state.PauseTiming();
    // Finish works on this copy, so each iteration starts from the same state; making the copy is
    // not timed.
    auto app = std::make_unique<CQuestionnaire>(*working);
    state.ResumeTiming();
    // Opening is part of the timed work here, as it is for a user who goes from opening to OK.
    duvodi::CHierarchy hierarchy(*working);
    const int chapter = hierarchy.InsertChapter(duvodi::CHierarchy::kRoot);
    std::vector<int> ten;
    // Q0 to Q9 are the ten questions under CH0; the move takes their indices in the working
    // questionnaire, not their ids.
    for (int i = 0; i < 10; ++i) ten.push_back(working->FindQuestionByShortcut("Q" + std::to_string(i)));
    hierarchy.MoveElements(ten, chapter, duvodi::CHierarchy::kRoot);
    std::vector<duvodi::CTreePosition> positions;
    std::vector<int> added, removed;
    std::vector<std::unique_ptr<duvodi::CScreenAction>> records;
    hierarchy.Finish(*app, positions, added, removed, records);
    // The copy is counted after Finish, so the chapter inserted above is expected to have a
    // position as well if it was added there.
    if (positions.size() != static_cast<std::size_t>(app->GetNbreQuestion())) {
      state.SkipWithError("a question has no place");
      return;
    }
  }
  state.counters["questions"] = static_cast<double>(working->GetNbreQuestion());
}
BENCHMARK(BM_InsertMoveAndOk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 5000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
