/*
 * Both codes come from one padding path: each set flag adds one to the response count, the digits
 * of that total give the width, and the position is zero-filled to it.
 */
#include "campaign/views/EntryCodes.h"

namespace tide {

int EntryCodeWidth(int count) {
  int width = 1;
  // 9 stays at 1 and 10 goes to 2; `limit` is a long long because the power of ten above a large
  // int does not fit in an int.
  for (long long limit = 10; count >= limit; limit *= 10) ++width;
  return width;
}

namespace {

std::string Padded(int width, int value) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

int CodeCount(int count, bool dontKnow, bool semiOpen) {
  return count + int(dontKnow) + int(semiOpen);
}

}  // namespace

std::string CampaignGeneratedEntryCode(int liveCount, bool dontKnow, bool semiOpen, int position) {
  return "[" + Padded(EntryCodeWidth(CodeCount(liveCount, dontKnow, semiOpen)), position) + "]";
}

std::string SourceGeneratedEntryCode(int responseCount, bool dontKnow, bool semiOpen,
                                     int position) {
  return Padded(EntryCodeWidth(CodeCount(responseCount, dontKnow, semiOpen)), position);
}

std::string SourceEntryCodeText(const std::string& own, const std::string* stored) {
  if (!own.empty()) return own;
  if (stored && !stored->empty()) return "[" + *stored + "]";
  return {};
}

}  // namespace tide
