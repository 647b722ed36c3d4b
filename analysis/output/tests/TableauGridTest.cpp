/*
 * Checks the grid that the outputs draw from a table: display rows and columns after a possible
 * swap, the text and font of each cell, and the flat list made by BuildCellList. GetCellText and
 * GetCellFont take grid positions that count the headers, while GetDisplayValue and
 * GetScreenValueText count data rows and columns only. The list runs row by row, so tests find a
 * cell by adding up the cells of the rows before it.
 */
#include <gtest/gtest.h>

#include "analysis/output/TableauGrid.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/tables/Presentations.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class TableauGridTest : public OutputTest {};

TEST_F(TableauGridTest, SwapExchangesLinesAndColumns) {
  // Three lines with two header levels and two columns with one level become, once swapped, two
  // rows under two header rows, with one header column.
  auto t = MakeOutputTable(1, 2, 3, 2);
  t->m_presentation.m_orientation = 1;
  EXPECT_EQ(GetHeaderRowCount(*t), 2);
  EXPECT_EQ(GetHeaderColumnCount(*t), 1);
  EXPECT_EQ(GetDataRowCount(*t), 2);
  EXPECT_EQ(GetDataColumnCount(*t), 3);
  EXPECT_EQ(GetDisplayValue(*t, 0, 2), t->GetValue(2, 0));
  EXPECT_EQ(GetDisplayColumnHeaderCaption(*t, 1, 2), "L2");
  EXPECT_EQ(GetDisplayLineHeaderCaption(*t, 0, 1), "C1");
}

TEST_F(TableauGridTest, TitleBlockBaseLine) {
  auto t = MakeOutputTable(1, 1, 1, 1);
  t->m_presentation.m_showBase = 1;
  t->m_presentation.m_showLevel = 1;
  t->m_baseText = "Level: interviews";
  const std::pair<double, const char*> cases[] = {
      {499.5, "Base : 500\r\nLevel: interviews"},
      {1234567, "Base : 1.23457e+06\r\nLevel: interviews"}};
  for (const auto& [base, block] : cases) {
    t->m_baseTotal = base;
    EXPECT_EQ(GetTitleBlock(*t), block) << base;
  }
  // The block has one place at a time: inside the corner cell when it is not above the table,
  // otherwise the corner stays empty.
  t->m_presentation.m_titleAbove = 0;
  EXPECT_EQ(GetCellText(*t, 0, 0), GetTitleBlock(*t));
  t->m_presentation.m_titleAbove = 1;
  EXPECT_EQ(GetCellText(*t, 0, 0), "");
}

// Grid text and the table window's screen text of one data cell, by code.
TEST_F(TableauGridTest, DataCellTexts) {
  auto t = MakeOutputTable(1, 1, 1, 1);
  t->AddNote("first");
  t->AddNote("second");
  t->m_presentation.m_percentDigits = 1;
  t->m_presentation.m_showPercentSign = 1;
  // Code 3 shows the value as a run of signs, cut towards zero: 2.9 gives two plus signs, and 4 is
  // past the longest run and gives a space. Code 4 takes the value as a note index from 0, so 1 is
  // the second note. Grid and screen differ in the space before the percent sign and in the empty
  // value.
  struct Case {
    int code;
    double value;
    const char* grid;
    const char* screen;
  } cases[] = {
      {0, 12.6, "13", "13"},
      {1, 12.34, "12.3%", "12.3 %"},
      {2, 3.14159, "3.14", "3.14"},
      {3, 2.9, "++", "++"},
      {3, -3.2, "---", "---"},
      {3, 0, " ", " "},
      {3, 4, " ", " "},
      {4, 1, "second", "second"},
      // Beyond the list, before it, and codes the table never uses: nothing.
      {4, 2, "", ""},
      {4, 1e12, "", ""},
      {4, -1, "", ""},
      {5, 1, "", ""},
      {-1, 1, "", ""},
      {0, kEmptyValue, "", " "},
  };
  for (const Case& c : cases) {
    t->SetCellCode(0, 0, static_cast<std::int16_t>(c.code));
    t->SetValue(0, 0, c.value);
    EXPECT_EQ(GetCellText(*t, 1, 1), c.grid) << c.code << " " << c.value;
    EXPECT_EQ(GetScreenValueText(*t, 0, 0), c.screen) << c.code << " " << c.value;
  }
  t->SetCellCode(0, 0, 1);
  t->SetValue(0, 0, 50);
  // The number is dropped but the sign is still added.
  t->m_presentation.m_percentDigits = 7;  // no format for that many decimals
  EXPECT_EQ(GetCellText(*t, 1, 1), "%");
}

TEST_F(TableauGridTest, MergedCornerIsOneCellPerRow) {
  auto t = MakeOutputTable(2, 2, 2, 2);
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  ASSERT_GE(cells.size(), 2u);
  const CCellule& first = *cells[0];
  EXPECT_EQ(first.m_row, 0);
  EXPECT_EQ(first.m_columnSpan, 2);
  EXPECT_TRUE(first.m_hasText);
  EXPECT_EQ(first.m_top, 3);
  // A merged area keeps only its outer borders: the first cell has the top one, the continuation
  // below has the bottom one, and the edge between them is 0.
  EXPECT_EQ(first.m_bottom, 0);
  // Row 0: corner + two column headers; row 1 starts with the continuation.
  EXPECT_EQ(CountCellsInRow(cells, 0), 3);
  // Row 0 has three cells, so index 3 is the first cell of row 1. The continuation repeats the
  // column span but carries no text.
  const CCellule& cont = *cells[3];
  EXPECT_EQ(cont.m_row, 1);
  EXPECT_EQ(cont.m_column, 0);
  EXPECT_EQ(cont.m_columnSpan, 2);
  EXPECT_FALSE(cont.m_hasText);
  EXPECT_EQ(cont.m_top, 0);
  EXPECT_EQ(cont.m_bottom, 3);
  // 2 + 3 + 3 + ... : every row present once, data cells right-aligned.
  EXPECT_EQ(cells.back()->m_row, 3);
  EXPECT_EQ(cells.back()->m_alignment, 2);
  EXPECT_EQ(cells.back()->m_right, 3);
  // Grid row 3 is data row 1 below two header rows, and its last value is 1 * 100 + 1.
  EXPECT_EQ(cells.back()->m_text, "101");
}

TEST_F(TableauGridTest, BoldHeaderLineMakesItsRowBold) {
  auto t = MakeOutputTable(1, 1, 2, 3);
  CLigne bold("Bold line");
  bold.m_bold = 1;
  t->SetLineHeader(0, 1, &bold);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(GetCellFont(*t, 2, c).m_bold, 1) << c;
    EXPECT_EQ(GetCellFont(*t, 1, c).m_bold, 0) << c;
  }
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  // Each row has four cells. Index 8 therefore opens the bold row and index 5 is the first data
  // cell of the plain row above it.
  EXPECT_NE(cells[static_cast<std::size_t>(CountCellsInRow(cells, 0) + 4)]->m_font,
            cells[static_cast<std::size_t>(CountCellsInRow(cells, 0) + 1)]->m_font);
}

TEST_F(TableauGridTest, VerticalMergeCarriesTextOnFirstRowOnly) {
  auto t = MakeOutputTable(1, 2, 3, 1);
  CLigne outer("Outer");
  t->SetLineHeader(0, 0, &outer);
  // A span of 1 means one further row. That row still gets its own cell in the list, so column 0
  // has three cells below the corner.
  t->m_rowSpans->Set(1, 0, 1);  // grid rows 1 and 2
  Cells cells;
  Fonts fonts;
  BuildCellList(*t, cells, fonts);
  std::vector<const CCellule*> column0;
  for (const auto& c : cells)
    if (c->m_column == 0 && c->m_row > 0) column0.push_back(c.get());
  ASSERT_EQ(column0.size(), 3u);
  EXPECT_TRUE(column0[0]->m_hasText);
  EXPECT_EQ(column0[0]->m_text, "Outer");
  EXPECT_EQ(column0[0]->m_bottom, 0);
  EXPECT_FALSE(column0[1]->m_hasText);
  EXPECT_EQ(column0[1]->m_top, 0);
  EXPECT_EQ(column0[1]->m_bottom, 2);
}

}  // namespace
