// Without a theme library every visual-styles function gives its fixed
// answer, so themed painting is skipped.
#include <gtest/gtest.h>

#include "campaign/shell/ThemeLibrary.h"

// Calls the shared theme library's functions while no library is loaded, and checks that the
// queries answer false or null and that the colour, drawing and close calls report failure.
TEST(ThemeLibrary, EveryFunctionAnswersItsFallback) {
  const tide::CThemeLibrary& library = tide::ThemeLibrary();
  EXPECT_EQ(&library, &tide::ThemeLibrary());
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_FALSE(library.IsAppThemed());
  EXPECT_FALSE(library.IsThemeActive());
  int window = 0;
  const tide::HTHEME theme = library.OpenThemeData(&window, "Edit");
  EXPECT_EQ(theme, nullptr);
  // Preset to a recognisable value, so the check below shows that a failed lookup leaves the
  // caller's colour untouched.
  tide::COLORREF colour = 0x123456;
  EXPECT_EQ(library.GetThemeColor(theme, 1, 1, 3803, colour), tide::kThemeFail);
  EXPECT_EQ(colour, 0x123456u);
  const tide::SThemeRect rect{0, 0, 10, 10};
  tide::SThemeRect content;
  EXPECT_EQ(library.DrawThemeBackground(theme, nullptr, 1, 1, rect, nullptr), tide::kThemeFail);
  EXPECT_EQ(library.DrawThemeEdge(theme, nullptr, 1, 1, rect, 0, 0, &content), tide::kThemeFail);
  EXPECT_EQ(library.CloseThemeData(theme), tide::kThemeFail);
  // This call returns a colour and not a status, so its fallback is white.
  EXPECT_EQ(library.GetThemeSysColor(theme, 5), 0xFFFFFFu);
  EXPECT_LT(tide::kThemeFail, 0) << "a failure status";
}
