// Answers of a question regrouped by a CRecodageModalite, from its source
// question's answers: each source answer goes to the groups that hold its
// response at the given depth.
#pragma once

#include <cstdint>

namespace zizuzoz {

class CMatriceReponses;
class CQuestionAna;
class CRecodageModalite;

// `question` is the regrouped question: its maximum number of answers gives
// the starting width and grows when a row receives more targets, so no target
// is dropped. A target already in the row is not stored again unless
// `keepRepeated`.
void RegroupAnswers(const CRecodageModalite& recode, const CQuestionAna& source, const CMatriceReponses& answers,
                    std::int16_t depth, bool keepRepeated, CQuestionAna& question, CMatriceReponses& result);

}  // namespace zizuzoz
