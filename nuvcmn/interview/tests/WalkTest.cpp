/*
 * Walks a small survey with CMasqueSaisie and checks what routings do to the path, the slots and
 * the engine's records. A test adds routings to the questionnaire, answers the question they start
 * from, then calls Avancer, which applies them and moves to the next question to ask. The answer
 * therefore has to be stored before the step. Positions are slots, of which a question inside a
 * loop has one per iteration, while the paths from WalkAll hold question indices. The engine and
 * the tests share one questionnaire, so routings added after Creer still count.
 */
#include <gtest/gtest.h>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// Keeps what the engine reports. Script errors go into both lists, so messages shows the order of
// everything posted and errors adds the details.
struct CRecordingWindow : IMasqueDebugWindow {
  std::vector<int> messages;
  std::vector<SScriptError> errors;
  long PostDebugMessage(int message, long, const std::string&) override {
    messages.push_back(message);
    return 0;
  }
  long PostScriptError(const SScriptError& e) override {
    messages.push_back(kScriptRunTimeError);
    errors.push_back(e);
    return 0;
  }
};

struct WalkTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};

  void SetUp() override { ASSERT_TRUE(m.Creer(42)); }
  // Gives the first slot of a question; for later iterations the search has to start further on,
  // as the loop test does.
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  // k counts from 0. The id must be one the survey holds, because question gets its value from
  // FindQuestionById alone.
  std::int32_t Code(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  CFiltre& AddRouting(int from, std::int16_t type, int to, std::int16_t kind = 10) {
    return nuvtest::AddRouting(*q, from, type, to, kind);
  }
  // Walks to the question and answers it: closed codes, or a text for the other kinds.
  void AnswerAt(int id, std::vector<std::int32_t> codes, const std::string& text = "") {
    while (m.m_currentPosition != Slot(id)) ASSERT_TRUE(m.Avancer()) << "never reached " << id;
    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on. When the
    // question is already current, the loop above makes no step, so it can be answered in place.
    Err e;
    int s = Slot(id);
    if (!codes.empty()) ASSERT_TRUE(m.StockerReponseModalite(s, true, codes, e));
    else if (id == SurveyIds::kNumber) ASSERT_TRUE(m.StockerReponseNumerique(s, text, true, e));
    else ASSERT_TRUE(m.StockerReponseOuverte(s, text, true, e));
  }
  // Starts from the current position, so after some steps it returns just the rest of the path. A
  // question in a loop appears once for each iteration walked.
  std::vector<int> WalkAll() {
    std::vector<int> path;
    while (m.Avancer()) path.push_back(m.GetReponse(m.m_currentPosition).GetQuestionIndex());
    return path;
  }
};

TEST_F(WalkTest, WithoutRoutingsEveryQuestionOfEveryIterationIsAsked) {
  std::vector<int> path = WalkAll();
  // S M N O D, 2 x (LQ + 3 x KN), 2 x LLQ, A
  EXPECT_EQ(path.size(), 5u + 2 * (1 + 3) + 2 + 1);
  EXPECT_EQ(path.front(), q->FindQuestionByShortcut("S"));
  EXPECT_EQ(path.back(), q->FindQuestionByShortcut("A"));
  // WalkAll has already ended on a false; one more call must not start the walk again.
  EXPECT_FALSE(m.Avancer());
}

TEST_F(WalkTest, ClosedConditionKindsDecideTheRouting) {
  std::int32_t r1 = Code(SurveyIds::kMulti, 0), r2 = Code(SurveyIds::kMulti, 1), r3 = Code(SurveyIds::kMulti, 2);
  // Builds the text SetModalites takes, such as "1;2" for the codes 1 and 2, and an empty text for
  // no codes.
  auto list = [](std::vector<std::int32_t> v) {
    std::string s;
    for (auto c : v) s += (s.empty() ? "" : ";") + std::to_string(c);
    return s;
  };
  struct Case {
    // As the rows show, 12 needs one wanted code in the answer, 13 none of them and 14 all of
    // them, with others allowed. 15 refuses an answer with a code outside the wanted ones, and 16
    // needs the same set in either order.
    std::int16_t kind;
    std::vector<std::int32_t> wanted, answer;
    bool applies;
  };
  const Case cases[] = {
      {10, {}, {r1}, true},           {12, {r1, r2}, {r2, r3}, true},  {12, {r1}, {r2}, false},
      {13, {r1}, {r2}, true},         {13, {r1}, {r1}, false},         {14, {r1, r2}, {r1, r2, r3}, true},
      {14, {r1, r2}, {r1}, false},    {15, {r1, r2}, {r1}, true},      {15, {r1}, {r1, r2}, false},
      {16, {r1, r2}, {r2, r1}, true}, {16, {r1, r2}, {r1, r2, r3}, false},
      {0, {r1}, {r1}, true},  // older code for "at least one"
  };
  for (const Case& c : cases) {
    // The questionnaire outlives each case, so the routing of the case before has to go, or both
    // would act on O.
    q->DeleteRoutings();
    ASSERT_TRUE(m.Creer(1));
    AddRouting(SurveyIds::kMulti, CFiltre::kNePasPoser, SurveyIds::kOpen, c.kind).SetModalites(list(c.wanted));
    AnswerAt(SurveyIds::kMulti, c.answer);
    // The first step goes from M to N; the second reaches O, or D when the routing has taken O
    // out.
    ASSERT_TRUE(m.Avancer());
    ASSERT_TRUE(m.Avancer());
    EXPECT_EQ(m.m_currentPosition, c.applies ? Slot(SurveyIds::kDate) : Slot(SurveyIds::kOpen)) << "kind " << c.kind;
    // An unanswered question stays kNotReached even while it is the current one.
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetState(), c.applies ? CReponse::kSkipped : CReponse::kNotReached);
  }
}

TEST_F(WalkTest, NumericConditionKindsUseTheBounds) {
  struct Case {
    // The answer is 50 in each case. Kind 17 applies with a bound of 60 but not 50, so it is a
    // strict less-than. Kind 23 accepts 50 between 40 and 60 and refuses it for 51 to 60, where
    // kind 24 applies instead.
    std::int16_t kind;
    double low, high;
    bool applies;
  };
  const Case cases[] = {
      {17, 60, 0, true}, {17, 50, 0, false}, {18, 50, 0, true}, {19, 49, 0, true}, {20, 51, 0, false},
      {21, 50, 0, true}, {22, 50, 0, false}, {23, 40, 60, true}, {23, 51, 60, false}, {24, 51, 60, true},
      {25, 0, 0, false}, {26, 0, 0, false},  {11, 0, 0, true},
  };
  for (const Case& c : cases) {
    q->DeleteRoutings();
    ASSERT_TRUE(m.Creer(1));
    CFiltre& f = AddRouting(SurveyIds::kNumber, CFiltre::kNePasPoser, SurveyIds::kOpen, c.kind);
    f.SetBornes(c.low, c.high);
    // The script is true for 50, since 50 * 2 = 100, and is set in each case. Kind 17 with bound
    // 50 still does not apply, so that kind goes by its bound; kind 11 goes by the script.
    f.SetCondition("??N?? * 2 = 100");
    AnswerAt(SurveyIds::kNumber, {}, "50");
    // One step is enough: leaving N already marks O as skipped, before the walk gets there.
    ASSERT_TRUE(m.Avancer());
    EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetState() == CReponse::kSkipped, c.applies) << "kind " << c.kind;
  }
}

TEST_F(WalkTest, GoToSkipsAndGoingBackGivesTheFreshWalk) {
  std::int32_t r3 = Code(SurveyIds::kSingle, 2);
  AddRouting(SurveyIds::kSingle, CFiltre::kAllerA, SurveyIds::kAfter, 12).SetModalites(std::to_string(r3));
  AddRouting(SurveyIds::kSingle, CFiltre::kSpecifierValeur, SurveyIds::kNumber).SetValueIfTrue("Size(??S?\?) + 6");
  AnswerAt(SurveyIds::kSingle, {r3});
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kAfter));
  // Questions jumped over by a go-to become kNotAsked, unlike the kSkipped of a question that a
  // routing excludes. N still receives its value although the jump passes it.
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetState(), CReponse::kNotAsked);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "7");

  // Back to S, another answer: the normal path, the value set again.
  m.ReculerUpTo(Slot(SurveyIds::kSingle));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kSingle));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetState(), CReponse::kNotReached);
  Err e;
  // The first response is not the one the go-to waits for, so this time only the value routing
  // applies.
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 0)}, e));
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "7");
}

TEST_F(WalkTest, ReculerUpToAndRepositionMatchAFreshWalk) {
  AddRouting(SurveyIds::kMulti, CFiltre::kNePasPoser, SurveyIds::kDate, 12).SetModalites(std::to_string(Code(SurveyIds::kMulti, 0)));
  AnswerAt(SurveyIds::kSingle, {Code(SurveyIds::kSingle, 1)});
  AnswerAt(SurveyIds::kMulti, {Code(SurveyIds::kMulti, 0)});
  AnswerAt(SurveyIds::kNumber, {}, "12");
  CMasqueSaisie fresh = m;  // the state when N was answered and is current
  AnswerAt(SurveyIds::kOpen, {}, "texte");
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(m.Avancer());
  // O was answered after the copy was taken, yet the slots must equal the copy again: going back
  // clears what came after N.
  m.ReculerUpTo(Slot(SurveyIds::kNumber));
  EXPECT_TRUE(m.EqualData(fresh));
  for (int s = 0; s < m.GetNbreReponse(); ++s) EXPECT_EQ(m.GetReponse(s), fresh.GetReponse(s)) << s;
  EXPECT_EQ(m.m_currentPosition, fresh.m_currentPosition);

  // Forward again by go-to: the routing from M still skips D, and O takes
  // the answer kept for it.
  ASSERT_TRUE(m.Reposition(Slot(SurveyIds::kAfter)));
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kDate)).GetState(), CReponse::kSkipped);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetReponse(), "texte");
  // A skipped question is no valid target. The position stays at the last question, as the next
  // move back shows.
  EXPECT_FALSE(m.Reposition(Slot(SurveyIds::kDate)));
  // From the last question this lands on O, passing the loop questions, which hold no answer, and
  // D, which is skipped.
  EXPECT_TRUE(m.MoveBackForEntry(m.m_currentPosition));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kOpen));
  EXPECT_TRUE(m.MoveBackForEntry(m.m_currentPosition));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kNumber));
  EXPECT_TRUE(m.MoveBackForEntry(m.m_currentPosition));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
}

TEST_F(WalkTest, RoutingsInsideALoopActInTheirOwnIteration) {
  std::int32_t first = Code(SurveyIds::kInLoop, 0);
  AddRouting(SurveyIds::kInLoop, CFiltre::kNePasPoser, SurveyIds::kCounter, 12).SetModalites(std::to_string(first));
  int lq1 = m.TrouverCodeQuestion(SurveyIds::kInLoop, 1, 0);
  // Searching from one slot past the first match finds the same question in the second iteration.
  int lq2 = m.TrouverCodeQuestion(SurveyIds::kInLoop, 1, lq1 + 1);
  while (m.m_currentPosition != lq1) ASSERT_TRUE(m.Avancer());
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(lq1, true, {first}, e));
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.m_currentPosition, lq2);  // the counter loop of the first item is skipped
  // The second iteration gets another response, so its counter loop must be walked: the skip from
  // the first iteration may not carry over.
  ASSERT_TRUE(m.StockerReponseModalite(lq2, true, {Code(SurveyIds::kInLoop, 1)}, e));
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.GetReponse(m.m_currentPosition).GetQuestionIndex(), q->FindQuestionByShortcut("KN"));
}

TEST_F(WalkTest, OtherActionsAreKeptForTheCaller) {
  CFiltre& msg = AddRouting(SurveyIds::kSingle, CFiltre::kMessage, 0);
  msg.SetMessage("Attention");
  // The flag set on the routing has to arrive with the recorded message, where the caller reads
  // it.
  msg.m_blockingMessage = true;
  AddRouting(SurveyIds::kSingle, CFiltre::kRequeteSQL, 0);
  AddRouting(SurveyIds::kSingle, CFiltre::kIgnorerReponses, SurveyIds::kMulti).SetIgnoredReponses("5;6");
  q->AddVersion(std::make_unique<CVersion>(3, "V3"));
  AddRouting(SurveyIds::kSingle, CFiltre::kScenarioCourant, 0).m_versionId = 3;
  AddRouting(SurveyIds::kSingle, CFiltre::kValeurEtCacher, SurveyIds::kOpen).SetValueIfTrue("\"caché\"");
  // A start of -1 makes this a routing of the interview's start, so N holds 5 before S is left. In
  // this script "=" assigns, whereas in a condition it compares.
  AddRouting(-1, CFiltre::kScriptNuvra, 0).SetValueIfTrue("??N?? = 5");
  AnswerAt(SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "5");  // from the start routing
  ASSERT_TRUE(m.Avancer());
  ASSERT_EQ(m.GetRoutingMessages().size(), 1u);
  EXPECT_EQ(m.GetRoutingMessages()[0].text, "Attention");
  EXPECT_TRUE(m.GetRoutingMessages()[0].blocking);
  // Just the SQL request is left for the caller to carry out; the message, version, ignored codes
  // and value have their own places in the engine.
  ASSERT_EQ(m.GetRoutingActions().size(), 1u);
  EXPECT_EQ(m.GetRoutingActions()[0].type, CFiltre::kRequeteSQL);
  EXPECT_EQ(m.GetIgnoredResponses(Slot(SurveyIds::kMulti)), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(m.GetVersion(), 3);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetReponse(), "caché");
  // The hidden question is kReadOnly, with its value stored, and the rest of the walk must not
  // stop on it.
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetState(), CReponse::kReadOnly);
  std::vector<int> rest = WalkAll();
  EXPECT_EQ(std::count(rest.begin(), rest.end(), q->FindQuestionByShortcut("O")), 0);
}

TEST_F(WalkTest, ScriptErrorsReachTheDebugWindow) {
  CRecordingWindow window;
  m.SetDebugWindow(&window);
  // With one code chosen, Size(S) - 1 is 0 and the division fails while the script runs.
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kMulti, 11).SetCondition("1 / (Size(S) - 1)");
  // The name is joined to "SZ" only when the script runs, and no question has that shortcut. This
  // goes out as a plain debug message, so errors holds one entry, not two.
  AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kMulti, 11).SetCondition("ResponseCount(\"S\" + \"Z\")");
  AnswerAt(SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));  // a failing condition is false
  EXPECT_EQ(window.messages, (std::vector<int>{IMasqueDebugWindow::kScriptRunTimeError,
                                               IMasqueDebugWindow::kUnknownShortcutInScript}));
  ASSERT_EQ(window.errors.size(), 1u);
  EXPECT_EQ(window.errors[0].code, 117);
  // Positions count from 1: the third character of the condition is the division sign, hence a
  // length of 1.
  EXPECT_EQ(window.errors[0].position, 3);
  EXPECT_EQ(window.errors[0].length, 1);
}

TEST_F(WalkTest, OnlyTheChosenItemsOfALoopAreWalked) {
  int loop = Slot(SurveyIds::kLoop);
  Err e;
  // Choosing one item before the walk removes one iteration of LQ and its three KN, so 12
  // questions are asked instead of 16. The two LLQ belong to another loop and stay.
  ASSERT_TRUE(m.StockerBoucle(loop, {Code(SurveyIds::kLoop, 1)}, e));
  std::vector<int> path = WalkAll();
  // S M N O D, 1 x (LQ + 3 x KN), 2 x LLQ, A
  EXPECT_EQ(path.size(), 5u + 1 * (1 + 3) + 2 + 1);
}

TEST_F(WalkTest, DebugFlagsAndUnknownLanguagesAreReported) {
  CRecordingWindow window;
  m.SetDebugWindow(&window);
  CFiltre& f = AddRouting(SurveyIds::kSingle, CFiltre::kNePasPoser, SurveyIds::kMulti, 11);
  // 999 is not the code chosen, so the condition is false and M is asked. The debug flag has it
  // reported all the same.
  f.SetCondition("S Has {999}");
  f.m_debugCondition = true;
  AddRouting(SurveyIds::kSingle, CFiltre::kSpecifierLangue, 0).m_languageId = 4242;
  AnswerAt(SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  ASSERT_TRUE(m.Avancer());
  // The messages come in the order in which the routings were added.
  EXPECT_EQ(window.messages, (std::vector<int>{IMasqueDebugWindow::kRoutingScriptDebug,
                                               IMasqueDebugWindow::kUnknownLanguageOrText}));
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
}

TEST_F(WalkTest, AnUnknownScenarioIsReportedAndTheCurrentOneKept) {
  CRecordingWindow window;
  m.SetDebugWindow(&window);
  q->AddVersion(std::make_unique<CVersion>(2, "V2"));
  // A known version is set first, so that keeping it can be told apart from having none.
  m.SetVersion(2);
  AddRouting(SurveyIds::kSingle, CFiltre::kScenarioCourant, 0).m_versionId = 77;
  AnswerAt(SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(window.messages, (std::vector<int>{IMasqueDebugWindow::kUnknownLanguageOrText}));
  EXPECT_EQ(m.GetVersion(), 2);
}

TEST_F(WalkTest, GoToTheEndFinishesTheInterview) {
  // A target of -1 stands for the end of the questionnaire, so the next step finds no question and
  // returns false.
  AddRouting(SurveyIds::kSingle, CFiltre::kAllerAIncomplet, -1);
  AnswerAt(SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  EXPECT_FALSE(m.Avancer());
  EXPECT_TRUE(m.IsIncomplete());
  // The last question is checked because the jump has to cover everything up to the end.
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kAfter)).GetState(), CReponse::kNotAsked);
}

}  // namespace
