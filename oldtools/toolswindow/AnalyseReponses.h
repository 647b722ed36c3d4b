// The check of a closed question's stored answers against its questionnaire:
// the values it does not define, each with a line that says what it is, and
// their replacement in every slot that holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuzevi {

struct AnomaliesQuestion {
  std::int16_t question = -1;        // its index in TabQuestions
  std::vector<std::int32_t> valeurs;  // in the order the scan meets them
  std::vector<std::string> lignes;    // one per value
  // The codes a replacement may take (-3 and the semi-open answers of a
  // semi-open question included), with their labels.
  std::vector<std::string> libellesValides;
  std::vector<std::int32_t> codesValides;
};

// Whether the question is checked at all (an item of type 1, 6 or 7).
bool EstQuestionAnalysable(std::int16_t index);
// Scans the question's response table of CheminBaseEnquete; false with the
// engine's text (nothing is written).
bool ChercherAnomalies(std::int16_t index, AnomaliesQuestion& resultat, std::string* erreur = nullptr);
// Stores remplacements[p] in every slot holding valeurs[p], in one
// transaction: on an error nothing is written.
bool RemplacerAnomalies(std::int16_t index, const std::vector<std::int32_t>& valeurs,
                        const std::vector<std::int32_t>& remplacements, std::string* erreur = nullptr);

// The replacement dialog: given the anomalies, fills the replacements
// (starting as the values) and returns true when confirmed.
using ChoixRemplacements = std::function<bool(const AnomaliesQuestion&, std::vector<std::int32_t>& remplacements)>;

// One question: status text 1775, the scan, text 481 when nothing is found
// and `afficherSiRien`, the dialog, the replacements. A database error is
// reported and ends the command with nothing written; false then.
bool AnalyserQuestion(std::int16_t index, bool afficherSiRien, const ChoixRemplacements& choisir);
// Every question in questionnaire order (stopping at a database error), then
// text 1787.
bool AnalyserToutesQuestions(const ChoixRemplacements& choisir);

}  // namespace zuzevi
