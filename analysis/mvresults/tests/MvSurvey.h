// A survey database for the multivariate and test windows: the common
// fixture questionnaire plus a closed question B of four responses, with
// seeded interviews answering S (3 responses), B, the multiple M and the
// number N, some of them left unanswered.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/data/DBSources.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/variables/Recodages.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"

namespace zizuzoz::test {

inline constexpr int kQuestionB = 20, kNumber2 = 21, kNumber3 = 22;

// A study over a survey database through the data access.
class CMvEtude : public CTestEtude {
 public:
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &storedRecodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override {
    return std::make_unique<CDBReponses>(*this, m_databasePath, false);
  }
  // The interview-level question of that code.
  CQuestionAna* Find(std::int32_t code) {
    for (int i = 0; i < GetQuestionCount(); ++i) {
      CQuestionAna* q = GetQuestionAt(i);
      if (q->GetCodeQuestion() == code && !q->m_loopFlag && q->GetValueCount() == 0 && GetQuestionLevelIndex(*q) == 0)
        return q;
    }
    return nullptr;
  }
  std::vector<std::unique_ptr<CRecodage>> storedRecodes;
};

struct SMvAnswer {
  int single = -1;  // response position, -1: none
  int b = -1;
  double number = -999999.99;
  double n2 = -999999.99, n3 = -999999.99;
};

// `dependence` in [0, 1]: the share of interviews whose B follows their S.
// `unusedSingle` and `unusedB`, when not -1, are response positions no interview gives.
inline void WriteMvSurvey(const std::string& path, unsigned seed, int interviews, double dependence,
                          std::vector<SMvAnswer>& answers, int unusedSingle = -1, int unusedB = -1) {
  using I = nuvtest::SurveyIds;
  auto q = nuvtest::MakeSurvey();
  nuvtest::AddElement(*q, kQuestionB, nuv::kElementQuestion, nuv::kTypeClosed, 1, "B", 4);
  nuvtest::AddElement(*q, kNumber2, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "N2");
  nuvtest::AddElement(*q, kNumber3, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "N3");
  // Response captions in both languages, so the tables show them whatever the display language.
  for (std::int32_t id : {I::kSingle, kQuestionB}) {
    CQuestion* question = nullptr;
    ASSERT_TRUE(q->FindQuestionById(id, question));
    for (std::size_t r = 0; r < question->GetModalites().size(); ++r)
      for (std::uint32_t language : {1036u, 2057u})
        question->GetModalites()[r]->SetShortCaption(language,
                                                     question->GetShortcut() + " r" + std::to_string(r + 1));
  }
  auto store = nuvtest::MakeSurveyFile(path, *q);
  const CQuestion* single = nullptr;
  const CQuestion* b = nullptr;
  ASSERT_TRUE(q->FindQuestionById(I::kSingle, single));
  ASSERT_TRUE(q->FindQuestionById(kQuestionB, b));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(q.get());
    m.Creer(i);
    CMasqueSaisie::ErrorPtr e;
    SMvAnswer a;
    if (rng() % 10) {
      a.single = static_cast<int>(rng() % 3);
      if (a.single == unusedSingle) a.single = (a.single + 1) % 3;
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false,
                                           {single->GetModalite(a.single).GetCode()}, e));
    }
    if (rng() % 10) {
      a.b = unit(rng) < dependence && a.single >= 0 ? a.single : static_cast<int>(rng() % 4);
      if (a.b == unusedB) a.b = (a.b + 1) % 4;
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(kQuestionB, {}), false, {b->GetModalite(a.b).GetCode()}, e));
    }
    if (rng() % 4) {
      a.number = static_cast<double>(rng() % 500) + (a.single >= 0 ? 100.0 * a.single : 0);
      const int slot = m.FindResponse(I::kNumber, {});
      ASSERT_TRUE(m.StockerReponseNumerique(slot, std::to_string(static_cast<int>(a.number)), true, e));
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
    // N2 and N3 explain N, with noise; N3 is sometimes missing.
    a.n2 = static_cast<double>(rng() % 50);
    if (rng() % 8) a.n3 = static_cast<double>(rng() % 30);
    for (auto [id, value] : {std::pair{kNumber2, a.n2}, std::pair{kNumber3, a.n3}}) {
      if (value < -888888) continue;
      const int slot = m.FindResponse(id, {});
      ASSERT_TRUE(m.StockerReponseNumerique(slot, std::to_string(static_cast<int>(value)), true, e));
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
    answers.push_back(a);
  }
}

}  // namespace zizuzoz::test
