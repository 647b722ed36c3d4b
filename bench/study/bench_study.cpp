// The analysis study of a generated questionnaire: --size=N questions (5,000
// by default) in blocks of a developed loop of 3 responses holding 3
// questions and a developed loop of 2 responses with 2 questions; and the
// level conversion of a 3-column response matrix and a numeric vector of
// 100,000 interviews to a loop level of 500,000 records.
#include <benchmark/benchmark.h>

#include <iostream>

#include "BenchSize.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Builds a synthetic questionnaire, loads it into an analysis study through stand-alone sources
// that touch no file, and times three things: building the study, loading its loop level and
// converting answers to that level. Generate makes the questionnaire. CBenchEtude hands out a
// CBenchStructure, which copies that questionnaire in, and a CBenchKeys, which numbers the
// records. The questionnaire pointer must be set before Load, and the questionnaire must outlive
// the study. main sets the size before the benchmarks run, and only the build benchmark depends on
// it.
long g_questions = 5000;
constexpr std::int32_t kInterviews = 100000;
// Fixed here, whatever the number of responses in the generated loops: 100,000 interviews times 5
// gives the 500,000 records of the loop level.
constexpr std::int32_t kRecordsPerInterview = 5;

// The questionnaire takes ownership of the question. The pointer returned is borrowed, so that the
// caller can set flags on it after insertion. Responses get codes 1 to `responses`, and 0 makes a
// question with no response list, as the numeric one needs.
CQuestion* Add(CQuestionnaire& q, std::int32_t code, std::int16_t kind, std::int16_t type, std::int16_t depth,
               int responses) {
  auto e = std::make_unique<CQuestion>(kind, type, "Q" + std::to_string(code));
  e->SetCodeQuestion(code);
  e->SetLevel(depth);
  e->SetLocalisedLongCaption(2057, "About ??L" + std::to_string(code) + "??");
  for (int r = 1; r <= responses; ++r) {
    auto m = std::make_unique<CModalite>(r, "R" + std::to_string(r));
    m->SetLocalisedShortCaption(2057, "R" + std::to_string(r));
    e->AddModalite(std::move(m));
  }
  return q.GetAdrQuestion(q.AddQuestion(std::move(e)));
}

// Whole blocks of 7 questions are added until the target is reached, so the count is rounded up:
// 5,000 asked gives 715 blocks, or 5,005 questions, and 7 gives exactly one block. The depth
// passed to Add (1, 2, 3) is what places a question inside the loop before it, so the order of the
// calls matters.
CQuestionnaire Generate(long questions) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(2057, true));
  std::int32_t code = 1;
  for (long made = 0; made < questions;) {
    CQuestion* outer = Add(q, code++, nuv::kElementLoop, nuv::kLoopTable, 1, 3);
    outer->m_developLevels = true;
    for (int i = 0; i < 3; ++i) Add(q, code++, nuv::kElementQuestion, nuv::kTypeClosed, 2, 5)->m_allowDK = true;
    CQuestion* inner = Add(q, code++, nuv::kElementLoop, nuv::kLoopTable, 2, 2);
    inner->m_developLevels = true;
    Add(q, code++, nuv::kElementQuestion, nuv::kTypeNumeric, 3, 0);
    Add(q, code++, nuv::kElementQuestion, nuv::kTypeClosed, 3, 4);
    // One outer loop, three closed questions, one inner loop and its two questions. This must
    // follow the number of Add calls above.
    made += 7;
  }
  return q;
}

class CBenchEtude : public zizuzoz::CEtude {
 public:
  void ShowQuestion(zizuzoz::CQuestionAna*) override {}
  void CloseStudy() override {}
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(zizuzoz::CRecodage&, bool) override {}
  void UpdateRecodedQuestions(zizuzoz::CRecodage&, zizuzoz::CQuestionAna*) override {}
  void RemoveRecodedQuestions(zizuzoz::CRecodage&) override {}
  std::unique_ptr<zizuzoz::CSourceQuestionnaire> CreateStructureSource() override;
  std::unique_ptr<zizuzoz::CSourceReponses> CreateResponseSource(bool) override;

  // Borrowed and dereferenced without a test by LoadQuestionnaire.
  const CQuestionnaire* questionnaire = nullptr;
};

class CBenchStructure : public zizuzoz::CSourceQuestionnaire {
 public:
  explicit CBenchStructure(CBenchEtude& study) : CSourceQuestionnaire(&study), m_bench(study) {}
  bool LoadQuestionnaire(CQuestionnaire& q) override {
    q = *m_bench.questionnaire;
    return true;
  }
  bool HasComputedVariables() override { return false; }
  bool ReadComputedVariables(std::vector<std::unique_ptr<zizuzoz::CQuestionCalculee>>&) override { return true; }
  bool LoadRecodes(ObArray<zizuzoz::CQuestionAna>&, ObArray<zizuzoz::CNiveau>&) override { return true; }

 private:
  // The same study the base class receives, kept under its own type to reach `questionnaire`.
  CBenchEtude& m_bench;
};

// Interviews 1 .. 100,000; the loop level has 5 records per interview.
class CBenchKeys : public zizuzoz::CSourceReponses {
 public:
  // Positions run from 0 in order of interview, then record. At level 0 interview i gets i - 1; at
  // any other level record r of interview i gets (i - 1) * 5 + r - 1, so interview 2, record 3 is
  // at 7. Passing the place of the last insertion as a hint spares a search from the root for keys
  // that arrive in order.
  bool BuildKeyMap(int level, std::map<zizuzoz::CCleReponse, std::int32_t>& keys) override {
    std::int32_t position = 0;
    auto hint = keys.end();
    for (std::int32_t i = 1; i <= kInterviews; ++i) {
      if (level == 0) {
        hint = keys.emplace_hint(hint, zizuzoz::CCleReponse{i}, position++);
        continue;
      }
      for (std::int32_t r = 1; r <= kRecordsPerInterview; ++r)
        hint = keys.emplace_hint(hint, zizuzoz::CCleReponse{i, r}, position++);
    }
    return true;
  }
};

std::unique_ptr<zizuzoz::CSourceQuestionnaire> CBenchEtude::CreateStructureSource() {
  return std::make_unique<CBenchStructure>(*this);
}
std::unique_ptr<zizuzoz::CSourceReponses> CBenchEtude::CreateResponseSource(bool) {
  return std::make_unique<CBenchKeys>();
}

void BM_BuildStudy(benchmark::State& state) {
  // Generated once outside the timed loop. Each iteration then builds a new study from it, so the
  // time covers the copy of the questionnaire and the load.
  const CQuestionnaire questionnaire = Generate(g_questions);
  int entries = 0;
  for (auto _ : state) {
    CBenchEtude study;
    study.questionnaire = &questionnaire;
    if (!study.Load()) state.SkipWithError(study.GetErrorText().c_str());
    entries = study.GetQuestionCount();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["questions"] = static_cast<double>(questionnaire.GetNbreQuestion());
  state.counters["entries"] = entries;
}

void BM_ConvertToLoopLevel(benchmark::State& state) {
  CQuestionnaire questionnaire = Generate(7);
  CBenchEtude study;
  study.questionnaire = &questionnaire;
  if (!study.Load()) return state.SkipWithError(study.GetErrorText().c_str());
  zizuzoz::SMessage error;
  zizuzoz::CNiveau& loop = study.GetNiveau(1);
  // The level's keys are loaded before the timed loop, which leaves the conversion alone in the
  // measure.
  if (!loop.Load(study, 1, error)) return state.SkipWithError(zizuzoz::Tx(error).c_str());
  zizuzoz::CMatriceReponses matrix(3);
  zizuzoz::CVecteur vector(kInterviews);
  matrix.SetRowCount(kInterviews);
  for (std::int32_t i = 0; i < kInterviews; ++i) {
    matrix.SetAt(i, 0, static_cast<std::int16_t>(i % 5));
    matrix.SetAt(i, 1, static_cast<std::int16_t>(i % 3));
    vector.SetAt(i, i * 0.5);
  }
  zizuzoz::CMatriceReponses convertedMatrix(3);
  zizuzoz::CVecteur convertedVector;
  for (auto _ : state) {
    loop.ConvertClosed(matrix, convertedMatrix, 0, 1);
    loop.ConvertNumeric(vector, convertedVector, 0, 1);
    benchmark::DoNotOptimize(convertedMatrix.GetAt(kInterviews * kRecordsPerInterview - 1, 0));
    benchmark::DoNotOptimize(convertedVector.GetAt(kInterviews * kRecordsPerInterview - 1));
  }
  // A check that the conversion timed was the right one. Position 7 belongs to interview 2, whose
  // row is 1: its vector value is 1 * 0.5 = 0.5 and its first matrix column 1 % 5 = 1.
  if (convertedVector.GetSize() != kInterviews * kRecordsPerInterview ||
      convertedVector.GetAt(7) != 0.5 || convertedMatrix.GetAt(7, 0) != 1)
    state.SkipWithError("wrong conversion");
  state.counters["records"] = convertedVector.GetSize();
}

void BM_LoadLoopLevel(benchmark::State& state) {
  CQuestionnaire questionnaire = Generate(7);
  for (auto _ : state) {
    // A fresh study for each iteration, so that the level is never already loaded. The time thus
    // includes loading the small study of 7 questions as well as the 500,000 keys.
    CBenchEtude study;
    study.questionnaire = &questionnaire;
    zizuzoz::SMessage error;
    if (!study.Load() || !study.GetNiveau(1).Load(study, 1, error)) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(study.GetNiveau(1).GetRecordCount());
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_questions = nuvbench::TakeSize(argc, argv, 5000);
  benchmark::RegisterBenchmark("zizuzoz_study/build", BM_BuildStudy)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zizuzoz_study/load_loop_level_500k", BM_LoadLoopLevel)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zizuzoz_study/convert_100k_to_500k", BM_ConvertToLoopLevel)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
