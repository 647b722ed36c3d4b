// A survey database written by the tests, row by row, as an importer or an
// older program leaves it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/jet/Database.h"

namespace zuzevitest {

using Champs = std::vector<std::pair<const char*, platform::jet::Value>>;

class CEnqueteEcrite {
 public:
  // The rows go in one transaction, committed when the writer goes.
  explicit CEnqueteEcrite(const std::string& chemin) : m_base(platform::jet::Database::Open(chemin)) {
    m_base.BeginTrans();
  }
  ~CEnqueteEcrite() {
    if (m_base.TransactionLevel() > 0) m_base.CommitTrans();
  }
  // A question row: the columns a question needs, then `autres`.
  void Question(std::int32_t ordre, std::int32_t code, const char* court, std::int16_t picture,
                std::int16_t type, std::int16_t indent, Champs autres = {});
  void Reponse(std::int32_t question, const platform::jet::Value& ordre, const char* libelle, std::int32_t code,
               const platform::jet::Value& supprime = platform::jet::Value::Bool(false));
  void Ligne(const char* table, const Champs& champs);
  void Version(const char* texte);
  platform::jet::Database& Base() { return m_base; }

 private:
  platform::jet::Database m_base;
};

}  // namespace zuzevitest
