/*
 * Checks how SplitTable cuts a table into the pieces that go on separate pages, and how
 * ReadPieceLimits and ColumnsKeepingWidth arrive at the limits. Limits are given as lines, then
 * columns, and header rows and columns count against them; 32768 leaves a direction uncut here.
 * Tables come from MakeOutputTable, whose cell at row r and column c holds r * 100 + c, so a value
 * read from a piece tells which source cell it came from.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "analysis/output/PageSplit.h"
#include "analysis/output/TableauGrid.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/study/Settings.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class PagePiecesTest : public OutputTest {
 protected:
  // The counts stay in the order of the pieces, so a single comparison checks the number of
  // pieces, their sizes and their sequence.
  static std::vector<int> RowCounts(const std::vector<std::unique_ptr<CTableau>>& pieces) {
    std::vector<int> counts;
    for (const auto& p : pieces) counts.push_back(GetDataRowCount(*p));
    return counts;
  }
  static std::vector<int> ColumnCounts(const std::vector<std::unique_ptr<CTableau>>& pieces) {
    std::vector<int> counts;
    for (const auto& p : pieces) counts.push_back(GetDataColumnCount(*p));
    return counts;
  }
};

// By default rows are never cut, and columns are cut at the count that
// keeps data columns of a one-header-column table 1.5 cm wide.
TEST_F(PagePiecesTest, DefaultSettingsCutOnlyColumns) {
  auto t = MakeOutputTable(1, 1, 500, 60);
  std::vector<std::unique_ptr<CTableau>> pieces;
  for (const bool landscape : {false, true}) {
    // The same vector serves both orientations. The first piece must have 10 data columns upright
    // and then 13 landscape, so SplitTable has to replace the pieces of the call before, not
    // append to them.
    SplitTable(*t, ReadPieceLimits(landscape), pieces);
    ASSERT_FALSE(pieces.empty());
    for (const auto& p : pieces) EXPECT_EQ(GetDataRowCount(*p), 500);
    EXPECT_EQ(ColumnCounts(pieces).front(), (landscape ? 14 : 11) - 1);
  }
}

TEST_F(PagePiecesTest, SettingsOfTheOrientation) {
  EXPECT_TRUE(ReadPieceLimits(false).columnsByWidth);
  // The first argument selects landscape. Each orientation keeps its own counts: the 12 columns
  // saved for the upright page leave landscape at its default of 14, still derived from the width.
  SetLinesPerTableInWord(true, 40);
  SetColumnsPerTableInWord(false, 12);
  EXPECT_EQ(ReadPieceLimits(true).linesPerTable, 40);
  EXPECT_EQ(ReadPieceLimits(true).columnsPerTable, 14);
  EXPECT_TRUE(ReadPieceLimits(true).columnsByWidth);
  EXPECT_EQ(ReadPieceLimits(false).columnsPerTable, 12);
  EXPECT_FALSE(ReadPieceLimits(false).columnsByWidth);  // a saved count is kept as it is
}

// The count that keeps every data column at least 1.5 cm wide, the header
// columns taking two data columns each, on the upright and the landscape page.
TEST(ColumnsKeepingWidth, DataColumnsNeverUnderOneAndAHalfCentimetres) {
  // For a page of 10433 with one header column, 11 columns are 10 data columns and 12 width units,
  // 869 each; a 13th unit would bring them down to 802.
  const struct {
    int page, headerColumns, columns;
  } cases[] = {{10433, 1, 11}, {10433, 2, 10}, {10433, 0, 12}, {13608, 1, 14}, {13608, 3, 12}, {10433, 6, 7}, {900, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.headerColumns));
    EXPECT_EQ(ColumnsKeepingWidth(c.page, c.headerColumns), c.columns);
    const int data = c.columns - c.headerColumns, units = data + 2 * c.headerColumns;
    // When the header columns alone use up the width, as with 6 of them on 10433 or 1 on 900, no
    // count can keep the minimum. The width checks are then skipped, and one data column is still
    // required.
    if (c.page / kNarrowestWordColumn > 2 * c.headerColumns) {
      EXPECT_GE(c.page / units, kNarrowestWordColumn);
      EXPECT_LT(c.page / (units + 1), kNarrowestWordColumn);  // one more would be too narrow
    }
    EXPECT_GE(data, 1);
  }
}

TEST_F(PagePiecesTest, OneLevelRowsGoThirtyAtATime) {
  auto t = MakeOutputTable(1, 1, 100, 3);
  t->m_subPopulationText = "Women";
  t->m_title = "Title";
  std::vector<std::unique_ptr<CTableau>> pieces;
  SplitTable(*t, {32, 32768}, pieces);
  // Of the 32 lines, the header row takes one and one more is held back, which leaves 30 data
  // rows.
  EXPECT_EQ(RowCounts(pieces), (std::vector<int>{30, 30, 30, 10}));
  EXPECT_EQ(pieces[1]->m_subPopulationText, "Women");
  EXPECT_EQ(pieces[1]->m_title, "");
  EXPECT_EQ(GetDisplayLineHeaderCaption(*pieces[1], 0, 0), "L30");
  // Row 9 of the fourth piece is source row 30 * 3 + 9 = 99, hence 9902 in column 2.
  EXPECT_EQ(GetDisplayValue(*pieces[3], 9, 2), 9902);
  EXPECT_EQ(GetDisplayColumnHeaderCaption(*pieces[3], 0, 2), "C2");
}

TEST_F(PagePiecesTest, OuterGroupStartsMoveTheCut) {
  auto t = MakeOutputTable(1, 2, 61, 2);
  // Outer groups start at rows 0, 20, 40 and 60. There is room for 30 rows, so the cuts move back
  // from 30 to 20 and from 50 to 40; the last 21 rows fit together, and the start at 60 causes no
  // cut.
  for (int r = 0; r < 61; r += 20) {
    CLigne outer("G" + std::to_string(r));
    t->SetLineHeader(0, r, &outer);
  }
  std::vector<std::unique_ptr<CTableau>> pieces;
  SplitTable(*t, {32, 32768}, pieces);
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(RowCounts(pieces), (std::vector<int>{20, 20, 21}));
}

TEST_F(PagePiecesTest, ColumnsKeepTheirFullRoom) {
  auto t = MakeOutputTable(1, 2, 3, 20);
  std::vector<std::unique_ptr<CTableau>> pieces;
  SplitTable(*t, {32768, 10}, pieces);
  // The two header columns leave 8 of 10, with nothing more held back as there is for lines. The
  // third piece therefore starts at source column 16.
  EXPECT_EQ(ColumnCounts(pieces), (std::vector<int>{8, 8, 4}));
  EXPECT_EQ(GetDisplayColumnHeaderCaption(*pieces[2], 0, 0), "C16");
  EXPECT_EQ(GetDisplayValue(*pieces[2], 2, 3), 219);
}

TEST_F(PagePiecesTest, MergedOuterHeaderContinuesInTheNextPiece) {
  auto t = MakeOutputTable(1, 2, 45, 1);
  CLigne outer("Outer");
  t->SetLineHeader(0, 0, &outer);
  // The span counts the further rows, not the rows covered, and its row index includes the header
  // row. A merge cut after 30 rows thus has span 29 in the first piece and 10 for the 11 rows
  // left.
  t->m_rowSpans->Set(1, 0, 40);  // data rows 0 to 40
  std::vector<std::unique_ptr<CTableau>> pieces;
  SplitTable(*t, {32, 32768}, pieces);
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(GetDataRowCount(*pieces[0]), 30);
  EXPECT_EQ(GetRowSpan(*pieces[0], 1, 0), 29);
  EXPECT_EQ(GetDisplayLineHeaderCaption(*pieces[1], 0, 0), "Outer");
  EXPECT_EQ(GetRowSpan(*pieces[1], 1, 0), 10);  // source rows 30 to 40
}

TEST_F(PagePiecesTest, SwappedSourceGivesUnswappedPieces) {
  auto t = MakeOutputTable(1, 1, 3, 40);  // shown as 40 rows of 3 columns
  t->m_presentation.m_orientation = 1;
  std::vector<std::unique_ptr<CTableau>> pieces;
  SplitTable(*t, {21, 32768}, pieces);
  ASSERT_EQ(RowCounts(pieces), (std::vector<int>{19, 19, 2}));
  // The pieces already hold the rows and columns as shown, so the orientation must be reset or
  // they would be swapped a second time.
  EXPECT_EQ(pieces[0]->m_presentation.m_orientation, 0);
  EXPECT_EQ(GetDisplayValue(*pieces[1], 0, 2), t->GetValue(2, 19));
  EXPECT_EQ(GetDisplayLineHeaderCaption(*pieces[1], 0, 0), "C19");
}

// Headers that fill the whole allowance still let one data row or column
// through per piece, so the split ends.
TEST_F(PagePiecesTest, NoRoomStillProgresses) {
  auto t = MakeOutputTable(12, 5, 25, 9);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<CTableau>> pieces;
  // 12 header rows face a limit of 10 lines, and 5 header columns a limit of 4. One cell per piece
  // makes 225 pieces, the last holding row 24, column 8.
  SplitTable(*t, {10, 4}, pieces);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(pieces.size(), 25u * 9u);
  for (const auto& p : pieces) {
    EXPECT_EQ(GetDataRowCount(*p), 1);
    EXPECT_EQ(GetDataColumnCount(*p), 1);
  }
  EXPECT_EQ(GetDisplayValue(*pieces.back(), 0, 0), 2408);
}

}  // namespace
