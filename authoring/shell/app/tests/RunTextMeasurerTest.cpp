// The generator's measure keeps fonts and extents for its run: every answer,
// first or kept, is the toolkit measurer's own for that text in that font,
// and fonts that differ in one property only are never taken for each other.
#include <gtest/gtest.h>
#include <wx/dcscreen.h>

#include <string>
#include <vector>

#include "authoring/shell/app/RunTextMeasurer.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using platform::ui::CTextExtent;
using platform::ui::CTextFont;

TEST(RunTextMeasurer, MeasuresAsTheToolkitMeasurerWhetherKeptOrNot) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CTextFont plain;
  CTextFont bold = plain, italic = plain, underline = plain, larger = plain, other = plain;
  bold.bold = true;
  italic.italic = true;
  underline.underline = true;
  larger.points = 14.0;
  other.face = "Courier New";
  const std::vector<CTextFont> fonts = {plain, bold, italic, underline, larger, other};
  const std::vector<std::string> texts = {"", " ", "Question n\xC2\xB0 12 ?", "r\xC3\xA9ponse", "WWWWWWWW", "iiiiiiii"};
  duvodi::CRunTextMeasurer run;
  wxScreenDC dc;
  const platform::ui::CWxTextMeasurer toolkit(dc);
  // Twice over: the second round answers from what the first one kept.
  for (int round = 0; round < 2; ++round)
    for (const CTextFont& font : fonts)
      for (const std::string& text : texts) {
        const CTextExtent want = toolkit.Measure(text, font);
        const CTextExtent got = run.Measure(text, font);
        const std::string where = "round " + std::to_string(round) + ", " + font.face + " " +
                                  std::to_string(font.points) + (font.bold ? " bold" : "") +
                                  (font.italic ? " italic" : "") + (font.underline ? " underlined" : "") +
                                  " [" + text + "]";
        EXPECT_EQ(got.width, want.width) << where;
        EXPECT_EQ(got.height, want.height) << where;
        EXPECT_EQ(got.descent, want.descent) << where;
        EXPECT_EQ(run.LineHeight(font), toolkit.LineHeight(font)) << where;
      }
}

}  // namespace
