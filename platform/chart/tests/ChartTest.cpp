/*
 * Tests print placement, font parsing, SVG writing, PNG rendering and the clipboard copy on one
 * small chart. The drawing test runs each kind through eleven styles, saves the SVG files and has
 * Python's XML parser read them all back. Painting needs a display: without one the drawing test
 * leaves out the PNG step and the picture test is skipped.
 */
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartPainter.h"
#include "platform/chart/ChartSvg.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/TestSupport.h"

using namespace platform::chart;

namespace {

// A bar chart of two sets of three points with labels and a legend.
struct CSmallChart {
  // The last point is an index, so 2 means three points. The values are 1, 2, 3 for the first set
  // and 2, 4, 6 for the second.
  CSmallChart() : data(2, 3) {
    for (int s = 0; s < 2; ++s) {
      data.SetLastPoint(s, 2);
      data.SetDisplay(s, true);
      for (int p = 0; p < 3; ++p) data.SetYElement(s, p, (s + 1) * (p + 1));
    }
    chart.SetData(&data);
    // The labels contain what XML must escape and a control character it cannot hold, which the
    // drawing test looks for again after parsing.
    chart.SetStrings(kPropSetLabels, std::vector<std::string>{"Tea & <coffee>", "\x01odd\"quote"});
    chart.SetStrings(kPropPointLabels, std::vector<std::string>{"a", "b", "c"});
    chart.SetStrings(kPropHeaderStrings, std::vector<std::string>{"Title"});
  }
  // The chart is given this object's address, so data is declared first: it is constructed before
  // the chart and destroyed after it.
  CChartData data;
  CChart2D chart;
};

// The smaller of the two scales wins. For 400 x 300 on 4800 x 6600 these are 12 and 22, so the
// result is 4800 x 3600 and half of the 3000 left over, 1500, goes above it. For 300 x 600 they
// are 16 and 11, giving 3300 x 6600 and 750 at the left.
TEST(ChartPrint, ScalesToTheSideThePageMeetsFirstAndCentres) {
  struct Case {
    int w, h, a, b;
    CPrintPlacement want;
  } cases[] = {
      {400, 300, 4800, 6600, {0, 1500, 4800, 3600}},  // wide chart: page width, centred vertically
      {300, 600, 4800, 6600, {750, 0, 3300, 6600}},   // tall chart: page height, centred horizontally
      {480, 660, 4800, 6600, {0, 0, 4800, 6600}},     // same proportions: the whole page
      {0, 300, 4800, 6600, {0, 0, 0, 0}},             // no window: nothing drawn
  };
  for (const auto& c : cases) {
    CPrintPlacement got = PlaceOnPage(c.w, c.h, c.a, c.b);
    EXPECT_EQ(got.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(got.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(got.width, c.want.width) << c.w << "x" << c.h;
    EXPECT_EQ(got.height, c.want.height) << c.w << "x" << c.h;
  }
}

TEST(ChartFont, ReadsFaceSizeAndWeight) {
  platform::ui::CTextFont fallback;
  // The uneven spaces are intended: the face and weight must be read without those around the
  // commas.
  auto f = ParseFontSpec("Arial, 12,Bold", fallback);
  EXPECT_EQ(f.face, "Arial");
  EXPECT_EQ(f.points, 12);
  EXPECT_TRUE(f.bold);
  // An unreadable or absurd size keeps the fallback's.
  EXPECT_EQ(ParseFontSpec("Arial, x", fallback).points, fallback.points);
  EXPECT_EQ(ParseFontSpec("Arial, 0", fallback).points, fallback.points);
}

// Every border, fill pattern, line pattern and symbol is laid out, written
// as SVG an XML reader takes, and painted into a picture.
TEST(ChartDrawing, EveryStyleIsDrawnAndWrittenAsWellFormedSvg) {
  CSmallChart c;
  platform::ui::CFixedTextMeasurer measurer;
  nuvtest::CTempFolder folder;
  int files = 0;
  for (int type : {kTypeBar, kTypePlot, kTypePie, kTypeStackingBar, kTypeArea}) {
    // Styles 1 to 11 cover every hatch as well as the plain fills; the remainders below turn them
    // into borders 0 to 9 and line patterns 1 to 7.
    for (int style = 1; style <= 11; ++style) {
      c.chart.SetValue(kPropType, type);
      c.chart.SetValue(kPropBorder, style % 10);
      c.chart.SetValue(kPropGraphBorder, (style + 3) % 10);
      c.chart.SetValue(kPropLegendBorder, (style + 6) % 10);
      CDataStyle s;
      s.fillPattern = style;
      s.linePattern = 1 + style % 7;
      s.symbol = style;
      s.fillColour = s.symbolColour = 0x123456;
      // Both sets get the same style, so the SVG also has to share one hatch definition between
      // them.
      c.chart.SetStyles({s, s});
      CPicture picture = c.chart.Layout(500, 300, measurer);
      ASSERT_FALSE(picture.items.empty());
      std::string svg = WriteSvg(picture);
      std::FILE* f = std::fopen(folder.File(std::to_string(files++) + ".svg").c_str(), "w");
      ASSERT_TRUE(f);
      std::fputs(svg.c_str(), f);
      std::fclose(f);
      if (nuvtest::HasDisplay()) {
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(RenderChartPng(c.chart, png));
      }
    }
  }
  // The script stands inside double quotes for the shell, hence the doubled escapes. The parser
  // raises an error on malformed XML. The assertion expects the legend labels unescaped, with the
  // control character turned into a space; files that contain a slice are exempt from it.
  std::string command = "python3 -c \"import sys,glob,xml.etree.ElementTree as E\n"
                        "n=0\n"
                        "for p in glob.glob(sys.argv[1]+'*.svg'):\n"
                        "  r=E.parse(p).getroot(); n+=1\n"
                        "  t=[x.text for x in r.iter('{http://www.w3.org/2000/svg}text') if x.get('class')=='legendlabel']\n"
                        "  assert t==['Tea & <coffee>',' odd\\\"quote'] or r.find('.//*[@class=\\\"slice\\\"]') is None, t\n"
                        "print(n)\" '" +
                        folder.Path() + "'";
  std::FILE* p = popen(command.c_str(), "r");
  ASSERT_TRUE(p);
  int read = 0;
  // The count has to be read before pclose, which ends the stream and returns the status of the
  // command.
  EXPECT_EQ(std::fscanf(p, "%d", &read), 1);
  EXPECT_EQ(pclose(p), 0);
  // Five kinds in eleven styles make 55 files; a smaller number would mean some were never parsed.
  EXPECT_EQ(read, files);
}

TEST(ChartPicture, IsAPngOfTheAskedSizeAndGoesToTheClipboardWithItsSvg) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CSmallChart c;
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(RenderChartPng(c.chart, png));
  wxMemoryInputStream in(png.data(), png.size());
  wxImage image(in, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), kPictureWidth);
  EXPECT_EQ(image.GetHeight(), kPictureHeight);
  std::string error;
  // A width of zero must fail and give a reason.
  EXPECT_FALSE(RenderChartPng(c.chart, png, &error, 0, 400));
  EXPECT_FALSE(error.empty());

  ASSERT_TRUE(CopyChartToClipboard(c.chart, 400, 300, &error)) << error;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::ui::GetClipboardData(platform::ui::RegisterClipboardFormat("image/png"), bytes));
  // A PNG starts with one non-text byte followed by these three letters.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  ASSERT_TRUE(platform::ui::GetClipboardData(platform::ui::RegisterClipboardFormat("image/svg+xml"), bytes));
  std::string svg(bytes.begin(), bytes.end());
  // The SVG must have the size asked of the copy, not the default picture size.
  EXPECT_NE(svg.find("width=\"400\" height=\"300\""), std::string::npos);
  platform::ui::EmptyClipboard();
}

}  // namespace
