/*
 * Works out positions, keyboard orders and entry codes from a plain list of element rectangles,
 * without touching a window. The functions keep no state and hand element indexes to one another:
 * TabOrder sorts and groups, FocusOrder filters its result, and EntryCodes and NextQuestionFocus
 * walk such orders. An index has meaning only against the vector it was built from, so that vector
 * must not be reordered between the calls.
 */
#include "authoring/screens/controls/ScreenLayout.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace duvodi {

// Rectangles hold edges (left, top, right, bottom), not sizes. For an 800 by 600 window, position
// 3 gives the band {730, 0, 800, 600} and the view {0, 0, 730, 600}.
void LayOutBands(int toolbarPosition, int width, int height, SRectPx& band, SRectPx& view) {
  constexpr int kBand = 70;
  switch (toolbarPosition) {
    case 0:
    case 4:
      band = {0, 0, width, kBand};
      view = {0, kBand, width, height};
      break;
    case 1:
      band = {0, height - kBand, width, height};
      view = {0, 0, width, height - kBand};
      break;
    case 2:
      band = {0, 0, kBand, height};
      view = {kBand, 0, width, height};
      break;
    case 3:
      band = {width - kBand, 0, width, height};
      view = {0, 0, width - kBand, height};
      break;
    default:
      band = view = {};
      break;
  }
}

namespace {
std::vector<int> ByKey(const std::vector<SLayoutElement>& elements, bool byColumns, bool kindsOnly) {
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(elements.size()); ++i)
    if (!kindsOnly || (elements[static_cast<std::size_t>(i)].m_kind >= 1 && elements[static_cast<std::size_t>(i)].m_kind <= 23))
      order.push_back(i);
  // One number orders by two coordinates: by rows, top 300 and left 500 give 12,000,500, top 301
  // and left 0 give 12,040,000. One twip of top thus outweighs a left below 40000, and left
  // decides only between equal tops.
  auto key = [&](int i) {
    const SLayoutElement& e = elements[static_cast<std::size_t>(i)];
    return byColumns ? e.m_left * 40000.0 + e.m_top : e.m_top * 40000.0 + e.m_left;
  };
  // Stable, so elements at the same point keep their order in the list.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  return order;
}
}  // namespace

bool CloseVerticalGaps(std::vector<SLayoutElement>& elements) {
  const std::vector<int> order = ByKey(elements, false, false);
  bool moved = false;
  double bottom = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    SLayoutElement& e = elements[static_cast<std::size_t>(order[k])];
    // If the lowest edge so far is 300 and the next top is 1000, the shift is 400 and the top
    // becomes 600. The whole rest of the order moves along, which keeps its spacing and the sorted
    // order valid.
    if (k > 0 && e.m_top > bottom + 300) {
      const double shift = e.m_top - (bottom + 300);
      for (std::size_t j = k; j < order.size(); ++j) elements[static_cast<std::size_t>(order[j])].m_top -= shift;
      moved = true;
    }
    // The lowest edge seen counts, not the previous element's, so a tall element beside short ones
    // closes no false gap. The first element sets the value outright, so an edge above 0 is kept.
    bottom = k == 0 ? static_cast<double>(static_cast<long long>(e.m_top + e.m_height))
                    : std::max(bottom, static_cast<double>(static_cast<long long>(e.m_top + e.m_height)));
  }
  return moved;
}

std::vector<int> TabOrder(const std::vector<SLayoutElement>& elements, bool byColumns) {
  std::vector<int> sorted = ByKey(elements, byColumns, true);
  std::vector<int> order;
  // Indexed by place in the sorted list, not by element index.
  std::vector<bool> taken(sorted.size(), false);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (taken[i]) continue;
    const int position = elements[static_cast<std::size_t>(sorted[i])].m_position;
    // The first element of a position pulls its later ones forward: sorted positions 5, 7, 5 come
    // out as 5, 5, 7.
    for (std::size_t j = i; j < sorted.size(); ++j)
      if (!taken[j] && (j == i || elements[static_cast<std::size_t>(sorted[j])].m_position == position)) {
        taken[j] = true;
        order.push_back(sorted[j]);
      }
  }
  return order;
}

std::vector<int> FocusOrder(const std::vector<SLayoutElement>& elements, const std::vector<int>& tabOrder) {
  std::vector<int> focus;
  for (int i : tabOrder)
    if (elements[static_cast<std::size_t>(i)].m_kind != 1) focus.push_back(i);
  return focus;
}

std::vector<std::string> EntryCodes(const std::vector<SLayoutElement>& elements, const std::vector<int>& tabOrder) {
  std::vector<std::string> codes(elements.size());
  std::vector<int> done;
  for (int i : tabOrder) {
    const int position = elements[static_cast<std::size_t>(i)].m_position;
    if (std::find(done.begin(), done.end(), position) != done.end()) continue;
    done.push_back(position);
    std::vector<int> responses;
    for (int j : tabOrder) {
      const SLayoutElement& e = elements[static_cast<std::size_t>(j)];
      if (e.m_position == position && (e.m_kind == 2 || e.m_kind == 3)) responses.push_back(j);
    }
    int digits = 1;
    // Nine responses keep one digit, "1" to "9"; twelve need two, "01" to "12".
    for (std::size_t n = responses.size(); n >= 10; n /= 10) ++digits;
    for (std::size_t k = 0; k < responses.size(); ++k) {
      char text[32];
      std::snprintf(text, sizeof text, "%0*d", digits, static_cast<int>(k + 1));
      codes[static_cast<std::size_t>(responses[k])] = text;
    }
  }
  return codes;
}

int NextQuestionFocus(const std::vector<SLayoutElement>& elements, const std::vector<int>& focusOrder,
                      const std::vector<bool>& canFocus, int from) {
  auto can = [&](int i) {
    // The flags are looked up by element index; an index beyond their end counts as unable to take
    // the focus.
    return i >= 0 && static_cast<std::size_t>(i) < canFocus.size() && canFocus[static_cast<std::size_t>(i)] &&
           elements[static_cast<std::size_t>(i)].m_kind != 1;
  };
  if (from < 0) {
    for (int i : focusOrder)
      if (can(i)) return i;
    return -1;
  }
  auto at = std::find(focusOrder.begin(), focusOrder.end(), from);
  if (at == focusOrder.end()) return -1;
  const int position = elements[static_cast<std::size_t>(from)].m_position;
  // The search runs forward without wrapping, so a position earlier in the order is not reached
  // again.
  for (auto it = at + 1; it != focusOrder.end(); ++it)
    if (elements[static_cast<std::size_t>(*it)].m_position != position && can(*it)) return *it;
  return -1;
}

}  // namespace duvodi
