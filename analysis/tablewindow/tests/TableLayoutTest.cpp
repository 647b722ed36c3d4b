#include <gtest/gtest.h>

#include "analysis/output/tests/TableFixture.h"
#include "analysis/tablewindow/TableLayout.h"
#include "analysis/tables/Presentations.h"
#include "platform/ui/TextMeasurer.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class TableLayoutTest : public OutputTest {
 protected:
  platform::ui::CFixedTextMeasurer m_measurer;
};

TEST_F(TableLayoutTest, ColumnEdgesVariableAndFixed) {
  auto t = MakeOutputTable(1, 1, 2, 6);
  CTableLayout layout;
  layout.Build(*t, m_measurer, 880, false);
  using Edges = std::vector<std::pair<int, int>>;
  EXPECT_EQ(layout.columnEdges,
            (Edges{{43, 237}, {243, 337}, {343, 437}, {443, 537}, {543, 637}, {643, 737}, {743, 837}}));
  EXPECT_EQ(layout.tableWidth, 840);
  for (int width : {300, 880, 2000}) {
    layout.Build(*t, m_measurer, width, true);
    EXPECT_EQ(layout.columnEdges.front(), std::make_pair(43, 197)) << width;
    EXPECT_EQ(layout.columnEdges.back(), std::make_pair(603, 677)) << width;
  }
}

TEST_F(TableLayoutTest, ScreenTextsAndWrapping) {
  auto t = MakeOutputTable(1, 1, 2, 2);
  t->SetValue(0, 0, kEmptyValue);
  t->SetCellCode(0, 1, 1);
  t->SetValue(0, 1, 12.5);
  CLigne longWord("Supercalifragilistic");
  t->SetLineHeader(0, 1, &longWord);
  CTableLayout layout;
  layout.Build(*t, m_measurer, 280, false);  // x = 50: header 100 wide, inset to 94
  std::map<std::pair<int, int>, std::string> texts;
  for (const auto& c : layout.cells) texts[{c->m_row, c->m_column}] = c->m_text;
  EXPECT_EQ(texts[std::make_pair(1, 1)], " ");
  EXPECT_EQ(texts[std::make_pair(1, 2)], "12.50 %");
  // 6 pixels a character at 10 points: 15 fit in 94 pixels.
  EXPECT_EQ(texts[std::make_pair(2, 0)], "Supercalifragil\nistic");
  const int line = m_measurer.LineHeight(ToTextFont(t->m_presentation.m_lineFont));
  EXPECT_EQ(layout.rowTops[3] - layout.rowTops[2], 2 * line);
}

TEST_F(TableLayoutTest, VerticalMergeDrawsOneText) {
  auto t = MakeOutputTable(1, 2, 3, 1);
  CLigne outer("Outer");
  t->SetLineHeader(0, 0, &outer);
  t->m_rowSpans->Set(1, 0, 1);
  CTableLayout layout;
  layout.Build(*t, m_measurer, 600, false);
  int texts = 0;
  for (const auto& c : layout.cells)
    if (c->m_column == 0 && c->m_hasText && c->m_text == "Outer") ++texts;
  EXPECT_EQ(texts, 1);
  for (const auto& c : layout.cells)
    if (c->m_column == 0 && c->m_row == 1) {
      EXPECT_EQ(c->m_bottom, 0);
    }
}

TEST_F(TableLayoutTest, PagesHoldRowsUntilFiftyAboveTheEnd) {
  auto t = MakeOutputTable(1, 1, 100, 2);
  CTableLayout layout;
  layout.Build(*t, m_measurer, 800, false, 50);
  const int row = layout.rowExtents[1].second - layout.rowExtents[1].first;
  ASSERT_GT(row, 0);
  layout.Paginate(500);
  // Rows from 50 while their bottom stays within 450.
  const int perPage = (450 - 50) / row;
  ASSERT_GE(layout.pageBreaks.size(), 1u);
  EXPECT_EQ(layout.pageBreaks.front(), perPage);
  EXPECT_EQ(layout.rowExtents[static_cast<std::size_t>(perPage)].first, 550);
  for (const auto& [top, bottom] : layout.rowExtents)
    EXPECT_LE(bottom % 500, 450) << top;
  EXPECT_EQ(layout.PageCount(), static_cast<int>(layout.pageBreaks.size()) + 1);
}

}  // namespace
