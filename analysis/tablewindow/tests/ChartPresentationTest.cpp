/*
 * Sample tables and a presentation are turned into a chart, which is then checked through its
 * properties, its SVG text, or an image. LoadChartData puts the cells into a data object owned by
 * the caller's holder and referenced by the chart, so the holder has to stay alive while the chart
 * is drawn; ApplyToChart then sets kind, colours, borders and texts. The random test hands its
 * SVGs to a Python script along with the expected values as JSON. The others compare property
 * values, sets and styles directly, or read back the PNG made for Word.
 */
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/output/TableauGrid.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/tablewindow/ChartPresentation.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartSvg.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;
using namespace zizuzoz::test;
using namespace platform::chart;

namespace {

class ChartPresentationTest : public OutputTest {
 protected:
  // Layouts go through the fixture's one measurer, so two SVGs drawn from the same settings can be
  // compared as plain strings.
  std::string Svg(const CChart2D& chart, int w = 900, int h = 700) {
    return WriteSvg(chart.Layout(w, h, m_measurer));
  }
  platform::ui::CFixedTextMeasurer m_measurer;
};

// Colours keep red in the low byte, so the bytes are written from low to high: 0x0000FF becomes
// "#ff0000". The buffer's 8 bytes hold the hash sign, six digits and the terminating zero exactly.
std::string Hex(std::uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) out += ch == '"' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
  return out + "\"";
}

// Seeded tables of 1 to 12 columns and up to 30 lines, negative and empty
// cells among them, drawn in each kind; Python reads every SVG back and
// compares it with the cells.
TEST_F(ChartPresentationTest, RandomTablesInEveryKindAreDrawnInProportionToTheirCells) {
  // The fixed seed gives the same tables on each run. Raw generator values are reduced with %
  // because the standard fixes the output of mt19937 but not that of its distributions.
  std::mt19937 random(89);
  nuvtest::CTempFolder folder;
  std::ostringstream list;
  int charts = 0;
  for (int round = 0; round < 10; ++round) {
    // The first rounds force the edges: round 0 has one column, round 1 has twelve, which is more
    // than the ten series styles, and round 2 has a single line.
    int columns = round == 0 ? 1 : round == 1 ? 12 : 1 + static_cast<int>(random() % 12);
    int lines = round == 2 ? 1 : 1 + static_cast<int>(random() % 30);
    auto t = MakeOutputTable(1, 1, lines, columns);
    std::ostringstream values;
    values << "[";
    for (int r = 0; r < lines; ++r) {
      values << (r ? "," : "") << "[";
      for (int c = 0; c < columns; ++c) {
        // About one cell in ten is empty and one in ten is zero or below, down to -49. The rest
        // are quarters up to 249.75, which a double holds exactly and the stream prints in full at
        // its default six digits.
        int pick = static_cast<int>(random() % 10);
        double v = pick == 0 ? kEmptyValue : pick == 1 ? -static_cast<double>(random() % 50) : static_cast<double>(random() % 1000) / 4;
        t->SetValue(r, c, v);
        values << (c ? "," : "");
        if (v == kEmptyValue)
          values << "null";
        else
          values << v;
      }
      values << "]";
    }
    values << "]";
    std::ostringstream labels;
    labels << "\"lines\":[";
    for (int r = 0; r < lines; ++r) labels << (r ? "," : "") << Quoted(ChartLineLabel(*t, r));
    labels << "],\"columns\":[";
    for (int c = 0; c < columns; ++c) labels << (c ? "," : "") << Quoted(ChartColumnLabel(*t, c));
    labels << "],\"colours\":[";
    CPresentationGraphique p;
    for (int s = 0; s < 10; ++s) labels << (s ? "," : "") << Quoted(Hex(static_cast<std::uint32_t>(p.m_series[static_cast<std::size_t>(s)].m_fillColour)));
    labels << "]";
    // Only the kind changes in this loop, so the values, labels and colours gathered above serve
    // seven charts; ten rounds give 70.
    for (int kind = 0; kind <= 6; ++kind) {
      p.m_chartType = static_cast<std::int16_t>(kind);
      CChart2D chart;
      std::unique_ptr<CChartData> holder;
      LoadChartData(p, chart, holder, *t);
      ApplyToChart(p, chart, "Title", {"Base : 150"});
      std::string name = folder.File("chart" + std::to_string(charts++));
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before Python opens it.
      std::ofstream(name + ".svg") << Svg(chart);
      std::ofstream(name + ".json") << "{\"type\":" << kind << ",\"values\":" << values.str() << "," << labels.str() << "}";
      list << name << "\n";
    }
  }
  std::ofstream(folder.File("list")) << list.str();
  const std::string script = nuvtest::TestDir() + "fixtures/check_chart_svg.py";
  // Echoing the name first ends a line before the script's answer, which the search for "\nOK\n"
  // below relies on. Error output is merged in so that a Python traceback reaches the failure
  // message.
  std::string command = "while read f; do echo \"$f\"; python3 '" + script + "' \"$f.svg\" \"$f.json\" 2>&1; done < '" +
                        folder.File("list") + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  int oks = 0;
  for (std::size_t at = out.find("\nOK\n"); at != std::string::npos; at = out.find("\nOK\n", at + 1)) ++oks;
  EXPECT_EQ(oks, charts) << out.substr(0, 4000);
}

// Two pairs of chart types share a kind and differ in direction alone: 0 and 1 both give kind 2,
// and 4 and 5 both give kind 4, the second of each pair being horizontal.
TEST_F(ChartPresentationTest, ChartKindsGiveTheKindAndHorizontalProperties) {
  struct Case {
    int chartType, kind, horizontal;
  } cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 1, 0}, {3, 3, 1}, {4, 4, 0}, {5, 4, 1}, {6, 5, 0}};
  CPresentationGraphique p;
  for (const auto& c : cases) {
    CChart2D chart;
    p.m_chartType = static_cast<std::int16_t>(c.chartType);
    ApplyToChart(p, chart, "T", {});
    EXPECT_EQ(chart.GetValue(kPropType), c.kind) << c.chartType;
    EXPECT_EQ(chart.GetValue(kPropInverted), c.horizontal) << c.chartType;
    EXPECT_TRUE(chart.IsShown());
  }
  // A damaged archive's kind leaves the control's kind as it was.
  CChart2D chart;
  // Type 1 comes first because it leaves kind 2 with the inverted flag at 1; if type 9 were
  // treated as type 0, the flag would drop to 0.
  p.m_chartType = 1;
  ApplyToChart(p, chart, "T", {});
  p.m_chartType = 9;
  ApplyToChart(p, chart, "T", {});
  EXPECT_EQ(chart.GetValue(kPropType), 2);
  EXPECT_EQ(chart.GetValue(kPropInverted), 1);
}

TEST_F(ChartPresentationTest, AreasGiveTheirColoursBordersAndTexts) {
  CPresentationGraphique p;
  // Values are built from the area number so that a mix-up shows in the result: area 3 gets back
  // colour 0x30, fore colour 0x300 and border 5.
  for (int area = 1; area <= 5; ++area) {
    p.SetAreaBackColour(area, 0x10 * area);
    p.SetAreaForeColour(area, 0x100 * area);
    p.SetAreaBorder(area, static_cast<std::int16_t>(area + 2));
  }
  CChart2D chart;
  ApplyToChart(p, chart, "Brands", {"Base : 150", "Women"});
  // Colours and borders can be traced to their area: 0x200 expects 0x50, so it takes area 5, and
  // 0x4502 expects 6, which is area 4 plus 2. The entries from 0x608 on do not come from the loop
  // above.
  struct Case {
    int property;
    std::int64_t value;
  } cases[] = {{0x200, 0x50},  {0x202, 0x20},  {0x20A, 0x20},  {0x204, 0x10},  {0x206, 0x40},  {0x208, 0x30},
               {0x201, 0x500}, {0x203, 0x200}, {0x20B, 0x200}, {0x205, 0x100}, {0x207, 0x400}, {0x209, 0x300},
               {0x4500, 7},    {0x4504, 4},    {0x4501, 3},    {0x4502, 6},    {0x4503, 5},    {0x608, 2},
               {0x60C, 2},     {0x908, 20},    {0x90A, 15},    {0x909, 10},    {0x109, 1},     {0x4300, 1}};
  for (const auto& c : cases) EXPECT_EQ(chart.GetValue(c.property), c.value) << std::hex << c.property;
  ASSERT_TRUE(chart.GetStrings(kPropHeaderStrings));
  EXPECT_EQ(*chart.GetStrings(kPropHeaderStrings), std::vector<std::string>{"Brands"});
  EXPECT_EQ(*chart.GetStrings(kPropFooterStrings), (std::vector<std::string>{"Base : 150", "Women"}));
  EXPECT_EQ(chart.GetPropString(kPropHeaderFont), "Arial, 12,Bold");
  EXPECT_EQ(chart.GetPropString(kPropAxisFont), "Arial, 8,Bold");

  // The title area hidden: no header lines whatever the title; the footer likewise.
  p.SetAreaVisible(1, 0);
  p.SetAreaVisible(4, 0);
  p.SetAreaVisible(3, 0);
  // The same chart still holds the header and footer of the first call, so hiding the areas has to
  // remove them, not just skip setting them.
  ApplyToChart(p, chart, "Brands", {"Base : 150"});
  EXPECT_EQ(chart.GetStrings(kPropHeaderStrings), nullptr);
  EXPECT_EQ(chart.GetStrings(kPropFooterStrings), nullptr);
  EXPECT_EQ(chart.GetValue(kPropLegendShow), 0);
  EXPECT_EQ(Svg(chart).find("Brands"), std::string::npos);
}

TEST_F(ChartPresentationTest, HidingTheGraphOrBackgroundAreaChangesNothing) {
  auto t = MakeOutputTable(1, 1, 4, 3);
  CPresentationGraphique p;
  // The presentation is captured by reference, so the second call sees the areas hidden in
  // between, while a new chart each time keeps earlier state out of the comparison.
  auto draw = [&] {
    CChart2D chart;
    std::unique_ptr<CChartData> holder;
    LoadChartData(p, chart, holder, *t);
    ApplyToChart(p, chart, "T", {"F"});
    return Svg(chart);
  };
  std::string shown = draw();
  p.SetAreaVisible(2, 0);
  p.SetAreaVisible(5, 0);
  EXPECT_EQ(draw(), shown);
}

TEST_F(ChartPresentationTest, OneColumnAsPieOrBarsAndTwelveColumnsRepeatingStyles) {
  auto t = MakeOutputTable(1, 1, 3, 1);
  t->SetValue(1, 0, kEmptyValue);
  CPresentationGraphique p;
  CChart2D chart;
  std::unique_ptr<CChartData> holder;

  // With a single column, a pie turns each line into a set of its own with one point, hence three
  // sets whose last index is 0. The line labels therefore name sets, not points.
  p.m_chartType = 3;
  LoadChartData(p, chart, holder, *t);
  ASSERT_EQ(chart.GetData(), holder.get());
  ASSERT_EQ(holder->Sets(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(holder->Set(i).last, 0);
    EXPECT_TRUE(holder->Set(i).display);
  }
  EXPECT_EQ(holder->Set(1).y[0], 0.0);  // empty cell plotted as 0
  EXPECT_EQ(holder->Set(2).y[0], 200.0);
  EXPECT_EQ(chart.GetStrings(kPropPointLabels), nullptr);
  EXPECT_EQ(*chart.GetStrings(kPropSetLabels), (std::vector<std::string>{"L0", "L1", "L2"}));
  EXPECT_EQ(chart.GetStyles().size(), 3u);

  // As bars, the same column is one set of three points, with the line number as x, and the labels
  // move to the points. Chart and holder are reused, so the set labels of the pie must be cleared.
  p.m_chartType = 0;
  LoadChartData(p, chart, holder, *t);
  ASSERT_EQ(holder->Sets(), 1);
  EXPECT_EQ(holder->Set(0).last, 2);
  EXPECT_EQ(holder->Set(0).x[2], 2.0);
  EXPECT_EQ(*chart.GetStrings(kPropPointLabels), (std::vector<std::string>{"L0", "L1", "L2"}));
  EXPECT_EQ(chart.GetStrings(kPropSetLabels), nullptr);

  // Styles repeat after ten: column 10 takes series 0 with colour 0x100, and column 11 takes
  // series 1 with 0x101.
  auto wide = MakeOutputTable(1, 1, 2, 12);
  for (int s = 0; s < 10; ++s) p.m_series[static_cast<std::size_t>(s)].m_fillColour = 0x100 + s;
  LoadChartData(p, chart, holder, *wide);
  ASSERT_EQ(chart.GetStyles().size(), 12u);
  EXPECT_EQ(chart.GetStyles()[10].fillColour, 0x100);
  EXPECT_EQ(chart.GetStyles()[11].fillColour, 0x101);
  EXPECT_EQ(chart.GetStrings(kPropSetLabels)->at(11), "C11");
}

TEST_F(ChartPresentationTest, TableChartPictureForWordIsA600By400Png) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto t = MakeOutputTable(1, 1, 5, 3);
  t->m_title = "Brands";
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(RenderTableChartPng(*t, png, &error)) << error;
  // The stream reads from the vector's own memory, so the bytes must stay in place until the image
  // is loaded.
  wxMemoryInputStream in(png.data(), png.size());
  wxImage image(in, wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), 600);
  EXPECT_EQ(image.GetHeight(), 400);
  // The whole chart's background colour (170, 187, 204) at a corner.
  EXPECT_EQ(image.GetRed(1, 1), 170);
  // Red and blue differ in this colour, so checking both also catches swapped channels.
  EXPECT_EQ(image.GetBlue(1, 1), 204);
}

}  // namespace
