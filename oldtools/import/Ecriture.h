// How the importers write: questionnaire rows, and interviews whose records
// of every response table are gathered in memory, then added together and
// committed in batches.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/jet/Database.h"

namespace zuzevi {

struct QuestionQuestionnaire;

struct LigneQuestion {
  std::int32_t ordre = 0;  // OrdreQuestion; CodeQuestion is ordre + 1
  std::string court, long_;
  std::int16_t indent = 1, picture = 1, type = 0;
  std::int16_t nonReponse = 0, echelle = 0, multiple = 0, nbMax = 1, decimales = 0;
};

// The row with every column the importers write (UTF-8 texts; the short
// label cut to the column's 50 characters).
void EcrireLigneQuestion(platform::jet::Recordset& rq, const LigneQuestion& l);
void EcrireLigneModalite(platform::jet::Recordset& rm, std::int32_t question, std::int16_t ordre,
                         const std::string& libelle);

class CEcritureInterviews {
 public:
  // Opens CheminBaseEnquete and its response tables.
  bool Ouvrir(std::string& erreur);
  void Nouvelle(std::int32_t enqueteur);
  // Field `rang` of the element, in the record of the interview (and of the
  // loop item `item` at position `ordre` from 1, when given).
  void Valeur(const QuestionQuestionnaire& q, int rang, platform::jet::Value v, std::int32_t item = 0,
              std::int16_t ordre = 0);
  // Adds the interview's records (every level-0 table gets one).
  bool Enregistrer(std::string& erreur);
  bool Terminer(std::string& erreur);
  std::int32_t DerniereCle() const { return m_cle; }

 private:
  struct Ligne {
    std::int16_t ordre = 0;
    std::vector<std::pair<std::string, platform::jet::Value>> champs;
  };
  platform::jet::Database m_base;
  std::vector<platform::jet::Recordset> m_tables;  // table n at n - 1
  std::vector<std::int16_t> m_niveaux;
  std::map<std::pair<int, std::int32_t>, Ligne> m_lignes;  // (table, item) -> record
  std::int32_t m_enqueteur = 0, m_cle = 0;
  int m_dansLot = 0;
};

}  // namespace zuzevi
