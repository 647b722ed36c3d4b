// The walk order: chapter and loop rotations, change-order routings (type
// 11), and going back or forward in a reordered walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// There is no SetUp here: each test adds its rotations and routings first and then calls Creer, so
// the interview starts with them in place.
struct OrderWalkTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};

  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  std::int32_t Code(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  // Goes from the slot to its question, so slots of one question in different loop items give the
  // same shortcut.
  std::string Shortcut(const CMasqueSaisie& e, int slot) {
    return q->GetQuestion(e.GetReponse(slot).GetQuestionIndex()).GetShortcut();
  }
  CFiltre& AddRouting(int from, std::int16_t type, int to, std::int16_t kind = 10) {
    return nuvtest::AddRouting(*q, from, type, to, kind);
  }
  // Gives every askable slot an answer the slot decides, so two walks over
  // the same questionnaire answer alike whatever their order.
  void Answer(CMasqueSaisie& e, int slot) {
    const CQuestion& question = q->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
    Err err;
    // The response is chosen by slot number modulo the number of responses: slot 7 with 4
    // responses takes index 3. Results are not checked here; tests that need a given answer store
    // it themselves.
    if (question.GetNbreModalite() > 0) {
      e.StockerReponseModalite(slot, true, {question.GetModalite(slot % question.GetNbreModalite()).GetCode()}, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      // The slot number serves as the value; the layout has 31 slots, so it stays small.
      e.StockerReponseNumerique(slot, std::to_string(slot), true, err);
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      e.StockerReponseDate(slot, "2024-03-01", true, err);
    } else {
      e.StockerReponseOuverte(slot, "t" + std::to_string(slot), true, err);
    }
  }
  // The shortcuts asked, answering each; stops after `steps` questions (-1: all).
  std::vector<std::string> Walk(CMasqueSaisie& e, int steps = -1) {
    std::vector<std::string> path;
    // The step count is tested before Avancer is called. The walk therefore stops on the last
    // question it answered instead of moving to one more, and callers rely on that position.
    while ((steps < 0 || static_cast<int>(path.size()) < steps) && e.Avancer()) {
      path.push_back(q->GetQuestion(e.GetReponse(e.m_currentPosition).GetQuestionIndex()).GetShortcut());
      Answer(e, e.m_currentPosition);
    }
    return path;
  }
  // Compares slot by slot, then the position and the walk order. The ASSERT on the count comes
  // first because the loop reads both interviews up to the count of `a`.
  void ExpectSameState(const CMasqueSaisie& a, const CMasqueSaisie& b) {
    ASSERT_EQ(a.GetNbreReponse(), b.GetNbreReponse());
    for (int s = 0; s < a.GetNbreReponse(); ++s) EXPECT_EQ(a.GetReponse(s), b.GetReponse(s)) << "slot " << s;
    EXPECT_EQ(a.m_currentPosition, b.m_currentPosition);
    EXPECT_EQ(a.GetWalkOrder(), b.GetWalkOrder());
  }
};

TEST_F(OrderWalkTest, WithoutRotationsTheWalkOrderIsTheSlotOrder) {
  ASSERT_TRUE(m.Creer(7));
  std::vector<int> order = m.GetWalkOrder();
  // The walk order is indexed by rank and holds slots, so without rotations it maps each number to
  // itself.
  for (int s = 0; s < m.GetNbreReponse(); ++s) EXPECT_EQ(order[static_cast<std::size_t>(s)], s);
}

TEST_F(OrderWalkTest, ARotatedChapterAsksEachOfItsQuestionsOnceInASeededOrder) {
  nuvtest::AddRotations(*q);
  const std::vector<std::string> chapter = {"S", "M", "N", "O", "D"};
  std::set<std::vector<std::string>> orders;
  for (int seed = 1; seed <= 12; ++seed) {
    ASSERT_TRUE(m.Creer(seed));
    std::vector<std::string> path = Walk(m);
    // 5 chapter questions, then LQ and three KN for each of the two items of L, LLQ twice, and A:
    // 5 + 8 + 2 + 1 = 16.
    ASSERT_EQ(path.size(), 5u + 2 * (1 + 3) + 2 + 1) << "seed " << seed;
    std::vector<std::string> first(path.begin(), path.begin() + 5);
    // The rotation stays within the chapter: its five questions come first, each once, in whatever
    // order the seed gives.
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), chapter.begin()));
    orders.insert(first);
    EXPECT_EQ(path.back(), "A");
    // The same seed gives the same walk.
    CMasqueSaisie again(q.get());
    ASSERT_TRUE(again.Creer(seed));
    EXPECT_EQ(Walk(again), path);
  }
  // Twelve seeds must give at least four different orders, so a rotation that ignores the seed
  // fails.
  EXPECT_GT(orders.size(), 3u);
}

TEST_F(OrderWalkTest, AReversedLoopWalksItsItemsFromTheLast) {
  nuvtest::AddRotations(*q);
  ASSERT_TRUE(m.Creer(3));
  int loop = Slot(SurveyIds::kLoop);
  int first = m.DonnerPositionIteration(loop, 0), second = m.DonnerPositionIteration(loop, 1);
  // A rank is a place in the walk, unlike a slot number: the first item keeps the lower slot but
  // comes later.
  EXPECT_GT(m.GetWalkRank(first), m.GetWalkRank(second));
  // Each item's subtree stays whole: the item, LQ, the counter loop and its items.
  EXPECT_EQ(m.GetWalkRank(first), m.GetWalkRank(second) + m.GetReponse(second).GetChildCount() + 1);
  // Reversing the items does not reverse what is inside them: the slot after the item is still the
  // next one walked.
  EXPECT_EQ(m.GetSlotAtRank(m.GetWalkRank(first) + 1), first + 1);
}

TEST_F(OrderWalkTest, TheWalkOrderDoesNotDependOnThePathTaken) {
  nuvtest::AddRotations(*q);
  // S's third response skips the loop L: `b` takes it, `a` does not.
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kLoop, 12).SetModalites(std::to_string(Code(SurveyIds::kSingle, 2)));
  CMasqueSaisie a(q.get()), b(q.get());
  ASSERT_TRUE(a.Creer(5));
  ASSERT_TRUE(b.Creer(5));
  // Taken before a single question is asked, to show that walking and answering leave the order as
  // it was.
  std::vector<int> before = a.GetWalkOrder();
  std::vector<std::string> pathA = Walk(a), pathB;
  while (b.Avancer()) {
    pathB.push_back(Shortcut(b, b.m_currentPosition));
    Err e;
    // `b` gives S its third response to trigger the skip and answers the rest as `a` does.
    if (b.m_currentPosition == b.TrouverCodeQuestion(SurveyIds::kSingle, 2, -1))
      ASSERT_TRUE(b.StockerReponseModalite(b.m_currentPosition, true, {Code(SurveyIds::kSingle, 2)}, e));
    else
      Answer(b, b.m_currentPosition);
  }
  // The paths have to differ, or the equal orders below would prove nothing.
  EXPECT_NE(pathA, pathB);
  EXPECT_EQ(a.GetWalkOrder(), before);
  EXPECT_EQ(a.GetWalkOrder(), b.GetWalkOrder());
  int multi = a.TrouverCodeQuestion(SurveyIds::kMulti, 2, -1);
  EXPECT_EQ(a.GetResponseOrder(multi), b.GetResponseOrder(multi));
}

TEST_F(OrderWalkTest, AChangeOrderRoutingSetsTheOrderOfTheSubQuestions) {
  struct Case {
    std::string script;
    std::vector<std::string> firstFive;
  };
  // The numbers are question ids: 2 to 6 are S, M, N, O and D. Those named come first in the order
  // given and the others follow in questionnaire order, so "{6 ; 5}" gives D, O and then S, M, N.
  const Case cases[] = {
      {"{6 ; 5}", {"D", "O", "S", "M", "N"}},
      {"{4 ; 2 ; 3 ; 5 ; 6}", {"N", "S", "M", "O", "D"}},
      {"{99 ; 3}", {"M", "S", "N", "O", "D"}},  // unknown ids are passed over
      {"{2}", {"S", "M", "N", "O", "D"}},
  };
  for (const Case& c : cases) {
    // The cases share one questionnaire, so the previous case's routing must go before the next is
    // added.
    q->DeleteRoutings();
    AddRouting(-1, CFiltre::kChangeOrdre, SurveyIds::kChapter).SetValueIfTrue(c.script);
    ASSERT_TRUE(m.Creer(1));
    std::vector<std::string> path = Walk(m);
    EXPECT_EQ(std::vector<std::string>(path.begin(), path.begin() + 5), c.firstFive) << c.script;
    // Still the full 16 questions: reordering neither drops nor repeats one.
    EXPECT_EQ(path.size(), 5u + 2 * (1 + 3) + 2 + 1);
  }
}

TEST_F(OrderWalkTest, AChangeOrderOnALoopHoldsInEveryIteration) {
  // Question 9 is the counter loop K and 8 is LQ, so each item of L asks its three KN before LQ.
  AddRouting(SurveyIds::kSingle, CFiltre::kChangeOrdre, SurveyIds::kLoop).SetValueIfTrue("{9 ; 8}");
  ASSERT_TRUE(m.Creer(1));
  std::vector<std::string> path = Walk(m);
  // Skips the 5 chapter questions and takes the 2 x 4 questions of loop L.
  std::vector<std::string> loop(path.begin() + 5, path.begin() + 13);
  EXPECT_EQ(loop, (std::vector<std::string>{"KN", "KN", "KN", "LQ", "KN", "KN", "KN", "LQ"}));
}

TEST_F(OrderWalkTest, AnOrderForAnElementAlreadyWalkedLeavesTheWalkAlone) {
  // From N, inside C1: the chapter has begun, its order stays.
  AddRouting(SurveyIds::kNumber, CFiltre::kChangeOrdre, SurveyIds::kChapter).SetValueIfTrue("{6 ; 5}");
  ASSERT_TRUE(m.Creer(1));
  std::vector<std::string> path = Walk(m);
  EXPECT_EQ(std::vector<std::string>(path.begin(), path.begin() + 5), (std::vector<std::string>{"S", "M", "N", "O", "D"}));
}

TEST_F(OrderWalkTest, GoingBackDropsAnOrderSetAfterThePosition) {
  // S's first response puts the counter loop before LQ in L's items.
  CFiltre& order = AddRouting(SurveyIds::kSingle, CFiltre::kChangeOrdre, SurveyIds::kLoop, 12);
  order.SetValueIfTrue("{9 ; 8}");
  // Ties the routing to S's first response, so answering S otherwise later means the order is not
  // set again.
  order.SetModalites(std::to_string(Code(SurveyIds::kSingle, 0)));
  ASSERT_TRUE(m.Creer(1));
  ASSERT_TRUE(m.Avancer());
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 0)}, e));
  // S is already answered, so the six steps are M, N, O, D and then two KN of the first item.
  std::vector<std::string> path = Walk(m, 6);
  EXPECT_EQ(path.back(), "KN");
  m.ReculerUpTo(Slot(SurveyIds::kSingle));
  EXPECT_TRUE(m.GetRoutingOrder(Slot(SurveyIds::kLoop)).empty());
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 1)}, e));
  // M, N, O and D again, and the fifth step is now LQ: the loop is back in its own order.
  path = Walk(m, 5);
  EXPECT_EQ(path.back(), "LQ");
}

TEST_F(OrderWalkTest, ReculerUpToAndRepositionInAReorderedWalkGiveTheFreshWalk) {
  nuvtest::AddRotations(*q);
  AddRouting(-1, CFiltre::kChangeOrdre, SurveyIds::kLoop).SetValueIfTrue("{9 ; 8}");
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kLinked);
  // Without LLQ, which the routing on S skips, the walk asks 14 questions, so 12 steps still leave
  // some to walk past and come back from.
  for (int steps = 1; steps <= 12; ++steps) {
    ASSERT_TRUE(m.Creer(11));
    CMasqueSaisie fresh(q.get());
    ASSERT_TRUE(fresh.Creer(11));
    Walk(fresh, steps);
    // `fresh` stands at its last question, answered; `m` walks further and comes back.
    Walk(m, steps);
    int position = m.m_currentPosition;
    // Both interviews have the same seed and took the same number of steps, so they must stand on
    // the same slot before `m` goes further.
    ASSERT_EQ(position, fresh.m_currentPosition);
    Walk(m);
    // ReculerUpTo has to remove all that came after `position`, answers and routing effects alike,
    // or the slot comparison with `fresh` fails.
    m.ReculerUpTo(position);
    ExpectSameState(m, fresh);
    EXPECT_EQ(m.GetRoutingOrder(Slot(SurveyIds::kLoop)), fresh.GetRoutingOrder(Slot(SurveyIds::kLoop)));
    // Forward again by go-to, then back by one question.
    ASSERT_TRUE(m.Reposition(Slot(SurveyIds::kAfter)));
    // The go-to passes through the walk again, so S's routing skips LL as it would in an ordinary
    // walk.
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kLinked)).GetState(), CReponse::kSkipped);
    // The answers after `position` were kept: the walk took them again on its way.
    EXPECT_TRUE(m.MoveBackForEntry(m.m_currentPosition));
    // Going back one question from A must not fall all the way to `position`. The condition makes
    // sure that some slot lies between the two.
    if (m.GetWalkRank(Slot(SurveyIds::kAfter)) > m.GetWalkRank(position) + 1) {
      EXPECT_GT(m.GetWalkRank(m.m_currentPosition), m.GetWalkRank(position));
    }
  }
}

TEST_F(OrderWalkTest, ReculerKeepsLaterAnswersAndTheEffectsOfEarlierRoutings) {
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kDate);
  CFiltre& msg = AddRouting(SurveyIds::kMulti, CFiltre::kMessage, 0);
  msg.SetMessage("Attention");
  ASSERT_TRUE(m.Creer(1));
  Walk(m, 4);  // S M N O
  ASSERT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));
  // Unlike ReculerUpTo, this keeps the answers after the target and undoes the routing effects
  // from the target on. Effects of questions before it stay.
  m.Reculer(Slot(SurveyIds::kMulti));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kDate)).GetState(), CReponse::kSkipped);  // from S, before M
  EXPECT_TRUE(m.GetReponse(Slot(SurveyIds::kNumber)).EstTypeReponseLisible());     // kept for display
  EXPECT_TRUE(m.GetRoutingMessages().empty());  // M's pass runs again when the walk moves on
  ASSERT_TRUE(m.Avancer());
  // One message and not two: going back removed the first, and leaving M posted it again.
  EXPECT_EQ(m.GetRoutingMessages().size(), 1u);
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kNumber));
  ASSERT_TRUE(m.Avancer());
  ASSERT_TRUE(m.Avancer());
  // From N the two steps go to O and then over the skipped D into the first item of L.
  EXPECT_EQ(Shortcut(m, m.m_currentPosition), "LQ");  // D stays skipped
}

}  // namespace
