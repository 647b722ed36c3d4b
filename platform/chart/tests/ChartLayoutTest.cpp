// The headless chart: any data, kind and style laid out into primitives
// that stay inside the picture, with one datum primitive per shown cell,
// and written as SVG; run under the sanitizers too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartSvg.h"
#include "platform/ui/TextMeasurer.h"

using namespace platform::chart;

namespace {

// Checks properties that must hold for any input instead of exact coordinates: finite points,
// shapes within one unit of the picture, and the right number of data items.
TEST(ChartLayout, RandomDataInEveryKindStaysInsideThePicture) {
  // The seed is fixed and the standard defines this generator's output, so a failing round comes
  // back on the next run.
  std::mt19937 random(2026);
  platform::ui::CFixedTextMeasurer measurer;
  const double odd[] = {0.0, -0.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e-300};
  for (int round = 0; round < 60; ++round) {
    // There are 1 to 14 sets and 0 to 30 points; with no points, the last point set below is -1.
    const int sets = 1 + static_cast<int>(random() % 14), points = static_cast<int>(random() % 31);
    CChartData data(sets, points);
    int shown = 0;
    for (int s = 0; s < sets; ++s) {
      data.SetLastPoint(s, points - 1);
      const bool display = random() % 5 != 0;
      data.SetDisplay(s, display);
      for (int p = 0; p < points; ++p) {
        // About one value in nine is an odd one; the others are whole numbers from -1000 to 1000.
        const double v = random() % 9 == 0 ? odd[random() % 7] : static_cast<double>(random() % 2001) - 1000;
        data.SetYElement(s, p, v);
      }
      // Each point of a displayed set counts, NaN and infinite ones included.
      shown += display ? points : 0;
    }
    // Out-of-range calls change nothing and do not fault.
    data.SetYElement(sets, 0, 1);
    data.SetYElement(0, points, 1);
    data.SetLastPoint(-1, 3);
    for (int type : {kTypePlot, kTypeBar, kTypePie, kTypeStackingBar, kTypeArea}) {
      CChart2D chart;
      chart.SetData(&data);
      chart.SetValue(kPropType, type);
      chart.SetValue(kPropInverted, static_cast<int>(random() % 2));
      // From -1 to 10; like the style numbers below, the range deliberately includes negative
      // values.
      chart.SetValue(kPropBorder, static_cast<int>(random() % 12) - 1);
      // A two-byte UTF-8 letter, and a line far too wide for many of the pictures.
      chart.SetStrings(kPropHeaderStrings, std::vector<std::string>{"T\xC3\xA9tle", std::string(300, 'w')});
      std::vector<std::string> labels;
      for (int s = 0; s < sets; ++s) labels.push_back("S" + std::to_string(s));
      chart.SetStrings(kPropSetLabels, labels);
      // From none to three styles, so there are often fewer styles than sets.
      std::vector<CDataStyle> styles(static_cast<std::size_t>(random() % 4));
      for (auto& st : styles) {
        st.fillPattern = static_cast<int>(random() % 14) - 1;
        st.linePattern = static_cast<int>(random() % 10) - 1;
        st.symbol = static_cast<int>(random() % 14) - 1;
        st.symbolSize = static_cast<int>(random() % 40) - 5;
        st.lineWidth = static_cast<int>(random() % 6) - 1;
      }
      chart.SetStyles(styles);
      const int w = 1 + static_cast<int>(random() % 900), h = 1 + static_cast<int>(random() % 700);
      CPicture picture = chart.Layout(w, h, measurer);
      int data_items = 0;
      for (const auto& item : picture.items) {
        for (const auto& pt : item.points) {
          ASSERT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << item.role;
          // Text has to be finite but may reach past the edge, as the 300-letter header line can.
          if (item.kind != CPrimitive::Text) {
            EXPECT_GE(pt.x, -1) << item.role << " in " << w << "x" << h;
            EXPECT_LE(pt.x, w + 1) << item.role << " in " << w << "x" << h;
            EXPECT_GE(pt.y, -1) << item.role;
            EXPECT_LE(pt.y, h + 1) << item.role;
          }
        }
        data_items += item.role == "bar" || item.role == "point";
      }
      // Exact counts are asked only of the kinds that give each cell its own item, and only in
      // pictures over 300 units each way.
      if ((type == kTypeBar || type == kTypeStackingBar || type == kTypePlot) && w > 300 && h > 300 && shown > 0) {
        EXPECT_EQ(data_items, shown) << "kind " << type;
      }
      EXPECT_FALSE(WriteSvg(picture).empty());
    }
  }
}

}  // namespace
