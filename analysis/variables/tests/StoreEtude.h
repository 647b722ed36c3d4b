// A test study over a survey file written through the store: its
// questionnaire, stored objects and answers read back from the .qes.
#pragma once

#include <memory>
#include <vector>

#include "analysis/data/DBSources.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/tests/StudyFixture.h"

namespace zizuzoz::test {

class CStoreEtude : public CTestEtude {
 public:
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &recodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool) override {
    return std::make_unique<CDBReponses>(*this, m_databasePath, false);
  }
  std::vector<std::unique_ptr<CRecodage>> recodes;
};

}  // namespace zizuzoz::test
