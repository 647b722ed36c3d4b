// The entry codes the reconciliation page makes up for responses that carry
// none: zero-padded to the width of the largest code the question can give.
#pragma once

#include <string>

namespace tide {

// Digits of `count` (1 for 0 or less).
int EntryCodeWidth(int count);
// "[%0*d]": the campaign response at `position` (1-based) among `liveCount`
// live responses of a question with the given flags.
std::string CampaignGeneratedEntryCode(int liveCount, bool dontKnow, bool semiOpen, int position);
// "%0*d" without brackets: what the page stores for a source response.
std::string SourceGeneratedEntryCode(int responseCount, bool dontKnow, bool semiOpen, int position);
// Column 7's text: the own code, else the stored one in brackets, else empty
// (the caller shows "(none)").
std::string SourceEntryCodeText(const std::string& own, const std::string* stored);

}  // namespace tide
