#include <gtest/gtest.h>

#include <random>

#include "mailer/editor/HtmlTable.h"

using namespace postrel;

namespace {
const std::string kDefaults = "  align=\"left\" valign=\"top\">";
// Every cell of the table is drawn by exactly one <td>: its own or the merge that covers it.
void ExpectRowsCoverTheColumns(CHtmlTable& t, const std::string& when) {
  const int rows = t.Rows(), cols = t.Cols();
  std::vector<int> owners(static_cast<size_t>(rows * cols), 0);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      SCellParts p;
      ASSERT_TRUE(t.GetCellParts(r, c, p));
      if (p.state.rfind("-1", 0) == 0) continue;
      int cs = 1, rs = 1;
      if (p.state[0] == '1') cs = CHtmlTable::GetNMerge(p.state);
      if (p.state[0] == '2') rs = CHtmlTable::GetNMerge(p.state);
      if (p.state[0] == '3') {
        cs = CHtmlTable::GetNMerge(p.state);
        rs = std::stoi(p.state.substr(p.state.rfind(';') + 1));
      }
      for (int rr = r; rr < r + rs; ++rr)
        for (int cc = c; cc < c + cs; ++cc) {
          ASSERT_TRUE(rr <= rows && cc <= cols)
              << when << ": the merge at " << r << "," << c << " runs out";
          ++owners[static_cast<size_t>((rr - 1) * cols + cc - 1)];
        }
    }
  for (int i = 0; i < rows * cols; ++i)
    EXPECT_EQ(owners[static_cast<size_t>(i)], 1)
        << when << ": cell " << i / cols + 1 << "," << i % cols + 1;
}
}  // namespace

TEST(HtmlTableTest, TheDefaultTableIsWrittenExactly) {
  CHtmlTable t;
  const std::string expected =
      "\r\n<table cellspacing=\"0\" cellpadding=\"0\" align=\"left\" valign=\"top\" border=\"1\" "
      "bgcolor=\"#ffffff\">\r\n"
      "\r\n<!--Ligne 1-->\r\n<tr>\r\n<td" +
      kDefaults + "A1</td>\r\n<td" + kDefaults +
      "B1</td>\r\n</tr>\r\n"
      "\r\n<!--Ligne 2-->\r\n<tr>\r\n<td" +
      kDefaults + "A2</td>\r\n<td" + kDefaults +
      "B2</td>\r\n</tr>\r\n"
      "</table>";
  EXPECT_EQ(t.CreateTable(), expected);
  EXPECT_EQ(t.GetDetails(), "");
}

TEST(HtmlTableTest, SettingsAndCellSetUpsGiveTheirAttributes) {
  struct Case {
    const char* what;
    void (*setUp)(CHtmlTable&);
    const char* contains;
  };
  const Case cases[] = {
      {"height only", [](CHtmlTable& t) { t.settings.heightOfTable = "30"; },
       "<table height=\"30%\" cellspacing"},
      {"width only", [](CHtmlTable& t) { t.settings.widthOfTable = "50"; },
       "<table width=\"50%\" cellspacing"},
      {"width as typed", [](CHtmlTable& t) { t.settings.widthOfTable = " 050"; },
       "<table width=\" 050%\""},
      {"free texts",
       [](CHtmlTable& t) {
         t.settings.tableProperties = "id=\"t\"";
         t.settings.trProperties = "class=\"r\"";
         t.settings.tdProperties = "nowrap";
       },
       "bgcolor=\"#ffffff\" id=\"t\">"},
      {"row extra", [](CHtmlTable& t) { t.settings.trProperties = "class=\"r\""; },
       "<tr class=\"r\">"},
      {"cell defaults",
       [](CHtmlTable& t) {
         t.settings.horizontalAlign = 2;
         t.settings.verticalAlign = 1;
         t.settings.tdProperties = "nowrap";
       },
       "<td  align=\"right\" valign=\"center\" nowrap>A1</td>"},
      {"colspan",
       [](CHtmlTable& t) {
         t.settings.nCols = "3";
         t.FillDefaultCells();
         t.SetCell(1, 1, "1;3§0§0");
         t.SetCell(1, 2, "-1§0§0");
         t.SetCell(1, 3, "-1§0§0");
       },
       "<tr>\r\n<td colspan=\"3\"  align=\"left\" valign=\"top\">A1</td>\r\n</tr>"},
      {"both spans", [](CHtmlTable& t) { t.SetCell(1, 1, "3;2;2§0§0"); },
       "<td colspan=\"2\" rowspan=\"2\"  align"},
      {"colour", [](CHtmlTable& t) { t.SetCell(1, 2, "0§#ff0000§0"); },
       "<td bgcolor=\"#ff0000\"  align=\"left\""},
      {"own properties",
       [](CHtmlTable& t) {
         t.settings.tdProperties = "nowrap";
         t.SetCell(2, 1, "2;1§0§width=\"10\"");
       },
       "<td rowspan=\"1\" width=\"10\">A2</td>"},
      {"one cell", [](CHtmlTable& t) { t.settings.nRows = t.settings.nCols = "1"; },
       "<tr>\r\n<td  align=\"left\" valign=\"top\">A1</td>\r\n</tr>\r\n</table>"},
  };
  for (const Case& c : cases) {
    CHtmlTable t;
    c.setUp(t);
    EXPECT_NE(t.CreateTable().find(c.contains), std::string::npos) << c.what << "\n"
                                                                   << t.CreateTable();
  }
}

TEST(HtmlTableTest, LabelsIntegersAndTheDetailsText) {
  EXPECT_EQ(ColumnLabel(1), "A");
  EXPECT_EQ(ColumnLabel(27), "AA");
  EXPECT_EQ(ColumnLabel(57), "BE");
  EXPECT_EQ(ColumnLabel(83), "CE");
  EXPECT_EQ(ColumnLabel(100), "CV");
  int v = 0;
  for (const auto& [text, ok, value] : {std::tuple{" 12 ", true, 12},
                                        {"2.6", true, 3},
                                        {"-32768", true, -32768},
                                        {"32768", false, 0},
                                        {"", false, 0},
                                        {"a", false, 0},
                                        {"1e3", false, 0}}) {
    EXPECT_EQ(IsInteger(text, &v), ok) << text;
    if (ok) {
      EXPECT_EQ(v, value) << text;
    }
  }
  CHtmlTable t;
  t.SetCell(1, 2, "0§#eee§0");
  EXPECT_EQ(t.GetDetails(), "1,2§0§#eee§0");
  t.settings.nRows = "1";  // a cell beyond the size stays in the Details
  t.SetCell(5, 5, "0§0§nowrap");
  EXPECT_EQ(t.GetDetails(), "1,2§0§#eee§0µ5,5§0§0§nowrap");
  // read back; entries without their parts or outside the grid are left out
  CHtmlTable back;
  back.ApplyDetails(t.GetDetails() + "µ101,1§0§x§0µ7§0§0§0µ3,3µ0,4§1;2§0§0µ8,8§0§0");
  EXPECT_EQ(back.GetDetails(), t.GetDetails());
  EXPECT_EQ(back.Cell(9, 9), kDefaultCell);
}

TEST(HtmlTableTest, OnlyAdjacentCellsMergeAndBothSpansAreKept) {
  struct Case {
    const char* what;
    bool byRow;
    int line;
    std::vector<int> selected;
    std::vector<std::tuple<int, int, std::string>> cells;
  };
  const Case cases[] = {
      {"a row of three",
       true,
       2,
       {1, 2, 3},
       {{2, 1, "1;3§0§0"}, {2, 2, "-1§0§0"}, {2, 3, "-1§0§0"}, {2, 4, "0§0§0"}}},
      {"one cell", true, 1, {2}, {{1, 2, "0§0§0"}}},
      {"items 1 and 3 apart", true, 1, {1, 3}, {{1, 1, "0§0§0"}, {1, 2, "0§0§0"}, {1, 3, "0§0§0"}}},
      {"two runs", true, 1, {1, 2, 4}, {{1, 1, "1;2§0§0"}, {1, 2, "-1§0§0"}, {1, 4, "0§0§0"}}},
      {"a column", false, 1, {2, 3}, {{2, 1, "2;2§0§0"}, {3, 1, "-1§0§0"}}},
  };
  for (const Case& c : cases) {
    CHtmlTable t;
    t.settings.nRows = t.settings.nCols = "4";
    t.Merge(c.byRow, c.line, c.selected);
    for (const auto& [r, col, setUp] : c.cells)
      EXPECT_EQ(t.Cell(r, col), setUp) << c.what << " " << r << "," << col;
    ExpectRowsCoverTheColumns(t, c.what);
  }
  // a cell spanning both ways keeps both: across, then down, then across again
  CHtmlTable t;
  t.settings.nRows = t.settings.nCols = "4";
  t.Merge(true, 1, {1, 2, 3});
  t.Merge(false, 1, {1, 2});
  EXPECT_EQ(t.Cell(1, 1), "3;3;2§0§0");
  EXPECT_EQ(t.Cell(2, 3), "-1§0§0");
  ExpectRowsCoverTheColumns(t, "across then down");
  t.Merge(true, 1,
          {1, 4});  // the merged cell and its neighbour (list items 1 and 4 are adjacent cells)
  ExpectRowsCoverTheColumns(t, "widened");
  // colour and properties survive a merge and come back on dissociation
  CHtmlTable u;
  u.settings.nRows = u.settings.nCols = "3";
  u.FillDefaultCells();
  u.ApplyCellSetUp(true, 1, {2}, "#abc", "nowrap");
  u.Merge(true, 1, {1, 2});
  EXPECT_EQ(u.Cell(1, 2), "-1§#abc§nowrap");
  u.Dissociate(true, 1, {1, 2});
  EXPECT_EQ(u.Cell(1, 1), "0§0§0");
  EXPECT_EQ(u.Cell(1, 2), "0§#abc§nowrap");
  u.ApplyCellSetUp(true, 1, {2}, "", "");
  EXPECT_EQ(u.Cell(1, 2), "0§0§0");
  // dissociating one covered cell takes its whole merge apart
  u.Merge(false, 3, {1, 2, 3});
  u.Dissociate(true, 2, {3});
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(u.Cell(r, 3), "0§0§0") << r;
  ExpectRowsCoverTheColumns(u, "dissociated");
}

TEST(HtmlTableTest, AnySequenceOfMergesLeavesEveryRowCoveringTheColumns) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    CHtmlTable t;
    t.settings.nRows = std::to_string(2 + random() % 5);
    t.settings.nCols = std::to_string(2 + random() % 5);
    for (int step = 0; step < 6; ++step) {
      const bool byRow = random() % 2;
      const int line =
          1 + static_cast<int>(random() % static_cast<unsigned>(byRow ? t.Rows() : t.Cols()));
      const int count = byRow ? t.Cols() : t.Rows();
      std::vector<int> selected;
      for (int i = 1; i <= count; ++i)
        if (random() % 2) selected.push_back(i);
      if (random() % 4 == 0)
        t.Dissociate(byRow, line, selected);
      else
        t.Merge(byRow, line, selected);
    }
    ExpectRowsCoverTheColumns(t, "round " + std::to_string(round));
    if (HasFailure()) break;
  }
}
