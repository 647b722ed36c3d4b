// The export variables of the text and SPSS exports: one per question
// outside loops, one per combination of iterations for a looped question,
// the questions of one loop interleaved iteration by iteration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

struct SeparateursExport {
  std::string DelimiteurChamp = ";";
  std::string NonReponseModalite;
  std::string NonReponseNumerique;
  std::string NonInterroge;
  std::string DelimiteurMultiple = ",";
};

struct VariablesExport {
  std::int16_t nbVariables = 0;
  std::vector<std::string> noms;                           // per column
  std::vector<std::int16_t> questionsVariables;            // per column
  std::vector<std::vector<std::int16_t>> premieresColonnes;  // [selection position][combination]
};

// The loops of each selected question (innermost first), as the exports
// pass them.
std::vector<std::vector<std::int16_t>> DonnerBouclesSelection(const std::vector<std::int16_t>& selection);

// Columns of one iteration of the loop among the selected questions.
std::int64_t DonnerLargeurBoucleExport(std::int16_t boucle, const std::vector<std::vector<std::int16_t>>& boucles);

// The selection must be in questionnaire order. False with the reason past
// 32,767 columns or combinations.
bool ConstruireVariablesExport(const std::vector<std::int16_t>& selection,
                               const std::vector<std::vector<std::int16_t>>& boucles, const SeparateursExport& sep,
                               VariablesExport& sortie, std::string* erreur = nullptr);

// Blanks out every occurrence of the separator (a no-op for an empty one).
void RemplacerParEspace(std::string& texte, const std::string& separateur);

}  // namespace zuzevi
