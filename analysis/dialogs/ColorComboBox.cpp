/*
 * Offers palette colours in a read-only drop-down and paints each row as a swatch followed by the
 * colour's name. Fill stores the table index of each row as its client data, and both painting and
 * GetColor turn that index back into a colour through GetColorAt. The list is empty until Fill has
 * run, and GetColor then answers 0.
 */
#include "analysis/dialogs/ColorComboBox.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "analysis/tables/PresentationDefaults.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

constexpr unsigned kStrFirstColour = 35000;
// The palette entry of each table entry; the sixteenth is white.
constexpr int kPaletteEntry[16] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};

// Red is the low byte: 0x00FF0000 gives wxColour(0, 0, 255), which is blue.
wxColour AsColour(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CColorComboBox::CColorComboBox(wxWindow* parent, wxWindowID id)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(140, -1), 0,
                           nullptr, wxCB_READONLY) {}

std::uint32_t CColorComboBox::GetColorAt(int index) {
  // Index 15 passes although Fill stops at 14, so white can be looked up but not picked.
  if (index < 0 || index > kOffered) return 0;
  return GetDefaultPaletteColor(kPaletteEntry[index]);
}

void CColorComboBox::Fill(std::uint32_t colour) {
  Clear();
  int chosen = -1;
  for (std::intptr_t i = 0; i < kOffered; ++i) {
    // The index itself is stored in the pointer value, so there is nothing to allocate or free.
    Append(wxString::FromUTF8(platform::strings::LoadString(kStrFirstColour + static_cast<unsigned>(i))),
           reinterpret_cast<void*>(i));
    if (chosen < 0 && GetColorAt(static_cast<int>(i)) == colour) chosen = static_cast<int>(i);
  }
  SetSelection(chosen < 0 ? 0 : chosen);
}

std::uint32_t CColorComboBox::GetColor() const {
  const int selection = GetSelection();
  if (selection == wxNOT_FOUND) return 0;
  return GetColorAt(static_cast<int>(reinterpret_cast<std::intptr_t>(GetClientData(static_cast<unsigned>(selection)))));
}

void CColorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
  dc.SetTextForeground(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                            : wxSYS_COLOUR_WINDOWTEXT));
  // The desktop's sans font, in place of the old fixed face.
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const int index =
      static_cast<int>(reinterpret_cast<std::intptr_t>(GetClientData(static_cast<unsigned>(item))));
  dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + 50,
              rect.y + (rect.height - dc.GetCharHeight()) / 2);
  dc.SetPen(wxPen(dc.GetTextForeground()));
  dc.SetBrush(wxBrush(AsColour(GetColorAt(index))));
  // The swatch runs from x + 5 to x + 45, which leaves 5 pixels before the name at x + 50.
  dc.DrawRectangle(rect.x + 5, rect.y + 2, 40, rect.height - 4);
}

wxCoord CColorComboBox::OnMeasureItem(size_t) const { return 18; }

}  // namespace zizuzoz
