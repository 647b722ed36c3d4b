// CLineStyleCombo: an owner-drawn combo of the four border line styles:
// 0 none, 1 solid, 2 dashed, 3 dotted.
#pragma once

#include <wx/odcombo.h>

namespace zizuzoz {

class CLineStyleCombo : public wxOwnerDrawnComboBox {
 public:
  CLineStyleCombo(wxWindow* parent, wxWindowID id);

  // Adds the four styles and selects `style` (item 0 when it is not 0 to 3).
  void Fill(int style);
  // The style of an item (its item data).
  int GetStyleAt(unsigned item) const;
  int GetSelectedStyle() const;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;
};

}  // namespace zizuzoz
