/*
 * Cuts a table into smaller tables by copying blocks of its rows, then blocks of its columns,
 * through the display getters. SplitTable runs the row cut first and gives each resulting piece to
 * the column cut, so a piece is itself a complete table that can be cut again. The two Split
 * functions choose where a block ends, and the two BuildPiece functions fill it, headers included.
 * Between the pieces of one cut the only shared state is a CarriedLevels, which passes the rest of
 * a merged header on to the piece that follows, so pieces must be built in order.
 */
#include "analysis/output/PageSplit.h"

#include <algorithm>
#include <map>

#include "analysis/output/TableauGrid.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/Settings.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz {

namespace {

// A header repeated at a later line (or column) of the source, with the span
// it still has there.
struct Carried {
  // A borrowed pointer; nothing here deletes it.
  const CLigne* line;
  // Counts the rows or columns after the first, so 0 is a header over a single one.
  int span;
};
using CarriedLevels = std::vector<std::map<int, Carried>>;

// The corner merge and the texts are set here; values, headers and borders are left to the
// BuildPiece functions. The orientation is cleared because the cells are copied as displayed: with
// the swap still set, they would be turned a second time.
std::unique_ptr<CTableau> MakePiece(const CTableau& source, int hr, int hc, int rows,
                                    int columns) {
  auto piece = std::make_unique<CTableau>(source.m_etude, hr, hc, rows, columns, 2);
  piece->m_subPopulationText = source.m_subPopulationText;
  piece->m_weightingText = source.m_weightingText;
  piece->m_baseText = source.m_baseText;
  piece->m_baseTotal = source.m_baseTotal;
  piece->m_notes = source.m_notes;
  piece->m_presentation = source.m_presentation;
  piece->m_presentation.m_orientation = 0;
  CFusion::MergeCorner(*piece->m_rowSpans, *piece->m_columnSpans, hr, hc);
  return piece;
}

// Positions are grid positions counted from the corner, headers included, in both the piece and
// the source.
void SetBorders(CTableau& piece, int pr, int pc, const CTableau& source, int sr, int sc) {
  // The piece is in display orientation: its line marks are its top borders.
  piece.m_marks->SetColumnMark(pr, pc, static_cast<std::int16_t>(GetLeftBorder(source, sr, sc)));
  piece.m_marks->SetLineMark(pr, pc, static_cast<std::int16_t>(GetTopBorder(source, sr, sc)));
}

// Takes data positions, without headers: values and codes are stored by them, while spans and
// borders need the header counts added. With 2 header rows, data row 5 has its span at grid row 7.
void CopyDataCell(CTableau& piece, int pr, int pc, const CTableau& source, int sr, int sc) {
  const int hr = GetHeaderRowCount(source), hc = GetHeaderColumnCount(source);
  piece.SetValue(pr, pc, GetDisplayValue(source, sr, sc));
  piece.SetCellCode(pr, pc, static_cast<std::int16_t>(GetDisplayCode(source, sr, sc)));
  const int gr = hr + pr, gc = hc + pc;
  piece.m_rowSpans->Set(gr, gc, static_cast<std::int16_t>(GetRowSpan(source, hr + sr, hc + sc)));
  piece.m_columnSpans->Set(gr, gc,
                           static_cast<std::int16_t>(GetColumnSpan(source, hr + sr, hc + sc)));
  SetBorders(piece, gr, gc, source, hr + sr, hc + sc);
}

// Builds the piece of data rows s to s + n - 1 with all columns, and appends it. `carried` has one
// map per header column, keyed by source row, so what this piece leaves at s + n is found by the
// next one at its u = 0.
void BuildPieceByLines(const CTableau& t, int s, int n, CarriedLevels& carried,
                       std::vector<std::unique_ptr<CTableau>>& pieces) {
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t), C = GetDataColumnCount(t);
  auto piece = MakePiece(t, hr, hc, n, C);
  for (int u = 0; u < n; ++u)
    for (int i = 0; i < C; ++i) CopyDataCell(*piece, u, i, t, s + u, i);
  for (int u = 0; u < n; ++u)
    for (int j = 0; j < hc; ++j) {
      const int sr = hr + s + u;
      const CLigne* line;
      int span;
      auto found = carried[static_cast<std::size_t>(j)].find(s + u);
      if (found != carried[static_cast<std::size_t>(j)].end()) {
        line = found->second.line;
        span = found->second.span;
        // The entry is used once; a header that runs past this piece too is entered again below,
        // under the next cut.
        carried[static_cast<std::size_t>(j)].erase(found);
      } else {
        line = t.GetDisplayLineHeader(j, s + u);
        span = GetRowSpan(t, sr, j);
      }
      piece->SetLineHeader(j, u, line);
      // The span reaches past the last row. With n = 10, a header at u = 7 with span 5 covers rows
      // 7 to 12: here it keeps span 2 (rows 7 to 9), and 5 + 7 - 10 = 2 is carried for rows 10 to
      // 12.
      if (span >= n - u) {
        const CLigne* kept = piece->GetLineHeader(j, u);
        if (kept) carried[static_cast<std::size_t>(j)][s + n] = {kept, span + u - n};
        span = n - u - 1;
      }
      piece->m_rowSpans->Set(hr + u, j, static_cast<std::int16_t>(span));
      piece->m_columnSpans->Set(hr + u, j, static_cast<std::int16_t>(GetColumnSpan(t, sr, j)));
      SetBorders(*piece, hr + u, j, t, sr, j);
    }
  // No column is cut here, so column headers keep their full spans.
  for (int i = 0; i < C; ++i)
    for (int r = 0; r < hr; ++r) {
      piece->SetColumnHeader(r, i, t.GetDisplayColumnHeader(r, i));
      piece->m_rowSpans->Set(r, hc + i, static_cast<std::int16_t>(GetRowSpan(t, r, hc + i)));
      piece->m_columnSpans->Set(r, hc + i,
                                static_cast<std::int16_t>(GetColumnSpan(t, r, hc + i)));
      SetBorders(*piece, r, hc + i, t, r, hc + i);
    }
  pieces.push_back(std::move(piece));
}

// The mirror of BuildPieceByLines: row headers are copied whole, and it is the column headers that
// are shortened at the cut and carried, one map per header row.
void BuildPieceByColumns(const CTableau& t, int s, int n, CarriedLevels& carried,
                         std::vector<std::unique_ptr<CTableau>>& pieces) {
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t), R = GetDataRowCount(t);
  auto piece = MakePiece(t, hr, hc, R, n);
  for (int i = 0; i < R; ++i)
    for (int v = 0; v < n; ++v) CopyDataCell(*piece, i, v, t, i, s + v);
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < hc; ++j) {
      piece->SetLineHeader(j, i, t.GetDisplayLineHeader(j, i));
      piece->m_rowSpans->Set(hr + i, j, static_cast<std::int16_t>(GetRowSpan(t, hr + i, j)));
      piece->m_columnSpans->Set(hr + i, j, static_cast<std::int16_t>(GetColumnSpan(t, hr + i, j)));
      SetBorders(*piece, hr + i, j, t, hr + i, j);
    }
  for (int v = 0; v < n; ++v)
    for (int r = 0; r < hr; ++r) {
      const int sc = hc + s + v;
      const CLigne* line;
      int span;
      auto found = carried[static_cast<std::size_t>(r)].find(s + v);
      if (found != carried[static_cast<std::size_t>(r)].end()) {
        line = found->second.line;
        span = found->second.span;
        carried[static_cast<std::size_t>(r)].erase(found);
      } else {
        line = t.GetDisplayColumnHeader(r, s + v);
        span = GetColumnSpan(t, r, sc);
      }
      piece->SetColumnHeader(r, v, line);
      if (span >= n - v) {
        const CLigne* kept = piece->GetColumnHeader(r, v);
        if (kept) carried[static_cast<std::size_t>(r)][s + n] = {kept, span + v - n};
        span = n - v - 1;
      }
      piece->m_columnSpans->Set(r, hc + v, static_cast<std::int16_t>(span));
      piece->m_rowSpans->Set(r, hc + v, static_cast<std::int16_t>(GetRowSpan(t, r, sc)));
      SetBorders(*piece, r, hc + v, t, r, sc);
    }
  pieces.push_back(std::move(piece));
}

}  // namespace

CPieceLimits ReadPieceLimits(bool landscape) {
  return {GetLinesPerTableInWord(landscape), GetColumnsPerTableInWord(landscape),
          !IsColumnsPerTableInWordSaved(landscape)};
}

// Each header column counts as two data widths, so the data columns number width / 851 - 2 * hc,
// and adding hc back gives the total. A width of 10433 with one header column gives 12 - 1 = 11:
// one header and ten data columns.
int ColumnsKeepingWidth(int pageWidth, int headerColumns) {
  const int hc = std::max(0, headerColumns);
  return std::max(hc + 1, pageWidth / kNarrowestWordColumn - hc);
}

// Appends nothing when the table fits, which SplitTable reads as "not cut"; `pieces` is not
// cleared here.
void SplitTableByLines(const CTableau& t, int linesPerTable,
                       std::vector<std::unique_ptr<CTableau>>& pieces) {
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t), R = GetDataRowCount(t);
  if (R + hr <= linesPerTable || R <= 0) return;
  // Header rows that leave no room still let one data row through.
  const int room = std::max(1, linesPerTable - hr);
  CarriedLevels carried(static_cast<std::size_t>(hc));
  for (int s = 0; s < R;) {
    int n = room;
    const int end = s + n;
    if (end > R) {
      n = R - s;
    } else {
      // The outermost header level is searched first, and an inner one only when it has no caption
      // in the block. With s = 0, room 10, outer captions at rows 0 and 6 and an inner one at 9,
      // the cut falls at 6. As j stays above s, n is at least 1 and the loop advances; with no
      // caption found the block keeps its full room.
      bool found = false;
      for (int level = 0; level < hc && !found; ++level)
        for (int j = end - 1; j > s && !found; --j)
          if (!GetDisplayLineHeaderCaption(t, level, j).empty()) {
            n = j - s;
            found = true;
          }
    }
    BuildPieceByLines(t, s, n, carried, pieces);
    s += n;
  }
}

void SplitTableByColumns(const CTableau& t, int columnsPerTable,
                         std::vector<std::unique_ptr<CTableau>>& pieces) {
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t), C = GetDataColumnCount(t);
  if (C + hc <= columnsPerTable || C <= 0) return;
  const int room = std::max(1, columnsPerTable - hc);
  CarriedLevels carried(static_cast<std::size_t>(hr));
  for (int s = 0; s < C;) {
    int n = room;
    const int end = s + room;
    if (end >= C) {
      n = C - s;
    } else {
      // The search starts at `end` itself, so a group beginning right after a full block leaves
      // that block whole.
      bool found = false;
      for (int level = 0; level < hr && !found; ++level)
        for (int j = end; j > s && !found; --j)
          if (!GetDisplayColumnHeaderCaption(t, level, j).empty()) {
            n = j - s;
            found = true;
          }
    }
    BuildPieceByColumns(t, s, n, carried, pieces);
    s += n;
  }
}

// Pieces come out row block by row block: two row blocks of three column blocks each give the
// three pieces of the upper rows, then the three of the lower. A row block that needs no column
// cut is moved over as it is.
void SplitTable(const CTableau& table, const CPieceLimits& limits,
                std::vector<std::unique_ptr<CTableau>>& pieces) {
  pieces.clear();
  std::vector<std::unique_ptr<CTableau>> byLines;
  SplitTableByLines(table, limits.linesPerTable, byLines);
  if (byLines.empty()) {
    SplitTableByColumns(table, limits.columnsPerTable, pieces);
    return;
  }
  for (auto& piece : byLines) {
    std::vector<std::unique_ptr<CTableau>> byColumns;
    SplitTableByColumns(*piece, limits.columnsPerTable, byColumns);
    if (byColumns.empty())
      pieces.push_back(std::move(piece));
    else
      for (auto& p : byColumns) pieces.push_back(std::move(p));
  }
}

}  // namespace zizuzoz
