// Quotas: the cell tree, an interview's cells, full cells and screen-outs,
// the script's quota functions and the designer's own engine.
#include <gtest/gtest.h>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueSaisieLocal.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/script/MasqueLanguage.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

// Indexes into `cells`, in the order AddQuota filled it. kFirst to kThird are responses of S; kLow
// and kHigh are N's cells nested under S's first response.
enum { kFirst, kSecond, kThird, kLow, kHigh };

struct QuotaTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CQuota quota;
  std::vector<int> cells;
  // Members are built in this order and destroyed in reverse. The engine takes the raw
  // questionnaire pointer, so `q` must come before it, and the quota handed over in SetUp outlives
  // it.
  CMasqueSaisie m{q.get()};

  void SetUp() override {
    nuvtest::AddQuota(quota, *q, 2, &cells);
    ASSERT_TRUE(m.Creer(1));
    m.SetQuota(&quota);
  }
  // The slot is looked up in `m`. It also serves other engines built on the same questionnaire, as
  // their slots are laid out alike.
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  std::int32_t Code(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  int Cell(int which) { return cells[static_cast<std::size_t>(which)]; }
  // Walks to the question and answers it.
  void AnswerAt(CMasqueSaisie& e, int id, std::vector<std::int32_t> codes, const std::string& text = "") {
    // The slot comes from the engine passed in, which need not be `m`. Nothing is walked when that
    // engine already stands on it. A failing ASSERT here leaves only this helper, and the calling
    // test goes on.
    int s = e.TrouverCodeQuestion(id, 2, -1);
    while (e.m_currentPosition != s) ASSERT_TRUE(e.Avancer()) << "never reached " << id;
    Err err;
    // An empty code list selects the numeric answer, so `text` counts only then.
    if (!codes.empty()) ASSERT_TRUE(e.StockerReponseModalite(s, true, codes, err));
    else ASSERT_TRUE(e.StockerReponseNumerique(s, text, true, err));
  }
  // Compiles and runs a script as if placed at kAfter, with `m` behind the host. Failures come
  // back as text, "error N" from compiling and "run error N" from running, so a comparison with an
  // expected value shows which step failed.
  std::string Run(const std::string& text) {
    CMasqueLanguage lang(q.get(), SurveyIds::kAfter);
    CMasqueScriptHost host(m, Slot(SurveyIds::kAfter));
    lang.SetHost(&host);
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    if (!lang.Compile(text, 1, script, false, code, start, length)) return "error " + std::to_string(code);
    CTokenRunValue v;
    if (!lang.Run(script, v, code, start, length)) return "run error " + std::to_string(code);
    return v.GetValueAsString();
  }
};

// Ids come from the additions and are not the tokens: the cell of S's first response has token
// 100, and its two children on N have 110 and 111.
TEST_F(QuotaTest, NodesAreFoundByTheIdsTheirAdditionGave) {
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(quota.GetResponse(Cell(kFirst))->GetToken(), 100);
  EXPECT_EQ(quota.GetResponse(Cell(kHigh))->GetToken(), 111);
  EXPECT_EQ(quota.GetQuestions().GetQuestionCount(), 1);
  EXPECT_EQ(quota.GetResponse(Cell(kFirst))->GetSubQuestions().GetQuestion(0)->GetQuestionShortcut(), "N");
  // Unknown parents are refused, and a group takes responses but no questions.
  EXPECT_EQ(quota.AddResponse(9999, CQuotaResponse()), 0);
  EXPECT_EQ(quota.AddQuestion(9999, std::make_unique<CQuotaQuestion>()), 0);
  // As a parent, 0 stands for the quota itself; as a result, it means the addition was refused.
  int mq = quota.AddQuestion(0, std::make_unique<CQuotaQuestion>());
  CQuotaResponseGroup group;
  group.SetName("deux premiers");
  int g = quota.AddResponse(mq, group);
  ASSERT_GT(g, 0);
  CQuotaResponse member;
  member.SetResponseId(7);
  EXPECT_GT(quota.AddResponse(g, member), 0);
  EXPECT_EQ(quota.AddQuestion(g, std::make_unique<CQuotaQuestion>()), 0);
  // A group matches as soon as one of its members is among the codes: 7 is in {3, 7} but not in
  // {3}.
  EXPECT_TRUE(quota.GetResponse(g)->Matches({3, 7}, ""));
  EXPECT_FALSE(quota.GetResponse(g)->Matches({3}, ""));
  // A copy is a tree of its own with the same ids.
  CQuota copy = quota;
  EXPECT_NE(copy.GetResponse(g), quota.GetResponse(g));
  EXPECT_EQ(copy.GetResponse(Cell(kLow))->GetToken(), 110);
}

// The last argument of GetCategoryForInterview decides whether a partial path is accepted. With
// S's first response and no N, the partial call gives kFirst and the whole one returns false. S's
// second response has no nested question, so its single cell is already complete.
TEST_F(QuotaTest, AnInterviewFallsInTheCellsOfItsAnswers) {
  struct Case {
    int single;        // S's response (-1: not answered)
    const char* number;  // N's answer ("": not answered)
    std::vector<int> expected;
    bool complete;
  };
  const Case cases[] = {
      {0, "12", {kFirst, kLow}, true},   {0, "50", {kFirst, kHigh}, true}, {1, "12", {kSecond}, true},
      {0, "", {kFirst}, false},          {-1, "12", {}, false},
  };
  for (const Case& c : cases) {
    // Starting the interview again drops the previous row's answers.
    ASSERT_TRUE(m.Creer(1));
    Err e;
    if (c.single >= 0) {
      ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, c.single)}, e));
    }
    if (*c.number) {
      ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), c.number, true, e));
    }
    CQuotaCategory partial, whole;
    EXPECT_EQ(quota.GetCategoryForInterview(m, partial, true), !c.expected.empty());
    EXPECT_EQ(quota.GetCategoryForInterview(m, whole, false), !c.expected.empty() && c.complete);
    std::vector<int> want;
    for (int w : c.expected) want.push_back(Cell(w));
    EXPECT_EQ(partial.m_cells, want) << c.single << " " << c.number;
    EXPECT_EQ(partial.m_complete, c.complete);
  }
}

// A cell is full once its completes reach the maximum. What is left stops at 0 even when exceeded:
// 3 completes for a maximum of 2 give 0, not -1. Allowing over-quota changes only the full flag,
// as a cell with 2 of 2 has 0 left but is not full. Without a target, the room stays at the
// largest 32-bit integer after 500 completes.
TEST_F(QuotaTest, TargetsDecideWhenACellIsFull) {
  struct Case {
    CQuotaTarget maximum;
    std::int32_t completed;
    bool overQuota;
    std::int32_t available;
    bool full;
  };
  // The quota's maximum is 10: 30% is 3 completes.
  const Case cases[] = {
      {{2, -1.0, CQuotaTarget::kCount}, 1, false, 1, false},
      {{2, -1.0, CQuotaTarget::kCount}, 2, false, 0, true},
      {{2, -1.0, CQuotaTarget::kCount}, 3, false, 0, true},
      {{2, -1.0, CQuotaTarget::kCount}, 2, true, 0, false},
      {{-1, 30.0, CQuotaTarget::kPercentage}, 2, false, 1, false},
      {{-1, 30.0, CQuotaTarget::kPercentage}, 3, false, 0, true},
      {{2147483647, 2147483647.0, CQuotaTarget::kNone}, 500, false, 2147483647, false},
  };
  for (const Case& c : cases) {
    CQuotaResponse* r = quota.GetResponse(Cell(kSecond));
    // All three fields are rewritten for each row, so no row depends on the one before.
    r->m_maximum = c.maximum;
    r->m_counts.m_completed = c.completed;
    r->m_allowOverQuota = c.overQuota;
    EXPECT_EQ(quota.Available(Cell(kSecond)), c.available) << c.maximum.m_kind << " " << c.completed;
    EXPECT_EQ(quota.IsFull(Cell(kSecond)), c.full) << c.maximum.m_kind << " " << c.completed;
  }
}

// One complete is added to the quota's own total and to each cell on the path: 70 leads through
// kFirst to kHigh, while kLow stays at 0.
TEST_F(QuotaTest, CompletesAreCountedInEveryCellOfTheInterview) {
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 0)}, e));
  ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), "70", true, e));
  CQuotaCategory category;
  ASSERT_TRUE(quota.GetCategoryForInterview(m, category, false));
  quota.AddCompleteInterview(category);
  EXPECT_EQ(quota.m_counts.m_completed, 1);
  EXPECT_EQ(quota.GetResponse(Cell(kFirst))->m_counts.m_completed, 1);
  EXPECT_EQ(quota.GetResponse(Cell(kHigh))->m_counts.m_completed, 1);
  EXPECT_EQ(quota.GetResponse(Cell(kLow))->m_counts.m_completed, 0);
  // The only complete so far lies in this cell, 1 of 1. Measured against the cell's maximum of 2,
  // it would read 50.
  EXPECT_DOUBLE_EQ(quota.GetResponse(Cell(kFirst))->m_achievedPercentage, 100.0);
  EXPECT_EQ(quota.ToDo(), 9);
}

TEST_F(QuotaTest, AnAnswerInAFullCellScreensTheInterviewOut) {
  // The cell's maximum is 2, so it is full before this interview answers.
  quota.GetResponse(Cell(kFirst))->m_counts.m_completed = 2;
  AnswerAt(m, SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  // Storing the answer succeeds; the refusal comes with the next step forward. It reports the full
  // cell's token, puts the position past the last slot and marks the later questions as not asked.
  EXPECT_FALSE(m.Avancer());
  EXPECT_EQ(m.GetScreenOut(), 100);
  EXPECT_FALSE(m.IsIncomplete());
  EXPECT_EQ(m.m_currentPosition, m.GetNbreReponse());
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetState(), CReponse::kNotAsked);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kAfter)).GetState(), CReponse::kNotAsked);

  // Back to S with another answer: no longer screened out, the walk goes on.
  m.ReculerUpTo(Slot(SurveyIds::kSingle));
  EXPECT_EQ(m.GetScreenOut(), -1);
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 1)}, e));
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
  // Going back also undoes the not-asked marks, otherwise the walk could not stop at M again.
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetState(), CReponse::kNotReached);
}

// S's first response still has room, so the walk passes S. Only the answer 20 to N leads into the
// full kLow, and the screen-out carries its token, 110, not the parent's 100.
TEST_F(QuotaTest, ANestedCellScreensOutAtItsOwnQuestion) {
  quota.GetResponse(Cell(kLow))->m_counts.m_completed = 1;
  AnswerAt(m, SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  AnswerAt(m, SurveyIds::kNumber, {}, "20");
  EXPECT_FALSE(m.Avancer());
  EXPECT_EQ(m.GetScreenOut(), 110);
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kOpen)).GetState(), CReponse::kNotAsked);
}

TEST_F(QuotaTest, AnInactiveQuotaSteersNothing) {
  quota.SetActive(false);
  // Five completes for a maximum of 2 would screen out if the quota were active.
  quota.GetResponse(Cell(kFirst))->m_counts.m_completed = 5;
  AnswerAt(m, SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
  EXPECT_TRUE(m.Avancer());
  EXPECT_EQ(m.GetScreenOut(), -1);
}

TEST_F(QuotaTest, CountingCompletesFillsTheCellsOfLaterInterviews) {
  // Five interviews all answering S's first response: two fit its cell.
  int written = 0, screenedOut = 0;
  for (int i = 0; i < 5; ++i) {
    CMasqueSaisie e(q.get());
    ASSERT_TRUE(e.Creer(100 + i + 1));
    e.SetQuota(&quota);
    AnswerAt(e, SurveyIds::kSingle, {Code(SurveyIds::kSingle, 0)});
    // Other questions are passed unanswered, but N needs a value: without it the whole category
    // asked for below would be refused. When S's cell is full, the first step already fails and
    // the loop body never runs.
    while (e.Avancer()) {
      Err err;
      if (e.m_currentPosition == Slot(SurveyIds::kNumber)) {
        ASSERT_TRUE(e.StockerReponseNumerique(e.m_currentPosition, "60", true, err));
      }
    }
    // A screened-out interview must leave before the counting, or it would add to the cell that
    // refused it.
    if (e.IsScreenedOut()) {
      ++screenedOut;
      continue;
    }
    CQuotaCategory category;
    ASSERT_TRUE(quota.GetCategoryForInterview(e, category, false));
    quota.AddCompleteInterview(category);
    ++written;
  }
  EXPECT_EQ(written, 2);
  EXPECT_EQ(screenedOut, 3);
  EXPECT_EQ(quota.GetResponse(Cell(kFirst))->m_counts.m_completed, 2);
  EXPECT_TRUE(quota.IsFull(Cell(kFirst)));
}

TEST_F(QuotaTest, APrefilledQuotaQuestionIsPassedWithState6AndChecked) {
  Err e;
  int s = Slot(SurveyIds::kSingle);
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {Code(SurveyIds::kSingle, 1)}, e));
  // The prefill mark makes the walk pass S without stopping, while its codes are kept.
  m.GetAdrReponse(s)->m_prefill = 1;
  ASSERT_TRUE(m.Avancer());
  EXPECT_EQ(m.m_currentPosition, Slot(SurveyIds::kMulti));
  EXPECT_EQ(m.GetReponse(s).GetState(), CMasqueSaisie::kSkippedQuota);
  EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{Code(SurveyIds::kSingle, 1)});

  // A fresh walk never stops there; a full cell screens out at once.
  m.ReculerUpTo(s);
  EXPECT_EQ(m.GetReponse(s).GetState(), CMasqueSaisie::kSkippedQuota);
  EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{Code(SurveyIds::kSingle, 1)});
  // With a maximum of 0 the cell is full at 0 completes, so the first step forward screens out
  // with token 101. The quota set in SetUp stays in place across Creer.
  quota.GetResponse(Cell(kSecond))->m_maximum = {0, -1.0, CQuotaTarget::kCount};
  ASSERT_TRUE(m.Creer(1));
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {Code(SurveyIds::kSingle, 1)}, e));
  m.GetAdrReponse(s)->m_prefill = 1;
  EXPECT_FALSE(m.Avancer());
  EXPECT_EQ(m.GetScreenOut(), 101);
}

TEST_F(QuotaTest, ScriptFunctionsReadTheInterviewsQuota) {
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 0)}, e));
  quota.GetResponse(Cell(kFirst))->m_counts.m_completed = 1;
  quota.m_counts.m_completed = 4;
  const std::pair<std::string, std::string> cases[] = {
      {"AvailableQuota(\"\")", "1"},
      {"AvailableQuota(\"S\")", "1"},
      {"AvailableQuota(\"S=S r2\")", "2147483647"},
      {"AvailableQuota(\"Z\")", "0"},
      {"IsQuotaFullFor(\"S\")", "0"},
      {"QuotaToDo", "6"},
      {"IsQuotaReached()", "0"},
  };
  for (const auto& [script, expected] : cases) EXPECT_EQ(Run(script), expected) << script;
  quota.GetResponse(Cell(kFirst))->m_counts.m_completed = 2;
  EXPECT_EQ(Run("IsQuotaFullFor(\"S\")"), "1");
  EXPECT_EQ(Run("IsQuotaFullFor(\"S=" + std::to_string(Code(SurveyIds::kSingle, 1)) + "\")"), "0");
  // Reached here means that a cell of this interview is full; the quota itself is only at 4 of 10.
  EXPECT_EQ(Run("IsQuotaReached()"), "1");
  m.SetQuota(nullptr);
  EXPECT_EQ(Run("IsQuotaReached()"), "0");
  EXPECT_EQ(Run("AvailableQuota(\"S\")"), "0");
}

TEST_F(QuotaTest, TheDesignersEngineHasItsOwnQuotaAndTestPath) {
  CMasqueSaisieLocal local(q.get());
  ASSERT_NE(local.GetQuota(), nullptr);
  // The engine creates this quota itself, and it starts inactive, so it does not steer a walk
  // until switched on.
  EXPECT_FALSE(local.GetQuota()->IsActive());
  local.UpdateResourcePath(nullptr);
  EXPECT_EQ(local.GetResourcePath(), "./");
  q->GetInternetOptions().ResourceTestPath = "/srv/tests/ressources/";
  local.UpdateResourcePath(nullptr);
  EXPECT_EQ(local.GetResourcePath(), "/srv/tests/ressources/");
  // Through the base class too: the hook is the engine's.
  CMasqueSaisie& base = local;
  q->GetInternetOptions().ResourceTestPath.clear();
  base.UpdateResourcePath(nullptr);
  EXPECT_EQ(local.GetResourcePath(), "./");
  // A copied engine must get a quota of its own, or changes made through one would show in the
  // other.
  CMasqueSaisieLocal copy = local;
  EXPECT_NE(copy.GetQuota(), local.GetQuota());
}

}  // namespace
