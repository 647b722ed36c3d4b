// String ids of the multivariate and test windows (resources/zizuzoz).
#pragma once

#include <string>

namespace zizuzoz {

inline constexpr unsigned kStrCaptionInUse = 63157;
inline constexpr unsigned kStrGroupN = 63249;
inline constexpr unsigned kStrTooFewActiveColumns = 63317;
inline constexpr unsigned kStrNewQuestionCaption = 63348;
inline constexpr unsigned kStrIntegerRange = 63991;
inline constexpr unsigned kStrVerdict = 63992;
inline constexpr unsigned kStrSelectLines = 63993;
inline constexpr unsigned kStrSelectColumns = 63994;
inline constexpr unsigned kStrIndependenceTitle = 63995;
inline constexpr unsigned kStrCrossTabsTitle = 63996;
inline constexpr unsigned kStrCrossTabColumn = 63997;
inline constexpr unsigned kStrProbabilityColumn = 63998;
inline constexpr unsigned kStrNoTest = 63999;

// "Please enter an integer between %d and %d."
std::string RangeMessage(int minimum, int maximum);

}  // namespace zizuzoz
