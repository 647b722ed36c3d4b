/*
 * Checks how a colour text becomes a colour value and the row an editor selects, and that the
 * table of named colours keeps its order. Each text is read twice, with the last argument false
 * for the item's value and true for the opened editor, because the two readings can differ. Two
 * theme colours are set beforehand so that script references resolve to recognisable values.
 */
#include "authoring/properties/ThemeColors.h"

#include <gtest/gtest.h>

#include "nuvcmn/InternetTheme.h"

using namespace duvodi;

TEST(ThemeColors, TextsGiveTheirColourAndTheRowTheEditorOpensOn) {
  CInternetTheme theme;
  theme.SetPropertyColor(CInternetTheme::Error, Rgb(200, 10, 20));
  theme.SetPropertyColor(CInternetTheme::Black, Rgb(1, 2, 3));
  // A component keeps its low byte, so 300 reads as 300 - 256 = 44. Five numbers give colour 0 as
  // an item value, but the editor takes the first three.
  struct Case {
    const char* text;
    std::uint32_t colour;        // the item's value
    std::uint32_t editorColour;  // once its editor opened
    int row;
  } cases[] = {
      {"12,34,56", Rgb(12, 34, 56), Rgb(12, 34, 56), kThemeCustomRow},
      {"12,34,56,78", Rgb(12, 34, 56), Rgb(12, 34, 56), kThemeCustomRow},
      {"12,34", 0, 0, kThemeScriptRow},
      {"300,0,0", Rgb(44, 0, 0), Rgb(44, 0, 0), kThemeCustomRow},
      {"1,2,3,4,5", 0, Rgb(1, 2, 3), kThemeCustomRow},
      {"{%=Theme.ErrorColor%}", Rgb(200, 10, 20), Rgb(200, 10, 20), 11},
      {"{%=Theme.BlackColor%}", Rgb(1, 2, 3), Rgb(1, 2, 3), 0},
      {"{%=theme.errorcolor%}", 0, 0, kThemeScriptRow},  // exact and with case
      {"Couleur(\"x\")", 0, 0, kThemeScriptRow},
      {"", 0, 0, kThemeScriptRow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadThemeColorText(c.text, theme, false).colour, c.colour) << c.text;
    const CThemeColorReading editor = ReadThemeColorText(c.text, theme, true);
    EXPECT_EQ(editor.colour, c.editorColour) << c.text;
    EXPECT_EQ(editor.row, c.row) << c.text;
  }
}

TEST(ThemeColors, TheTableHasTwelveNamedColoursThenCustomAndScript) {
  const char* captions[] = {"Couleur noire", "Couleur blance", "Couleur primaire", "Couleur primaire sombre",
                            "Couleur primaire claire", "Couleur secondaire", "Couleur secondaire sombre",
                            "Couleur secondaire claire", "Couleur neutre", "Couleur neutre sombre",
                            "Couleur neutre claire", "Couleur pour erreur", "{Custom}", "{Code script}"};
  // Rows 0 and 1 map to properties 11 and 10, in swapped order; from row 2 on the property is the
  // row plus 10.
  const int properties[] = {11, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  for (int row = 0; row < 14; ++row) EXPECT_EQ(ThemeRowCaption(row), captions[row]) << row;
  for (int i = 0; i < kThemeColorCount; ++i) EXPECT_EQ(GetThemeColorEntry(i)->themeProperty, properties[i]);
  // Row 12 has a caption but no colour entry behind it, so callers must expect null there.
  EXPECT_EQ(GetThemeColorEntry(12), nullptr);
  EXPECT_EQ(ThemeRowCaption(14), "");
}
