/*
 * Builds questionnaires and survey files for the store tests. A questionnaire is made in memory
 * first, then MakeSurveyFile lays out a file for it, which the tests fill with interviews.
 */
#include "nuvcmn/store/tests/StoreFixture.h"

#include <gtest/gtest.h>

#include "nuvcmn/interview/tests/SurveyFixture.h"

namespace nuvtest {

std::unique_ptr<CDBStructure> MakeSurveyFile(const std::string& path, CQuestionnaire& q) {
  auto store = std::make_unique<CDBStructure>(path);
  // The order matters: the file must exist before the questionnaire is saved, and the response
  // tables are checked against the saved questionnaire. EXPECT lets the store be returned even
  // after a failure.
  EXPECT_TRUE(store->CreateDatabase(q.GetFileVersion())) << store->GetLastError();
  EXPECT_TRUE(store->DoSaveQuestionnaire(q)) << store->GetLastError();
  EXPECT_TRUE(store->VerifyResponseStructure(q)) << store->GetLastError();
  return store;
}

std::unique_ptr<CQuestionnaire> MakeStoreSurvey() {
  auto q = MakeSurvey();
  CQuestion* kn = nullptr;
  if (q->FindQuestionById(SurveyIds::kInCounter, kn)) kn->m_length = 2;
  return q;
}

std::unique_ptr<CQuestionnaire> MakeWideSurvey(int count) {
  using namespace nuv;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  for (int i = 0; i < count; ++i) {
    std::string name = "Q" + std::to_string(i + 1);
    // The kinds repeat every five questions, so 7 questions give two closed, two multiple and one
    // each of numeric, open and date.
    switch (i % 5) {
      case 0:
        AddElement(*q, i + 1, kElementQuestion, kTypeClosed, 1, name, 4);
        break;
      case 1: {
        CQuestion* m = AddElement(*q, i + 1, kElementQuestion, kTypeClosed, 1, name, 6);
        m->m_multiple = true;
        m->m_maxResponses = 5;
        break;
      }
      case 2:
        AddElement(*q, i + 1, kElementQuestion, kTypeNumeric, 1, name);
        break;
      case 3:
        AddElement(*q, i + 1, kElementQuestion, kTypeOpen, 1, name);
        break;
      default:
        AddElement(*q, i + 1, kElementQuestion, kTypeDate, 1, name);
        break;
    }
  }
  return q;
}

}  // namespace nuvtest
