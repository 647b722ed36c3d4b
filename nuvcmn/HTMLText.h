// The small HTML subset of captions (<b>, <strong>, <i>, <em>, <u>, <br>,
// </p>, <font face= size= color=>, character references) split into runs of
// one font, headless: the drawer lays the runs out, the word export writes
// them as RTF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CHTMLFont {
  std::string m_face = "Arial";
  double m_size = 10.0;  // points
  bool m_bold = false, m_italic = false, m_underline = false;
  std::uint32_t m_colour = 0;  // COLORREF order (0x00BBGGRR)
  bool operator==(const CHTMLFont&) const = default;
};

// A piece of text in one font, or a line break. The text has its character
// references decoded.
struct CHTMLRun {
  std::string m_text;
  CHTMLFont m_font;
  bool m_lineBreak = false;
};

// The runs of `text` in document order, starting from `defaultFont`.
void ParseHTMLText(std::string_view text, const CHTMLFont& defaultFont,
                   std::vector<CHTMLRun>& runs);
