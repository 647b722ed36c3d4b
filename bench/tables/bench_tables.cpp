// Recode classification and the stored form of table definitions: --size=N
// values to classify (1,000,000 by default); the definition has N / 1,000
// lines on a closed question of as many responses.
#include <benchmark/benchmark.h>

#include <random>

#include "BenchSize.h"
#include "analysis/study/Etude.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/tables/Traitement.h"
#include "analysis/variables/Recodages.h"

namespace {

// Times the classification of g_size random numbers by two kinds of recode, and the storing and
// reloading of a table definition. The two classification benchmarks draw identical values from
// Values and differ only in the rule applied. The round trip builds a small study in memory and
// uses g_size / 1000 responses as the lines of both table dimensions.
long g_size = 1000000;

// Gives the abstract study the overrides it needs to be instantiated: the actions do nothing,
// SaveAll reports success and both source factories return null, so no study file is involved.
class CBenchEtude : public zizuzoz::CEtude {
 public:
  void ShowQuestion(zizuzoz::CQuestionAna*) override {}
  void CloseStudy() override {}
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(zizuzoz::CRecodage&, bool) override {}
  void UpdateRecodedQuestions(zizuzoz::CRecodage&, zizuzoz::CQuestionAna*) override {}
  void RemoveRecodedQuestions(zizuzoz::CRecodage&) override {}
  std::unique_ptr<zizuzoz::CSourceQuestionnaire> CreateStructureSource() override {
    return nullptr;
  }
  std::unique_ptr<zizuzoz::CSourceReponses> CreateResponseSource(bool) override { return nullptr; }
};

std::vector<double> Values() {
  std::mt19937 rng(7);
  // Wider than the bounds and values used below, so some numbers fall under the first or beyond
  // the last. The fixed seed repeats the same sequence on every call.
  std::uniform_real_distribution<double> value(-10, 110);
  std::vector<double> v(static_cast<std::size_t>(g_size));
  for (double& x : v) x = value(rng);
  return v;
}

void Intervals(benchmark::State& state) {
  zizuzoz::CRecodageIntervalle r;
  // Bounds 0, 5, ... 95.
  for (int i = 0; i < 20; ++i) r.m_bounds.push_back(i * 5.0);
  r.m_lower = r.m_upper = true;
  const std::vector<double> values = Values();
  for (auto _ : state) {
    // Adding up the results and passing the sum on keeps the compiler from dropping the Classify
    // calls.
    long sum = 0;
    for (double x : values) sum += r.Classify(x);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["values"] = static_cast<double>(values.size());
}

void NearestValues(benchmark::State& state) {
  zizuzoz::CRecodageDiscrete r;
  // Values 0, 2, ... 98. With m_nearest set, an input such as 13.2 matches none exactly but lies
  // closer to 14 than to 12.
  for (int i = 0; i < 50; ++i) r.m_values.push_back(i * 2.0);
  r.m_nearest = true;
  const std::vector<double> values = Values();
  for (auto _ : state) {
    long sum = 0;
    for (double x : values) sum += r.Classify(x);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["values"] = static_cast<double>(values.size());
}

void DefinitionRoundTrip(benchmark::State& state) {
  // Declared first, hence destroyed last: the question, the responses and the definitions are all
  // built with its address.
  CBenchEtude study;
  study.m_subPopulationsLoaded = study.m_weightingsLoaded = true;
  auto q = std::make_unique<zizuzoz::CQuestionAna>(&study);
  q->SetShortcut("Q1");
  q->m_typeQuestion = 1;
  // At least one line, since a size under 1,000 divides to 0.
  const long lines = std::max(1L, g_size / 1000);
  zizuzoz::Responses responses;
  for (long i = 1; i <= lines; ++i) {
    auto r = std::make_unique<zizuzoz::CModaliteAna>(&study);
    r->SetCode(static_cast<std::int32_t>(i));
    r->SetLocalisedShortCaption(0, "Response " + std::to_string(i));
    // The copy has to come before the move below, which empties r. The question owns the original
    // and the list owns the copy.
    responses.push_back(std::make_unique<zizuzoz::CModaliteAna>(*r));
    q->AddResponse(std::move(r));
  }
  // Taken before q is moved into the study; the move changes the owner, not the object's address,
  // so the pointer stays valid.
  zizuzoz::CQuestionAna* question = q.get();
  study.m_questions.push_back(std::move(q));
  zizuzoz::CTraitement t(&study);
  t.m_tableKind = 2;
  t.m_lineKind = t.m_columnKind = 0;
  t.SetLines(question, responses, 0);
  t.SetLines(question, responses, 1);
  std::string bytes, error;
  for (auto _ : state) {
    zizuzoz::CTraitement back(&study);
    // Loading is tried only if storing succeeded, and both calls get the same number, 404.
    if (!zizuzoz::StoreDefinition(t, 404, bytes, error) ||
        !zizuzoz::LoadDefinition(bytes, 404, back, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(back.m_dims[0].lines.size());
  }
  state.counters["lines"] = static_cast<double>(2 * lines);
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK(Intervals)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestValues)->Unit(benchmark::kMillisecond);
BENCHMARK(DefinitionRoundTrip)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 1000000);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
