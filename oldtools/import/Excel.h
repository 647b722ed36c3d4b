// The Excel sheet importer: the first worksheet of a .xls workbook, one
// question per column and one interview per row, read twice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oldtools/import/Texte.h"

namespace zuzevi {

// First pass: the columns, typed, with their responses, and the number of
// data rows; false with the error (the reader's, or UI text 1384/1385).
bool AnalyserExcel(const std::string& chemin, const SeparateursTexte& s, bool noms, std::vector<ColonneTexte>& colonnes,
                   std::int32_t& totalLignes, std::string& erreur);
// Second pass: one interview per data row; a sheet or header missing this
// time fails as it would have the first time.
bool EcrireInterviewsExcel(const std::string& chemin, const SeparateursTexte& s, bool noms, std::int32_t totalLignes,
                           std::int32_t enqueteur, std::string& erreur);
// The import without dialogs; false with the error and the target untouched.
bool ImporterExcelFichier(const std::string& chemin, const SeparateursTexte& s, bool noms, const std::string& cible,
                          std::string& erreur);

}  // namespace zuzevi
