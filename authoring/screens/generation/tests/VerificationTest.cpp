// Each finding produced by an edit after generation, then applied.
#include <gtest/gtest.h>

#include <memory>

#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CScreenGeneration;
using duvodi::CVerifyAction;

namespace {

// Used by the generator in SetUp and by those of the tests, so a regenerated rectangle can be
// compared exactly with a fresh one.
class VerifyHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }

 private:
  platform::ui::CFixedTextMeasurer m_measurer;
};

// Starts each test with one question of each of five sorts and a group of screens already
// generated for them. The tests then edit the questionnaire and look at what no longer agrees.
struct VerifyTest : ::testing::Test {
  CQuestionnaire q;
  VerifyHeights heights;
  int g = -1;
  enum { kS = 1, kM = 2, kN = 3, kO = 4, kD = 5 };

  void SetUp() override {
    q.AddLanguage(std::make_unique<CLanguage>(1036, true));
    q.SetCurrentLanguage(1036);
    nuvtest::AddElement(q, kS, nuv::kElementQuestion, nuv::kTypeClosed, 1, "S", 3);
    nuvtest::AddElement(q, kM, nuv::kElementQuestion, nuv::kTypeClosed, 1, "M", 3)->m_multiple = true;
    nuvtest::AddElement(q, kN, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "N");
    nuvtest::AddElement(q, kO, nuv::kElementQuestion, nuv::kTypeOpen, 1, "O");
    nuvtest::AddElement(q, kD, nuv::kElementQuestion, nuv::kTypeDate, 1, "D");
    g = q.AddScreenGroupFromSettings(CGenerationSettings());
    // This generator ends with SetUp, while the screens live on in the questionnaire. Each test
    // verifies them with a generator of its own.
    CScreenGeneration gen(&q, heights);
    gen.GenerateGroup(*q.GetAdrScreenGroup(g));
  }
  CQuestion* Question(int id) {
    CQuestion* question = nullptr;
    q.FindQuestionById(id, question);
    return question;
  }
  // Searches from the end of the group and skips deleted screens, because a regeneration appends
  // the new screen and leaves the old one in the list, marked as deleted.
  CEcran& ScreenOf(int id) {
    const CScreenGroup& group = q.GetScreenGroup(g);
    for (int i = group.GetScreensCount() - 1; i >= 0; --i) {
      CEcran* s = q.GetAdrEcran(group.GetScreenIndex(i));
      if (!s->IsDeleted() && s->EstPourCodeQuestion(id)) return *s;
    }
    // Records the failure without stopping the test, so a reference still has to be returned; the
    // first screen serves for that.
    ADD_FAILURE() << "no screen for " << id;
    return *q.GetAdrEcran(0);
  }
  // The kinds of the findings collected now.
  std::vector<std::int32_t> Kinds(CScreenGeneration& gen) {
    // Clearing first keeps the findings of an earlier collection out of the result. The new ones
    // stay in the generator, ready for ApplyFindings.
    gen.Findings().clear();
    gen.CollectFindings(*q.GetAdrScreenGroup(g));
    std::vector<std::int32_t> kinds;
    for (auto& f : gen.Findings()) kinds.push_back(f->GetKind());
    return kinds;
  }
  // Deleted elements remain on the screen with a mark, so counting without the test would include
  // them.
  std::vector<std::int16_t> LiveKinds(const CEcran& s) {
    std::vector<std::int16_t> kinds;
    for (int i = 0; i < s.GetNbreElement(); ++i)
      if (!s.GetAdrElement(i)->EstSupprime()) kinds.push_back(s.GetAdrElement(i)->GetType());
    return kinds;
  }
};

}  // namespace

TEST_F(VerifyTest, FreshScreensHaveNoFindingsAndSaySo) {
  CScreenGeneration gen(&q, heights);
  EXPECT_TRUE(Kinds(gen).empty());
  // The answer is prepared before the call, since VerifyGroup shows its message while it runs.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(gen.VerifyGroup(*q.GetAdrScreenGroup(g), {}));
}

TEST_F(VerifyTest, EachEditGivesItsFindingAndTheRepairClearsIt) {
  CScreenGeneration gen(&q, heights);
  // 1: a new question.
  nuvtest::AddElement(q, 6, nuv::kElementQuestion, nuv::kTypeOpen, 1, "New");
  // 2 and 3: a new response of the single and of the multiple question.
  auto response = [&](int id) {
    auto m = std::make_unique<CModalite>(q.NewResponseId(), "added");
    // The code is read before the move, which leaves m empty.
    std::int32_t code = m->GetCode();
    Question(id)->AddModalite(std::move(m));
    return code;
  };
  std::int32_t newSingle = response(kS);
  response(kM);
  // 5: the open question now records; 6: a response of S is gone.
  Question(kO)->m_recording = true;
  // Read before the removal, after which index 0 is another response.
  std::int32_t gone = Question(kS)->GetModalite(0).GetCode();
  Question(kS)->RemoveModalite(0);
  // 7: the numeric question is gone.
  int at = -1;
  q.FindQuestionById(kN, at);
  std::unique_ptr<CQuestion> removed = q.RemoveQuestion(at);
  // The findings do not come in the order of the edits: first the two of S, then M, then the open
  // question, then the new question without a screen, and last the screen whose question is gone.
  EXPECT_EQ(Kinds(gen), (std::vector<std::int32_t>{CVerifyAction::kAddExclusive, CVerifyAction::kDeleteElement,
                                                   CVerifyAction::kAddResponse, CVerifyAction::kAddElement,
                                                   CVerifyAction::kGenerateScreen, CVerifyAction::kDeleteScreen}));
  // For a response to add, the detail is the response's code and the message quotes its caption.
  EXPECT_EQ(gen.Findings()[0]->GetDetail(), newSingle);
  EXPECT_NE(gen.Findings()[0]->GetMessage().find("'added'"), std::string::npos);
  EXPECT_TRUE(gen.ApplyFindings());
  // Collecting again on the repaired screens is the real check: a repair that left something out
  // would show up as a new finding.
  EXPECT_TRUE(Kinds(gen).empty());
  // A repaired response: entry code 2 (position 1 of count 1), below the screen's elements.
  const CEcran& s = ScreenOf(kS);
  const CElement* added = nullptr;
  for (int i = 0; i < s.GetNbreElement(); ++i)
    if (s.GetAdrElement(i)->GetCodeModalite() == newSingle) added = s.GetAdrElement(i);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->m_codeSaisie, "2");
  for (int i = 0; i < s.GetNbreElement(); ++i) {
    if (s.GetAdrElement(i)->GetCodeModalite() == gone) {
      // A removed response's element is marked and not taken out of the screen.
      EXPECT_TRUE(s.GetAdrElement(i)->EstSupprime());
    }
  }
  // The recording is added behind the existing label and entry, which stay as they are.
  EXPECT_EQ(LiveKinds(ScreenOf(kO)), (std::vector<std::int16_t>{kElemLabel, kElemOpen, kElemRecording}));
  EXPECT_EQ(LiveKinds(ScreenOf(6)), (std::vector<std::int16_t>{kElemLabel, kElemOpen}));
}

TEST_F(VerifyTest, KindChangesAndTheComboBox) {
  CScreenGeneration gen(&q, heights);
  Question(kM)->m_multiple = false;  // its check boxes must become exclusive
  // One finding for each of the three responses, since each has its own element.
  EXPECT_EQ(Kinds(gen), (std::vector<std::int32_t>(3, CVerifyAction::kChangeKind)));
  EXPECT_EQ(gen.Findings()[0]->GetNewKind(), kElemSingle);
  ASSERT_TRUE(gen.ApplyFindings());
  EXPECT_TRUE(Kinds(gen).empty());
  Question(kM)->m_multiple = true;
  Question(kM)->GetAdrModalite(1)->SetExclusive(true);
  // After the first repair all three elements are exclusive. Response 1 is now an exclusive
  // response and may stay so, which leaves two to change back.
  EXPECT_EQ(Kinds(gen), (std::vector<std::int32_t>{CVerifyAction::kChangeKind, CVerifyAction::kChangeKind}));
  EXPECT_EQ(gen.Findings()[0]->GetNewKind(), kElemMultiple);
  // A multiple question shown as a combo box: exactly one finding.
  CEcran& m = ScreenOf(kM);
  auto combo = std::make_unique<CElement>(kElemResponseCombo);
  combo->SetCodeQuestion(kM);
  m.AddElement(std::move(combo));
  // The two changes above were never applied, yet only one finding is left: with a combo box on
  // the screen, the question is judged as a whole and not response by response.
  EXPECT_EQ(Kinds(gen), (std::vector<std::int32_t>{CVerifyAction::kChangeKind}));
  EXPECT_EQ(gen.Findings()[0]->GetNewKind(), kElemResponseList);
}

TEST_F(VerifyTest, RankingEntriesAskForTheirRankAndExclusiveElements) {
  CScreenGeneration gen(&q, heights);
  Question(kM)->GetAdrModalite(2)->SetExclusive(true);
  CEcran& m = ScreenOf(kM);
  // The ranking layout: one rank entry for the first response.
  auto rank = std::make_unique<CElement>(kElemRank);
  rank->SetCodeQuestion(kM);
  rank->SetCodeModalite(Question(kM)->GetModalite(0).GetCode());
  m.AddElement(std::move(rank));
  std::vector<std::int32_t> kinds = Kinds(gen);
  // Response 2 lacks a rank entry (8), response 3 the exclusive element (9); the check boxes are stray responses no more.
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], CVerifyAction::kAddRankEntry);
  EXPECT_EQ(kinds[1], CVerifyAction::kAddExclusiveRank);
  // Only selected findings are applied, which keeps any others from altering the screen and the
  // counts below.
  for (auto& f : gen.Findings()) f->SetSelected(f->GetKind() == CVerifyAction::kAddRankEntry || f->GetKind() == CVerifyAction::kAddExclusiveRank);
  ASSERT_TRUE(gen.ApplyFindings());
  std::vector<std::int16_t> live = LiveKinds(ScreenOf(kM));
  // The entry placed by hand and the one added for response 2; the exclusive response 3 gets a
  // button and no rank.
  EXPECT_EQ(std::count(live.begin(), live.end(), kElemRank), 2);
  EXPECT_EQ(std::count(live.begin(), live.end(), kElemNoAnswerButton), 1);
}

TEST_F(VerifyTest, ARegenerationMatchesAFreshGenerationAndHappensOnce) {
  CScreenGeneration gen(&q, heights);
  auto m = std::make_unique<CModalite>(q.NewResponseId(), "x");
  Question(kS)->AddModalite(std::move(m));
  Question(kS)->m_semiOpen = true;
  std::vector<std::int32_t> kinds = Kinds(gen);
  ASSERT_EQ(kinds.size(), 3u);  // the response, the other-specify response, its combo box
  // Marking one finding is enough to rebuild the whole screen, which settles the other two as
  // well.
  gen.Findings()[2]->SetRegenerate(true);
  const int before = q.GetScreenGroup(g).GetScreensCount();
  ASSERT_TRUE(gen.ApplyFindings());
  // The old screen still counts, as it is only marked as deleted, so a single regeneration adds
  // exactly one.
  EXPECT_EQ(q.GetScreenGroup(g).GetScreensCount(), before + 1);  // once, at the end of the group
  EXPECT_TRUE(q.GetEcran(q.GetScreenGroup(g).GetScreenIndex(0)).IsDeleted());
  // The same as a fresh generation of the question.
  CScreenGeneration fresh(&q, heights);
  // The group's own settings are used, because other sizes would give other rectangles.
  fresh.SetSettings(&q.GetAdrScreenGroup(g)->GetGenerationSettings());
  int index = fresh.GenerateQuestionScreen(*Question(kS), false);
  ASSERT_GE(index, 0);
  const CEcran& a = ScreenOf(kS);
  const CEcran& b = q.GetEcran(index);
  // Asserted, since the loop indexes both screens with the count of the first.
  ASSERT_EQ(a.GetNbreElement(), b.GetNbreElement());
  for (int i = 0; i < a.GetNbreElement(); ++i) {
    EXPECT_EQ(a.GetAdrElement(i)->GetType(), b.GetAdrElement(i)->GetType());
    EXPECT_EQ(a.GetAdrElement(i)->m_rect, b.GetAdrElement(i)->m_rect);
    EXPECT_EQ(a.GetAdrElement(i)->m_codeSaisie, b.GetAdrElement(i)->m_codeSaisie);
  }
  EXPECT_TRUE(Kinds(gen).empty());
}

TEST_F(VerifyTest, ScreensOfGoneQuestionsAndChosenRegenerations) {
  CScreenGeneration gen(&q, heights);
  // A screen of labels only: deleted as a whole.
  int index = -1;
  gen.SetSettings(&q.GetAdrScreenGroup(g)->GetGenerationSettings());
  CEcran* labels = gen.NewScreen("Labels", 0, index);
  int y = 150;
  gen.AddLabel(*labels, GenerationLabel, "hello", 0, y, 150);
  // The link is made on both sides: the screen is told its group, and the group lists the screen.
  labels->SetGroup(g);
  q.GetAdrScreenGroup(g)->AddScreen(index);
  EXPECT_EQ(Kinds(gen), (std::vector<std::int32_t>{CVerifyAction::kDeleteScreen}));
  // Regenerating chosen screens: the old one deleted, a new one at the end.
  gen.Findings().clear();
  // The pointer is used again after the regeneration, so adding a screen must not move the
  // existing ones in memory.
  const CEcran* open = &ScreenOf(kO);
  ASSERT_TRUE(gen.RegenerateScreens({open}));
  EXPECT_TRUE(open->IsDeleted());
  // ScreenOf passes over the deleted screen and finds its replacement.
  EXPECT_NE(&ScreenOf(kO), open);
}
