// What the merges and the loop tools share: another survey's questionnaire
// held by the command, the two databases in one workspace transaction, the
// write hook the tests fail on, and the response lists of records.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "nuvsai/Questionnaire.h"
#include "platform/jet/Database.h"

namespace zuzevi {

// Another survey's questionnaire: the records read (with the spare one
// after them), their count and its EstReponseMaj. The labels and code
// blocks are released with it.
struct QuestionnaireAutre {
  std::vector<QuestionQuestionnaire> questions;
  std::int16_t nombre = 0;
  std::int16_t reponsesMaj = 0;
  QuestionnaireAutre() = default;
  QuestionnaireAutre(const QuestionnaireAutre&) = delete;
  QuestionnaireAutre& operator=(const QuestionnaireAutre&) = delete;
  ~QuestionnaireAutre() { Vider(); }
  void Vider();
};

// Reads every question not deleted of the open database into `autre`
// (emptied first). Any failure of the reading throws with its reason: no
// partial questionnaire reaches a caller.
void IMPChargerQuestionnaire(platform::jet::Database& base, QuestionnaireAutre& autre);
// Opens the file, reads it, closes it. False with the engine's text (and
// `autre` as it was) when the file does not open or cannot be read.
bool IMPLireQuestionnaire(const std::string& chemin, QuestionnaireAutre& autre, std::string* erreur);

// The first of records 0..nombre-1 with the code.
bool IMPChercherQuestion(std::int32_t code, std::int16_t& index, const QuestionnaireAutre& autre);
// Appends the responses of record `index` (its sources' first) after the
// first `nombre` entries.
void IMPDonnerModalites(std::int16_t index, std::vector<std::string>& libelles, std::vector<std::int32_t>& codes,
                        std::int16_t& nombre, const QuestionnaireAutre& autre);

// Label j (UTF-8) and code j of a record's own responses.
std::string LibelleReponse(const QuestionQuestionnaire& q, std::int16_t j);
std::int32_t CodeReponse(const QuestionQuestionnaire& q, std::int16_t j);
// Gives the record new response storage (its old one is the caller's).
void DonnerReponses(QuestionQuestionnaire& q, const std::vector<std::string>& libellesUtf8,
                    const std::vector<std::int32_t>& codes);
// Codes of TabQuestions[index] through DonnerModalites (throws on a failure).
std::vector<std::int32_t> CodesModalites(std::int16_t index);

// True when both paths name the same file, whatever the spelling ("..",
// links, a case-blind file system); false when either does not exist.
bool EstMemeFichier(const std::string& a, const std::string& b);

// Test hook: called before every row a merge or loop tool writes; a throw
// stops the command as a failing write would.
void DefinirCrochetEcriture(std::function<void()> crochet);
void Ecrire(platform::jet::Recordset& rs);

// The open survey and, for the merges, the other one, in one workspace
// transaction: everything commits at Valider or nothing does. A writer that
// goes without Valider rolls both back and reloads the questionnaire from
// the open survey.
class CDeuxBases {
 public:
  explicit CDeuxBases(const std::string& autre = {});
  ~CDeuxBases();
  CDeuxBases(const CDeuxBases&) = delete;
  CDeuxBases& operator=(const CDeuxBases&) = delete;
  platform::jet::Database& Cible() { return m_cible; }
  platform::jet::Database& Source() { return m_source; }
  // A file made on Windows is read as it stands.
  bool SourceEcrivable() const { return m_source.IsOpen() && !m_source.IsReadOnly(); }
  void Valider();
  void Annuler();

 private:
  platform::jet::Workspace m_espace;
  platform::jet::Database m_cible, m_source;
  bool m_fini = false;
};

// A value read from a field position, Null when the field is missing.
inline const platform::jet::Value& ValeurOuNull(const platform::jet::Recordset& rs, int champ) {
  static const platform::jet::Value nul;
  return champ < 0 ? nul : rs.GetField(champ);
}

// Response-code positions, the first position of each code.
using PositionsCodes = std::unordered_map<std::int32_t, std::int32_t>;
PositionsCodes IndexerCodes(const std::vector<std::int32_t>& codes, std::int32_t nombre);

// The message of a failed command: the engine's text, critical icon.
// The message of a merge's failure, by its case: a lock, a read-only file or
// a full disk names the open survey (the one written), anything else the
// other survey (the one read).
std::string TexteEchecFusion(const std::string& autre, const std::exception& e);
void SignalerEchecOutil(const std::string& texte);
void AvertirOutil(const std::string& texte);

}  // namespace zuzevi
