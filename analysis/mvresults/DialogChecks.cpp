/*
 * Stateless helpers for the dialogs: they pick labels and radio texts, check typed values and
 * colour a preview. The two checks return the message of the first rule broken, or an empty
 * string.
 */
#include "analysis/mvresults/DialogChecks.h"

#include <cstdint>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/study/Etude.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

unsigned NumberLabel(bool stability) { return stability ? kStrIterationsLabel : kStrSeedLabel; }

unsigned ModeText(bool closed, int index) {
  if (closed) return index == 0 ? kStrShowResponsesAsIs : kStrPrefixResponses;
  // The index follows EMissingMode: 0 is the mean, 1 zero, and anything else deletion.
  return index == 0 ? kStrMissingByMean : index == 1 ? kStrMissingByZero : kStrDeleteMissing;
}

std::string CheckNewVariable(const CEtude& study, const std::string& caption, int output, int axis,
                             int largestAxis) {
  if (axis < 1 || axis > largestAxis) return RangeMessage(1, largestAxis);
  if (caption.empty()) return platform::strings::LoadString(kStrEmptyCaption);
  if (study.QuestionNameExists(caption)) return platform::strings::LoadString(kStrCaptionInUse);
  if (output < 0) return platform::strings::LoadString(kStrSelectAnItem);
  return {};
}

std::string CheckClassificationOptions(int seed, bool useTypology, int groups) {
  if (seed < 0 || seed > kLargestSeed) return RangeMessage(0, kLargestSeed);
  if (useTypology && (groups < 3 || groups > kLargestSeed)) return RangeMessage(3, kLargestSeed);
  return {};
}

std::uint32_t PreviewRowColour(std::uint32_t low, std::uint32_t average, std::uint32_t high, int row, int height) {
  const int half = height / 2;
  if (height <= 0) return average;
  const bool upper = row < half;
  const std::uint32_t a = upper ? low : average, b = upper ? average : high;
  // t starts at 0 in each half and stays below 1: with height 4 the rows give 0, 0.5, 0, 0.5, so
  // row 2 is exactly average and the last row falls short of high. A channel going from 0 to 255
  // gives 127 at t = 0.5.
  const double t = upper ? 2.0 * row / height : 2.0 * (row - half) / height;
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const auto c = static_cast<std::int64_t>(ca + (cb - ca) * t);
    out |= (static_cast<std::uint32_t>(c) & 0xFF) << shift;
  }
  return out;
}

}  // namespace zizuzoz
