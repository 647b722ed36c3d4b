// The export variables of the text and SPSS exports: one per question
// outside loops, one per combination of iterations for a looped question,
// the questions of one loop interleaved iteration by iteration.
#pragma once

#include <cstdint>
#include <optional>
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

// The columns of one looped question from loop level `niveau` down (the
// caller passes the outermost, the question's first column, a combination
// counter at 0 and an empty prefix): names Q(outer, ..., inner), each
// level's iterations advancing the column by its step.
void GenererVariablesBoucle(std::size_t position, std::int16_t question, std::size_t niveau,
                            const std::vector<std::int64_t>& pas, std::int64_t& colonne, std::int64_t& combinaison,
                            const std::vector<std::int16_t>& boucles, const std::string& prefixe,
                            VariablesExport& sortie);

// The selection must be in questionnaire order. False with the reason past
// 32,767 columns or combinations.
bool ConstruireVariablesExport(const std::vector<std::int16_t>& selection,
                               const std::vector<std::vector<std::int16_t>>& boucles, const SeparateursExport& sep,
                               VariablesExport& sortie, std::string* erreur = nullptr);

// The text of one closed answer from its slots (nullopt for an empty
// slot), outside loops (an empty slot or -2 gives the separator alone, -3
// or below the semi-open text or n + 1) or inside them (-1 ends the slots;
// empty, -2 and the semi-open give nothing). A label's line breaks and
// field separators become spaces, so columns never shift.
std::string TexteReponseFermee(const std::vector<std::optional<std::int32_t>>& slots,
                               const std::vector<std::string>& libelles, const std::vector<std::int32_t>& codes,
                               const SeparateursExport& sep, bool enNumeros, bool dansBoucle,
                               const std::string& texteSemiOuverte);
// An open answer on one line: CR, LF, the field and multiple separators
// blanked out; empty for a missing one.
std::string TexteReponseOuverte(const std::optional<std::string>& valeur, const SeparateursExport& sep);
std::string TexteReponseNumerique(const std::optional<double>& valeur, const SeparateursExport& sep);
// A date answer (days of the OLE calendar) as dd/mm/yyyy; the "not asked"
// text for a missing one.
std::string TexteReponseDate(const std::optional<double>& valeur, const SeparateursExport& sep);

// dd/mm/yyyy for a day of the OLE calendar (the time of day dropped), and
// back: false for a text that is not such a date of the calendar.
std::string TexteDate(double jours);
bool LireTexteDate(const std::string& texte, double& jours);

// The first character of every occurrence of the separator becomes a
// space, as the separator dialog's replacement does (an empty or a single
// space separator changes nothing). Named apart from the import's.
void BlanchirSeparateur(std::string& texte, const std::string& separateur);

}  // namespace zuzevi
