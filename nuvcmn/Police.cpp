#include "nuvcmn/Police.h"

#include <cmath>
#include <utility>

#include "nuvcmn/FieldVisitor.h"

CPolice::CPolice(std::string face, double size, bool bold, bool italic, bool underline,
                 std::int16_t charSet)
    : m_faceName(std::move(face)),
      m_size(size),
      m_bold(bold),
      m_italic(italic),
      m_underline(underline),
      m_charSet(charSet) {}

CLogFont CPolice::ToLogFont(int dpi) const {
  CLogFont lf;
  lf.lfHeight = -static_cast<std::int32_t>(std::lround(m_size * dpi / 72.0));
  lf.lfWeight = m_bold ? 700 : 400;
  lf.lfItalic = m_italic ? 1 : 0;
  lf.lfUnderline = m_underline ? 1 : 0;
  lf.lfCharSet = static_cast<std::uint8_t>(m_charSet);
  lf.lfFaceName = m_faceName;
  return lf;
}

void CPolice::FromLogFont(const CLogFont& lf, int dpi) {
  m_faceName = lf.lfFaceName;
  // Keep one decimal: 13 px at 96 dpi is 9.75 pt, shown as 9.8.
  double points = std::abs(lf.lfHeight) * 72.0 / (dpi > 0 ? dpi : 96);
  m_size = std::round(points * 10.0) / 10.0;
  m_bold = lf.lfWeight >= 600;
  m_italic = lf.lfItalic != 0;
  m_underline = lf.lfUnderline != 0;
  m_charSet = lf.lfCharSet;
}

void CPolice::VisitFields(CFieldVisitor& v) {
  v.Field("FontFace", m_faceName);
  v.Field("FontSize", m_size);
  v.Field("FontBold", m_bold);
  v.Field("FontItalic", m_italic);
  v.Field("FontUnderline", m_underline);
  v.Field("FontCharSet", m_charSet);
}
