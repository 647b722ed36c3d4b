// The separator and missing-value dialog of the delimited imports and of
// the ASCII export, and the one text operation the export takes from it.
#pragma once

#include <string>

#include "oldtools/import/Texte.h"

namespace zuzevi {

enum {
  kSelSeparateurDialogue = 1828,
  kCmbChamp = 1841,
  kCmbMultiple,
  kCmbNRModalite,
  kCmbNRNumerique,
  kCmbNI,
  kChkNom,
};

// Shows the dialog (the field separator list only with `avecChamp`); true
// with the choices when confirmed, false (nothing changed) when cancelled.
bool ChoisirSeparateurs(bool avecChamp, SeparateursTexte& separateurs, bool& noms);

// RemplacerParEspace: the first character of each occurrence of the
// separator becomes a space (a single space separator changes nothing).
void RemplacerParEspace(std::string& texte, const std::string& separateur);

}  // namespace zuzevi
