// What the options, classification-options and new-variable dialogs of the
// analysis windows check, apart from their windows.
#pragma once

#include <cstdint>
#include <string>

namespace zizuzoz {

class CEtude;

// String ids of those dialogs (resources/zizuzoz).
inline constexpr unsigned kStrShowResponsesAsIs = 63322;
inline constexpr unsigned kStrPrefixResponses = 63323;
inline constexpr unsigned kStrMissingByMean = 63324;
inline constexpr unsigned kStrMissingByZero = 63325;
inline constexpr unsigned kStrDeleteMissing = 63326;
inline constexpr unsigned kStrOptionsCaption = 63500;
inline constexpr unsigned kStrVerifyStability = 63501;
inline constexpr unsigned kStrSeedsLabel = 63502;
inline constexpr unsigned kStrIterationsLabel = 63503;
inline constexpr unsigned kStrSeedLabel = 63504;
inline constexpr unsigned kStrClassificationOptions = 63505;
inline constexpr unsigned kStrUseTypology = 63506;
inline constexpr unsigned kStrGenerateCaption = 63507;
inline constexpr unsigned kStrCaptionField = 63508;
inline constexpr unsigned kStrOutputField = 63509;
inline constexpr unsigned kStrAxisField = 63510;
inline constexpr unsigned kStrStartingGroups = 63511;
inline constexpr unsigned kStrBrushingCaption = 63512;
inline constexpr unsigned kStrLowerValues = 63519;
inline constexpr unsigned kStrAverageValues = 63640;
inline constexpr unsigned kStrHigherValues = 63641;
inline constexpr unsigned kStrEmptyCaption = 63982;
inline constexpr unsigned kStrSelectAnItem = 63983;

// The highest seed, number of runs or starting groups the dialogs take.
inline constexpr int kLargestSeed = 32767;

// The label beside the number of the options dialog: the number of runs
// while "Verify stability" is ticked, the seed otherwise.
unsigned NumberLabel(bool stability);

// The radio texts of a matrix built from closed questions (two) or from
// numeric ones (three, the missing-value modes).
unsigned ModeText(bool closed, int index);
inline int ModeCount(bool closed) { return closed ? 2 : 3; }

// The new variable's fields in the order the dialog checks them: the axis
// from 1 to `largestAxis`, a caption, one no question already has, an
// output. Empty when all is well, else the message to show.
std::string CheckNewVariable(const CEtude& study, const std::string& caption, int output, int axis,
                             int largestAxis);

// The classification options: the seed from 0 to kLargestSeed; the
// starting groups, read only when a typology chooses them, from 3.
std::string CheckClassificationOptions(int seed, bool useTypology, int groups);

// Row `row` of the brushing dialog's preview of height `height`: from low to
// average over the upper half, from average to high below, channel by
// channel and truncated (colour references 0x00BBGGRR).
std::uint32_t PreviewRowColour(std::uint32_t low, std::uint32_t average, std::uint32_t high, int row, int height);

}  // namespace zizuzoz
