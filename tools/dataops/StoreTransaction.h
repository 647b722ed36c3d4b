// What the data tasks that change many interviews share: the store opened
// for writing, and one transaction over the whole task on a survey file.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools::dataops {

// On a survey file the whole import is one transaction of the store: the
// store's own per-interview transactions nest inside it, and a kill or a
// failure before the end leaves the survey as it was.
class COuterTransaction {
 public:
  explicit COuterTransaction(CDBStructureVirtual& store) {
    if (auto* file = dynamic_cast<CDBStructure*>(&store)) {
      m_db = &file->GetDatabase();
      m_db->BeginTrans();
    }
  }
  COuterTransaction(const COuterTransaction&) = delete;
  COuterTransaction& operator=(const COuterTransaction&) = delete;
  ~COuterTransaction() {
    if (!m_db) return;
    try {
      m_db->Rollback();
    } catch (...) {
    }
  }
  bool Commit(std::string& error) {
    if (!m_db) return true;
    platform::jet::Database* db = std::exchange(m_db, nullptr);
    try {
      db->CommitTrans();
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      try {
        db->Rollback();
      } catch (...) {
      }
      return false;
    }
  }

 private:
  platform::jet::Database* m_db = nullptr;
};

// The store of the source, opened for writing and checked against the
// questionnaire; null with `error` set when it cannot be.
inline std::unique_ptr<CDBStructureVirtual> OpenForImport(const CToolsData& source,
                                                          std::string& error) {
  std::string why;
  auto store = source.CreateStructure(&why);
  if (!store) {
    error = why;
    return nullptr;
  }
  if (source.GetSourceType() == CToolsData::inverted) {
    error = "Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.";
    return nullptr;
  }
  CQuestionnaire& q = *source.GetQuestionnaire();
  if (!store->Open(false) || (source.GetSourceType() == CToolsData::questionnaireFile &&
                              !store->VerifyResponseStructure(q))) {
    error = store->GetLastError();
    return nullptr;
  }
  return store;
}

}  // namespace nuvratools::dataops
