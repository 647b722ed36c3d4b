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
  CTableLayout layout;
  layout.Build(*t, m_measurer, 280, false);  // x = 50: header 100 wide, inset to 94
  std::map<std::pair<int, int>, std::string> texts;
  for (const auto& c : layout.cells) texts[{c->m_row, c->m_column}] = c->m_text;
  EXPECT_EQ(texts[std::make_pair(1, 1)], " ");
  EXPECT_EQ(texts[std::make_pair(1, 2)], "12.50 %");
}

// Words stay whole: a column too narrow for its longest word takes the room
// from the others when they can spare it, or else the table grows wider than
// the window; on paper the table keeps to the page and a word wider than its
// column is the only one cut, and only inside itself. 6 pixels a character
// at 10 points.
TEST_F(TableLayoutTest, WordsStayWholeWhereTheWidthAllows) {
  struct Case {
    int width;
    bool paper;
    const char* caption;
    const char* shown;
    int lines;
    int headerWidth;  // the header column, inset
  } cases[] = {
      // 280: the header column's share is 94 pixels; the word's 120 are given it.
      {280, false, "Supercalifragilistic", "Supercalifragilistic", 1, 121},
      {280, false, "Pourcentage colonne ligne", "Pourcentage colonne ligne", 2, 94},
      // 162 pixels, and the data columns cannot spare them: the screen's
      // table grows, the page's cuts the word.
      {280, false, "Honorificabilitudinitatibus ou bien", "Honorificabilitudinitatibus ou bien", 2, 163},
      {280, true, "Honorificabilitudinitatibus ou bien", "Honorificabilit\nudinitatibus ou bien", 3, 94},
      // A word wider than the whole width (120 inside the margins) is cut at
      // it, on the screen too.
      {200, false, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxx\nxxxxxxxxxxx", 2, 114},
  };
  for (const Case& c : cases) {
    auto t = MakeOutputTable(1, 1, 2, 2);
    CLigne caption(c.caption);
    t->SetLineHeader(0, 1, &caption);
    CTableLayout layout;
    layout.fitWidth = c.paper;
    layout.Build(*t, m_measurer, c.width, false);
    const auto held = layout.HeldCells();
    ASSERT_EQ(held.size(), layout.cells.size());
    const int line = m_measurer.LineHeight(ToTextFont(t->m_presentation.m_lineFont));
    for (std::size_t k = 0; k < layout.cells.size(); ++k) {
      const CCellule& cell = *layout.cells[k];
      if (cell.m_row != 2 || cell.m_column != 0) continue;
      EXPECT_EQ(cell.m_text, c.shown) << c.caption;
      EXPECT_EQ(held[k]->m_text, c.caption) << "the table's own text";
    }
    EXPECT_EQ(layout.rowTops[3] - layout.rowTops[2], c.lines * line) << c.caption;
    EXPECT_EQ(layout.columnEdges[0].second - layout.columnEdges[0].first, c.headerWidth) << c.caption;
    if (c.paper) EXPECT_LE(layout.tableWidth, c.width - CTableLayout::kMargin) << c.caption;
  }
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
