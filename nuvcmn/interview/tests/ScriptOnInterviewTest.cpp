/*
 * Runs short scripts against a survey interview whose answers are already stored, and compares the
 * resulting text or compile error code with the expected one. The fixture builds the questionnaire
 * and the interview before each of its tests, and its Run helper binds a language object to both
 * through a host, then compiles and executes. Stored answers therefore decide the expected values,
 * so changing SetUp changes the results below. The last test needs only a questionnaire and asks
 * the language for type names directly.
 */
#include <gtest/gtest.h>

#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/script/MasqueLanguage.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

struct ScriptOnInterview : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  // Declared after q because it is built from q's pointer; the reverse order of destruction also
  // ends it before the questionnaire goes.
  CMasqueSaisie m{q.get()};
  void SetUp() override {
    ASSERT_TRUE(m.Creer(42));
    m.SetAgentName("Alice");
    Err e;
    ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Code(SurveyIds::kSingle, 1)}, e));
    ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), "12", true, e));
    ASSERT_TRUE(m.StockerReponseOuverte(Slot(SurveyIds::kOpen), "bonjour", true, e));
    ASSERT_TRUE(m.StockerReponseDate(Slot(SurveyIds::kDate), "2021-07-14", true, e));
    // Only the second loop item gets an answer, which is why Size(LQ) is later 1 in this slot and
    // 0 in InLoop(0).
    int lq2 = InLoop(1);
    ASSERT_TRUE(m.StockerReponseModalite(lq2, true, {Code(SurveyIds::kInLoop, 0)}, e));
  }
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  int InLoop(int k) {
    return m.FindResponse(SurveyIds::kInLoop, {Code(SurveyIds::kLoop, k)});
  }
  // k counts from zero, while the script's %%S%% counts from one: the answer stored with index 1
  // reads back as 2.
  std::int32_t Code(int id, int k) {
    const CQuestion* question;
    q->FindQuestionById(id, question);
    return question->GetModalite(k).GetCode();
  }
  // Failures come back as text, so comparing the result with an expected value also proves that
  // the script compiled and ran. compileError is written only when compilation fails.
  std::string Run(const std::string& text, int contextId, int position, bool rw = false, int* compileError = nullptr) {
    std::unique_ptr<CMasqueLanguage> lang = rw ? std::make_unique<CMasqueRWLanguage>(q.get(), contextId)
                                               : std::make_unique<CMasqueLanguage>(q.get(), contextId);
    CMasqueScriptHost host(m, position);
    lang->SetHost(&host);
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    if (!lang->Compile(text, 1, script, false, code, start, length)) {
      if (compileError) *compileError = code;
      return "error " + std::to_string(code);
    }
    CTokenRunValue v;
    if (!lang->Run(script, v, code, start, length)) return "run error " + std::to_string(code);
    return v.GetValueAsString();
  }
};

TEST_F(ScriptOnInterview, QuestionsGiveTheirAnswers) {
  std::string s2 = std::to_string(Code(SurveyIds::kSingle, 1));
  std::string item2 = std::to_string(Code(SurveyIds::kLoop, 1));
  // One stored answer reads three ways: a braced set, a bare code and a rank. M was never
  // answered, so it gives an empty set, and a true comparison prints as 1.
  const std::pair<std::string, std::string> cases[] = {
      {"??S??", "{" + s2 + "}"},
      {"$$S$$", s2},
      {"%%S%%", "2"},
      {"N * 2", "24"},
      {"??O?? + \"!\"", "bonjour!"},
      {"Year(D)", "2021"},
      {"^S^.Shortcut", "S"},
      {"??M??", "{}"},
      {"ResponseText(\"S\")", "S r2"},
      {"AgentName + \" \" + Format(Seed, \"0\")", "Alice 42"},
      {"??LQ|L=" + item2 + "?? = {" + std::to_string(Code(SurveyIds::kInLoop, 0)) + "}", "1"},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(Run(text, -1, -1), result) << text;
}

TEST_F(ScriptOnInterview, LoopItemsComeFromTheContextSlot) {
  int lq2 = InLoop(1);
  EXPECT_EQ(Run("CI(1)", SurveyIds::kInLoop, lq2), std::to_string(Code(SurveyIds::kLoop, 1)));
  EXPECT_EQ(Run("Size(LQ)", SurveyIds::kInLoop, lq2), "1");
  EXPECT_EQ(Run("Size(LQ)", SurveyIds::kInLoop, InLoop(0)), "0");
  EXPECT_EQ(Run("^L^.Item", SurveyIds::kInLoop, lq2), std::to_string(Code(SurveyIds::kLoop, 1)));
  // Outside the loop these are compile errors.
  const std::pair<const char*, int> errors[] = {
      {"^L^.Item", 153}, {"CI(1)", 149}, {"??LQ|S=1??", 151}, {"??S|L=1??", 149}, {"??KN|LL=1??", 148},
      {"??LQ|L=1|L=2??", 150}, {"??C1??", 5}, {"??ZZ??", 4},
  };
  for (auto [text, code] : errors) {
    // Reset for each script, so one that compiles leaves -1 and cannot match an expected code.
    int err = -1;
    Run(text, SurveyIds::kSingle, Slot(SurveyIds::kSingle), false, &err);
    EXPECT_EQ(err, code) << text;
  }
}

TEST_F(ScriptOnInterview, ReadWriteScriptsSetAnswers) {
  // The newline separates two assignments, and a successful run of them yields an empty string.
  EXPECT_EQ(Run("??N?? = 99\n??M?? = {" + std::to_string(Code(SurveyIds::kMulti, 2)) + "}", -1, -1, true), "");
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kNumber)).GetReponse(), "99");
  EXPECT_EQ(m.GetReponse(Slot(SurveyIds::kMulti)).GetCodes(), (std::vector<std::int32_t>{Code(SurveyIds::kMulti, 2)}));
  EXPECT_TRUE(m.IsModified());
  int err = -1;
  Run("CurrentKVC", -1, -1, false, &err);
  EXPECT_EQ(err, 154);
}

TEST(MasqueLanguage, QuestionTypesForTheEditor) {
  auto q = nuvtest::MakeSurvey();
  CMasqueLanguage lang(q.get(), -1);
  EXPECT_EQ(lang.GetQuestionType(q->FindQuestionByShortcut("S")), "numberarray");
  EXPECT_EQ(lang.GetQuestionType(q->FindQuestionByShortcut("N")), "number");
  EXPECT_EQ(lang.GetQuestionType(q->FindQuestionByShortcut("O")), "string");
  EXPECT_EQ(lang.GetQuestionType(q->FindQuestionByShortcut("D")), "date");
  EXPECT_EQ(lang.GetQuestionType(-5), "anything");
}

}  // namespace
