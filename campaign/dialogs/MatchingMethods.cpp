/*
 * Builds the rows of a matching-method list from a list of codes, and turns rows back into codes.
 * Both directions keep the order, so the ticked codes of a table come out in the sequence its rows
 * have.
 */
#include "campaign/dialogs/MatchingMethods.h"

#include <algorithm>
#include <iterator>

#include "campaign/reconcile/DisplayCaptions.h"

namespace tide {

namespace {

// Indexed by method code. The array's size also sets how many codes are known, so a new entry
// needs its counterpart in kQuestionOrder, which is read up to that same count.
const char* const kQuestionTips[] = {
    "Match questions by question internal codes",
    "Match questions by question shortcuts",
    "Match questions by question short captions",
    "Match questions by question long captions",
    "Match questions manually",
    "Match questions by the user data associated with each question",
    "Match questions by the order that they appear",
};
const char* const kResponseTips[] = {
    "Internal code",
    "Entry code",
    "Match responses by response short captions",
    "Match responses by the order they appear in a question",
    "Match responses manually",
    "Match responses by the user data associated with each response",
};
// The order in which the codes missing from a list are added.
constexpr std::uint32_t kQuestionOrder[] = {0, 1, 2, 3, 4, 5, 6};
constexpr std::uint32_t kResponseOrder[] = {0, 1, 2, 3, 4, 5};

}  // namespace

std::vector<SMatchingMethodRow> BuildMatchingMethodTable(MatchingKind kind,
                                                         const nuvra_wave::IdArray& current,
                                                         std::uint32_t emptyDefault) {
  const bool questions = kind == MatchingKind::Questions;
  const std::uint32_t known = questions ? std::size(kQuestionTips) : std::size(kResponseTips);
  // Indexes the tips without a check, so callers pass only codes below `known`.
  auto row = [&](std::uint32_t code, bool enabled) {
    const int c = static_cast<int>(code);
    return SMatchingMethodRow{questions ? GetQuestionMethodName(c) : GetModalityMethodName(c),
                              questions ? kQuestionTips[code] : kResponseTips[code], code, enabled};
  };
  std::vector<SMatchingMethodRow> rows;
  auto listed = [&](std::uint32_t code) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.code == code; });
  };
  for (std::uint32_t code : current)
    if (code < known && !listed(code)) rows.push_back(row(code, true));
  // Taken before the second loop adds rows. A list holding only dropped codes counts as empty too:
  // questions with {7} and default 0 give code 0 ticked and 1 to 6 unticked.
  const bool empty = rows.empty();
  const std::uint32_t* order = questions ? kQuestionOrder : kResponseOrder;
  // For questions, {2, 9, 2} has left one ticked row, 2; this appends 0, 1, 3, 4, 5, 6 unticked,
  // and the default is ignored.
  for (std::uint32_t i = 0; i < known; ++i)
    if (!listed(order[i])) rows.push_back(row(order[i], empty && order[i] == emptyDefault));
  return rows;
}

nuvra_wave::IdArray TickedMethods(const std::vector<SMatchingMethodRow>& rows) {
  nuvra_wave::IdArray codes;
  for (const SMatchingMethodRow& row : rows)
    if (row.enabled) codes.push_back(row.code);
  return codes;
}

}  // namespace tide
