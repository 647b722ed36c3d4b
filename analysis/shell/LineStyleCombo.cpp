/*
 * Shows border styles as sample lines in a read-only combo that paints its own items. Fill must
 * run before a style can be read: it stores each style number as its item's client data, and both
 * painting and the selection query get it back through GetStyleAt.
 */
#include "analysis/shell/LineStyleCombo.h"

#include "platform/strings/StringTable.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace zizuzoz {

namespace {
constexpr unsigned kStrNone = 63422;
}

CLineStyleCombo::CLineStyleCombo(wxWindow* parent, wxWindowID id)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(120, -1), 0, nullptr,
                           wxCB_READONLY) {}

void CLineStyleCombo::Fill(int style) {
  Clear();
  // Items stand in the order of their item data.
  for (std::intptr_t s = 0; s < 4; ++s) Append(s == 0 ? wxString::FromUTF8(platform::strings::LoadString(kStrNone)) : wxString(), reinterpret_cast<void*>(s));
  // Item index and style number coincide, so style 2 selects the third item; 4 or -1 falls back to
  // item 0.
  SetSelection(style >= 0 && style <= 3 ? style : 0);
}

int CLineStyleCombo::GetStyleAt(unsigned item) const {
  // The client data pointer is the number itself, not an address, so it must not be dereferenced.
  return static_cast<int>(reinterpret_cast<std::intptr_t>(GetClientData(item)));
}

int CLineStyleCombo::GetSelectedStyle() const {
  int selection = GetSelection();
  return selection == wxNOT_FOUND ? -1 : GetStyleAt(static_cast<unsigned>(selection));
}

void CLineStyleCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item == wxNOT_FOUND) return;
  bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
  wxColour text = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                           : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  int style = GetStyleAt(static_cast<unsigned>(item));
  if (style == 0) {
    dc.SetTextForeground(text);
    // Centres the text: 14 pixel characters in an 18 pixel row start (18 - 14) / 2 = 2 pixels
    // down.
    dc.DrawText(GetString(static_cast<unsigned>(item)), rect.x + 10,
                rect.y + (rect.height - dc.GetCharHeight()) / 2);
    return;
  }
  wxPenStyle pen = style == 1 ? wxPENSTYLE_SOLID : style == 2 ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_DOT;
  dc.SetPen(wxPen(text, 1, pen));
  int y = rect.y + rect.height / 2;
  dc.DrawLine(rect.x + 10, y, rect.x + rect.width - 10, y);
}

wxCoord CLineStyleCombo::OnMeasureItem(size_t) const { return 18; }

}  // namespace zizuzoz
