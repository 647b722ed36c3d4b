// Generating every screen of a questionnaire, and verifying them: --size=N
// questions (default 2000), each closed with 20 responses (every fifth one
// multiple, every seventh semi-open).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSize.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"

namespace {

// Global because the benchmark functions receive nothing but their state. main sets it before any
// benchmark runs, and both the questionnaire and the reported rates use it.
long g_questions = 2000;

// Supplies the text heights that the generation asks for, computed by CHTMLDrawer with the
// measurer held here. main starts no wxWidgets application, so none of this may depend on a
// display.
class Heights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }

 private:
  platform::ui::CFixedTextMeasurer m_measurer;
};

std::unique_ptr<CQuestionnaire> Make() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  for (long i = 0; i < g_questions; ++i) {
    // Appended rather than concatenated: GCC 12 warns wrongly on "Q" + string at -O3.
    std::string name = "Q";
    name += std::to_string(i);
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, name);
    question->SetCodeQuestion(static_cast<std::int32_t>(i + 1));
    std::string caption = "Quelle est votre opinion sur le sujet numéro ";
    caption += std::to_string(i);
    caption += " ?";
    question->SetLongCaption(1036, caption);
    question->SetShortCaption(1036, name);
    // The two flags are independent: questions 0, 35, 70 and so on are both multiple and
    // semi-open.
    question->m_multiple = i % 5 == 0;
    question->m_semiOpen = i % 7 == 0;
    for (int r = 0; r < 20; ++r)
    {
      std::string response = "Réponse ";
      response += std::to_string(r + 1);
      // Response ids come from the questionnaire rather than restarting at each question; 2000
      // questions draw 40,000 of them.
      question->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), response));
    }
    q->AddQuestion(std::move(question));
  }
  // The only group added here, and the one BM_Verify reads as group 0.
  q->AddScreenGroupFromSettings(CGenerationSettings());
  return q;
}

void BM_Generate(benchmark::State& state) {
  Heights heights;
  for (auto _ : state) {
    state.PauseTiming();
    // Generation adds screens to the questionnaire, so each iteration needs a fresh one. It is
    // built with the timer paused, as building thousands of questions would otherwise count as
    // generation.
    auto q = Make();
    state.ResumeTiming();
    duvodi::CScreenGeneration gen(q.get(), heights);
    gen.GenerateAll();
    benchmark::DoNotOptimize(q->GetNbreEcran());
  }
  // An item is a question, so the rate printed is in questions per second.
  state.SetItemsProcessed(state.iterations() * g_questions);
}

void BM_Verify(benchmark::State& state) {
  Heights heights;
  auto q = Make();
  duvodi::CScreenGeneration gen(q.get(), heights);
  gen.GenerateAll();
  std::size_t findings = 0;
  for (auto _ : state) {
    // Emptied on each pass; otherwise the findings would pile up and the count below would cover
    // more than the last pass.
    gen.Findings().clear();
    gen.CollectFindings(*q->GetAdrScreenGroup(0));
    findings = gen.Findings().size();
  }
  // Screens just generated are expected to verify without findings. If there are some, the
  // benchmark is reported as an error rather than as a valid time.
  if (findings != 0) state.SkipWithError("fresh screens gave findings");
  state.SetItemsProcessed(state.iterations() * g_questions);
}

}  // namespace

int main(int argc, char** argv) {
  g_questions = nuvbench::TakeSize(argc, argv, 2000);
  benchmark::RegisterBenchmark("GenerateScreens", BM_Generate)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("VerifyScreens", BM_Verify)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
