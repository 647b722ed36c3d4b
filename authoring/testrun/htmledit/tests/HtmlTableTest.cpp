// Table editing against a cell-matrix oracle: a grid that names, for each
// row and column, the cell covering it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "authoring/testrun/htmledit/HtmlDocument.h"

namespace duvodi::htmledit {
namespace {

using Grid = std::vector<std::vector<int>>;  // owner id of each column, row by row

// A reference model without HTML: a run of equal neighbouring ids in a row is one cell, and the
// run's length is its colspan. Each new cell takes its id from `next`, so it can't join a
// neighbour by chance. All rows must have the same length, as Columns() reads only the first.
struct SOracle {
  Grid grid;
  int next = 1;

  int Columns() const { return grid.empty() ? 0 : static_cast<int>(grid[0].size()); }
  static bool Starts(const std::vector<int>& row, int c) { return c == 0 || row[c - 1] != row[c]; }
  // Start column and span of a row's k-th cell.
  std::pair<int, int> Cell(int r, int k) const {
    const auto& row = grid[r];
    int seen = -1;
    for (int c = 0; c < Columns(); ++c) {
      // `++seen` runs only where a cell starts, so it counts cells and not columns.
      if (Starts(row, c) && ++seen == k) {
        int end = c + 1;
        while (end < Columns() && row[end] == row[c]) ++end;
        return {c, end - c};
      }
    }
    // There is no k-th cell in this row.
    return {-1, 0};
  }
  int CellCount(int r) const {
    int n = 0;
    for (int c = 0; c < Columns(); ++c) n += Starts(grid[r], c);
    return n;
  }
  // Drops the columns in which no row starts a cell: {1,1},{2,2} becomes {1},{2}. It goes from the
  // right so that an erase doesn't shift columns still to be visited, and stops before column 0,
  // where every row starts a cell.
  void RemoveEmptyColumns() {
    for (int c = Columns(); c-- > 1;) {
      bool starts = false;
      for (const auto& row : grid) starts = starts || Starts(row, c);
      if (!starts)
        for (auto& row : grid) row.erase(row.begin() + c);
    }
  }
  // Row by row, the span at a cell's first column and 0 at the columns it covers: {5,7,7} gives 1,
  // 2, 0. GetCellMatrix is compared with this layout.
  std::vector<int> Matrix() const {
    std::vector<int> m;
    for (const auto& row : grid) {
      for (int c = 0; c < Columns(); ++c) {
        int span = 0;
        if (Starts(row, c))
          for (int e = c; e < Columns() && row[e] == row[c]; ++e) ++span;
        m.push_back(span);
      }
    }
    return m;
  }
  std::string Html() const {
    std::string html = "<TABLE>";
    for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
      html += "<TR>";
      for (int k = 0; k < CellCount(r); ++k) {
        const int span = Cell(r, k).second;
        html += span > 1 ? "<TD colspan=" + std::to_string(span) + ">" : std::string("<TD>");
        html += "<DIV>&nbsp;</DIV></TD>";
      }
      html += "</TR>";
    }
    return html + "</TABLE>";
  }
};

CHtmlNode* TableOf(cHtmlDocument& document) {
  auto tables = document.GetHtmlElement().FindAll("TABLE");
  return tables.empty() ? nullptr : tables.front().get();
}

TEST(HtmlTable, RandomEditsKeepTheCellMatrixOfTheOracle) {
  // The fixed seed gives the same edits on every run, since the output of mt19937 is set by the
  // standard.
  std::mt19937 random(1340);
  for (int round = 0; round < 40; ++round) {
    SOracle oracle;
    // One to four rows and two to five columns, all cells one column wide at first.
    const int rows = 1 + static_cast<int>(random() % 4),
              columns = 2 + static_cast<int>(random() % 4);
    for (int r = 0; r < rows; ++r) {
      oracle.grid.emplace_back();
      for (int c = 0; c < columns; ++c) oracle.grid[r].push_back(oracle.next++);
    }
    cHtmlDocument document;
    std::vector<std::string> messages;
    // Collects what the document reports. The round ends by expecting nothing here, so even the
    // refused merge of a last cell must stay silent.
    document.SetMessageSink(
        [&](const std::string& t, const std::string&, bool) { messages.push_back(t); });
    document.GetBody(true)->SetInnerHTML(oracle.Html());
    // The edits so far, printed on failure so that they can be repeated by hand.
    std::string trail;
    for (int step = 0; step < 25; ++step) {
      // The table and the cell are looked up again at each step, so nothing here relies on nodes
      // outliving an edit.
      cHtmlTable table = document.Table(TableOf(document));
      const std::string before = document.GetBody(false)->GetInnerHTML();
      ASSERT_TRUE(table.Valid()) << trail;
      const int cols = oracle.Columns(), nrows = static_cast<int>(oracle.grid.size());
      const int r = static_cast<int>(random() % static_cast<unsigned>(nrows));
      // Neither modulo divides by zero: the steps below keep at least one row and one column.
      const int k = static_cast<int>(random() % static_cast<unsigned>(oracle.CellCount(r)));
      CHtmlNode* cell = GetCells(*table.GetRows()[r])[k];
      const auto [start, span] = oracle.Cell(r, k);
      switch (random() % 6) {
        case 0: {
          const int c = static_cast<int>(random() % static_cast<unsigned>(cols + 1));
          trail += " insertColumn" + std::to_string(c);
          EXPECT_TRUE(table.InsertColumn(c));
          // At a cell border the column gets a new cell; inside a span the span widens. With
          // {5,7,7}, column 1 gives {5,8,7,7} and column 2 gives {5,7,7,7}. `c == cols` must be
          // tested first, because Starts would read past the row's end.
          for (auto& row : oracle.grid)
            row.insert(row.begin() + c,
                       c == cols || SOracle::Starts(row, c) ? oracle.next++ : row[c]);
          break;
        }
        case 1:
          // Removing the last column removes the table, which the next step needs. Nothing has
          // changed yet, so the checks below can be skipped too.
          if (cols < 2) continue;
          trail += " deleteColumn" + std::to_string(start);
          EXPECT_TRUE(table.DeleteColumn(start));
          // A cell that covers the column in another row only gets narrower: {7,7,8} without
          // column 0 is {7,8}.
          for (auto& row : oracle.grid) row.erase(row.begin() + start);
          break;
        case 2: {
          const int at = static_cast<int>(random() % static_cast<unsigned>(nrows + 1));
          trail += " insertRow" + std::to_string(at);
          table.InsertRow(at, -1);
          std::vector<int> row;
          // An inserted row has one single-width cell for each column, whatever the spans of its
          // neighbours.
          for (int c = 0; c < cols; ++c) row.push_back(oracle.next++);
          oracle.grid.insert(oracle.grid.begin() + at, row);
          break;
        }
        case 3:
          if (nrows < 2) continue;
          trail += " deleteRow" + std::to_string(r);
          EXPECT_TRUE(table.DeleteRow(r));
          oracle.grid.erase(oracle.grid.begin() + r);
          // The deleted row may have held the only cells starting in some column: {1,2},{3,3}
          // without its first row is {3,3}, which shrinks to {3}.
          oracle.RemoveEmptyColumns();
          break;
        case 4:
          trail += " merge" + std::to_string(r) + "," + std::to_string(k);
          // The last cell of a row has nothing to merge with: the call returns false and the
          // matrix must stay as it was.
          if (k + 1 == oracle.CellCount(r)) {
            EXPECT_FALSE(MergeWithNext(*cell, document));
            break;
          }
          EXPECT_TRUE(MergeWithNext(*cell, document));
          // `next` keeps the right neighbour's id while its run is overwritten: merging the first
          // cell of {5,7,7} gives {5,5,5}.
          for (int c = start + span, next = oracle.grid[r][c];
               c < cols && oracle.grid[r][c] == next; ++c)
            oracle.grid[r][c] = oracle.grid[r][start];
          oracle.RemoveEmptyColumns();
          break;
        default:
          trail += " split" + std::to_string(r) + "," + std::to_string(k);
          Split(*cell, document);
          // A single-width cell can only be split by adding a column, which widens the cell at
          // `start` in the other rows: {1,2},{3,4} split at its first cell becomes
          // {1,5,2},{3,3,4}.
          if (span == 1) {
            for (int o = 0; o < nrows; ++o) {
              auto& row = oracle.grid[o];
              row.insert(row.begin() + start + 1, o == r ? oracle.next++ : row[start]);
            }
          } else {
            // A wider cell is split inside its own span. The left part keeps span / 2 columns, so
            // a span of 3 becomes 1 and 2.
            const int id = oracle.next++;
            for (int c = start + span / 2; c < start + span; ++c) oracle.grid[r][c] = id;
          }
      }
      int gotRows = 0, gotColumns = 0;
      std::vector<int> matrix;
      // These checks stop the test at the first difference, since later steps index the real table
      // by the oracle's rows and cells.
      ASSERT_TRUE(document.Table(TableOf(document)).GetCellMatrix(gotRows, gotColumns, matrix))
          << trail;
      ASSERT_EQ(gotRows, static_cast<int>(oracle.grid.size())) << trail;
      ASSERT_EQ(gotColumns, oracle.Columns()) << trail;
      ASSERT_EQ(matrix, oracle.Matrix()) << trail << "\n" << before;
    }
    EXPECT_TRUE(messages.empty()) << trail;
  }
}

// A document with one body and the messages it reports, each stored as "caption!: text" with the
// "!" for errors only. The sink captures `this`, so a fixture must stay where it was built.
struct STableFixture {
  cHtmlDocument document;
  std::vector<std::string> messages;
  explicit STableFixture(const std::string& body) {
    document.SetMessageSink([this](const std::string& t, const std::string& c, bool error) {
      messages.push_back(c + (error ? "!" : "") + ": " + t);
    });
    document.GetBody(true)->SetInnerHTML(body);
  }
  cHtmlTable Table() { return document.Table(TableOf(document)); }
  // `k` counts the row's cells, not its columns.
  CHtmlNode* Cell(int row, int k) { return GetCells(*Table().GetRows()[row])[k]; }
  std::string Body() { return document.GetBody(false)->GetInnerHTML(); }
};

TEST(HtmlTable, CaretCommandsAndTheirMessages) {
  STableFixture empty("<DIV></DIV>");
  empty.document.SetSelectionElement(empty.document.GetHtmlElement().FindAll("DIV").front().get());
  EXPECT_TRUE(empty.document.InsertTable(2, 2));
  // A table without rows is refused and leaves the body alone: the text expected below holds only
  // the first table.
  EXPECT_FALSE(empty.document.InsertTable(0, 2));
  EXPECT_EQ(empty.Body(),
            "<DIV><TABLE border=\"1\" "
            "cellpadding=\"3\"><TR><TD><DIV>&nbsp;</DIV></TD><TD><DIV>&nbsp;</DIV></TD></TR>"
            "<TR><TD><DIV>&nbsp;</DIV></TD><TD><DIV>&nbsp;</DIV></TD></TR></TABLE></DIV>");

  STableFixture t(
      "<TABLE><TR><TD>a</TD><TD colspan=2><DIV>b</DIV></TD></TR><TR><TD colspan=2>c</TD><TD>d</TD>"
      "</TR></TABLE>");
  // The caret in the cell spanning columns 1 and 2: the new column comes after 2.
  t.document.SetSelectionElement(t.Cell(0, 1)->GetChildElements().front().get());
  t.document.InsertTableColumn(true);
  int rows = 0, columns = 0;
  std::vector<int> m;
  ASSERT_TRUE(t.Table().GetCellMatrix(rows, columns, m));
  // Two rows of four columns: a, b over two columns and the new cell, then c over two columns, d
  // and the new cell.
  EXPECT_EQ(m, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 1}));
  t.document.SetSelectionElement(t.Cell(0, 0));
  t.document.InsertTableRow(true);
  // The new row has a cell for each of the four columns, though the row above has only three
  // cells.
  EXPECT_EQ(GetCells(*t.Table().GetRows()[1]).size(), 4u);
  EXPECT_TRUE(t.messages.empty());

  // A selected row is no single cell, and the body lies in no cell at all; each gives its own
  // message.
  t.document.SetSelectionElement(t.Table().GetRows()[0]);
  t.document.InsertTableColumn(false);
  t.document.SetSelectionElement(t.document.GetBody(false));
  t.document.InsertTableRow(false);
  EXPECT_EQ(t.messages, (std::vector<std::string>{
                            "Error!: A selection spanning over multiple cells is not allowed.",
                            "Error!: Please set the cursor into a table cell!"}));
}

TEST(HtmlTable, DeletingMergingAndBrokenGrids) {
  // Deleting the only column, or below the only row, takes the whole table away and leaves the
  // text after it.
  STableFixture one("<TABLE><TR><TD>a</TD></TR><TR><TD>b</TD></TR></TABLE>x");
  EXPECT_TRUE(one.Table().DeleteColumn(0));
  EXPECT_EQ(one.Body(), "x");
  STableFixture rows("<TABLE><TR><TD>a</TD></TR></TABLE>y");
  EXPECT_TRUE(rows.Table().DeleteRow(0));
  EXPECT_EQ(rows.Body(), "y");

  STableFixture merge(
      "<TABLE><TR><TD><DIV>x&nbsp;</DIV></TD><TD><DIV>&nbsp;y</DIV></TD></TR>"
      "<TR><TD>c</TD><TD>d</TD></TR></TABLE>");
  EXPECT_TRUE(MergeWithNext(*merge.Cell(0, 0), merge.document));
  // The blank ending the first cell and the one starting the second become a single one.
  EXPECT_EQ(merge.Cell(0, 0)->GetOuterHTML(), "<TD colspan=\"2\"><DIV>x&nbsp;y</DIV></TD>");
  STableFixture covered(
      "<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD colspan=2>c</TD></TR></TABLE>");
  // After the merge no cell starts in column 1, so c loses its colspan as well.
  MergeWithNext(*covered.Cell(0, 0), covered.document);
  // The column covered only by spans is gone from every row.
  EXPECT_EQ(covered.Body(),
            "<TABLE><TR><TD><DIV>a&nbsp;b</DIV></TD></TR><TR><TD>c</TD></TR></TABLE>");

  STableFixture split("<TABLE><TR><TD colspan=3>a</TD></TR></TABLE>");
  Split(*split.Cell(0, 0), split.document);
  EXPECT_EQ(GetColSpan(*split.Cell(0, 0)), 1);
  EXPECT_EQ(GetColSpan(*split.Cell(0, 1)), 2);

  STableFixture rowspan(
      "<TABLE><TR><TD rowspan=2>a</TD><TD>b</TD></TR><TR><TD>c</TD></TR>"
      "<TR><TD>d</TD><TD>e</TD></TR></TABLE>");
  // The row lies below the rowspan and is deleted all the same; the unsupported span is reported
  // once.
  EXPECT_TRUE(rowspan.Table().DeleteRow(2));
  EXPECT_EQ(rowspan.Table().GetRowCount(), 2);
  EXPECT_EQ(rowspan.messages,
            (std::vector<std::string>{
                "Error!: Cells which span over multiple rows are NOT supported !"}));

  STableFixture ragged("<TABLE><TR><TD>a</TD></TR><TR><TD>b</TD><TD>c</TD></TR></TABLE>");
  int r = 0, c = 0;
  std::vector<int> m;
  // Rows of one and two cells form no matrix, so the call fails with a message.
  EXPECT_FALSE(ragged.Table().GetCellMatrix(r, c, m));
  EXPECT_EQ(
      ragged.messages,
      (std::vector<std::string>{"Error!: All rows must contain the same amount of columns!"}));
}

}  // namespace
}  // namespace duvodi::htmledit
