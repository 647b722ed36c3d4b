// The survey database: its creation with the four base tables of the .qes
// catalogue, the properties record, the upgrade of older questionnaire
// tables and the table and column tests.
#pragma once

#include <string>

namespace platform::jet {
class Database;
}

namespace zuzevi {

// Creates the survey database at CheminBaseEnquete (built beside it and
// renamed into place, so a failure leaves no half-made file; a file already
// there is refused and left as it was). Sets EstBaseUtilisee, and the
// version 3.11 once the file is whole.
bool CreerBaseEnquete(std::string* erreur = nullptr);
// True when a recordset opens on the name; never fails.
bool EstTableExistante(const std::string& nom, platform::jet::Database& base);
// Makes Propriete and its one record (key 1, creation date, the version
// pair as text). Precondition: the table is missing.
bool CreerTablePropriete(platform::jet::Database& base, std::string* erreur = nullptr);
// True when the table has the column; false for a missing table.
bool EstChampExistant(const std::string& champ, const std::string& table, platform::jet::Database& base);
// Adds to Questionnaire, Modalite and Filtre each of the later columns they
// lack, typed as the catalogue types them.
bool CompleterStructureQuestionnaire(platform::jet::Database& base, std::string* erreur = nullptr);
// At the program's end: once a survey database was used, closes every
// database still open, ignoring errors.
void FermerBasesOuvertes();

}  // namespace zuzevi
