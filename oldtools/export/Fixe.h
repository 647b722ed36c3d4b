// The fields of a fixed-width record: how an answer is written into its
// columns and read back from them. Lines hold Windows-1252 bytes, one per
// column; columns count from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oldtools/export/Colonnage.h"

namespace zuzevi {

inline constexpr double kNonReponseNumerique = -999999.99;

// Replaces the characters from `colonne` on by the text; a line too short
// is lengthened with blanks first.
void EcrireDansLigne(std::string& ligne, std::int64_t colonne, const std::string& texte);
// The text preceded by enough "0" to reach n characters.
std::string CompleterZeros(const std::string& texte, std::int64_t n);
// The number with at least n digits, zero-filled.
std::string FormaterNombreZeros(std::int64_t nombre, std::int64_t n);

// The interview key zero-filled to the width; false (nothing written) when
// it has more digits than the width, so the next columns stay whole.
bool EcrireIdentifiant(std::string& ligne, std::int32_t cle, std::int16_t largeur);

// One answer slot of a closed question by codes; false when the position
// has more digits than the slot (`rapporte` gets the position).
bool EcrireReponseCode(std::string& ligne, std::optional<std::int32_t> valeur, std::int64_t colonne,
                       std::int64_t largeur, const std::vector<std::int32_t>& codes, const OptionsColonnage& options,
                       std::int64_t& rapporte);
// A "1" in the column of the answer among `codes` (the special responses
// already appended); false when that column is beyond the field.
bool EcrireReponseBinaire(std::string& ligne, std::optional<std::int32_t> valeur, std::int64_t colonne,
                          std::int64_t largeur, const std::vector<std::int32_t>& codes, std::int64_t& rapporte);
// The text (Windows-1252) trimmed, cut to the width, each CR LF one blank;
// false when it was cut.
bool EcrireReponseOuverte(std::string& ligne, const std::optional<std::string>& valeur, std::int64_t colonne,
                          std::int64_t largeur);
// False (nothing written) when the number is wider than the field.
bool EcrireReponseNumerique(std::string& ligne, std::optional<double> valeur, std::int64_t colonne,
                            std::int64_t largeur, const OptionsColonnage& options);

// Asked after each value that does not fit, while `continuer` holds: No
// stops the export; Yes then No stops the asking.
bool DemanderPoursuite(bool& continuer, const std::string& libelle, const std::string& valeur, std::int64_t largeur);

// The field text of `largeur` columns from `colonne`, shorter or empty when
// the line ends first.
std::string LireChamp(const std::string& ligne, std::int64_t colonne, std::int64_t largeur);

// What a field gives back on import.
struct ValeurLue {
  enum class Genre { Rien, Nul, Valeur } genre = Genre::Rien;
  double nombre = 0;
  std::string texte;
};
// A closed slot: Nul for the not-asked fill, -1 for the non-response fill,
// the code of a position from 1 to n, -3 for n + 1 of a semi-open question
// (the position its typed answers are written at), Rien otherwise.
ValeurLue LireReponseCode(const std::string& champ, const std::vector<std::int32_t>& codes,
                          const OptionsColonnage& options, bool semiOuverte = false);
// The codes of the columns holding "1", at most `nbMax`.
std::vector<std::int32_t> LireReponseBinaire(const std::string& champ, const std::vector<std::int32_t>& codes,
                                             std::int16_t nbMax);
ValeurLue LireReponseNumerique(const std::string& champ, std::int64_t largeur, const OptionsColonnage& options);

}  // namespace zuzevi
