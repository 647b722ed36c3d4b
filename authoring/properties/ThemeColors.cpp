/*
 * Turns the text of a colour property into a colour and the combo row that shows it. A list of
 * numbers is tried first, then the placeholders of the table; whatever matches neither keeps the
 * defaults of CThemeColorReading, colour 0 on the script row.
 */
#include "authoring/properties/ThemeColors.h"

#include <vector>

#include "nuvcmn/InternetTheme.h"
#include "nuvcmn/StaticTools.h"

namespace duvodi {

namespace {

// An entry's position is also its combo row, so reordering moves the rows; the custom row, 12,
// follows the last entry directly.
constexpr CThemeColorEntry kEntries[kThemeColorCount] = {
    {"{%=Theme.BlackColor%}", 11, "Couleur noire"},
    {"{%=Theme.WhiteColor%}", 10, "Couleur blance"},
    {"{%=Theme.PrimaryColor%}", 12, "Couleur primaire"},
    {"{%=Theme.PrimaryDarkColor%}", 13, "Couleur primaire sombre"},
    {"{%=Theme.PrimaryLightColor%}", 14, "Couleur primaire claire"},
    {"{%=Theme.SecondaryColor%}", 15, "Couleur secondaire"},
    {"{%=Theme.SecondaryDarkColor%}", 16, "Couleur secondaire sombre"},
    {"{%=Theme.SecondaryLightColor%}", 17, "Couleur secondaire claire"},
    {"{%=Theme.NeutralColor%}", 18, "Couleur neutre"},
    {"{%=Theme.NeutralDarkColor%}", 19, "Couleur neutre sombre"},
    {"{%=Theme.NeutralLightColor%}", 20, "Couleur neutre claire"},
    {"{%=Theme.ErrorColor%}", 21, "Couleur pour erreur"},
};

}  // namespace

const CThemeColorEntry* GetThemeColorEntry(int position) {
  return position >= 0 && position < kThemeColorCount ? &kEntries[position] : nullptr;
}

std::string ThemeRowCaption(int row) {
  if (const CThemeColorEntry* e = GetThemeColorEntry(row)) return e->caption;
  if (row == kThemeCustomRow) return "{Custom}";
  if (row == kThemeScriptRow) return "{Code script}";
  return {};
}

CThemeColorReading ReadThemeColorText(std::string_view text, const CInternetTheme& theme, bool forEditor) {
  CThemeColorReading r;
  const std::vector<long> numbers = CStaticTools::FindTokensLong(text, ',');
  // "1,2,3,4,5" is a custom colour for the editor only; elsewhere five numbers fall through to the
  // placeholders.
  const bool custom = forEditor ? numbers.size() >= 3 : (numbers.size() == 3 || numbers.size() == 4);
  if (custom) {
    // "255,128,0" gives 0x0080FF, red being the low byte; 256 would wrap to 0.
    r.colour = Rgb(static_cast<unsigned>(numbers[0]), static_cast<unsigned>(numbers[1]),
                   static_cast<unsigned>(numbers[2]));
    r.row = kThemeCustomRow;
    return r;
  }
  for (int i = 0; i < kThemeColorCount; ++i)
    if (text == kEntries[i].placeholder) {
      r.colour = theme.GetPropertyColor(kEntries[i].themeProperty);
      r.row = i;
      return r;
    }
  return r;
}

}  // namespace duvodi
