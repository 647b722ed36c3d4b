// CTextMeasurer: the one place layouts computed from text size (screen
// generation, table pages, wrapping, HTML captions) measure text. The wx
// measurer asks a device context; the fixed-metric one gives the same
// numbers on every machine, for tests.
#pragma once

#include <string>
#include <string_view>

class wxDC;

namespace platform::ui {

struct CTextFont {
  std::string face = "Arial";
  double points = 10.0;
  bool bold = false, italic = false, underline = false;
  bool operator==(const CTextFont&) const = default;
};

struct CTextExtent {
  int width = 0;
  int height = 0;   // the line height
  int descent = 0;  // below the base line
};

class CTextMeasurer {
 public:
  virtual ~CTextMeasurer() = default;
  // The extent of one line of UTF-8 text (no line breaks) in pixels.
  virtual CTextExtent Measure(std::string_view text, const CTextFont& font) const = 0;
  // The height of a line of that font, text or not.
  virtual int LineHeight(const CTextFont& font) const { return Measure("", font).height; }
  // How many pixels the ink of the font's tallest accented capitals ("À",
  // "Î", "Å"...) rises above the top of its line, 0 when it stays inside.
  // Extents say nothing of ink: only a measurer that draws can tell.
  virtual int InkAbove(const CTextFont&) const { return 0; }
};

// The ink above the line's top of that font as the toolkit draws it, found
// once per font by drawing the capitals (needs the toolkit started).
int DrawnInkAbove(const CTextFont& font);

// Through a device context (the context's own font is restored afterwards).
class CWxTextMeasurer : public CTextMeasurer {
 public:
  explicit CWxTextMeasurer(wxDC& dc) : m_dc(dc) {}
  CTextExtent Measure(std::string_view text, const CTextFont& font) const override;
  int InkAbove(const CTextFont& font) const override { return DrawnInkAbove(font); }

 private:
  wxDC& m_dc;
};


// Fixed metrics: a font of p points is s = round(p * 4 / 3) pixels; every
// character is s / 2 pixels wide (one more when bold), a line is s + s / 4
// high with a descent of s / 4.
class CFixedTextMeasurer : public CTextMeasurer {
 public:
  CTextExtent Measure(std::string_view text, const CTextFont& font) const override;
  static int PixelSize(const CTextFont& font);
  static int CharWidth(const CTextFont& font);
};

}  // namespace platform::ui
