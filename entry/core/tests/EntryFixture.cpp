#include "EntryFixture.h"

#include <gtest/gtest.h>

#include "SurveyFixture.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/store/DBStructure.h"

namespace entrytest {

std::unique_ptr<CQuestionnaire> MakeQuestionnaire() { return nuvtest::MakeSurvey(); }

void MakeFile(const std::string& path, CQuestionnaire& q, const std::vector<std::pair<std::string, std::string>>& agents,
              std::vector<std::int32_t>* agentIds) {
  CDBStructure store(path);
  ASSERT_TRUE(store.CreateDatabase(q.GetFileVersion())) << store.GetLastError();
  ASSERT_TRUE(store.DoSaveQuestionnaire(q)) << store.GetLastError();
  ASSERT_TRUE(store.VerifyResponseStructure(q)) << store.GetLastError();
  for (const auto& [surname, first] : agents) {
    std::int32_t id = 0;
    ASSERT_TRUE(store.AddAgent(id, surname, first)) << store.GetLastError();
    if (agentIds) agentIds->push_back(id);
  }
}

std::unique_ptr<CMasqueSaisie> AnsweredInterview(CQuestionnaire& q, unsigned seed) {
  q.PreparerSaisie();
  auto m = std::make_unique<CMasqueSaisie>(&q);
  EXPECT_TRUE(m->Creer(static_cast<std::int32_t>(seed)));
  for (int guard = 0; guard < 500 && m->Avancer(); ++guard) {
    const int slot = m->m_currentPosition;
    const CReponse& r = m->GetReponse(slot);
    const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
    CMasqueSaisie::ErrorPtr e;
    const unsigned k = seed * 7 + static_cast<unsigned>(slot) * 3;
    if (question.EstBoucle()) {
      if (question.GetTypeQuestion() == nuv::kLoopCounter) m->StockerBoucle(slot, {1, 2}, e);
      else {
        std::vector<std::int32_t> items;
        for (int i = 0; i < question.GetNbreModalite(); ++i) items.push_back(question.GetModalite(i).GetCode());
        m->StockerBoucle(slot, items, e);
      }
    } else if (question.GetNbreModalite() > 0) {
      const int n = question.GetNbreModalite();
      m->StockerReponseModalite(slot, true, {question.GetModalite(static_cast<int>(k % n)).GetCode()}, e);
    } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      m->StockerReponseNumerique(slot, std::to_string(k % 90), true, e);
    } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
      m->StockerReponseDate(slot, "2026-03-01", true, e);
    } else if (question.EstOuverte()) {
      m->StockerReponseOuverte(slot, k % 2 ? "Tea" : "coffee " + std::to_string(k % 5), true, e);
    } else {
      m->StockerAutreReponse(slot, true);
    }
  }
  return m;
}

std::int32_t WriteInterview(const std::string& path, CQuestionnaire& q, CMasqueSaisie& m, std::int32_t agent,
                            bool completed) {
  CDBStructure store(path);
  EXPECT_TRUE(store.Open(false)) << store.GetLastError();
  std::int32_t id = 0;
  EXPECT_TRUE(store.WriteMasque(q, m, id, m.GetSeed(), agent, completed, true)) << store.GetLastError();
  return id;
}

}  // namespace entrytest
