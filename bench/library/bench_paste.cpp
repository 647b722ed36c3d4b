// A branch of 1,000 questions (--size) with 400 routings and their 400
// condition scripts inside it and to questions outside, copied from a 5,000-question questionnaire as the tree's
// copy does, through the clipboard's block, then pasted within the same
// questionnaire and merged into the sample survey; beside them, a plain XML
// parse (expat) of the same branch as the designer writes it in XML.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "Fixture.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "samples/CoffeeSurvey.h"

namespace {

long g_size = 1000;
constexpr int kQuestionnaire = 5000, kRoutings = 400;

struct SBranch {
  CQuestionnaire whole;
  duvodi::CTreeBranch branch;
};

// The branch starts at question 2,000; one routing in four goes outside it.
const SBranch& Made() {
  static SBranch made = [] {
    SBranch b{MakeLargeQuestionnaire(kQuestionnaire, 5), {}};
    const int first = 2000, count = static_cast<int>(g_size);
    for (int r = 0; r < kRoutings; ++r) {
      const int from = first + (r * count / kRoutings);
      const int to = r % 4 == 0 ? (from + count) % kQuestionnaire : first + (from - first + 3) % count;
      auto f = std::make_unique<CFiltre>();
      f->SetTypeFiltre(CFiltre::kAllerA);
      f->SetCodeQuestionDepart(b.whole.GetQuestion(from).GetCodeQuestion());
      f->SetCodeQuestionArrivee(b.whole.GetQuestion(to).GetCodeQuestion());
      f->SetModalites("1;2");
      // A condition script in the stored and written forms, naming the target.
      const CQuestion& named = b.whole.GetQuestion(to);
      f->SetCondition("??#" + std::to_string(named.GetCodeQuestion()) + "?? = 1 Or $$" +
                      named.GetShortcut() + "$$ > 0");
      b.whole.AddFiltre(std::move(f));
    }
    for (int i = 0; i < count; ++i) {
      b.branch.keys.push_back(first + i);
      b.branch.levels.push_back(i == 0 ? 0 : 1);
    }
    return b;
  }();
  return made;
}

std::vector<std::uint8_t> CopiedBlock() {
  CQuestionnaire source(Made().whole);
  CQuestionnaire copy;
  duvodi::CopyQuestionsWithRoutingsAndScreens(copy, source, {Made().branch}, false);
  return duvodi::StoreQuestionBlock(copy);
}

void Paste(benchmark::State& state, bool within) {
  const std::vector<std::uint8_t> block = CopiedBlock();
  const std::unique_ptr<CQuestionnaire> sample = nuvsample::MakeCoffeeSurvey();
  std::size_t ended = 0, left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = within ? std::make_unique<CQuestionnaire>(Made().whole) : std::make_unique<CQuestionnaire>(*sample);
    state.ResumeTiming();
    CQuestionnaire pasted;
    std::string error;
    if (!duvodi::LoadQuestionBlock(block, pasted, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const duvodi::CAppendResult added = duvodi::AppendQuestionnaire(*target, pasted);
    const std::string message = duvodi::EndedRoutingsText(*target, added.ended, nullptr, added.left);
    benchmark::DoNotOptimize(message);
    if (added.questions != g_size || added.routings != kRoutings) {
      state.SkipWithError("the paste lost questions or routings");
      return;
    }
    ended = added.ended.size();
    left = added.left.size();
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.counters["questions"] = static_cast<double>(g_size);
  state.counters["routings"] = kRoutings;
  state.counters["sent_to_end"] = static_cast<double>(ended);
  state.counters["naming_outside"] = static_cast<double>(left);
}

void BM_PasteWithinTheQuestionnaire(benchmark::State& state) { Paste(state, true); }
void BM_MergeIntoTheSample(benchmark::State& state) { Paste(state, false); }

// The same branch as XML text, parsed by expat with nothing built.
void BM_PlainXmlParseOfTheBranch(benchmark::State& state) {
  CQuestionnaire source(Made().whole);
  CQuestionnaire copy;
  duvodi::CopyQuestionsWithRoutingsAndScreens(copy, source, {Made().branch}, false);
  const std::string xml = copy.GetQuestionsAsXMLText();
  long elements = 0;
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char**) {
      ++*static_cast<long*>(data);
    });
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR) {
      state.SkipWithError(XML_ErrorString(XML_GetErrorCode(parser)));
      XML_ParserFree(parser);
      return;
    }
    XML_ParserFree(parser);
  }
  state.counters["bytes"] = static_cast<double>(xml.size());
  state.counters["elements"] = static_cast<double>(elements);
}

BENCHMARK(BM_PasteWithinTheQuestionnaire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeIntoTheSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainXmlParseOfTheBranch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, 1000);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
