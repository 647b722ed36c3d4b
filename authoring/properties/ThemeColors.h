// The named colours of a web theme as the property grid offers them: twelve
// placeholders in list order, then the custom colour and the script text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CInternetTheme;

namespace duvodi {

inline constexpr int kThemeColorCount = 12;
inline constexpr int kThemeCustomRow = 12;
inline constexpr int kThemeScriptRow = 13;

struct CThemeColorEntry {
  const char* placeholder;
  int themeProperty;  // CInternetTheme property id
  const char* caption;
};

// Positions 0 to 11; null beyond.
const CThemeColorEntry* GetThemeColorEntry(int position);
// The caption of a theme combo row (0 to 13), empty beyond.
std::string ThemeRowCaption(int row);

// How an item's text reads: the colour it gives and the combo row it opens on.
struct CThemeColorReading {
  std::uint32_t colour = 0;  // COLORREF order: red in the low byte
  int row = kThemeScriptRow;
};
// Three or four whole numbers separated by commas give a custom colour (each
// reduced to 8 bits, a fourth ignored); a placeholder gives its theme colour;
// anything else colour 0. `forEditor`: the combo's rule, under which any text
// with three or more numbers opens on the custom row with their colour.
CThemeColorReading ReadThemeColorText(std::string_view text, const CInternetTheme& theme, bool forEditor);

inline std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}

}  // namespace duvodi
