// The Access importer: one table or saved query of an Access (Jet) database,
// or of one of our own database files, becomes a new survey database, one
// question per column and one interview per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::jet {
class Database;
}

namespace zuzevi {

// What the first pass found of one column.
struct ColonneAccess {
  std::string nom;
  int typeChamp = 0;          // the DAO data type
  std::int16_t type = -1;     // -1 untyped, else the question type
  bool ouiNon = false;
  std::vector<std::string> valeurs;  // sorted responses (closed types only)
};

// The distinct non-Null values of one column as texts, in the order the
// engine gives them; false (and nothing) when the source has no row.
bool DonnerValeursDistinctes(platform::jet::Database& source, const std::string& nom, const std::string& colonne,
                             std::vector<std::string>& valeurs, std::string& erreur);
// Every column of the table or query, typed and with its responses.
bool AnalyserSourceAccess(platform::jet::Database& source, const std::string& nom, bool estRequete,
                          std::vector<ColonneAccess>& colonnes, std::string& erreur);
// The import without dialogs: false with the error (step included) and the
// target untouched.
bool ImporterAccessFichiers(const std::string& source, const std::string& nom, bool estRequete,
                            const std::string& cible, std::string& erreur);

}  // namespace zuzevi
