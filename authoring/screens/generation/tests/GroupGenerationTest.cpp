// Screens per question and whole groups, on the shared survey fixture and on
// seeded random questionnaires checked against simple invariants.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/TextMeasurer.h"

using duvodi::CScreenGeneration;

namespace {

class DrawerHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }

 private:
  platform::ui::CFixedTextMeasurer m_measurer;
};

class OneControl : public duvodi::CKvcCatalogue {
 public:
  CKvcControl control;
  int resourceCalls = 0;
  const CKvcControl* Find(const std::string& name, int& index) const override {
    if (name != control.GetName()) {
      index = -1;
      return nullptr;
    }
    index = 0;
    return &control;
  }
  int ResourceOf(int, CQuestionnaire&) override { return 40 + resourceCalls++; }
};

std::vector<std::int16_t> Kinds(const CEcran& screen) {
  std::vector<std::int16_t> kinds;
  for (int i = 0; i < screen.GetNbreElement(); ++i) kinds.push_back(screen.GetAdrElement(i)->GetType());
  return kinds;
}

// One line per element: kind, question, response, entry code, rectangle in twips.
std::string Describe(const CEcran& screen) {
  std::string out;
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    char line[160];
    std::snprintf(line, sizeof line, "%d q%d r%d [%s] %g,%g %gx%g\n", e.GetType(), e.GetCodeQuestion(),
                  e.GetCodeModalite(), e.m_codeSaisie.c_str(), e.m_rect.GetLeft(), e.m_rect.GetTop(), e.m_rect.m_width,
                  e.m_rect.m_height);
    out += line;
  }
  return out;
}

bool Overlap(const CRectDouble& a, const CRectDouble& b) {
  return a.GetLeft() < b.GetRight() && b.GetLeft() < a.GetRight() && a.GetTop() < b.GetBottom() &&
         b.GetTop() < a.GetBottom();
}

}  // namespace

// Every element of the fixture's screens, generated with the default settings.
const char* const kFixtureGolden = R"(--
1 q1 r0 [] 150,150 3000x315
--
1 q2 r0 [] 150,150 3000x300
2 q2 r1 [1] 300,600 2400x300
2 q2 r2 [2] 300,1050 2400x300
2 q2 r3 [3] 300,1500 2400x300
2 q2 r-3 [4] 300,1950 2400x300
6 q2 r0 [] 2800,1950 3000x900
2 q2 r-1 [5] 300,2400 2400x300
--
1 q3 r0 [] 150,150 3000x300
3 q3 r4 [1] 300,600 2400x300
3 q3 r5 [2] 300,1050 2400x300
3 q3 r6 [3] 300,1500 2400x300
3 q3 r7 [4] 300,1950 2400x300
--
1 q4 r0 [] 150,150 3000x300
4 q4 r0 [] 300,600 3000x300
--
1 q5 r0 [] 150,150 3000x300
5 q5 r0 [] 300,600 3000x300
--
1 q6 r0 [] 150,150 3000x300
11 q6 r0 [] 300,600 2100x375
12 q6 r0 [] 300,1125 2100x375
--
1 q8 r0 [] 150,150 3000x300
2 q8 r10 [1] 300,600 2400x300
2 q8 r11 [2] 300,1050 2400x300
--
1 q9 r0 [] 150,150 3000x300
4 q9 r0 [] 300,600 3000x300
--
1 q10 r0 [] 150,150 3000x300
4 q10 r0 [] 300,600 3000x300
--
1 q12 r0 [] 150,150 3000x300
5 q12 r0 [] 300,600 3000x300
--
1 q13 r0 [] 150,150 3000x300
2 q13 r12 [1] 300,600 2400x300
2 q13 r13 [2] 300,1050 2400x300
)";

TEST(GroupGeneration, TheFixtureGetsOneScreenPerQuestionInOrder) {
  auto q = nuvtest::MakeSurvey();
  CQuestion* c1;
  q->FindQuestionById(nuvtest::SurveyIds::kChapter, c1);
  c1->m_display = true;
  CQuestion* counter;
  q->FindQuestionById(nuvtest::SurveyIds::kCounter, counter);
  counter->m_display = true;
  int g = q->AddScreenGroupFromSettings(CGenerationSettings());
  DrawerHeights heights;
  CScreenGeneration gen(q.get(), heights);
  gen.GenerateGroup(*q->GetAdrScreenGroup(g));
  using I = nuvtest::SurveyIds;
  // Chapter, S, M, N, O, D; loop L (table) none, LQ, K (counter, stops entry), KN; LL none, LLQ, A.
  const std::vector<std::pair<int, std::vector<std::int16_t>>> expected = {
      {I::kChapter, {kElemLabel}},
      {I::kSingle, {kElemLabel, kElemSingle, kElemSingle, kElemSingle, kElemSingle, kElemOtherCombo, kElemSingle}},
      {I::kMulti, {kElemLabel, kElemMultiple, kElemMultiple, kElemMultiple, kElemMultiple}},
      {I::kNumber, {kElemLabel, kElemNumeric}},
      {I::kOpen, {kElemLabel, kElemOpen}},
      {I::kDate, {kElemLabel, kElemDate, kElemTime}},
      {I::kInLoop, {kElemLabel, kElemSingle, kElemSingle}},
      {I::kCounter, {kElemLabel, kElemNumeric}},
      {I::kInCounter, {kElemLabel, kElemNumeric}},
      {I::kInLinked, {kElemLabel, kElemOpen}},
      {I::kAfter, {kElemLabel, kElemSingle, kElemSingle}},
  };
  const CScreenGroup& group = q->GetScreenGroup(g);
  ASSERT_EQ(group.GetScreensCount(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CEcran& screen = q->GetEcran(group.GetScreenIndex(static_cast<int>(i)));
    EXPECT_EQ(screen.GetGroup(), g);
    EXPECT_EQ(Kinds(screen), expected[i].second) << "screen " << i;
    for (int e = 0; e < screen.GetNbreElement(); ++e)
      EXPECT_EQ(screen.GetAdrElement(e)->GetCodeQuestion(), expected[i].first) << "screen " << i;
  }
  std::string all;
  for (int i = 0; i < group.GetScreensCount(); ++i) all += "--\n" + Describe(q->GetEcran(group.GetScreenIndex(i)));
  // NUV_DUMP_GOLDEN=1 prints the table again after an intended change.
  if (std::getenv("NUV_DUMP_GOLDEN") != nullptr) std::printf("%s", all.c_str());
  EXPECT_EQ(all, kFixtureGolden);
  // S: entry codes over 3 responses, the other-specify response and the no-answer response.
  const CEcran& single = q->GetEcran(group.GetScreenIndex(1));
  EXPECT_EQ(single.GetAdrElement(1)->m_codeSaisie, "1");
  EXPECT_EQ(single.GetAdrElement(4)->GetCodeModalite(), -3);
  EXPECT_EQ(single.GetAdrElement(6)->GetCodeModalite(), -1);
  EXPECT_EQ(single.GetAdrElement(6)->m_codeSaisie, "5");
  // Golden rectangles of the caption and the first response of S.
  const CGenerationSettings defaults;
  EXPECT_EQ(single.GetAdrElement(0)->m_rect,
            CRectDouble(150, 150, defaults.GetGenerationControlWidth(GenerationCaption),
                        defaults.GetGenerationControlHeight(GenerationCaption)));
  EXPECT_EQ(single.GetAdrElement(1)->m_rect, CRectDouble(300, 600, defaults.GetGenerationControlWidth(GenerationResponse),
                                                         defaults.GetGenerationControlHeight(GenerationResponse)));
  // The date entry, the time entry 150 twips below it.
  const CEcran& date = q->GetEcran(group.GetScreenIndex(5));
  EXPECT_EQ(date.GetAdrElement(2)->m_rect.GetTop(), date.GetAdrElement(1)->m_rect.GetBottom() + 150);
}

// "Générer tout" over two groups tells its progress after each question of
// each group, counting up to every visible question of every group.
TEST(GroupGeneration, GenerateAllTellsItsProgressQuestionByQuestion) {
  auto q = nuvtest::MakeSurvey();
  q->AddScreenGroupFromSettings(CGenerationSettings());
  q->AddScreenGroupFromSettings(CGenerationSettings());
  int visible = 0;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) visible += q->GetQuestion(i).m_visible ? 1 : 0;
  ASSERT_GT(visible, 5);
  DrawerHeights heights;
  CScreenGeneration gen(q.get(), heights);
  std::vector<std::pair<int, int>> told;
  gen.SetProgress([&](int done, int total) {
    told.emplace_back(done, total);
    return true;
  });
  EXPECT_TRUE(gen.GenerateAll());
  ASSERT_EQ(told.size(), static_cast<std::size_t>(2 * visible));
  for (std::size_t i = 0; i < told.size(); ++i)
    EXPECT_EQ(told[i], std::make_pair(static_cast<int>(i) + 1, 2 * visible)) << i;
  // A group generated alone tells nothing: only the whole run has a total.
  told.clear();
  gen.GenerateGroup(*q->GetAdrScreenGroup(0));
  EXPECT_TRUE(told.empty());
}

// Cancelled from its gauge after three questions: the run stops there, the
// three screens made so far stay in the first group, the second is untouched.
TEST(GroupGeneration, GenerateAllStopsWhenItsProgressSaysSo) {
  auto q = nuvtest::MakeSurvey();
  q->AddScreenGroupFromSettings(CGenerationSettings());
  q->AddScreenGroupFromSettings(CGenerationSettings());
  DrawerHeights heights;
  CScreenGeneration gen(q.get(), heights);
  int told = 0;
  gen.SetProgress([&](int done, int) {
    told = done;
    return done < 3;
  });
  EXPECT_FALSE(gen.GenerateAll());
  EXPECT_EQ(told, 3);
  int live = 0;
  for (int i = 0; i < q->GetNbreEcran(); ++i) live += q->GetEcran(i).IsDeleted() ? 0 : 1;
  EXPECT_EQ(live, q->GetScreenGroup(0).GetScreensCount());
  EXPECT_LE(live, 3);
  EXPECT_GT(live, 0);
  EXPECT_EQ(q->GetScreenGroup(1).GetScreensCount(), 0);
  // The next run goes to its end again.
  gen.SetProgress([](int, int) { return true; });
  EXPECT_TRUE(gen.GenerateAll());
  EXPECT_GT(q->GetScreenGroup(1).GetScreensCount(), 0);
}

TEST(GroupGeneration, EdgeCases) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  CQuestion* hidden = nuvtest::AddElement(q, 1, nuv::kElementQuestion, nuv::kTypeOpen, 1, "H");
  hidden->m_visible = false;
  nuvtest::AddElement(q, 2, nuv::kElementChapter, nuv::kTypeUnknown, 1, "C");  // not shown
  CQuestion* geo = nuvtest::AddElement(q, 3, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "G");
  geo->m_importType = 4;
  nuvtest::AddElement(q, 4, nuv::kElementLoop, nuv::kLoopPreliminary, 1, "P", 2);  // does not stop entry
  nuvtest::AddElement(q, 5, nuv::kElementLoop, nuv::kLoopTable, 1, "T", 2);
  CQuestion* sole = nuvtest::AddElement(q, 6, nuv::kElementQuestion, nuv::kTypeClosed, 2, "TQ", 3);
  sole->m_multiple = true;
  CQuestion* semi = nuvtest::AddElement(q, 7, nuv::kElementQuestion, nuv::kTypeClosed, 1, "SO", 2);
  semi->m_semiOpen = true;

  CGenerationSettings settings;
  CPropertyList list;
  list.SetProperty("RBSingle", "Rows = \"2\"");
  list.SetProperty("KVCTable", "KvcName=Stars;");
  settings.SetResponseBlocksGenerationSettings(list.GetString());
  int g = q.AddScreenGroupFromSettings(settings);
  DrawerHeights heights;
  OneControl kvc;
  kvc.control.m_name = "Stars";
  kvc.control.m_multiple = true;
  kvc.control.m_responseBlockA = true;
  CScreenGeneration gen(&q, heights);
  gen.SetKvcCatalogue(&kvc);
  EXPECT_FALSE(gen.IsSoleLoopQuestion(3));
  EXPECT_TRUE(gen.IsSoleLoopQuestion(5));
  gen.GenerateGroup(*q.GetAdrScreenGroup(g));
  const CScreenGroup& group = q.GetScreenGroup(g);
  ASSERT_EQ(group.GetScreensCount(), 3);  // G, TQ, SO
  const CEcran& geoScreen = q.GetEcran(group.GetScreenIndex(0));
  ASSERT_EQ(Kinds(geoScreen), (std::vector<std::int16_t>{kElemLabel, kElemNumeric, kElemGeoButton}));
  EXPECT_EQ(geoScreen.GetAdrElement(2)->m_rect.GetTop(), geoScreen.GetAdrElement(1)->m_rect.GetTop());
  EXPECT_EQ(geoScreen.GetAdrElement(2)->m_rect.GetLeft(), geoScreen.GetAdrElement(1)->m_rect.GetRight() + 150);
  EXPECT_EQ(geoScreen.GetAdrElement(2)->m_libelle, "Vorcall...");
  // The sole question of a table loop: a response block with the default table definition and the control.
  const CEcran& table = q.GetEcran(group.GetScreenIndex(1));
  ASSERT_EQ(Kinds(table), (std::vector<std::int16_t>{kElemLabel, kElemResponseBlock}));
  EXPECT_EQ(table.m_subFormMode, 0);
  EXPECT_EQ(table.GetAdrElement(1)->GetResource(), 40);
  // Semi-open: the plain radio buttons although a single response block is set.
  const CEcran& semiScreen = q.GetEcran(group.GetScreenIndex(2));
  EXPECT_EQ(Kinds(semiScreen),
            (std::vector<std::int16_t>{kElemLabel, kElemSingle, kElemSingle, kElemSingle, kElemOtherCombo}));
}

namespace {

// Bounds of one family of seeded questionnaires.
struct SeededShape {
  int maxResponses;      // a closed question has 1 to this many
  int maxCaption;        // characters of a question's caption
  int minPerColumn;      // responses per column drawn from 0 or [min, 12)
  const char* resolution;
};

// Generates one seeded questionnaire of 30 questions and checks every screen.
// With insidePage, every rectangle must also lie within the group's page.
void CheckSeededScreens(const SeededShape& shape, std::uint32_t seed, bool insidePage) {
  DrawerHeights heights;
  std::uint32_t s = seed;
  auto next = [&](int n) {
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) % static_cast<std::uint32_t>(n));
  };
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  const std::int16_t types[] = {nuv::kTypeClosed, nuv::kTypeOpen, nuv::kTypeNumeric, nuv::kTypeDate};
  for (int i = 0; i < 30; ++i) {
    std::int16_t type = types[next(4)];
    CQuestion* question = nuvtest::AddElement(q, i + 1, nuv::kElementQuestion, type, 1, "Q" + std::to_string(i),
                                              type == nuv::kTypeClosed ? 1 + next(shape.maxResponses) : 0);
    question->m_multiple = next(2) == 1;
    question->m_semiOpen = next(3) == 0;
    question->m_allowDK = next(2) == 1;
    question->m_dateKind = static_cast<std::int16_t>(next(3));
    question->SetLongCaption(1036, std::string(static_cast<std::size_t>(next(shape.maxCaption)), 'w'));
  }
  CGenerationSettings settings;
  int perColumn = next(12);
  if (perColumn != 0 && perColumn < shape.minPerColumn) perColumn = shape.minPerColumn;
  settings.SetGenerationMaxResponses(static_cast<std::int16_t>(perColumn));
  settings.SetResolution(shape.resolution);
  // With one response per column the no-answer response follows the other-specify
  // combo at the response width: a combo wider than a response would be overlapped.
  settings.SetGenerationControlWidth(GenerationCombo, settings.GetGenerationControlWidth(GenerationResponse));
  int g = q.AddScreenGroupFromSettings(settings);
  int pageWidth = 0, pageHeight = 0;
  ASSERT_EQ(std::sscanf(shape.resolution, "%dx%d", &pageWidth, &pageHeight), 2);
  pageWidth *= 15;  // twips
  pageHeight *= 15;
  CScreenGeneration gen(&q, heights);
  gen.GenerateAll();
  const CScreenGroup& group = q.GetScreenGroup(g);
  ASSERT_EQ(group.GetScreensCount(), 30) << "seed " << seed;
  for (int k = 0; k < 30; ++k) {
    const CEcran& screen = q.GetEcran(group.GetScreenIndex(k));
    std::vector<CRectDouble> rects;
    for (int e = 0; e < screen.GetNbreElement(); ++e) {
      const CElement& el = *screen.GetAdrElement(e);
      const CRectDouble& r = el.m_rect;
      ASSERT_EQ(el.GetCodeQuestion(), k + 1) << "seed " << seed;
      ASSERT_GE(r.GetLeft(), 0) << "seed " << seed;
      ASSERT_GE(r.GetTop(), 0) << "seed " << seed;
      ASSERT_GT(r.m_height, 0) << "seed " << seed;
      if (insidePage) {
        ASSERT_LE(r.GetRight(), pageWidth) << "seed " << seed << " screen " << k << " element " << e;
        ASSERT_LE(r.GetBottom(), pageHeight) << "seed " << seed << " screen " << k << " element " << e;
      }
      for (std::size_t o = 0; o < rects.size(); ++o)
        ASSERT_FALSE(Overlap(rects[o], r))
            << "seed " << seed << " screen " << k << " element " << e << " kind " << el.GetType() << " at "
            << r.GetLeft() << "," << r.GetTop() << " " << r.m_width << "x" << r.m_height << " over element " << o
            << " at " << rects[o].GetLeft() << "," << rects[o].GetTop() << " " << rects[o].m_width << "x"
            << rects[o].m_height;
      rects.push_back(r);
    }
  }
}

int SeedCount() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? std::atoi(env) : 10;
}

}  // namespace

// The layout never looks at the page: one column of 25 responses runs below
// 600 pixels and one row of them far past 800. So any questionnaire gets the
// invariants that always hold: position, height and no overlaps.
TEST(GroupGeneration, SeededQuestionnairesKeepTheInvariants) {
  const SeededShape any{25, 300, 0, "800x600"};
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    CheckSeededScreens(any, static_cast<std::uint32_t>(seed), false);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Questionnaires the page can hold: at most 10 items per question in at most 3
// columns of 3000 twips (plus the other-specify combo box right of the last
// one), short captions, a 1024 x 768 page: every rectangle lies inside it.
TEST(GroupGeneration, SeededQuestionnairesThatFitStayInsideThePage) {
  const SeededShape fitting{8, 60, 4, "1024x768"};
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    CheckSeededScreens(fitting, static_cast<std::uint32_t>(seed), true);
    if (::testing::Test::HasFatalFailure()) return;
  }
}
