// How the screen window lays out a screen before its controls exist: the
// toolbar's band and the view beside it, the vertical gaps closed, the
// keyboard order that keeps each question's elements together, the
// response entry codes and the next question to focus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/screens/images/BackgroundPlan.h"

namespace duvodi {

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

}  // namespace duvodi
