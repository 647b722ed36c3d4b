#include "platform/ui/TextMeasurer.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include <cmath>
#include <map>
#include <tuple>

namespace platform::ui {

namespace {
wxFont MakeWxFont(const CTextFont& font) {
  wxFontInfo info(wxSize(0, static_cast<int>(std::lround(font.points * 96.0 / 72.0))));
  info.FaceName(wxString::FromUTF8(font.face.data(), font.face.size()))
      .Bold(font.bold)
      .Italic(font.italic)
      .Underlined(font.underline);
  return wxFont(info);
}
}  // namespace

int DrawnInkAbove(const CTextFont& font) {
  // Drawing is the interface thread's: the map needs no lock.
  static auto* known = new std::map<std::tuple<std::string, double, bool, bool, bool>, int>;
  const auto key = std::make_tuple(font.face, font.points, font.bold, font.italic, font.underline);
  if (const auto it = known->find(key); it != known->end()) return it->second;
  const wxString capitals = wxString::FromUTF8("\xC3\x80\xC3\x82\xC3\x85\xC3\x89\xC3\x8A\xC3\x8E\xC3\x8F\xC3\x94\xC3\x9B\xC3\x87");
  int ink = 0;
  {
    wxBitmap scratch(1, 1, 24);
    wxMemoryDC measure(scratch);
    measure.SetFont(MakeWxFont(font));
    wxCoord w = 0, h = 0;
    measure.GetTextExtent(capitals, &w, &h);
    measure.SelectObject(wxNullBitmap);
    if (w > 0 && h > 0) {
      // The line's top at row h of a page three lines high: ink in the rows
      // above it is the ink a box starting at the line's top would cut.
      wxBitmap page(static_cast<int>(w) + 8, 3 * static_cast<int>(h), 24);
      wxMemoryDC dc(page);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetFont(MakeWxFont(font));
      dc.SetTextForeground(*wxBLACK);
      dc.DrawText(capitals, 4, static_cast<int>(h));
      dc.SelectObject(wxNullBitmap);
      const wxImage image = page.ConvertToImage();
      for (int y = 0; y < h && ink == 0; ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
          if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255) {
            ink = static_cast<int>(h) - y;
            break;
          }
    }
  }
  if (known->size() > 256) known->clear();
  known->emplace(key, ink);
  return ink;
}

CTextExtent CWxTextMeasurer::Measure(std::string_view text, const CTextFont& font) const {
  wxFont wx = MakeWxFont(font);
  wxFont previous = m_dc.GetFont();
  m_dc.SetFont(wx);
  wxCoord w = 0, h = 0, descent = 0;
  // An empty text still has the line's height.
  m_dc.GetTextExtent(text.empty() ? wxString(" ") : wxString::FromUTF8(text.data(), text.size()), &w, &h, &descent);
  m_dc.SetFont(previous.IsOk() ? previous : wxNullFont);
  return {text.empty() ? 0 : static_cast<int>(w), static_cast<int>(h), static_cast<int>(descent)};
}

}  // namespace platform::ui
