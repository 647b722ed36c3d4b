#include "analysis/mvresults/DialogChecks.h"

#include "analysis/mvresults/MvStrings.h"
#include "analysis/study/Etude.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

unsigned NumberLabel(bool stability) { return stability ? kStrIterationsLabel : kStrSeedLabel; }

unsigned ModeText(bool closed, int index) {
  if (closed) return index == 0 ? kStrShowResponsesAsIs : kStrPrefixResponses;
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

}  // namespace zizuzoz
