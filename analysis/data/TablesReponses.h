// The answers of a survey database's response tables ("NUV Reponse<n>"): one
// record per interview or loop iteration, keys "Cle1".."Cle<k>", one field
// "<question>;<position>" per answer. Records come in "PrimaryKey" order and
// land in the row their key has in the level's key map.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/study/CleReponse.h"
#include "analysis/study/Vecteur.h"

namespace platform::jet {
class Database;
}

namespace zizuzoz {

class CMatriceReponses;
class CQuestionAna;

using KeyMap = std::map<CCleReponse, std::int32_t>;

class CTablesReponses {
 public:
  explicit CTablesReponses(platform::jet::Database& db) : m_db(db) {}

  static std::string ResponseTableName(int n) { return "NUV Reponse" + std::to_string(n); }
  static std::string KeyFieldName(int i) { return "Cle" + std::to_string(i); }
  static std::string FieldName(std::int32_t question, int position) {
    return std::to_string(question) + ";" + std::to_string(position);
  }
  // Consecutive response tables from 1.
  int CountResponseTables() const;

  // The records of `table` with `depth` + 1 keys; with `completedOnly` the
  // interview table's records whose "Completed" is 0 are left out.
  bool BuildKeyMap(int table, int depth, bool completedOnly, KeyMap& keys);
  // A question's answers at its level (`depth`, `keys`): closed answers as
  // response positions, the no-answer response for a record without any.
  bool ReadClosed(const CQuestionAna& question, int depth, const KeyMap& keys, CMatriceReponses& answers);
  bool ReadNumeric(const CQuestionAna& question, int depth, const KeyMap& keys, CVecteur& answers);
  bool ReadOpen(const CQuestionAna& question, int depth, const KeyMap& keys, std::vector<std::string>& answers);

  const std::string& GetErrorText() const { return m_errorText; }

 private:
  bool Fail(const std::exception& e, const char* where);
  platform::jet::Database& m_db;
  std::string m_errorText;
};

}  // namespace zizuzoz
