// The loops around a question, read from the in-memory questionnaire: the
// parent of a question is the nearest one above it with a smaller indent,
// and the loops are the loop items met from the question up to the top.
#pragma once

#include <cstdint>
#include <vector>

namespace zuzevi {

inline constexpr std::int16_t kPictureBoucle = 2;

// The parent's index, or -1 for a top-level element or an index outside
// the table.
std::int16_t DonnerParentQuestion(std::int16_t index);
// The loops among the element and its ancestors, innermost first (the
// element itself first when it is a loop).
std::vector<std::int16_t> DonnerBouclesQuestion(std::int16_t index);
// The same from the element's parent: the element itself is never listed.
std::vector<std::int16_t> DonnerBouclesParentes(std::int16_t index);

}  // namespace zuzevi
