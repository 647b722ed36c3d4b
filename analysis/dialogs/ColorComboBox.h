// CColorComboBox: a drop-down of the fifteen named text colours of the
// default palette, each drawn with its swatch. White is in the table but
// never offered. Colours are 0x00BBGGRR.
#pragma once

#include <wx/odcombo.h>

#include <cstdint>

namespace zizuzoz {

class CColorComboBox : public wxOwnerDrawnComboBox {
 public:
  static constexpr int kOffered = 15;
  CColorComboBox(wxWindow* parent, wxWindowID id);

  // The fifteen names in table order; the first entry of `colour` is
  // selected, "Black" when none has it.
  void Fill(std::uint32_t colour);
  // The selected entry's colour; black when nothing is selected.
  std::uint32_t GetColor() const;
  // The colour of table entry `index` (0 to 15).
  static std::uint32_t GetColorAt(int index);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;
};

}  // namespace zizuzoz
