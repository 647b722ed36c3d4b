// Services the tools window's load and merge steps take from the shell:
// the interview count of the open survey, the records under a record, and
// the routing filters' response lists turned back from labels into codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvsai/Questionnaire.h"

namespace zuzevi {

// Rows of response table 1 of CheminBaseEnquete, read to the end; 0 when the
// survey has no response table, -1 (with the engine's text) when it does not
// open.
std::int32_t DonnerNbreInterviewBase(std::string* erreur = nullptr);

// Records directly after `index` (up to `nombre` - 1) whose indent is
// greater than its own; the count stops at the first that is not.
std::int16_t CompterSousQuestions(std::int16_t index, const std::vector<QuestionQuestionnaire>& questions,
                                  std::int16_t nombre);
std::int16_t DonnerNbreSousQuestions(std::int16_t index);

// Each filter's two lists of labels (each ended by a NUL character) become
// codes each ended by ";" against the filter's question when it is closed;
// texts 278, 279 and 280 give -1, -2 and -3, and a label no response
// carries is dropped.
void ConvertirFiltresEnCodes();

}  // namespace zuzevi
