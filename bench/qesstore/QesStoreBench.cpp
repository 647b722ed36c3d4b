// The survey-data store's hot path: writing and reading interviews.
// --size=N sets the interview count (100,000 by default).
#include <benchmark/benchmark.h>

#include "BenchSize.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"

namespace {

constexpr int kQuestions = 200;

int g_interviews = 100000;  // --size=

int InterviewCount() { return g_interviews; }

CQuestion* Add(CQuestionnaire& q, int id, std::int16_t kind, std::int16_t type, int level,
               int responses) {
  auto e = std::make_unique<CQuestion>(kind, type, "Q" + std::to_string(id));
  e->SetCodeQuestion(id);
  e->SetLevel(static_cast<std::int16_t>(level));
  for (int k = 0; k < responses; ++k)
    e->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), "r"));
  CQuestion* raw = e.get();
  q.AddQuestion(std::move(e));
  return raw;
}

// 200 elements: closed single and multiple, numeric, open and date
// questions, with a loop of 3 items holding 10 questions.
std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  int id = 0;
  while (id < kQuestions) {
    ++id;
    if (id == 100) {
      Add(*q, id, nuv::kElementLoop, nuv::kLoopTable, 1, 3);
      for (int k = 0; k < 10 && id < kQuestions; ++k)
        Add(*q, ++id, nuv::kElementQuestion, nuv::kTypeClosed, 2, 5);
      continue;
    }
    switch (id % 5) {
      case 0:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1, 5);
        break;
      case 1: {
        CQuestion* m = Add(*q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1, 8);
        m->m_multiple = true;
        m->m_maxResponses = 4;
        break;
      }
      case 2:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeNumeric, 1, 0);
        break;
      case 3:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeOpen, 1, 0);
        break;
      default:
        Add(*q, id, nuv::kElementQuestion, nuv::kTypeDate, 1, 0);
        break;
    }
  }
  return q;
}

void Fill(CMasqueSaisie& m, CQuestionnaire& q, int n) {
  m.Creer(n);
  CMasqueSaisie::ErrorPtr e;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (question.EstBoucle()) {
      std::vector<std::int32_t> items{question.GetModalite(0).GetCode(),
                                      question.GetModalite(1).GetCode()};
      m.StockerBoucle(s, items, e);
    } else if (question.EstFermee()) {
      std::vector<std::int32_t> codes{
          question.GetModalite((n + s) % question.GetNbreModalite()).GetCode()};
      if (question.m_multiple)
        codes.push_back(question.GetModalite((n + s + 1) % question.GetNbreModalite()).GetCode());
      m.StockerReponseModalite(s, false, codes, e);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      m.StockerReponseNumerique(s, std::to_string(n % 1000) + ".5", false, e);
    } else if (question.GetTypeQuestion() == nuv::kTypeOpen) {
      m.StockerReponseOuverte(s, "answer text " + std::to_string(n), false, e);
    } else {
      m.StockerReponseDate(s, "2024-05-17 10:30:00", false, e);
    }
  }
  m.SetStartTime(45400.5);
  m.SetEndTime(45400.51);
}

struct Survey {
  std::string path = (std::filesystem::temp_directory_path() / "qesstore_bench.qes").string();
  std::unique_ptr<CQuestionnaire> q = MakeQuestionnaire();
  Survey() {
    std::filesystem::remove(path);
    CDBStructure s(path);
    if (!s.CreateDatabase(q->GetFileVersion()) || !s.DoSaveQuestionnaire(*q) ||
        !s.VerifyResponseStructure(*q))
      std::abort();
  }
  ~Survey() { std::filesystem::remove(path); }
};

Survey* g_survey = nullptr;

void BM_WriteInterviews(benchmark::State& state) {
  const int n = InterviewCount();
  for (auto _ : state) {
    CDBStructure store(g_survey->path);
    store.Open(false);
    CMasqueSaisie m(g_survey->q.get());
    // Batches of 1,000 interviews per transaction, as an import writes them.
    for (int i = 0; i < n; ++i) {
      if (i % 1000 == 0) store.GetDatabase().BeginTrans();
      Fill(m, *g_survey->q, i);
      std::int32_t id = 0;
      if (!store.WriteMasque(*g_survey->q, m, id, i, 1, true, true))
        state.SkipWithError(store.GetLastError().c_str());
      if (i % 1000 == 999 || i == n - 1) store.GetDatabase().CommitTrans();
    }
  }
  state.counters["interviews"] = n;
  state.counters["interviews/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

void BM_ReadInterviews(benchmark::State& state) {
  std::vector<std::int32_t> ids;
  for (auto _ : state) {
    CDBStructure store(g_survey->path);
    store.Open(true);
    store.GetInterviewIds(ids);
    CMasqueSaisie m(g_survey->q.get());
    std::int64_t answered = 0;
    for (std::int32_t id : ids) {
      if (!store.ReadMasque(m, id, false)) state.SkipWithError(store.GetLastError().c_str());
      answered += m.GetLastCompletedResponse();
    }
    benchmark::DoNotOptimize(answered);
  }
  state.counters["interviews"] = static_cast<double>(ids.size());
  state.counters["interviews/s"] =
      benchmark::Counter(static_cast<double>(ids.size()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WriteInterviews)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReadInterviews)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_interviews = static_cast<int>(nuvbench::TakeSize(argc, argv, g_interviews));
  benchmark::Initialize(&argc, argv);
  Survey survey;
  g_survey = &survey;
  std::printf("file: %s\n", survey.path.c_str());
  benchmark::RunSpecifiedBenchmarks();
  std::printf("file size: %.1f MB\n", std::filesystem::file_size(survey.path) / 1e6);
  benchmark::Shutdown();
  return 0;
}
