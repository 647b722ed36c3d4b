// Regrouped counts and regrouped cross counts: the lines are the items of a
// response recode, a tree of groups; each depth is counted on its own and
// its figures go to the rows of its items.
#include <algorithm>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/variables/Recodages.h"

namespace zizuzoz {

namespace {

// One header column per depth; an item spans the deeper columns and its descendants' rows.
void RegroupedLineHeaders(const CRecodageModalite& recode, SPlainLayout& layout, Lines& storage) {
  const std::int32_t depth = recode.GetDepthCount();
  const auto rows = static_cast<std::int32_t>(recode.m_items.size());
  layout.lineHeaderLevels = depth;
  layout.rows = rows;
  storage.clear();
  layout.lineHeaders.assign(static_cast<std::size_t>(depth),
                            std::vector<const CLigne*>(rows, nullptr));
  // Both grids take their size from layout.columns and layout.columnHeaderLevels, which are read
  // but not set here, so the caller must fill in columns first.
  layout.rowSpans = CFusion(layout.columnHeaderLevels, depth, rows, layout.columns);
  layout.columnSpans = CFusion(layout.columnHeaderLevels, depth, rows, layout.columns);
  for (std::int32_t i = 0; i < rows; ++i) {
    const CModaliteGroupe& item = *recode.m_items[static_cast<std::size_t>(i)];
    // The layout only borrows these lines. Each is its own heap object, so its address survives
    // the growth of storage, but storage must live as long as the layout is used.
    storage.push_back(std::make_unique<CLigne>(item));
    // The level indexes lineHeaders directly, so one outside the tree's depth is pulled to the
    // nearest header column.
    const std::int32_t at = std::clamp<std::int32_t>(item.m_level, 0, depth - 1);
    layout.lineHeaders[static_cast<std::size_t>(at)][static_cast<std::size_t>(i)] =
        storage.back().get();
    const std::int32_t gridRow = layout.columnHeaderLevels + i;
    // A column span holds the extra columns, not the full width: with three depths an item at
    // level 0 gets 3 - 0 - 1 = 2, and one at level 2 gets 0.
    layout.columnSpans.Set(gridRow, at, static_cast<std::int16_t>(depth - at - 1));
    layout.rowSpans.Set(gridRow, at, static_cast<std::int16_t>(recode.GetSubtreeSize(i)));
  }
  layout.columnSpans.Set(0, 0, static_cast<std::int16_t>(depth - 1));
}

}  // namespace

// Gathers the records of every depth before any table exists, so a failure at one depth leaves no
// partial table. A parent's figures come from its own depth's count, not from adding up its
// children.
void CMoteurTraitement::BuildRegroupedCounts(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* question = definition->GetQuestion(0);
  const CRecodageModalite* recode = definition->GetRecode(0);
  if (!question || !recode || recode->m_items.empty()) return;
  const auto columns = static_cast<std::int32_t>(definition->m_calculations.size());
  SPlainLayout layout;
  layout.columns = columns;
  Lines storage;
  RegroupedLineHeaders(*recode, layout, storage);
  std::vector<CountRecord> byRow(static_cast<std::size_t>(layout.rows), CountRecord{});
  double largestAnswering = 0, largestAsked = 0, carried = 0;
  for (std::int32_t depth = 0; depth < recode->GetDepthCount(); ++depth) {
    std::vector<double> counts;
    double answering = 0, asked = 0;
    SMessage error;
    if (!m_loader->CountRegrouped(*question, *recode, depth, counts, answering, asked,
                                  definition->m_levelIndex, definition->m_subPopulationId,
                                  definition->m_weightingId, error)) {
      ShowFailure(error);
      return;
    }
    // The bases are running maxima. With 80 answering at depth 0 and 95 at depth 1, the depths are
    // figured on 80 and 95; with only 70 at depth 1, that depth would still use 80. The last
    // maximum becomes the table's base.
    largestAnswering = std::max(largestAnswering, answering);
    largestAsked = std::max(largestAsked, asked);
    std::vector<CountRecord> records;
    m_loader->ComputeGroupFigures(records, counts, largestAnswering, largestAsked, carried);
    // Record g is the g-th group of this depth; GetItemAtDepth turns the pair into the item's
    // index, which is also its table row.
    for (std::size_t g = 0; g < records.size(); ++g)
      byRow[static_cast<std::size_t>(recode->GetItemAtDepth(static_cast<int>(g), depth))] =
          records[g];
  }
  const std::int32_t hc = layout.lineHeaderLevels;
  auto table = std::make_unique<CTableau>(&m_study, 1, hc, layout.rows, columns, 1);
  static const CLigne kEmpty;
  for (std::int32_t l = 0; l < hc; ++l)
    for (std::int32_t r = 0; r < layout.rows; ++r) {
      // A row has its header in one depth column only; the other positions are null in the layout
      // and get the shared blank line.
      const CLigne* header =
          layout.lineHeaders[static_cast<std::size_t>(l)][static_cast<std::size_t>(r)];
      table->SetLineHeader(l, r, header ? header : &kEmpty);
    }
  for (std::int32_t c = 0; c < columns; ++c) {
    const CCalcul* calculation = definition->m_calculations[static_cast<std::size_t>(c)].get();
    // A missing calculation counts as code 0. A code outside the record's figures fills its column
    // with 0 instead of indexing past the record.
    const std::int32_t code = calculation ? calculation->m_code : 0;
    table->SetColumnHeader(0, c, calculation ? calculation : &kEmpty);
    table->SetCodeAt(c, CountCode(code));
    for (std::int32_t r = 0; r < layout.rows; ++r)
      table->SetValue(
          r, c, code >= 0 && code < kCountFigures ? byRow[static_cast<std::size_t>(r)][code] : 0);
  }
  EmitTable(std::move(table), std::make_unique<CFusion>(layout.rowSpans),
            std::make_unique<CFusion>(layout.columnSpans), nullptr, largestAnswering,
            std::move(definition));
}

void CMoteurTraitement::BuildRegroupedCrossCounts(std::unique_ptr<CTraitement> definition) {
  CQuestionAna* question = definition->GetQuestion(0);
  CQuestionAna* columnQuestion = definition->GetQuestion(1);
  const CRecodageModalite* recode = definition->GetRecode(0);
  Lines* columnLines = definition->GetLines(1);
  if (!question || !columnQuestion || !recode || recode->m_items.empty() || !columnLines) return;
  std::vector<std::int16_t> mapB;
  std::int32_t totalColumn = -1, dontKnow = -1;
  MapResponsesToLines(*columnQuestion, *columnLines, mapB, totalColumn, dontKnow);
  SPlainLayout layout;
  layout.columns = static_cast<std::int32_t>(columnLines->size());
  Lines storage;
  RegroupedLineHeaders(*recode, layout, storage);
  layout.columnHeaders.assign(1, {});
  for (const auto& l : *columnLines) layout.columnHeaders[0].push_back(l.get());
  // Inverts mapB, giving the response that feeds each column, or -1. With a total in column 0 and
  // two responses on columns 1 and 2, mapB is {1, 2} and positions is {-1, 0, 1}. If two responses
  // share a column, the later one is kept.
  std::vector<std::int32_t> positions(static_cast<std::size_t>(layout.columns), -1);
  for (std::size_t p = 0; p < mapB.size(); ++p)
    if (mapB[p] >= 0 && mapB[p] < layout.columns)
      positions[static_cast<std::size_t>(mapB[p])] = static_cast<std::int32_t>(p);
  const std::size_t cellsPerFigure = static_cast<std::size_t>(layout.rows) * layout.columns;
  std::vector<std::vector<double>> byFigure(kCrossFigures,
                                            std::vector<double>(cellsPerFigure, 0.0));
  std::vector<double> columnTotals;
  double largest = 0;
  const auto nB = static_cast<std::int32_t>(mapB.size());
  for (std::int32_t depth = 0; depth < recode->GetDepthCount(); ++depth) {
    std::vector<double> cells;
    double base = 0;
    SMessage error;
    if (!m_loader->CrossRegrouped(*question, *columnQuestion, *recode, depth, cells, base,
                                  mapB.data(), definition->m_levelIndex,
                                  definition->m_subPopulationId, definition->m_weightingId,
                                  error)) {
      ShowFailure(error);
      return;
    }
    // Unlike the plain regrouped counts, each depth here is figured on its own base; the largest
    // is kept for the final table.
    largest = std::max(largest, base);
    const std::int32_t G = recode->CountItemsAtDepth(depth);
    std::vector<std::vector<double>> figures;
    m_loader->ComputeRegroupedCrossFigures(figures, cells, base, G, nB, positions, totalColumn,
                                           columnTotals);
    for (std::int32_t g = 0; g < G; ++g) {
      // Groups are numbered within their depth, rows across the whole tree. With 4 columns, a
      // group 1 that is item 5 moves from cells 4 to 7 to cells 20 to 23.
      const auto row = static_cast<std::size_t>(recode->GetItemAtDepth(g, depth));
      for (int f = 0; f < kCrossFigures; ++f)
        for (std::int32_t c = 0; c < layout.columns; ++c)
          byFigure[static_cast<std::size_t>(f)][row * layout.columns + c] =
              figures[static_cast<std::size_t>(f)]
                     [static_cast<std::size_t>(g) * layout.columns + c];
    }
  }
  std::vector<std::vector<double>> matrices;
  std::vector<std::int16_t> codes;
  for (const auto& calculation : definition->m_calculations) {
    const std::int32_t code = calculation ? calculation->m_code : 0;
    // A code with no figure still gets a zero matrix, so matrices and codes stay in step with
    // m_calculations.
    matrices.push_back(code >= 0 && code < kCrossFigures
                           ? byFigure[static_cast<std::size_t>(code)]
                           : std::vector<double>(cellsPerFigure, 0.0));
    codes.push_back(CrossCode(code));
  }
  // The layout points into storage, so storage has to stay alive through this call.
  MergeCalculations(std::move(definition), matrices, layout, codes, largest);
}

}  // namespace zizuzoz
