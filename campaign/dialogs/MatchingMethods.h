// The method table of a matching-method list: the listed codes first, in
// their order and ticked, then the other known codes unticked. The new-volume
// wizard's matching page and the matching-method dialog share it; they differ
// in the code ticked when the list is empty. The literal internal codes (7
// for questions, 6 for responses) are kept out of the table, so they are
// never shown and never come back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/model/CampaignTypes.h"

namespace tide {

enum class MatchingKind { Questions = 0, Responses = 1 };

struct SMatchingMethodRow {
  std::string name;
  std::string tooltip;
  std::uint32_t code = 0;
  bool enabled = false;  // ticked
};

inline constexpr std::uint32_t kQuestionLiteralCode = 7;
inline constexpr std::uint32_t kResponseLiteralCode = 6;
// What an empty list ticks: the dialog's default, and the wizard page's.
inline constexpr std::uint32_t kDialogEmptyDefault = 0;        // "Internal code"
inline constexpr std::uint32_t kPageQuestionEmptyDefault = 1;  // "Shortcut"
inline constexpr std::uint32_t kPageResponseEmptyDefault = 2;  // "Short caption"

// Unknown, literal and repeated codes of `current` are dropped.
std::vector<SMatchingMethodRow> BuildMatchingMethodTable(MatchingKind kind,
                                                         const nuvra_wave::IdArray& current,
                                                         std::uint32_t emptyDefault);
// The ticked codes, in row order.
nuvra_wave::IdArray TickedMethods(const std::vector<SMatchingMethodRow>& rows);

}  // namespace tide
