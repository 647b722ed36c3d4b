// CControlCombo: the screen's drop-down lists, read-only choosers whose items
// carry a 32-bit value: the response combo (kind 7), the semi-open list
// (kind 6, hidden until its response is chosen) and the hierarchical filter
// combo (kind 22). A new selection goes to the parent as message 1037
// (wParam the item's value, lParam this control); a right click as 1043.
// The element's rectangle gives the width; the height is at least the
// toolkit's.
#pragma once

#include <wx/choice.h>

#include <cstdint>
#include <string>
#include <vector>

namespace duvodi {

class CControlCombo : public wxChoice {
 public:
  enum : unsigned { kMsgSelected = 1037, kMsgContextMenu = 1043 };
  CControlCombo(wxWindow* parent, int id, const wxRect& rect, int kind);

  int GetKind() const { return m_kind; }
  // Appends an item, or inserts it before `before` (-1: at the end).
  void AddItem(const std::string& text, std::int32_t value, int before = -1);
  std::int32_t GetItemValue(int item) const;
  // The first item of that value becomes the selection; false (selection
  // unchanged) when no item carries it.
  bool SelectByData(std::int32_t value);
  void Empty();

 protected:
  // Never shorter than the toolkit's own height for its font: a screen's
  // 20-pixel element would cut the chosen answer in half.
  void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

 private:
  int m_kind;
  std::vector<std::int32_t> m_values;  // by item
};

}  // namespace duvodi
