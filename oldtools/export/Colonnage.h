// The fixed-column layout of a survey: its options in NUVRA.INI, the
// entries stored in the Questionnaire table and their expansion into one
// field per combination of loop iterations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

struct OptionsColonnage {
  bool EstId = false;
  bool EstOuv = true;  // open texts laid out unless the user says not
  bool EstNum = true;
  std::int16_t SizId = 5;
  std::int16_t SizOuv = 80;
  std::int16_t SizNum = 10;
  std::int16_t NonReponse = 2;
  std::int16_t NonConcerne = 0;
  std::string NonReponseNum = "-";
  std::string NonConcerneNum = " ";
  bool IsNeverBinary = false;
};

struct ColonnageQuestion {
  std::int16_t IndexQuestion = 0;
  bool EstExporte = false;
  std::int32_t Debut = 0;
  std::int16_t Longueur = 0;
  bool EstBinaire = false;
  std::int16_t NbOccurrences = 0;
  std::vector<std::int32_t> Positions;
};

inline const char* const kSectionColonnage = "Colonnage";

// Every unreadable or out-of-range value becomes its default.
OptionsColonnage LireOptionsColonnage();
// Writes the eleven keys; false with the reason when the file could not be
// written.
bool EcrireOptionsColonnage(const OptionsColonnage& options, std::string* erreur = nullptr);

// 0 a blank, 1 "0", 2 "9"; anything else a blank.
std::string DonnerCaractereRemplissage(std::int16_t code);

// Whether the element takes part in a layout: a question, or a loop of
// type 2 or 3.
bool EstColonnable(std::int16_t index);

// The layout entries of the current survey database, in questionnaire
// order (size: questions + 1). False with the reason when the database
// cannot be read.
bool ChargerColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t& nombre,
                      std::string* erreur = nullptr);

// Width of one iteration of the loop element in the layout.
std::int64_t DonnerLargeurBoucle(std::int16_t boucle, const std::vector<ColonnageQuestion>& colonnage,
                                 std::int16_t nombre);

// Fills the occurrences of each exported entry and gives the column just
// after the last one used (0 when nothing is exported). False with the
// reason when a column or a count leaves its range.
bool CalculerPositions(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::int32_t& finEnregistrement,
                       std::string* erreur = nullptr);

}  // namespace zuzevi
