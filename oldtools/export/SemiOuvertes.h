// The semi-open answers of the survey ("NUV SemiOuverte") in memory, as the
// SPSS export labels them: one record per stored text, its code negated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

struct SemiOuverte {
  std::int32_t Code = 0;
  std::int32_t CodeQuestion = 0;
  std::string Libelle;
  double DateCreation = 0;  // days from the engine's date origin
  std::int16_t EstEnregistree = 0;
};

// Records 0 .. NbSemiOuvertes - 1 are in use; one spare record follows.
inline std::vector<SemiOuverte> SemiOuvertes(1);
inline std::int32_t NbSemiOuvertes = 0;

// Reloads the list from CheminBaseEnquete in the order of "Index1"; a
// database without the table gives an empty list. False with the engine's
// text (the list then holds what was read).
bool ChargerSemiOuvertes(std::string* erreur = nullptr);

// The text of the first record with the code; empty when none has it.
std::string DonnerLibelleSemiOuverte(std::int32_t code);

}  // namespace zuzevi
