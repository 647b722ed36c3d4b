// CHTMLDrawer: draws the small HTML subset captions use (<b>, <strong>, <i>,
// <em>, <u>, <br>, </p>, <font face= size= color=>, character references) on
// a wxDC, and lays it out or measures its height without drawing, through a
// platform/ui text measurer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/HTMLText.h"
#include "nuvcmn/Police.h"
#include "nuvcmn/RectDouble.h"

class wxDC;
class wxFont;

namespace platform::ui {
class CTextMeasurer;
}

// A laid-out piece: its place inside the rectangle (top-left of the text).
struct CHTMLPiece {
  int m_x = 0, m_y = 0, m_width = 0;
  std::string m_text;
  CHTMLFont m_font;
};

struct CHTMLLayout {
  std::vector<CHTMLPiece> m_pieces;
  int m_lineCount = 0;
  int m_width = 0;   // the widest line
  int m_height = 0;  // all lines
};

class CHTMLDrawer {
 public:
  // The DrawText format flags the callers pass.
  enum Format : int {
    kLeft = 0x00, kCenter = 0x01, kRight = 0x02, kVCenter = 0x04, kBottom = 0x08, kWordBreak = 0x10,
    kSingleLine = 0x20
  };

  static CHTMLFont FromPolice(const CPolice& font, std::uint32_t colour = 0);
  // The runs of `text` in document order, starting from `defaultFont`.
  static void ParseHTMLText(std::string_view text, const CHTMLFont& defaultFont, std::vector<CHTMLRun>& runs);

  // Lines wrap at spaces to the rectangle's width (unless kSingleLine); a
  // word wider than the rectangle stands alone on its line.
  static CHTMLLayout Layout(const platform::ui::CTextMeasurer& measurer, std::string_view text, const CPolice& font,
                            std::uint32_t colour, const CRectPixels& rect, int format = kLeft | kWordBreak);
  // The height the text needs at the rectangle's width.
  static int FindHeight(const platform::ui::CTextMeasurer& measurer, std::string_view text, const CPolice& font,
                        const CRectPixels& rect);
  static int FindHeight(wxDC& dc, std::string_view text, const CPolice& font, const CRectPixels& rect);
  // The measurer's ink of the font's accented capitals above their line's top.
  static int InkAbove(const platform::ui::CTextMeasurer& measurer, const CPolice& font);

  // Draws inside `rect` (clipped), measured by the DC itself or by `measurer`.
  static void DrawHTMLText(wxDC& dc, std::string_view text, const CPolice& font, std::uint32_t colour,
                           const CRectPixels& rect, int format = kLeft | kWordBreak);
  static void DrawLayout(wxDC& dc, const CHTMLLayout& layout, const CRectPixels& rect);

  // A wx font for a font description (the caller owns it).
  static wxFont DonnerFont(const CPolice& font);
  static wxFont MakeFont(const CHTMLFont& font);
};
