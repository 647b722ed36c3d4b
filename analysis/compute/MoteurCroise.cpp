// The cross builders of the table engine and the merge of their
// calculations into one table per calculation or one merged table.
#include <algorithm>
#include <string>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"

namespace zizuzoz {

namespace {

// Gives a missing header one shared blank line, so the header setters below receive a real line
// where the source holds null. The blank is static, so its address stays valid after the call
// returns.
const CLigne* HeaderOrEmpty(const CLigne* line) {
  static const CLigne kEmpty;
  return line ? line : &kEmpty;
}

// Copies every span at its own row and column, headers included. The target must be at least as
// large as the source and have the same header sizes, or the spans would land on other cells. That
// holds for the separate tables; the merged ones shift and stretch their cells, so they set their
// spans one by one.
std::unique_ptr<CFusion> CopySpans(const CFusion& plain, std::int32_t headerRows, std::int32_t headerColumns,
                                   std::int32_t rows, std::int32_t columns) {
  auto spans = std::make_unique<CFusion>(headerRows, headerColumns, rows, columns);
  for (std::int32_t r = 0; r < plain.m_headerRows + plain.m_rows; ++r)
    for (std::int32_t c = 0; c < plain.m_headerColumns + plain.m_columns; ++c) spans->Set(r, c, plain.Get(r, c));
  return spans;
}

}  // namespace

// Last step of the builders in this file. It takes ownership of all it is given, and the
// definition is handed on first, so callers must be done reading it. Spans and marks may be null:
// the means table passes none of the three, and the separate cross tables pass no marks.
void CMoteurTraitement::EmitTable(std::unique_ptr<CTableau> table, std::unique_ptr<CFusion> rowSpans,
                                  std::unique_ptr<CFusion> columnSpans, std::unique_ptr<CBorduresTableau> marks,
                                  double base, std::unique_ptr<CTraitement> definition) {
  // Rounds the base to a whole number by adding a half and dropping the fraction: 240.4 becomes
  // 240.9, then 240, while 240.5 becomes 241. This holds for a base of zero or more.
  FillTableTexts(*table, std::move(definition), static_cast<double>(static_cast<long long>(base + 0.5)));
  table->SetRowSpans(std::move(rowSpans));
  table->SetColumnSpans(std::move(columnSpans));
  table->SetMarks(std::move(marks));
  AddResult(std::move(table));
}

// Loads the crossing once, derives all the figures from it, then cuts out one matrix per
// calculation. A definition that lacks a question or a list of lines yields no table and no
// message.
void CMoteurTraitement::BuildCrossCounts(std::unique_ptr<CTraitement> definition, bool mentionRates) {
  CQuestionAna* a = definition->GetQuestion(0);
  CQuestionAna* b = definition->GetQuestion(1);
  Lines* linesA = definition->GetLines(0);
  Lines* linesB = definition->GetLines(1);
  if (!a || !b || !linesA || !linesB) return;
  std::vector<std::int16_t> mapA, mapB;
  std::int32_t totalLine = -1, totalColumn = -1, dontKnow = -1;
  // Each map gives, for a response's index, the line that shows it. The loader needs both maps to
  // turn its counts by response into cells by line.
  MapResponsesToLines(*a, *linesA, mapA, totalLine, dontKnow);
  MapResponsesToLines(*b, *linesB, mapB, totalColumn, dontKnow);
  std::vector<double> cells;
  double grand = 0;
  SMessage error;
  if (!m_loader->CrossCounts(*a, *b, cells, grand, mapA.data(), mapB.data(), definition->m_levelIndex,
                             definition->m_subPopulationId, definition->m_weightingId, error)) {
    ShowFailure(error);
    return;
  }
  SPlainLayout layout;
  layout.rows = static_cast<std::int32_t>(linesA->size());
  layout.columns = static_cast<std::int32_t>(linesB->size());
  std::vector<double> figures;
  m_loader->ComputeCrossCells(figures, cells, layout.rows, static_cast<std::int32_t>(mapA.size()), mapA.data(),
                              totalLine, layout.columns, static_cast<std::int32_t>(mapB.size()), mapB.data(),
                              totalColumn, mentionRates);
  // The layout borrows raw pointers to lines the definition owns. Moving the unique_ptr leaves the
  // lines in place, so the pointers hold until the definition itself is destroyed.
  layout.lineHeaders.assign(1, {});
  for (const auto& l : *linesA) layout.lineHeaders[0].push_back(l.get());
  layout.columnHeaders.assign(1, {});
  for (const auto& l : *linesB) layout.columnHeaders[0].push_back(l.get());
  layout.rowSpans = CFusion(1, 1, layout.rows, layout.columns);
  layout.columnSpans = CFusion(1, 1, layout.rows, layout.columns);
  // The figures lie one after the other in a single vector, each a full block of rows times
  // columns.
  const std::size_t cellsPerFigure = static_cast<std::size_t>(layout.rows) * layout.columns;
  std::vector<std::vector<double>> matrices;
  std::vector<std::int16_t> codes;
  for (const auto& calculation : definition->m_calculations) {
    const std::int32_t code = calculation ? calculation->m_code : 0;
    std::vector<double> m(cellsPerFigure, 0.0);
    // The calculation's code selects the block. With 3 rows and 4 columns a block has 12 cells, so
    // code 2 copies cells 24 to 35. A code outside the range keeps the zeros; a null calculation
    // counts as code 0.
    if (code >= 0 && code < kCrossFigures)
      std::copy(figures.begin() + static_cast<long>(cellsPerFigure * code),
                figures.begin() + static_cast<long>(cellsPerFigure * (code + 1)), m.begin());
    // Matrix and code are pushed together, also for a null calculation, so index m means the same
    // entry in matrices, codes and the definition's calculations. The merging steps rely on this.
    matrices.push_back(std::move(m));
    codes.push_back(CrossCode(code));
  }
  MergeCalculations(std::move(definition), matrices, layout, codes, grand);
}

// Merging takes at least two calculations and a merge type of 1 (side by side) or 2 (one under the
// other). Otherwise each calculation gets a table of its own, built from the same layout.
void CMoteurTraitement::MergeCalculations(std::unique_ptr<CTraitement> definition,
                                          const std::vector<std::vector<double>>& matrices,
                                          const SPlainLayout& layout, const std::vector<std::int16_t>& codes,
                                          double base) {
  const std::size_t k = matrices.size();
  const std::int32_t mode = definition->m_mergeOptions.m_mergeType;
  if (k > 1 && mode == 1) return MergeByColumns(std::move(definition), matrices, layout, codes, base);
  if (k > 1 && mode == 2) return MergeByLines(std::move(definition), matrices, layout, codes, base);
  const std::int32_t hr = layout.columnHeaderLevels, hc = layout.lineHeaderLevels;
  for (std::size_t m = 0; m < k; ++m) {
    // The last argument goes with how codes are set: 1 where there is one per column, as here, and
    // 0 in MergeByLines, where there is one per row.
    auto table = std::make_unique<CTableau>(&m_study, hr, hc, layout.rows, layout.columns, 1);
    for (std::int32_t l = 0; l < hc; ++l)
      for (std::int32_t r = 0; r < layout.rows; ++r) table->SetLineHeader(l, r, HeaderOrEmpty(layout.lineHeaders[l][r]));
    for (std::int32_t l = 0; l < hr; ++l)
      for (std::int32_t c = 0; c < layout.columns; ++c)
        table->SetColumnHeader(l, c, HeaderOrEmpty(layout.columnHeaders[l][c]));
    for (std::int32_t r = 0; r < layout.rows; ++r)
      for (std::int32_t c = 0; c < layout.columns; ++c)
        table->SetValue(r, c, matrices[m][static_cast<std::size_t>(r) * layout.columns + c]);
    for (std::int32_t c = 0; c < layout.columns; ++c) table->SetCodeAt(c, codes[m]);
    auto rowSpans = CopySpans(layout.rowSpans, hr, hc, layout.rows, layout.columns);
    auto columnSpans = CopySpans(layout.columnSpans, hr, hc, layout.rows, layout.columns);
    CFusion::MergeCorner(*rowSpans, *columnSpans, hr, hc);
    // Each table needs its own definition, because EmitTable consumes the one it gets. The
    // original stays alive through the loop: it owns the calculations and the lines that the
    // layout points to.
    auto copy = std::make_unique<CTraitement>(*definition);
    const CCalcul* calculation = definition->m_calculations[m].get();
    if (calculation) {
      copy->KeepCalculation(calculation->m_code);
      // Several tables from one definition would share a title, so the calculation's caption is
      // added in brackets. A single table keeps the title as it is.
      if (k > 1) copy->m_title = definition->m_title + " (" + calculation->m_caption + ")";
    }
    EmitTable(std::move(table), std::move(rowSpans), std::move(columnSpans), nullptr, base, std::move(copy));
  }
}

// Replaces each layout column c by k neighbouring columns, one per calculation, at c * k + m. With
// 3 calculations, column 2 becomes columns 6, 7 and 8.
void CMoteurTraitement::MergeByColumns(std::unique_ptr<CTraitement> definition,
                                       const std::vector<std::vector<double>>& matrices, const SPlainLayout& layout,
                                       const std::vector<std::int16_t>& codes, double base) {
  const auto k = static_cast<std::int32_t>(matrices.size());
  // The legend takes one more header row, which names the calculations. It is left out when the
  // layout already has three column header levels.
  const bool legend = definition->m_mergeOptions.m_showLegend && layout.columnHeaderLevels < 3;
  const std::int32_t hr = layout.columnHeaderLevels + (legend ? 1 : 0), hc = layout.lineHeaderLevels;
  const std::int32_t rows = layout.rows, columns = layout.columns * k;
  auto table = std::make_unique<CTableau>(&m_study, hr, hc, rows, columns, 1);
  auto rowSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto columnSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto marks = std::make_unique<CBorduresTableau>(hr + rows, hc + columns);
  // Line headers keep their spans, below the added legend row.
  for (std::int32_t l = 0; l < hc; ++l)
    for (std::int32_t r = 0; r < rows; ++r) {
      table->SetLineHeader(l, r, HeaderOrEmpty(layout.lineHeaders[l][r]));
      const std::int32_t from = layout.columnHeaderLevels + r;
      rowSpans->Set(hr + r, l, layout.rowSpans.Get(from, l));
      columnSpans->Set(hr + r, l, layout.columnSpans.Get(from, l));
    }
  for (std::int32_t c = 0; c < layout.columns; ++c) {
    for (std::int32_t l = 0; l < layout.columnHeaderLevels; ++l) {
      for (std::int32_t m = 0; m < k; ++m)
        table->SetColumnHeader(l, c * k + m, HeaderOrEmpty(m == 0 ? layout.columnHeaders[l][c] : nullptr));
      const std::int32_t span = layout.columnSpans.Get(l, hc + c);
      // A span counts the extra cells covered, so a header over span + 1 columns must now cover k
      // times as many, less itself. With k = 3, span 0 becomes 2 and span 1 becomes 5.
      columnSpans->Set(l, hc + c * k, static_cast<std::int16_t>(k * (span + 1) - 1));
      rowSpans->Set(l, hc + c * k, layout.rowSpans.Get(l, hc + c));
    }
    for (std::int32_t m = 0; m < k; ++m) {
      const std::int32_t column = c * k + m;
      if (legend) table->SetColumnHeader(hr - 1, column, HeaderOrEmpty(definition->m_calculations[m].get()));
      table->SetCodeAt(column, codes[m]);
      for (std::int32_t r = 0; r < rows; ++r)
        table->SetValue(r, column, matrices[m][static_cast<std::size_t>(r) * layout.columns + c]);
      // The first column of each group stays unmarked, so the marks fall between calculations of
      // one response and not between responses.
      if (m == 0) continue;
      for (std::int32_t r = 0; r < rows; ++r) marks->SetColumnMark(hr + r, hc + column, 1);
      if (legend) marks->SetColumnMark(hr - 1, hc + column, 1);
    }
  }
  CFusion::MergeCorner(*rowSpans, *columnSpans, hr, hc);
  // The definition is given away only here, since the legend and the headers above still read from
  // it.
  EmitTable(std::move(table), std::move(rowSpans), std::move(columnSpans), std::move(marks), base,
            std::move(definition));
}

// The same scheme turned by a quarter: line r becomes k rows from r * k, the legend is an added
// header column, and the codes go by row.
void CMoteurTraitement::MergeByLines(std::unique_ptr<CTraitement> definition,
                                     const std::vector<std::vector<double>>& matrices, const SPlainLayout& layout,
                                     const std::vector<std::int16_t>& codes, double base) {
  const auto k = static_cast<std::int32_t>(matrices.size());
  const bool legend = definition->m_mergeOptions.m_showLegend && layout.lineHeaderLevels < 3;
  const std::int32_t hr = layout.columnHeaderLevels, hc = layout.lineHeaderLevels + (legend ? 1 : 0);
  const std::int32_t rows = layout.rows * k, columns = layout.columns;
  auto table = std::make_unique<CTableau>(&m_study, hr, hc, rows, columns, 0);
  auto rowSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto columnSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto marks = std::make_unique<CBorduresTableau>(hr + rows, hc + columns);
  // Column headers keep their spans, right of the added legend column.
  for (std::int32_t l = 0; l < hr; ++l)
    for (std::int32_t c = 0; c < columns; ++c) {
      table->SetColumnHeader(l, c, HeaderOrEmpty(layout.columnHeaders[l][c]));
      // Here the header columns shift instead of the header rows, so the layout is read without
      // the legend column and written with it.
      const std::int32_t from = layout.lineHeaderLevels + c;
      rowSpans->Set(l, hc + c, layout.rowSpans.Get(l, from));
      columnSpans->Set(l, hc + c, layout.columnSpans.Get(l, from));
    }
  for (std::int32_t r = 0; r < layout.rows; ++r) {
    for (std::int32_t l = 0; l < layout.lineHeaderLevels; ++l) {
      for (std::int32_t m = 0; m < k; ++m)
        table->SetLineHeader(l, r * k + m, HeaderOrEmpty(m == 0 ? layout.lineHeaders[l][r] : nullptr));
      const std::int32_t span = layout.rowSpans.Get(hr + r, l);
      // Row spans stretch as the column spans do in MergeByColumns: with k = 2, a header over one
      // line gets 1, and one over three lines goes from 2 to 5.
      rowSpans->Set(hr + r * k, l, static_cast<std::int16_t>(k * (span + 1) - 1));
      columnSpans->Set(hr + r * k, l, layout.columnSpans.Get(hr + r, l));
    }
    for (std::int32_t m = 0; m < k; ++m) {
      const std::int32_t row = r * k + m;
      if (legend) table->SetLineHeader(hc - 1, row, HeaderOrEmpty(definition->m_calculations[m].get()));
      table->SetCodeAt(row, codes[m]);
      for (std::int32_t c = 0; c < columns; ++c)
        table->SetValue(row, c, matrices[m][static_cast<std::size_t>(r) * layout.columns + c]);
      if (m == 0) continue;
      for (std::int32_t c = 0; c < columns; ++c) marks->SetLineMark(hr + row, hc + c, 1);
      if (legend) marks->SetLineMark(hr + row, hc - 1, 1);
    }
  }
  CFusion::MergeCorner(*rowSpans, *columnSpans, hr, hc);
  EmitTable(std::move(table), std::move(rowSpans), std::move(columnSpans), std::move(marks), base,
            std::move(definition));
}

// One row per line of the closed question and one column per statistic of the numeric one. It does
// not go through the merge step, as the statistics already share one table.
void CMoteurTraitement::BuildMeansByColumn(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* closed = definition->GetQuestion(0);
  CQuestionAna* numeric = definition->GetQuestion(1);
  Lines* lines = definition->GetLines(0);
  if (!closed || !numeric || !lines) return;
  std::vector<std::int16_t> map;
  std::int32_t totalLine = -1, dontKnow = -1;
  MapResponsesToLines(*closed, *lines, map, totalLine, dontKnow);
  std::vector<MeanRecord> records;
  double total = 0;
  SMessage error;
  if (!m_loader->MeanTable(*closed, *numeric, records, total, map.data(), definition->m_levelIndex,
                           definition->m_subPopulationId, definition->m_weightingId, error)) {
    ShowFailure(error);
    return;
  }
  const auto rows = static_cast<std::int32_t>(lines->size());
  const auto columns = static_cast<std::int32_t>(definition->m_calculations.size());
  // Each shown response's statistics go to its line; the Total line takes all interviews'.
  std::vector<const MeanRecord*> byRow(static_cast<std::size_t>(rows), nullptr);
  // Records come by response and the table goes by line, so the map links the two; a negative
  // entry is a response with no line. The pointers lead into the records vector, which must not
  // grow or shrink from here on.
  for (std::size_t p = 0; p < map.size(); ++p)
    if (map[p] >= 0 && map[p] < rows) byRow[static_cast<std::size_t>(map[p])] = &records[p];
  // The last record covers all interviews. It is set after the loop so that the Total line ends up
  // with it.
  if (totalLine >= 0) byRow[static_cast<std::size_t>(totalLine)] = &records.back();
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, columns, 1);
  for (std::int32_t c = 0; c < columns; ++c) {
    const CCalcul* calculation = definition->m_calculations[static_cast<std::size_t>(c)].get();
    const std::int32_t code = calculation ? calculation->m_code : 0;
    table->SetColumnHeader(0, c, HeaderOrEmpty(calculation));
    table->SetCodeAt(c, StatisticCodeWithSignificance(code));
    for (std::int32_t r = 0; r < rows; ++r) {
      const MeanRecord* record = byRow[static_cast<std::size_t>(r)];
      // A line without a record, or a code outside the range, shows 0.
      table->SetValue(r, c, record && code >= 0 && code < kMeanFigures ? (*record)[code] : 0);
    }
  }
  for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(0, r, HeaderOrEmpty((*lines)[static_cast<std::size_t>(r)].get()));
  EmitTable(std::move(table), nullptr, nullptr, nullptr, total, std::move(definition));
}

}  // namespace zizuzoz
