// Value routings (types 5 and 18) and read-write scripts store only what the
// question could take from the keyboard: a value past its bounds or its
// decimals, an infinity, a NaN or a code it does not have is refused with the
// engine's entry error, reported to the debug window, and the slot keeps its answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;

namespace {

// Stands in for the debug window and records what the engine reports. Only messages posted as
// kUnknownLanguageOrText are kept; script errors and other messages are dropped, so the size of
// `texts` counts the reported refusals.
class CMessages : public IMasqueDebugWindow {
 public:
  long PostDebugMessage(int message, long, const std::string& text) override {
    if (message == kUnknownLanguageOrText) texts.push_back(text);
    return 0;
  }
  long PostScriptError(const SScriptError&) override { return 0; }
  std::vector<std::string> texts;
};

// Returns the selected codes by value, because GetReponseAModalite fills an output vector; this
// lets two slots be compared in one expression.
std::vector<std::int32_t> Codes(const CReponse& r) {
  std::vector<std::int32_t> codes;
  r.GetReponseAModalite(codes);
  return codes;
}

// Each case runs on a new survey and interview: the target slot gets a known old answer, S is
// answered, the routing from S is applied, then the slot and the debug messages are checked.
TEST(ValueRouting, AValueTheQuestionCannotTakeIsRefusedAndReported) {
  struct SCase {
    int target;
    std::string script;
    // For A the text is not compared: "" only marks the case as accepted, and the codes are
    // checked instead.
    const char* stored;  // nullptr: refused, the old answer kept
    int kind;            // the entry error's kind when refused
    // With 0 decimals, 15 / 10 gives 1.5 and is refused, while 1.5 * 2 gives 3 and is stored.
    int decimals = 2;    // N's decimals (0: whole numbers only)
  };
  // This survey only supplies A's response codes. The cases use them on other surveys, so
  // MakeSurvey must give the same codes on each call.
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  const CQuestion* a = nullptr;
  q->FindQuestionById(SurveyIds::kAfter, a);
  const std::string first = std::to_string(a->GetModalite(0).GetCode());
  // N: 0..1000 with 2 decimals; A: two responses; O: open.
  const SCase cases[] = {
      {SurveyIds::kNumber, "7", "7", 0},
      {SurveyIds::kNumber, "1.25", "1.25", 0},
      {SurveyIds::kNumber, "1001", nullptr, 5},
      {SurveyIds::kNumber, "-1", nullptr, 4},
      {SurveyIds::kNumber, "1.234", nullptr, 13},
      {SurveyIds::kNumber, "Pow(10, 400)", nullptr, 3},
      {SurveyIds::kNumber, "-Pow(10, 400)", nullptr, 3},
      {SurveyIds::kNumber, "Pow(-1, 0.5)", nullptr, 3},
      {SurveyIds::kNumber, "\"12,5\"", "12.5", 0},
      {SurveyIds::kNumber, "\"douze\"", nullptr, 3},
      {SurveyIds::kAfter, "{" + first + "}", "", 0},
      {SurveyIds::kAfter, "{999}", nullptr, 18},
      {SurveyIds::kAfter, "{" + first + " ; " + first + "}", "", 0},  // a set holds a code once
      {SurveyIds::kAfter, "1.5", nullptr, 18},
      {SurveyIds::kAfter, "Pow(10, 400)", nullptr, 18},
      {SurveyIds::kDate, "Pow(10, 400)", nullptr, 9},
      {SurveyIds::kNumber, "Pow(10, -7)", nullptr, 13},  // written 1e-07, no point
      {SurveyIds::kNumber, "1.23456789", nullptr, 13, 0},
      {SurveyIds::kNumber, "15 / 10", nullptr, 13, 0},
      {SurveyIds::kNumber, "\"12,5\"", nullptr, 13, 0},
      {SurveyIds::kNumber, "\"1.5e1\"", "1.5e1", 0, 0},
      {SurveyIds::kNumber, "1.5 * 2", "3", 0, 0},
      {SurveyIds::kNumber, "12", "12", 0, 0},
      {SurveyIds::kNumber, "0.25", nullptr, 13, 1},
      {SurveyIds::kNumber, "2.5", "2.5", 0, 1},
  };
  // Both value routing types go through the same table; they differ only in the state expected
  // after a value is accepted.
  for (bool hide : {false, true}) {
    for (const SCase& c : cases) {
      std::unique_ptr<CQuestionnaire> survey = nuvtest::MakeSurvey();
      CQuestion* number = nullptr;
      survey->FindQuestionById(SurveyIds::kNumber, number);
      number->m_length = static_cast<std::int16_t>(c.decimals);
      // The survey owns the routing, and the returned reference allows its script to be set after
      // it has been added.
      CFiltre& f = nuvtest::AddRouting(*survey, SurveyIds::kSingle,
                                       hide ? CFiltre::kValeurEtCacher : CFiltre::kSpecifierValeur,
                                       c.target);
      f.SetValueIfTrue(c.script);
      CMessages debug;
      CMasqueSaisie m(survey.get());
      m.SetDebugWindow(&debug);
      ASSERT_TRUE(m.Creer(1));
      const int s = m.TrouverCodeQuestion(SurveyIds::kSingle, 2, -1);
      const int t = m.TrouverCodeQuestion(c.target, 2, -1);
      CMasqueSaisie::ErrorPtr error;
      CReponse* slot = m.GetAdrReponse(t);
      // "old" is no number, so a kept answer cannot be mistaken for a stored one. A starts on its
      // second response because the accepted scripts choose the first.
      slot->SetReponse(c.target == SurveyIds::kAfter ? "" : "old");
      if (c.target == SurveyIds::kAfter) slot->SetReponseAModalite({a->GetModalite(1).GetCode()});
      slot->SetState(CReponse::kStored);
      // A copy is needed: `slot` points at the live answer, which the routing may change.
      const CReponse before = *slot;
      // Index 1 is S, since the chapter holds index 0.
      ASSERT_TRUE(m.StockerReponseModalite(
          s, true, {survey->GetQuestion(1).GetModalite(0).GetCode()}, error));
      m.IntegrerFiltre(s, false, 1, false, nullptr, nullptr);
      const CReponse& after = m.GetReponse(t);
      const std::string name = c.script + (hide ? " (hidden)" : "") + ", " + std::to_string(c.decimals) + " decimals";
      if (c.stored) {
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty vector.
        EXPECT_TRUE(debug.texts.empty()) << name << ": " << debug.texts.front();
        if (c.target == SurveyIds::kAfter)
          EXPECT_EQ(Codes(after), std::vector<std::int32_t>{a->GetModalite(0).GetCode()}) << name;
        else
          EXPECT_EQ(after.GetReponse(), c.stored) << name;
        EXPECT_EQ(after.GetState(), hide ? CReponse::kReadOnly : CReponse::kStored) << name;
      } else {
        EXPECT_EQ(after.GetReponse(), before.GetReponse()) << name;
        EXPECT_EQ(Codes(after), Codes(before)) << name;
        EXPECT_EQ(after.GetState(), CReponse::kStored) << name << ": refused, so not hidden";
        const CQuestion* target = nullptr;
        survey->FindQuestionById(c.target, target);
        // This must stop the test on a wrong count, because the next line reads texts[0].
        ASSERT_EQ(debug.texts.size(), 1u) << name;
        // The expected text comes from the engine's own writer, so the case fixes the error kind,
        // not its wording.
        EXPECT_EQ(debug.texts[0], m.WriteErrorMessage(c.kind, t, target)) << name;
      }
    }
  }
}

// The script assigns 5000 to N, whose maximum is 1000. N was never answered, so its text must stay
// empty, with one message reported.
TEST(ValueRouting, AReadWriteScriptCannotStoreAValueTheQuestionRefuses) {
  std::unique_ptr<CQuestionnaire> survey = nuvtest::MakeSurvey();
  // The target is 0 because the script itself names the question it writes to.
  nuvtest::AddRouting(*survey, SurveyIds::kSingle, CFiltre::kScriptNuvra, 0)
      .SetValueIfTrue("??N?? = 5000");
  CMessages debug;
  CMasqueSaisie m(survey.get());
  m.SetDebugWindow(&debug);
  ASSERT_TRUE(m.Creer(1));
  const int s = m.TrouverCodeQuestion(SurveyIds::kSingle, 2, -1);
  const int n = m.TrouverCodeQuestion(SurveyIds::kNumber, 2, -1);
  CMasqueSaisie::ErrorPtr error;
  ASSERT_TRUE(
      m.StockerReponseModalite(s, true, {survey->GetQuestion(1).GetModalite(0).GetCode()}, error));
  m.IntegrerFiltre(s, false, 1, false, nullptr, nullptr);
  EXPECT_EQ(m.GetReponse(n).GetReponse(), "");
  EXPECT_EQ(debug.texts.size(), 1u);
}

}  // namespace
