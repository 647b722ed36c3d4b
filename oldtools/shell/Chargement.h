// The questionnaire loader: the survey database at CheminBaseEnquete into
// the in-memory questionnaire, bringing an older database up to date on
// the way (missing columns, the properties record).
#pragma once

#include <string>

namespace zuzevi {

// False (with the engine's or the run time's reason) when the load stops;
// what was read before the failure stays in memory.
bool LireQuestionnaire(std::string* erreur = nullptr);

}  // namespace zuzevi
