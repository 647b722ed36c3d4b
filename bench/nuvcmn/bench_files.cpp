// Opens and saves a generated questionnaire through the XML file, the .qex and
// the archive, copies it (with and without dropping the copy) and renames
// every question. Size from the command line:
// bench_nuvcmn_files [questions responses routings screens elements]
// (default 5000 20 2000 5000 5); every reopened copy is checked equal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "BenchSize.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"

namespace fs = std::filesystem;

namespace {

// Sizes of the generated questionnaire. main must settle them before the first call of Large(),
// which builds it once and for all.
int g_questions = 5000, g_responses = 20, g_routings = 2000, g_screens = 5000, g_elements = 5;

// Builds the questionnaire on top of the fixture's questions, adding the routings and then the
// screens. It takes remainders by g_questions, so that must be at least 1; main refuses less. The
// other sizes may be 0, which just skips their loop.
CQuestionnaire Generate() {
  CQuestionnaire q = MakeLargeQuestionnaire(g_questions, g_responses);
  for (int i = 0; i < g_routings; ++i) {
    auto f = std::make_unique<CFiltre>();
    f->SetTypeFiltre(CFiltre::kAllerA);
    f->SetCodeQuestionDepart(q.GetQuestion(i % g_questions).GetCodeQuestion());
    // Each routing goes seven questions ahead and wraps at the end: with 10 questions, routing 5
    // leaves question 5 for question 2.
    f->SetCodeQuestionArrivee(q.GetQuestion((i + 7) % g_questions).GetCodeQuestion());
    f->m_conditionKind = 0;
    f->SetModalites("1;2");
    // The number goes up after each full lap over the questions, so routings leaving the same
    // question get different numbers: with 5,000 questions, routing 0 gets 1 and routing 5,000
    // gets 2.
    f->m_orderNumber = 1 + i / g_questions;
    q.AddFiltre(std::move(f));
  }
  for (int s = 0; s < g_screens; ++s) {
    auto screen = std::make_unique<CEcran>();
    for (int e = 0; e < g_elements; ++e) {
      // The first element of a screen is its label and the rest are single-answer elements, all
      // tied to the same question.
      auto element = std::make_unique<CElement>(e == 0 ? kElemLabel : kElemSingle);
      element->SetCodeQuestion(q.GetQuestion(s % g_questions).GetCodeQuestion());
      element->m_rect = CRectDouble(100.0 * e, 50.5 * e, 1200.25, 300.0);
      screen->AddElement(std::move(element));
    }
    q.AddEcran(std::move(screen));
  }
  return q;
}

// Built on the first call and shared by every benchmark afterwards. It is const, so a benchmark
// that changes the questionnaire works on its own copy.
const CQuestionnaire& Large() {
  static const CQuestionnaire q = Generate();
  return q;
}

// Created on first use and named after the process, so that two runs at once do not write over
// each other's files. main deletes it at the end.
std::string Folder() {
  static const std::string dir = [] {
    fs::path p = fs::temp_directory_path() / ("nuvcmn_bench_" + std::to_string(getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir;
}

std::string Path(const char* name) { return Folder() + "/" + name; }

// With a file name, the file must already exist, since file_size throws otherwise; callers
// therefore come here after the save. An empty name leaves out the byte count.
void SetCounters(benchmark::State& state, const std::string& file) {
  state.counters["questions"] = g_questions;
  state.counters["responses"] = static_cast<double>(g_questions) * g_responses;
  if (!file.empty()) state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_DeepCopy(benchmark::State& state) {
  for (auto _ : state) {
    // The copy dies at the end of each pass with the clock running, so its destruction is part of
    // the figure.
    CQuestionnaire copy = Large();
    benchmark::DoNotOptimize(copy.GetNbreQuestion());
  }
  SetCounters(state, "");
}

// The copy alone: dropping it (about a third of the figure above) is left
// out of the timing.
void BM_DeepCopyOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto copy = std::make_unique<CQuestionnaire>(Large());
    benchmark::DoNotOptimize(copy->GetNbreQuestion());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  SetCounters(state, "");
}

void BM_RenameAll(benchmark::State& state) {
  CQuestionnaire q = Large();
  int round = 0;
  for (auto _ : state) {
    ++round;
    // The round number makes every name new on each pass: question 3 becomes R1_3, then R2_3.
    // Without it, passes after the first would set the names already there.
    for (int i = 0; i < q.GetNbreQuestion(); ++i) {
      // A rename followed by the lookup the editor makes after it.
      q.GetAdrQuestion(i)->SetShortcut("R" + std::to_string(round) + "_" + std::to_string(i));
      benchmark::DoNotOptimize(q.FindQuestionByShortcut(q.GetQuestion(i).GetShortcut()));
    }
  }
  SetCounters(state, "");
}

// Every pass overwrites the same file, whose final size is reported.
void BM_SaveXml(benchmark::State& state) {
  CQuestionnaire q = Large();
  for (auto _ : state)
    if (!q.SaveXMLFile(Path("large.xml"))) state.SkipWithError(q.GetLastError().c_str());
  SetCounters(state, Path("large.xml"));
}

void BM_OpenXml(benchmark::State& state) {
  CQuestionnaire w = Large();
  // Written here, untimed, so that this benchmark also works when a filter leaves BM_SaveXml out.
  w.SaveXMLFile(Path("large.xml"));
  for (auto _ : state) {
    CQuestionnaire q;
    if (!q.ReadXMLFile(Path("large.xml"))) state.SkipWithError("read failed");
    // Only the comparison is kept off the clock; the reopened questionnaire is destroyed after
    // timing resumes, so that cost is counted.
    state.PauseTiming();
    if (!(q == Large())) state.SkipWithError("the reopened copy differs");
    state.ResumeTiming();
  }
  SetCounters(state, Path("large.xml"));
}

void BM_SaveQex(benchmark::State& state) {
  CQuestionnaire q = Large();
  for (auto _ : state)
    if (!q.SaveToExchangeFormat(Path("large.qex"), Path("none"))) state.SkipWithError(q.GetLastError().c_str());
  SetCounters(state, Path("large.qex"));
}

void BM_OpenQex(benchmark::State& state) {
  CQuestionnaire w = Large();
  w.SaveToExchangeFormat(Path("large.qex"), Path("none"));
  for (auto _ : state) {
    CQuestionnaire q;
    if (!q.ReadFromExchangeFormat(Path("large.qex"), Path("res"))) state.SkipWithError("read failed");
    state.PauseTiming();
    if (!(q == Large())) state.SkipWithError("the reopened copy differs");
    state.ResumeTiming();
  }
  SetCounters(state, Path("large.qex"));
}

// Times a full round trip in memory, storing and then loading, with no disk involved.
void BM_ArchiveStoreLoad(benchmark::State& state) {
  CQuestionnaire q = Large();
  std::size_t size = 0;
  for (auto _ : state) {
    CMemoryArchiveStream s;
    {
      // The inner block ends the storing archive before its bytes are taken from the stream.
      CArchiveVersion ar(&s, CArchiveVersion::store);
      q.Serialize(ar, "");
    }
    // The size is noted before TakeBytes hands the buffer over to the reading stream.
    size = s.GetBytes().size();
    CMemoryArchiveStream in(s.TakeBytes());
    CArchiveVersion ar(&in, CArchiveVersion::load);
    CQuestionnaire back;
    back.Serialize(ar, ".\\");
    state.PauseTiming();
    if (!(back == q)) state.SkipWithError("the reloaded copy differs");
    state.ResumeTiming();
  }
  SetCounters(state, "");
  state.counters["bytes"] = static_cast<double>(size);
}

}  // namespace

BENCHMARK(BM_DeepCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeepCopyOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenameAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveXml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenXml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveQex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenQex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArchiveStoreLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
  g_questions = static_cast<int>(nuvbench::TakeSize(argc, argv, g_questions));
  benchmark::Initialize(&argc, argv);
  // Same order as the positional arguments: argument i goes to entry i - 1.
  int* sizes[] = {&g_questions, &g_responses, &g_routings, &g_screens, &g_elements};
  // Initialize has already removed the library's own flags from argv, so what remains is read as
  // sizes. Missing arguments keep their current values.
  for (int i = 1; i < argc && i <= 5; ++i) {
    int v = std::atoi(argv[i]);
    // The question count must be at least 1 and the others at least 0. atoi gives 0 for text that
    // is no number, so a word in first place gets the usage message.
    if (v < (i == 1 ? 1 : 0)) {
      std::cerr << "usage: " << argv[0] << " [questions responses routings screens elements]\n";
      return 2;
    }
    *sizes[i - 1] = v;
  }
  // Generates the questionnaire now, so that the first benchmark to run does not carry that cost.
  Large();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
