#include "platform/ui/TextMeasurer.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <cmath>

namespace platform::ui {

CTextExtent CWxTextMeasurer::Measure(std::string_view text, const CTextFont& font) const {
  wxFontInfo info(wxSize(0, static_cast<int>(std::lround(font.points * 96.0 / 72.0))));
  info.FaceName(wxString::FromUTF8(font.face.data(), font.face.size()))
      .Bold(font.bold)
      .Italic(font.italic)
      .Underlined(font.underline);
  wxFont wx(info);
  wxFont previous = m_dc.GetFont();
  m_dc.SetFont(wx);
  wxCoord w = 0, h = 0, descent = 0;
  // An empty text still has the line's height.
  m_dc.GetTextExtent(text.empty() ? wxString(" ") : wxString::FromUTF8(text.data(), text.size()), &w, &h, &descent);
  m_dc.SetFont(previous.IsOk() ? previous : wxNullFont);
  return {text.empty() ? 0 : static_cast<int>(w), static_cast<int>(h), static_cast<int>(descent)};
}

}  // namespace platform::ui
