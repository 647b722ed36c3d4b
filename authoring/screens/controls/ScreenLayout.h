// How the screen window lays out a screen before its controls exist: the
// toolbar's band and the view beside it, the vertical gaps closed, the
// keyboard order that keeps each question's elements together, the
// response entry codes and the next question to focus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duvodi {

struct SRectPx {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SRectPx&) const = default;
};

// The 70-pixel toolbar band of toolbar position 0 to 4 (0 and 4 top, 1
// bottom, 2 left, 3 right) and the view rectangle; both empty otherwise.
void LayOutBands(int toolbarPosition, int width, int height, SRectPx& band, SRectPx& view);

// An element as the layout sees it (rectangle in twips).
struct SLayoutElement {
  std::int16_t m_kind = 0;
  int m_position = -1;  // interview position
  double m_left = 0, m_top = 0, m_height = 0;
};

// Moves elements up so that no vertical gap exceeds 300 twips; the first
// element of the reading order never moves. Returns whether any moved.
bool CloseVerticalGaps(std::vector<SLayoutElement>& elements);

// The keyboard order (element indexes): by rows, or by columns, each
// question's elements together at the place of its first; kinds outside
// 1 to 23 are left out. Labels (kind 1) stay in this order (for the
// z-order) and leave the focus order.
std::vector<int> TabOrder(const std::vector<SLayoutElement>& elements, bool byColumns);
std::vector<int> FocusOrder(const std::vector<SLayoutElement>& elements, const std::vector<int>& tabOrder);

// The entry code of each element (by index, "" for none): the responses
// (kinds 2 and 3) of each position numbered from 1 in tab order, zero-filled
// to the digits of their count.
std::vector<std::string> EntryCodes(const std::vector<SLayoutElement>& elements, const std::vector<int>& tabOrder);

// The control to focus after `from` (-1: from nothing): the next in the
// focus order of another position that can take the focus; -1 when none
// (the window then goes to the next screen when asked to).
int NextQuestionFocus(const std::vector<SLayoutElement>& elements, const std::vector<int>& focusOrder,
                      const std::vector<bool>& canFocus, int from);

// The screen's background under its controls: whether the whole area
// (W x H, scrolled by x0, y0) is filled with the background colour first,
// and where a w x h picture is drawn, by placement (0 centred, 1 left,
// 2 right, 3 top, 4 bottom, 5 fitted, 6 tiled; others draw nothing).
struct SBackgroundPlan {
  bool m_fill = false;
  std::vector<SRectPx> m_pictures;  // left, top, right, bottom in client pixels
};
SBackgroundPlan PlanBackground(int placement, bool hasPicture, int W, int H, int x0, int y0, int w, int h);

}  // namespace duvodi
