// The number fields of the entry-field and list pages, without a window:
// which typed texts are taken, and how the list page writes "all items".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace duvodi {

// What an entry field stores; the up-down controls cover the same ranges,
// so every number they show is one that is stored.
inline constexpr int kEntryColumnsMin = 1, kEntryColumnsMax = 140;
inline constexpr int kEntryLinesMin = 1, kEntryLinesMax = 20;
// The range of the list page's up-down control.
inline constexpr int kVisibleItemsMin = 0, kVisibleItemsMax = 1000;

// The number of `text` when it is a whole number from `low` to `high`.
std::optional<std::int16_t> TakenNumber(const std::string& text, int low, int high);

// What "Nombre d'items visibles:" shows: the number, or "Tous" when the
// list shows every item (0 or less).
std::string VisibleItemsText(std::int16_t lines);
// The number of visible items a typed text stores: 0 (every item) for a
// text that is not a whole number, such as "Tous"; a number beyond 16 bits
// stops at the nearest end instead of wrapping round.
std::int16_t VisibleItemsOf(const std::string& text);

}  // namespace duvodi
