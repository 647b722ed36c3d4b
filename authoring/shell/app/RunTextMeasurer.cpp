/*
 * Looks an extent up in two steps: FaceOf finds or builds the record of the font, then that
 * record's map gives the extent kept for the text. Only a text new to its font reaches the device
 * context, and the result is stored before it is returned.
 */
#include "authoring/shell/app/RunTextMeasurer.h"

#include <cmath>

namespace duvodi {

platform::ui::CTextExtent CRunTextMeasurer::Measure(std::string_view text,
                                                    const platform::ui::CTextFont& font) const {
  Face& face = FaceOf(font);
  const auto known = face.extents.find(text);
  if (known != face.extents.end()) return known->second;
  m_dc.SetFont(face.font);
  wxCoord w = 0, h = 0, descent = 0;
  // An empty text still has the line's height.
  m_dc.GetTextExtent(text.empty() ? wxString(" ") : wxString::FromUTF8(text.data(), text.size()), &w, &h, &descent);
  // The blank measured for an empty text gives only its height and descent: the width is reported
  // as 0.
  const platform::ui::CTextExtent extent{text.empty() ? 0 : static_cast<int>(w), static_cast<int>(h),
                                         static_cast<int>(descent)};
  face.extents.emplace(std::string(text), extent);
  return extent;
}

CRunTextMeasurer::Face& CRunTextMeasurer::FaceOf(const platform::ui::CTextFont& font) const {
  // The key holds the unrounded points, so 10 and 10.1 have separate records though both round to
  // 13 pixels.
  const auto key = std::make_tuple(font.face, font.points, font.bold, font.italic, font.underline);
  const auto it = m_faces.find(key);
  if (it != m_faces.end()) return it->second;
  // Built as the wx measurer builds it, so that both measure alike.
  wxFontInfo info(wxSize(0, static_cast<int>(std::lround(font.points * 96.0 / 72.0))));
  info.FaceName(wxString::FromUTF8(font.face.data(), font.face.size()))
      .Bold(font.bold)
      .Italic(font.italic)
      .Underlined(font.underline);
  // A map keeps its nodes in place when it grows, so the reference stays good.
  return m_faces.emplace(key, Face{wxFont(info), {}}).first->second;
}

}  // namespace duvodi
