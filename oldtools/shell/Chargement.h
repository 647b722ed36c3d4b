// The questionnaire loader: the survey database at CheminBaseEnquete into
// the in-memory questionnaire, bringing an older database up to date on
// the way (missing columns, the properties record).
#pragma once

#include <string>

#include "platform/jet/Database.h"

namespace zuzevi {

// False (with the engine's or the run time's reason) when the load stops;
// what was read before the failure stays in memory.
bool LireQuestionnaire(std::string* erreur = nullptr);
// The same from an open connection (the caller's transaction sees its own
// changes).
bool LireQuestionnaire(platform::jet::Database& base, std::string* erreur = nullptr);

}  // namespace zuzevi
