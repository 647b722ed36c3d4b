// The fixed-metric measurer apart from the wx one, so headless layouts and
// their tests measure without the toolkit.
#include <cmath>
#include <cstddef>

#include "platform/ui/TextMeasurer.h"

namespace platform::ui {

namespace {

std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

int CFixedTextMeasurer::PixelSize(const CTextFont& font) {
  return static_cast<int>(std::lround(font.points * 4.0 / 3.0));
}

int CFixedTextMeasurer::CharWidth(const CTextFont& font) { return PixelSize(font) / 2 + (font.bold ? 1 : 0); }

CTextExtent CFixedTextMeasurer::Measure(std::string_view text, const CTextFont& font) const {
  int s = PixelSize(font);
  return {static_cast<int>(CodePoints(text)) * CharWidth(font), s + s / 4, s / 4};
}

}  // namespace platform::ui
