// Applying a sub-population: the weights of the records outside it become 0,
// the others stay as they are (they may be a weighting's).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CChampEtude;
class CEtude;
class CQuestionAna;
class CVecteur;

// Whether a row of closed answers (0-based positions, -5 empty) meets a
// condition of `kind` on the selected positions.
bool ClosedConditionHolds(std::int16_t kind, const std::int16_t* cells, std::int32_t columns,
                          const std::vector<std::int32_t>& selection);
// Whether a value meets a numeric condition of `kind` with bounds a and b.
bool NumericConditionHolds(std::int16_t kind, double x, double a, double b);

// Sub-population `code` on the weights of `level` (one entry per record of
// that level, which must be loaded). An unknown code keeps everybody. False,
// with the reason and the weights unchanged, when the complex condition does
// not compile or run, or when a condition's question cannot be read.
bool ApplySubPopulation(std::int32_t code, std::int32_t level, CVecteur& weights, CEtude& study,
                        SMessage& error);

// One sub-population per response of a closed question (the don't-know and
// not-asked responses aside), named by the response's caption, each written
// by `save` and, when written, kept in the study. The number written.
int CreateSubPopulationPerResponse(const CQuestionAna& question, CEtude& study,
                                   const std::function<bool(CChampEtude&, std::string&)>& save);

}  // namespace zizuzoz
