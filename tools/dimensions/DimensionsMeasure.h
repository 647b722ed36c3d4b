// The real sizes of a Dimensions source, measured before the survey store is
// made: the longest counter loop and the largest answer count of each
// multiple question. Only the questionnaire in memory changes.
#pragma once

#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "tools/dimensions/DimensionsProvider.h"

namespace nuvratools::dimensions {

// "Erreur de base de données %s : %s" of a provider error.
std::string DatabaseErrorText(const SProviderError& error);

// A provider error ends the pass (loops measured before keep their sizes);
// its text is appended to `messages` for the caller to show or log.
void MeasureCounterLoops(CQuestionnaire& q, CDimensionsProvider& provider, const std::string& idVariable,
                         std::vector<std::string>& messages);
// An error on one question's query skips that question silently.
void MeasureAnswerCounts(CQuestionnaire& q, CDimensionsProvider& provider, bool depthLimit);

// A recordset value as a whole number (texts read as numbers, null 0).
std::int32_t ProviderValueToLong(const SProviderValue& v);

}  // namespace nuvratools::dimensions
