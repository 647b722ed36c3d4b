/*
 * Answers lookups by walking the first NbQuestions elements of TabQuestions, or the response lists
 * that DonnerModalites fills for one question. Searches are linear and the first match wins.
 * Labels are compared in capitals on both sides, so letter case does not count.
 */
#include "oldtools/shell/Recherche.h"

#include <vector>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Modalites.h"

namespace zuzevi {

namespace {
// The count and the table are separate variables, so an index must lie below both.
bool Valide(std::int16_t index) {
  return index >= 0 && index < NbQuestions && static_cast<std::size_t>(index) < TabQuestions.size();
}
}  // namespace

// Both indexes receive the same position; on a miss they keep the values the caller gave them.
bool ChercherQuestionParCode(std::int32_t code, std::int16_t& index1, std::int16_t& index2) {
  for (std::int16_t i = 0; i < NbQuestions; ++i) {
    if (TabQuestions[i].CodeQuestion == code) {
      index1 = index2 = i;
      return true;
    }
  }
  return false;
}

bool ChercherPositionQuestion(std::int32_t code, std::int16_t& index) {
  for (index = 0; index < NbQuestions; ++index)
    if (TabQuestions[index].CodeQuestion == code) return true;
  return false;
}

bool ChercherQuestionParLibelle(const std::string& libelle, std::int16_t& index1, std::int16_t& index2) {
  const std::string cherche = Majuscules(libelle);
  for (std::int16_t i = 0; i < NbQuestions; ++i) {
    if (Majuscules(TabQuestions[i].LibelleCourt) == cherche) {
      index1 = index2 = i;
      return true;
    }
  }
  return false;
}

bool EstQuestionFermee(std::int16_t index) {
  if (!Valide(index)) return false;
  const QuestionQuestionnaire& q = TabQuestions[index];
  // The question type matters only for picture type 1: type 6 is closed there, type 2 is not.
  switch (q.PictureType) {
    case 1: return q.TypeQuestion == 1 || q.TypeQuestion == 6 || q.TypeQuestion == 7;
    case 2: return true;
    default: return false;
  }
}

// The count stays 0 unless DonnerModalites sets it, so its result needs no test here.
std::int16_t DonnerNbModalites(std::int16_t index) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
  DonnerModalites(index, libelles, codes, nombre);
  return nombre;
}

std::optional<std::int32_t> DonnerCodeModaliteParPosition(std::int16_t index, std::int16_t position) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
  if (!DonnerModalites(index, libelles, codes, nombre)) return std::nullopt;
  // Positions start at 0: with 3 responses, 0 to 2 are accepted and 3 finds nothing.
  if (position < 0 || position >= nombre) return std::nullopt;
  return codes[position];
}

std::optional<std::int32_t> ChercherCodeModaliteParLibelle(std::int16_t index, const std::string& libelle) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t nombre = 0;
  if (!DonnerModalites(index, libelles, codes, nombre)) return std::nullopt;
  const std::string cherche = Majuscules(libelle);
  for (std::int16_t i = 0; i < nombre; ++i)
    if (Majuscules(libelles[i]) == cherche) return codes[i];
  return std::nullopt;
}

}  // namespace zuzevi
