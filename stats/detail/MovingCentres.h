// When the moving centres of the typologies stop: the criterion settles
// within 1e-8 of the previous pass's (0 before the first), or, for the
// numeric typology, from the 1002nd pass on it no longer grows. A run still
// going after kPassBound passes never settles and fails.
#pragma once

#include <cmath>
#include <cstdint>

namespace stx::detail {

inline constexpr double kCriterionStop = 1e-8;
inline constexpr std::int64_t kPassBound = 10000;

enum class EPass { kGoOn, kSettled, kUnsettled };

// Passes are numbered from 1.
inline EPass AfterPass(std::int64_t pass, double criterion, double previous,
                       bool stopWhenNotGrowing) {
  if (!std::isfinite(criterion)) return EPass::kUnsettled;
  if (std::fabs(criterion - previous) <= kCriterionStop) return EPass::kSettled;
  if (stopWhenNotGrowing && pass >= 1002 && !(criterion > previous)) return EPass::kSettled;
  return pass >= kPassBound ? EPass::kUnsettled : EPass::kGoOn;
}

}  // namespace stx::detail
