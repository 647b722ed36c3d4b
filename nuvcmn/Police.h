// A font description: face, size in points, style and character set.
#pragma once

#include <cstdint>
#include <string>

class CFieldVisitor;

// The Windows LOGFONT fields the callers exchange fonts through (plain data;
// the height is in pixels, negative for a character height).
struct CLogFont {
  std::int32_t lfHeight = 0;
  std::int32_t lfWeight = 400;  // 400 normal, 700 bold
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfCharSet = 0;
  std::string lfFaceName;
  bool operator==(const CLogFont&) const = default;
};

class CPolice {
 public:
  CPolice() = default;
  CPolice(std::string face, double size, bool bold = false, bool italic = false,
          bool underline = false, std::int16_t charSet = 0);

  const std::string& GetFaceName() const { return m_faceName; }
  void SetFaceName(const std::string& face) { m_faceName = face; }
  double GetSize() const { return m_size; }
  void SetSize(double size) { m_size = size; }
  bool IsBold() const { return m_bold; }
  void SetBold(bool bold) { m_bold = bold; }
  bool IsItalic() const { return m_italic; }
  void SetItalic(bool italic) { m_italic = italic; }
  bool IsUnderline() const { return m_underline; }
  void SetUnderline(bool underline) { m_underline = underline; }
  std::int16_t GetCharSet() const { return m_charSet; }
  void SetCharSet(std::int16_t charSet) { m_charSet = charSet; }

  // LOGFONT round trip: the point size becomes a negative pixel height at
  // `dpi` dots per inch (rounded), and back.
  CLogFont ToLogFont(int dpi = 96) const;
  void FromLogFont(const CLogFont& lf, int dpi = 96);

  // The fields by name ("FontFace", "FontSize", ...) for the model's formats.
  void VisitFields(CFieldVisitor& v);

  bool operator==(const CPolice&) const = default;

 private:
  std::string m_faceName = "Arial";
  double m_size = 10.0;
  bool m_bold = false;
  bool m_italic = false;
  bool m_underline = false;
  std::int16_t m_charSet = 0;
};
