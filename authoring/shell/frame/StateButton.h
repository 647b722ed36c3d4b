// The buttons of an optional feature tell whether it is in use: their caption
// says active or inactive and an active one's text is red.
#pragma once

#include <wx/button.h>

#include <algorithm>

namespace duvodi {

inline const wxColour& ActiveFeatureColour() {
  static const wxColour red(200, 0, 0);
  return red;
}

inline void ShowFeatureState(wxButton& button, bool active, const char* activeCaption, const char* inactiveCaption) {
  const wxString caption = wxString::FromUTF8(active ? activeCaption : inactiveCaption);
  if (button.GetLabel() != caption) button.SetLabel(caption);
  // The button fits its caption. A hidden page's button may report the size
  // of an old caption or font: the measured text plus the frame is the floor.
  button.InvalidateBestSize();
  button.SetMinSize(wxDefaultSize);
  wxSize size = button.GetBestSize();
  size.x = std::max(size.x, button.GetTextExtent(caption).x + 24);
  button.SetMinSize(size);
  button.SetSize(size);
  button.SetForegroundColour(active ? ActiveFeatureColour() : wxNullColour);
  button.Refresh();
}

}  // namespace duvodi
