// The routing filters of the survey database, loaded into TabFiltres with
// their response lists turned from codes into labels.
#pragma once

#include <string>

namespace platform::jet {
class Database;
}

namespace zuzevi {

// Loads table Filtre in its Index1 order for the version in VersionMajeure
// and VersionMineure; TabQuestions must hold the same database's questions.
// False (with the reason) on a database error or a value the record cannot
// hold; NbFiltres then counts the filters read before it.
bool LireFiltres(platform::jet::Database& base, std::string* erreur = nullptr);
// A stored list of codes separated by ";" as labels each ended by a NUL
// character, against question `code` (unchanged when it is missing or not
// closed).
std::string ConvertirListeModalites(const std::string& stockee, std::int32_t code);

}  // namespace zuzevi
