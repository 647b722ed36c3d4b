/*
 * Converts between typed text and the 16-bit numbers the elements store; one function refuses
 * input outside a range, while another clamps it.
 */
#include "authoring/properties/elements/ElementFieldRules.h"

#include <algorithm>
#include <limits>

#include "nuvcmn/StaticTools.h"

namespace duvodi {

std::optional<std::int16_t> TakenNumber(const std::string& text, int low, int high) {
  long value = 0;
  if (!CStaticTools::EstLong(text, value) || value < low || value > high) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

std::string VisibleItemsText(std::int16_t lines) {
  return lines <= 0 ? "Tous" : std::to_string(lines);
}

std::int16_t VisibleItemsOf(const std::string& text) {
  long value = 0;
  if (!CStaticTools::EstLong(text, value)) return 0;
  // Clamping comes before the narrowing cast, so 40000 becomes 32767 and not -25536.
  constexpr long low = std::numeric_limits<std::int16_t>::min(),
                 high = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(std::clamp(value, low, high));
}

}  // namespace duvodi
