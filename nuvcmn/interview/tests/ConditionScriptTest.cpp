// A routing condition that compares one answer with a literal runs straight
// on the interview; it must hold exactly when the same script run the general
// way holds, for every comparison, answer and form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;

namespace {

// Adds each script to the questionnaire twice, in a plain and a wrapped form, then fills a new
// interview per answer set and expects both forms to give the same truth value. No expected value
// is written down, so the test shows agreement between the two ways, not that either result is
// right.
TEST(ConditionScript, AnAnswerComparedWithALiteralHoldsAsTheGeneralRunSays) {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  const CQuestion* s = nullptr;
  const CQuestion* m = nullptr;
  q->FindQuestionById(SurveyIds::kSingle, s);
  q->FindQuestionById(SurveyIds::kMulti, m);
  // Modality codes go into the scripts as decimal text, so the scripts follow whatever codes the
  // survey fixture gives.
  auto code = [](const CQuestion* question, int k) {
    return std::to_string(question->GetModalite(k).GetCode());
  };
  const std::string s1 = code(s, 0), s2 = code(s, 1), m1 = code(m, 0), m2 = code(m, 1),
                    m3 = code(m, 2);
  const std::vector<std::string> scripts = {"??S?? Has {" + s1 + "}",
                                            "??S?? HasNone {" + s1 + " ; " + s2 + "}",
                                            "??S?? = {" + s2 + "}",
                                            "??S?? <> {" + s2 + "}",
                                            "??S?? Has {NR}",
                                            "??M?? HasAll {" + m1 + " ; " + m2 + "}",
                                            "??M?? HasAndNoOther {" + m1 + " ; " + m2 + "}",
                                            "??M?? HasAllAndNoOther {" + m1 + " ; " + m2 + "}",
                                            "??M?? In {" + m1 + " ; " + m2 + " ; " + m3 + "}",
                                            "??M?? IsIncludedIn {" + m1 + "}",
                                            "??M?? = {" + m2 + " ; " + m1 + "}",
                                            "??M?? Has {}",
                                            "$$N$$ < 20",
                                            "$$N$$ >= 20",
                                            "$$N$$ = 7",
                                            "$$S$$ = " + s2,
                                            "%%S%% = 2",
                                            "??N?? > 5",
                                            "??O?? = 3"};
  // Each script as written (straight) and inside an And (the general run).
  for (const std::string& script : scripts) {
    // The two forms are added back to back, and the index arithmetic below relies on that. "And 1"
    // cannot change the outcome, so the wrapped form must hold exactly when the plain one does.
    nuvtest::AddRouting(*q, SurveyIds::kAfter, CFiltre::kMessage, 0, 11).SetCondition(script);
    nuvtest::AddRouting(*q, SurveyIds::kAfter, CFiltre::kMessage, 0, 11)
        .SetCondition("(" + script + ") And 1");
  }
  // Counted back from the end, because the survey may bring routings of its own. With 19 scripts
  // the last 38 routings belong to this test, and script 3 has its plain form at first + 6 and its
  // wrapped form at first + 7.
  const int first = q->GetNbreFiltre() - 2 * static_cast<int>(scripts.size());
  struct SAnswers {
    // An empty list or an empty n leaves that question unanswered. The third set gives the multi
    // codes in reverse order, and 19.5 lies just under the 20 of the scripts, where rounding would
    // change the result.
    std::vector<std::int32_t> s, m;
    const char* n;
  } cases[] = {
      {{}, {}, ""},
      {{s->GetModalite(0).GetCode()}, {m->GetModalite(0).GetCode()}, "7"},
      {{s->GetModalite(1).GetCode()},
       {m->GetModalite(1).GetCode(), m->GetModalite(0).GetCode()},
       "25"},
      {{nuv::kCodeNoAnswer}, {m->GetModalite(0).GetCode(), m->GetModalite(2).GetCode()}, "19.5"},
  };
  int compared = 0;
  for (const SAnswers& c : cases) {
    CMasqueSaisie e(q.get());
    ASSERT_TRUE(e.Creer(1));
    CMasqueSaisie::ErrorPtr error;
    const int a = e.TrouverCodeQuestion(SurveyIds::kAfter, 2, -1);
    if (!c.s.empty())
      ASSERT_TRUE(e.StockerReponseModalite(e.TrouverCodeQuestion(SurveyIds::kSingle, 2, -1), true,
                                           c.s, error));
    if (!c.m.empty())
      ASSERT_TRUE(e.StockerReponseModalite(e.TrouverCodeQuestion(SurveyIds::kMulti, 2, -1), true,
                                           c.m, error));
    if (*c.n)
      ASSERT_TRUE(e.StockerReponseNumerique(e.TrouverCodeQuestion(SurveyIds::kNumber, 2, -1), c.n,
                                            true, error));
    for (std::size_t k = 0; k < scripts.size(); ++k) {
      const int straight = first + 2 * static_cast<int>(k);
      EXPECT_EQ(e.EstConditionVraie(straight, a), e.EstConditionVraie(straight + 1, a))
          << scripts[k] << " with N '" << c.n << "'";
      ++compared;
    }
  }
  // Guards against loops that compare nothing: 4 answer sets times 19 scripts make 76.
  EXPECT_EQ(compared, 4 * static_cast<int>(scripts.size()));
}

}  // namespace
