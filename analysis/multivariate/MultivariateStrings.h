// String ids of the multivariate engines' messages (resources/zizuzoz).
#pragma once

namespace zizuzoz {

inline constexpr unsigned kStrNoMemory = 63212;
inline constexpr unsigned kStrTypologySeeds = 63307;
inline constexpr unsigned kStrIterationCap = 63990;

}  // namespace zizuzoz
