#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "BenchSize.h"

namespace {

constexpr int kQuestions = 500;
int kInterviews = 10000;  // --size=
constexpr int kChapterEvery = 25;

// Question id i + 1 for element i; chapters every 25 elements, then a cycle
// of single, multiple (rotated) and numeric questions.
std::int16_t KindOf(int i) {
  if (i % kChapterEvery == 0) return nuv::kTypeUnknown;
  switch (i % 3) {
    case 0: return nuv::kTypeNumeric;
    default: return nuv::kTypeClosed;
  }
}

void AddRouting(CQuestionnaire& q, int from, std::int16_t type, int to, std::int16_t kind,
                const std::string& codes = {}, const std::string& script = {}) {
  auto f = std::make_unique<CFiltre>();
  f->SetCodeQuestionDepart(from);
  f->SetTypeFiltre(type);
  f->SetCodeQuestionArrivee(to);
  f->m_conditionKind = kind;
  if (!codes.empty()) f->SetModalites(codes);
  if (!script.empty()) f->SetCondition(script);
  q.AddFiltre(std::move(f));
}

std::unique_ptr<CQuestionnaire> MakeQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("bench");
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  std::vector<std::vector<std::int32_t>> codes(kQuestions);
  for (int i = 0; i < kQuestions; ++i) {
    bool chapter = i % kChapterEvery == 0;
    auto e = std::make_unique<CQuestion>(chapter ? nuv::kElementChapter : nuv::kElementQuestion, KindOf(i),
                                         "Q" + std::to_string(i + 1));
    e->SetCodeQuestion(i + 1);
    e->SetLevel(chapter ? 1 : 2);
    e->SetShortCaption(1036, "Q" + std::to_string(i + 1));
    if (KindOf(i) == nuv::kTypeClosed) {
      bool multiple = i % 3 == 2;
      int n = multiple ? 6 : 5;
      for (int k = 0; k < n; ++k) {
        auto m = std::make_unique<CModalite>(q->NewResponseId(), "r" + std::to_string(k + 1));
        m->SetEntryCode(std::to_string(k + 1));
        codes[static_cast<std::size_t>(i)].push_back(m->GetCode());
        e->AddModalite(std::move(m));
      }
      if (multiple) {
        e->m_multiple = true;
        e->m_maxResponses = 3;
        e->m_rotationType = CMasqueSaisie::kRotationShuffle;
      }
    } else if (KindOf(i) == nuv::kTypeNumeric) {
      e->m_minimum = 0;
      e->m_maximum = 100;
    }
    q->AddQuestion(std::move(e));
  }
  // Routings inside each chapter: skips on closed answers, forward jumps,
  // numeric bounds and a script condition every few questions.
  for (int i = 0; i + 4 < kQuestions; ++i) {
    if (i % kChapterEvery == 0 || (i + 4) / kChapterEvery != i / kChapterEvery) continue;
    const int id = i + 1;
    const auto& c = codes[static_cast<std::size_t>(i)];
    if (KindOf(i) == nuv::kTypeClosed && i % 3 == 1) {
      AddRouting(*q, id, CFiltre::kNePasPoser, id + 2, 12, std::to_string(c[0]));
      if (i % 10 == 1) AddRouting(*q, id, CFiltre::kAllerA, id + 4, 12, std::to_string(c[1]) + ";" + std::to_string(c[2]));
    } else if (KindOf(i) == nuv::kTypeClosed) {
      AddRouting(*q, id, CFiltre::kNePoserQueSi, id + 1, 15, std::to_string(c[0]) + ";" + std::to_string(c[3]));
    } else if (KindOf(i) == nuv::kTypeNumeric) {
      auto f = std::make_unique<CFiltre>();
      f->SetCodeQuestionDepart(id);
      f->SetTypeFiltre(CFiltre::kNePasPoser);
      f->SetCodeQuestionArrivee(id + 1);
      f->m_conditionKind = 17;
      f->SetBornes(20, nuv::kNotSet);
      q->AddFiltre(std::move(f));
      if (i % 15 == 0)
        AddRouting(*q, id, CFiltre::kAllerA, id + 3, 11, {}, "$$Q" + std::to_string(id) + "$$ > 90");
    }
  }
  return q;
}

// One interview with answers drawn from its own generator; returns the
// number of questions asked.
int WalkInterview(CMasqueSaisie& m, std::int32_t seed) {
  m.Creer(seed, 0, false);
  CRandomSequence& random = m.GetRandom();
  const CQuestionnaire& q = *m.GetQuestionnaire();
  CMasqueSaisie::ErrorPtr error;
  int asked = 0;
  while (m.Avancer()) {
    ++asked;
    const int slot = m.m_currentPosition;
    const CQuestion& question = q.GetQuestion(m.GetReponse(slot).GetQuestionIndex());
    if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      m.StockerReponseNumerique(slot, std::to_string(random.NextBelow(101)), true, error);
    } else {
      std::vector<std::int32_t> order = m.GetResponseOrder(slot);
      int n = question.m_multiple ? 1 + random.NextBelow(3) : 1;
      std::vector<std::int32_t> chosen;
      for (int k = 0; k < n; ++k) {
        std::int32_t c = order[static_cast<std::size_t>(random.NextBelow(static_cast<int>(order.size())))];
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end()) chosen.push_back(c);
      }
      m.StockerReponseModalite(slot, true, chosen, error);
    }
  }
  return asked;
}

void BM_WalkRandomInterviews(benchmark::State& state) {
  static const std::unique_ptr<CQuestionnaire> q = MakeQuestionnaire();
  CMasqueSaisie m(q.get());
  long long asked = 0;
  for (auto _ : state)
    for (int i = 0; i < kInterviews; ++i) asked += WalkInterview(m, i + 1);
  state.SetItemsProcessed(state.iterations() * kInterviews);
  state.counters["interviews/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kInterviews),
                                                      benchmark::Counter::kIsRate);
  state.counters["questions asked/interview"] =
      static_cast<double>(asked) / static_cast<double>(state.iterations() * kInterviews);
  state.counters["routings"] = q->GetNbreFiltre();
}
BENCHMARK(BM_WalkRandomInterviews)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  kInterviews = static_cast<int>(nuvbench::TakeSize(argc, argv, kInterviews));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
