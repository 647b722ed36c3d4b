// What the summary pane shows for the campaign, a wave or a volume that is
// not a plain field: the languages row, the matching-method and selected
// question rows, the range of the waves' start dates, the source type, and
// connection strings with their passwords masked.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "campaign/dialogs/MatchingMethods.h"
#include "campaign/model/CampaignTypes.h"

namespace nuvra_wave {
class CCampaign;
}

namespace tide {

// "English [default, current]; French", or "English [default]; French
// [current]; German": the default, the current, then the others in order.
std::string LanguagesText(const nuvra_wave::CCampaign& campaign);
// The names of the codes in list order, joined by "; ".
std::string MatchingMethodsText(MatchingKind kind, const nuvra_wave::IdArray& codes);
// The IDs ascending, joined by "; "; "(None)" for none.
std::string SelectedQuestionsText(const std::set<std::int32_t>& ids);
// The earliest (first) or latest (last) start date of the waves; a null
// date (Status 1) when no wave has one.
nuvra_wave::SOleDate WaveStartBound(const nuvra_wave::CCampaign& campaign, bool first);
// A date not set: invalid, or the zero date that stands for none.
bool IsNoDate(const nuvra_wave::SOleDate& date);
// "QES file", "Dimensions", "Triple-S", "Excel"; empty for another type.
std::string SourceTypeText(std::int32_t type);

// The text shown for a password value.
inline constexpr char kPasswordMask[] = "********";
// The connection string with the value of every password key ("PWD",
// "Password", any case) replaced by the mask.
std::string MaskConnectionPasswords(const std::string& connection);
// The edited string with every password value still equal to the mask
// given back its value in `stored` (same key, any case); a password key
// that `stored` lacks keeps the mask's place empty.
std::string RestoreMaskedPasswords(const std::string& edited, const std::string& stored);

}  // namespace tide
