// Profile tables: profile counts and statistics, response comparison,
// crossed profiles and crossed mean profiles. Most first cut their profile
// into several definitions and compute each through the engine again.
#include <algorithm>
#include <cstdio>
#include <map>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/compute/ProfileItems.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Settings.h"
#include "analysis/study/Vecteur.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

using detail::ProfileItems;
using detail::SItem;

namespace {

// Gives a shared blank line in place of a null pointer, so header setters get a real CLigne. The
// blank is a function static, so callers must not delete it or hold it as their own.
const CLigne* OrEmpty(const CLigne* line) {
  static const CLigne kEmpty;
  return line ? line : &kEmpty;
}

// A null entry reads as code 0, which is itself a valid figure (the weighted count in
// TotalFigureForCalculation), so a missing calculation acts as a count. The index is not checked;
// i must stay below list.size().
std::int32_t CodeOf(const Calculs& list, std::size_t i) { return list[i] ? list[i]->m_code : 0; }

// The flat figure a crossed profile shows on its Total line (or column).
double TotalFigureForCalculation(const CountRecord& r, std::int32_t code, bool onTotalLine) {
  // Codes 1 and 2 mirror each other. Code 1 reads the percentage of the base on the Total line and
  // 100 in the Total column; code 2 does the reverse. Codes not listed give 0.
  switch (code) {
    case 0:
      return r[kCountWeighted];
    case 1:
      return onTotalLine ? r[kCountPercentBase] : r[kCount100];
    case 2:
      return onTotalLine ? r[kCount100] : r[kCountPercentBase];
    case 3:
      return r[kCountPercentBase];
    case 4:
    case 7:
      return r[kCount100];
    default:
      return 0;
  }
}

}  // namespace

// Returns true when the profile was split and its parts were computed. The definition is then
// gone, along with pointers taken from it, so a caller must return at once. On false the
// definition is untouched and the caller goes on to build its own table.
bool CMoteurTraitement::CutLineProfile(std::unique_ptr<CTraitement>& definition) {
  const CProfil* profile = definition->GetProfile(0);
  std::vector<std::unique_ptr<CProfil>> parts;
  if (!profile || !SplitProfile(*profile, parts)) return false;
  for (const auto& part : parts) {
    // Copying the whole definition keeps the calculations, level, sub-population and weighting the
    // same for the parts; just the line profile differs.
    auto copy = std::make_unique<CTraitement>(*definition);
    copy->SetProfile(*part, 0);
    Compute(std::move(copy));
  }
  // Released after the loop because the copies are made from *definition.
  definition.reset();
  return true;
}

// Builds one table with the responses of the profile's questions stacked as rows and one column
// per calculation. It first tries two ways of handing the work back to Compute: one table per
// question, or one per part of a split profile.
void CMoteurTraitement::BuildProfileCounts(std::unique_ptr<CTraitement> definition) {
  const CProfil* profile = definition->GetProfile(0);
  if (!profile) return;
  // With this option no profile table is made. The questions become separate definitions of table
  // kind 1, titled with their own caption, and null questions are skipped.
  if (definition->m_mergeOptions.m_tabPerLineQuestion) {
    for (int i = 0; i < profile->GetCount(); ++i) {
      CQuestionAna* question = profile->GetItemQuestionAt(i);
      if (!question) continue;
      auto copy = std::make_unique<CTraitement>(*definition);
      // The Total setting is passed on, so a table for a single question has a Total line if the
      // profile asked for one.
      MakeItemLines(*copy, *profile, i, 0, definition->GetWithTotal(0) != 0);
      copy->m_lineKind = 0;
      copy->m_tableKind = 1;
      copy->m_title = question->GetDisplayCaption();
      Compute(std::move(copy));
    }
    return;
  }
  // On true, both definition and profile are no longer usable, hence the immediate return.
  if (CutLineProfile(definition)) return;
  const std::vector<SItem> items = ProfileItems(*profile);
  const bool emptyLine = definition->m_mergeOptions.m_emptyLinePerQuestion != 0;
  const bool withTotal = definition->GetWithTotal(0) != 0;
  // With caption rows, one header level is enough, since the question's caption sits on its own
  // row above its responses. Otherwise a second level is needed: caption on the left, responses on
  // the right.
  const std::int32_t hc = emptyLine ? 1 : 2;
  std::int32_t rows = withTotal ? 1 : 0;
  // Two questions with 3 and 4 lines plus a Total give 1 + 3 + 4 = 8 rows, or 1 + 4 + 5 = 10 when
  // caption rows are added. The fill loop below must advance row by exactly these amounts.
  for (const SItem& item : items)
    rows += static_cast<std::int32_t>(item.lines.size()) + (emptyLine ? 1 : 0);
  const auto columns = static_cast<std::int32_t>(definition->m_calculations.size());
  auto table = std::make_unique<CTableau>(&m_study, 1, hc, rows, columns, 1);
  // Spans are addressed over the whole grid, headers included, so body row r is 1 + r and body
  // column c is hc + c. The length given to Set counts the extra cells after the first: 4 merged
  // rows are written as 3.
  auto rowSpans = std::make_unique<CFusion>(1, hc, rows, columns);
  auto columnSpans = std::make_unique<CFusion>(1, hc, rows, columns);
  // Blanks the header cells first, because a caption is written on the first row of its question
  // and the rows under it would otherwise have no header at the outer level.
  for (std::int32_t l = 0; l < hc; ++l)
    for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(l, r, OrEmpty(nullptr));
  double largest = 0;
  std::int32_t row = 0;
  for (const SItem& item : items) {
    std::vector<double> counts;
    double base = 0, total = 0;
    SMessage error;
    // item.map sends the question's responses to the item's lines. A failure on one question drops
    // the whole table: the message is shown and nothing is emitted.
    if (!m_loader->CountResponses(*item.question, counts, base, total, item.map.data(),
                                  definition->m_levelIndex, definition->m_subPopulationId,
                                  definition->m_weightingId, error)) {
      ShowFailure(error);
      return;
    }
    // Questions may have different bases. The largest is kept, both for the Total line's count and
    // as the figure handed to EmitTable.
    largest = std::max(largest, base);
    const auto L = static_cast<std::int32_t>(item.lines.size());
    std::vector<CountRecord> records;
    m_loader->ComputeCountFigures(records, counts, base, total, L,
                                  static_cast<std::int32_t>(item.map.size()), item.map.data(),
                                  item.totalLine, item.dontKnowLine);
    CLigne caption(item.question->GetDisplayCaption());
    caption.m_useAltFont = 1;
    if (emptyLine) {
      table->SetLineHeader(0, row, &caption);
      // The caption row carries no figures, so its cells get the don't-know value instead of a 0
      // that would read as a result. They are then merged into one cell.
      for (std::int32_t c = 0; c < columns; ++c) table->SetValue(row, c, kDontKnowValue);
      if (columns > 1) columnSpans->Set(1 + row, hc, static_cast<std::int16_t>(columns - 1));
      ++row;
    } else {
      table->SetLineHeader(0, row, &caption);
      if (L > 1) rowSpans->Set(1 + row, 0, static_cast<std::int16_t>(L - 1));
    }
    for (std::int32_t l = 0; l < L; ++l, ++row) {
      // hc - 1 is the innermost header level: level 0 when captions have their own rows, level 1
      // when they stand to the left.
      table->SetLineHeader(hc - 1, row, item.lines[static_cast<std::size_t>(l)].get());
      for (std::int32_t c = 0; c < columns; ++c) {
        const std::int32_t code = CodeOf(definition->m_calculations, static_cast<std::size_t>(c));
        // A code outside the count figures gives 0 here, whereas the statistics tables show the
        // don't-know value in that case.
        table->SetValue(
            row, c,
            code >= 0 && code < kCountFigures ? records[static_cast<std::size_t>(l)][code] : 0);
      }
    }
  }
  // After the loop, row points just past the last item, which is the extra row reserved for the
  // Total.
  if (withTotal) {
    table->SetLineHeader(0, row, TotalLine(m_study, 0).get());
    if (hc > 1) columnSpans->Set(1 + row, 0, static_cast<std::int16_t>(hc - 1));
    // The Total is not a sum of the rows above. A count shows the largest base, code 2 has no
    // value, and the other codes apart from 8 show 100.
    for (std::int32_t c = 0; c < columns; ++c) {
      const std::int32_t code = CodeOf(definition->m_calculations, static_cast<std::size_t>(c));
      // Code 8 (the average weight) has no meaning over the whole profile.
      table->SetValue(row, c,
                      code == 0 ? largest : (code == 2 || code == 8 ? kDontKnowValue : 100));
    }
  }
  for (std::int32_t c = 0; c < columns; ++c) {
    table->SetColumnHeader(0, c,
                           OrEmpty(definition->m_calculations[static_cast<std::size_t>(c)].get()));
    // Calculations run across, so one display code per column is enough.
    table->SetCodeAt(c, CountCode(CodeOf(definition->m_calculations, static_cast<std::size_t>(c))));
  }
  CFusion::MergeCorner(*rowSpans, *columnSpans, 1, hc);
  // EmitTable takes over the definition, so the headers and codes read from it must be set before
  // this call.
  EmitTable(std::move(table), std::move(rowSpans), std::move(columnSpans), nullptr, largest,
            std::move(definition));
}

// Builds one row per question and one column per statistic, taking each row from a single
// NumericStatistics call. A question that fails stops the whole table, unlike in
// BuildResponseComparison, where it just keeps empty statistics.
void CMoteurTraitement::BuildProfileStatistics(std::unique_ptr<CTraitement> definition) {
  const CProfil* profile = definition->GetProfile(0);
  if (!profile || CutLineProfile(definition)) return;
  // Null questions are dropped before the table is sized, so that row r and questions[r] stay in
  // step.
  std::vector<CQuestionAna*> questions;
  for (int i = 0; i < profile->GetCount(); ++i)
    if (profile->GetItemQuestionAt(i)) questions.push_back(profile->GetItemQuestionAt(i));
  const auto rows = static_cast<std::int32_t>(questions.size());
  const auto columns = static_cast<std::int32_t>(definition->m_calculations.size());
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, columns, 1);
  double largest = 0;
  for (std::int32_t r = 0; r < rows; ++r) {
    NumericRecord record;
    double weight = 0;
    SMessage error;
    if (!m_loader->NumericStatistics(*questions[static_cast<std::size_t>(r)],
                                     definition->m_levelIndex, definition->m_subPopulationId,
                                     definition->m_weightingId, record, weight, error)) {
      ShowFailure(error);
      return;
    }
    // There is no base from a response count here, so the number of responses in the statistics
    // record serves as the table's largest figure.
    largest = std::max(largest, record[kNumResponses]);
    CLigne caption(questions[static_cast<std::size_t>(r)]->GetDisplayCaption());
    table->SetLineHeader(0, r, &caption);
    for (std::int32_t c = 0; c < columns; ++c) {
      const std::int32_t code = CodeOf(definition->m_calculations, static_cast<std::size_t>(c));
      table->SetValue(r, c,
                      code >= 0 && code < kNumFigures ? record[static_cast<std::size_t>(code)]
                                                      : kDontKnowValue);
    }
  }
  for (std::int32_t c = 0; c < columns; ++c) {
    table->SetColumnHeader(0, c,
                           OrEmpty(definition->m_calculations[static_cast<std::size_t>(c)].get()));
    table->SetCodeAt(
        c, StatisticCode(CodeOf(definition->m_calculations, static_cast<std::size_t>(c))));
  }
  // A single header level on both sides needs no merged cells and no marks, hence the three null
  // arguments.
  EmitTable(std::move(table), nullptr, nullptr, nullptr, largest, std::move(definition));
}

// Compares several questions over one shared response list, with one block per question. The first
// item supplies the list, and the other questions are fitted to it by response code. Optional
// statistics from the second calculation list follow on the right.
void CMoteurTraitement::BuildResponseComparison(std::unique_ptr<CTraitement> definition) {
  const CProfil* profile = definition->GetProfile(0);
  if (!profile || CutLineProfile(definition)) return;
  const std::vector<SItem> items = ProfileItems(*profile);
  // items.front() below needs at least one item.
  if (items.empty()) return;
  const Lines& responses = items.front().lines;
  const auto R = static_cast<std::int32_t>(responses.size());
  const auto a = static_cast<std::int32_t>(definition->m_calculations.size());
  const auto m = static_cast<std::int32_t>(definition->m_secondCalculations.size());
  const auto n = static_cast<std::int32_t>(items.size());
  // Merge type 2 stacks the calculations as rows under a question; otherwise they stand side by
  // side under a response. With 5 responses, 2 calculations, 1 statistic and 3 questions, that
  // gives 6 rows by 6 columns, or 3 rows by 11 columns.
  const bool byRows = definition->m_mergeOptions.m_mergeType == 2;
  const bool legend = definition->m_mergeOptions.m_showLegend != 0;
  const std::int32_t rows = byRows ? a * n : n, columns = byRows ? R + m : a * R + m;
  // The legend names the calculations, so it adds a header level on the side where they repeat: a
  // second line header when stacked, a second column header when side by side.
  const std::int32_t hr = !byRows && legend ? 2 : 1, hc = byRows && legend ? 2 : 1;
  auto table = std::make_unique<CTableau>(&m_study, hr, hc, rows, columns, 2);
  auto rowSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  auto columnSpans = std::make_unique<CFusion>(hr, hc, rows, columns);
  // Marks cover headers and body together, so their indexes are shifted by hr and hc just as the
  // spans are.
  auto marks = std::make_unique<CBorduresTableau>(hr + rows, hc + columns);
  for (std::int32_t l = 0; l < hc; ++l)
    for (std::int32_t r = 0; r < rows; ++r) table->SetLineHeader(l, r, OrEmpty(nullptr));
  for (std::int32_t l = 0; l < hr; ++l)
    for (std::int32_t c = 0; c < columns; ++c) table->SetColumnHeader(l, c, OrEmpty(nullptr));
  // Column headers: the responses (with their calculations), then the statistics.
  for (std::int32_t k = 0; k < R; ++k) {
    // Side by side, a response owns a consecutive columns. With a = 2, response 3 starts at column
    // 6.
    const std::int32_t c = byRows ? k : k * a;
    table->SetColumnHeader(0, c, responses[static_cast<std::size_t>(k)].get());
    if (byRows) continue;
    if (a > 1) columnSpans->Set(0, hc + c, static_cast<std::int16_t>(a - 1));
    for (std::int32_t i = 0; i < a; ++i) {
      if (legend)
        table->SetColumnHeader(
            1, c + i, OrEmpty(definition->m_calculations[static_cast<std::size_t>(i)].get()));
      // The first calculation of a response gets no mark; the later ones do, down the body and on
      // the legend row. This sets the inner columns of a group apart from its start.
      if (i == 0) continue;
      for (std::int32_t r = 0; r < rows; ++r) marks->SetColumnMark(hr + r, hc + c + i, 1);
      if (legend) marks->SetColumnMark(1, hc + c + i, 1);
    }
  }
  // Statistics start right after the last response column. They are not repeated per calculation.
  const std::int32_t firstStatistic = byRows ? R : a * R;
  for (std::int32_t s = 0; s < m; ++s) {
    table->SetColumnHeader(
        0, firstStatistic + s,
        OrEmpty(definition->m_secondCalculations[static_cast<std::size_t>(s)].get()));
    // When a legend row exists, a statistic has nothing to show on it, so its header is stretched
    // down over that row.
    if (hr > 1) rowSpans->Set(0, hc + firstStatistic + s, static_cast<std::int16_t>(hr - 1));
  }
  double largest = 0;
  for (std::int32_t item = 0; item < n; ++item) {
    const SItem& it = items[static_cast<std::size_t>(item)];
    // The item's responses by the common list's codes.
    std::vector<std::int16_t> map;
    // -1 means that no such line exists until MapResponsesToLines finds one. The item's own map is
    // not used here because it points to the item's own lines rather than the shared ones.
    std::int32_t totalLine = -1, dontKnowLine = -1;
    MapResponsesToLines(*it.question, responses, map, totalLine, dontKnowLine);
    std::vector<double> counts;
    double base = 0, total = 0;
    SMessage error;
    if (!m_loader->CountResponses(*it.question, counts, base, total, map.data(),
                                  definition->m_levelIndex, definition->m_subPopulationId,
                                  definition->m_weightingId, error)) {
      ShowFailure(error);
      return;
    }
    largest = std::max(largest, base);
    std::vector<CountRecord> records;
    // R, the length of the shared list, sizes the result, so records[k] matches responses[k] for
    // whichever question is being read.
    m_loader->ComputeCountFigures(records, counts, base, total, R,
                                  static_cast<std::int32_t>(map.size()), map.data(), totalLine,
                                  dontKnowLine);
    CLigne caption(it.question->GetDisplayCaption());
    // Stacked, question number item begins at item * a: with 3 calculations, question 2 starts at
    // row 6.
    const std::int32_t firstRow = byRows ? item * a : item;
    table->SetLineHeader(0, firstRow, &caption);
    if (byRows && a > 1) rowSpans->Set(hr + firstRow, 0, static_cast<std::int16_t>(a - 1));
    for (std::int32_t i = 0; i < a; ++i) {
      const std::int32_t code = CodeOf(definition->m_calculations, static_cast<std::size_t>(i));
      const std::int32_t row = byRows ? firstRow + i : firstRow;
      if (byRows && legend)
        table->SetLineHeader(
            1, row, OrEmpty(definition->m_calculations[static_cast<std::size_t>(i)].get()));
      for (std::int32_t k = 0; k < R; ++k) {
        const std::int32_t column = byRows ? k : k * a + i;
        table->SetValue(
            row, column,
            code >= 0 && code < kCountFigures ? records[static_cast<std::size_t>(k)][code] : 0);
        // Codes are set per cell because rows and columns can both change the calculation, and the
        // statistics columns use a different kind of code.
        table->SetCellCode(row, column, CountCode(code));
        if (byRows && i > 0) marks->SetLineMark(hr + row, hc + column, 1);
      }
      if (byRows && i > 0 && legend) marks->SetLineMark(hr + row, 1, 1);
    }
    if (m == 0) continue;
    // Statistics only for a question whose answers read as numbers.
    NumericRecord statistics;
    double weight = 0;
    // A false result is not shown as an error and does not stop the table. The question simply
    // keeps the don't-know value in its statistics columns.
    const bool numeric = m_loader->NumericStatistics(
        *it.question, definition->m_levelIndex, definition->m_subPopulationId,
        definition->m_weightingId, statistics, weight, error);
    for (std::int32_t s = 0; s < m; ++s) {
      const std::int32_t code =
          CodeOf(definition->m_secondCalculations, static_cast<std::size_t>(s));
      const std::int32_t column = firstStatistic + s;
      // A statistic has one value per question, but a stacked question fills a rows. They are all
      // filled and coded first, then the value goes in the top row, and the cells are merged so
      // that the top one stands for the block.
      for (std::int32_t i = 0; i < (byRows ? a : 1); ++i) {
        table->SetValue(firstRow + i, column, kDontKnowValue);
        table->SetCellCode(firstRow + i, column, StatisticCode(code));
      }
      if (numeric && code >= 0 && code < kNumFigures)
        table->SetValue(firstRow, column, statistics[static_cast<std::size_t>(code)]);
      if (byRows && a > 1)
        rowSpans->Set(hr + firstRow, hc + column, static_cast<std::int16_t>(a - 1));
    }
  }
  CFusion::MergeCorner(*rowSpans, *columnSpans, hr, hc);
  EmitTable(std::move(table), std::move(rowSpans), std::move(columnSpans), std::move(marks),
            largest, std::move(definition));
}

// Crosses the responses of the line questions with the numeric questions in columns. One full
// MeanRecord is gathered per cell, and the requested calculations are then picked out as separate
// matrices and passed to MergeCalculations, so the loader is asked once per pair however many
// calculations there are.
void CMoteurTraitement::BuildCrossedMeanProfiles(std::unique_ptr<CTraitement> definition) {
  // True means the work has been taken over, so the profiles must be fetched after this call and
  // not before it.
  if (SplitCrossedProfiles(definition, 13)) return;
  const CProfil* lineProfile = definition->GetProfile(0);
  const CProfil* columnProfile = definition->GetProfile(1);
  if (!lineProfile || !columnProfile) return;
  const std::vector<SItem> lineItems = ProfileItems(*lineProfile);
  std::vector<CQuestionAna*> numeric;
  for (int i = 0; i < columnProfile->GetCount(); ++i)
    if (columnProfile->GetItemQuestionAt(i)) numeric.push_back(columnProfile->GetItemQuestionAt(i));
  const bool withTotal = definition->GetWithTotal(0) != 0;
  SPlainLayout layout;
  layout.lineHeaderLevels = 2;
  // Rows follow item.first, which is used directly as the row index below. That leaves no room for
  // a Total at the top, so here it is placed on the last row.
  for (const SItem& item : lineItems) layout.rows += static_cast<std::int32_t>(item.lines.size());
  if (withTotal) ++layout.rows;
  layout.columns = static_cast<std::int32_t>(numeric.size());
  layout.rowSpans = CFusion(1, 2, layout.rows, layout.columns);
  layout.columnSpans = CFusion(1, 2, layout.rows, layout.columns);
  layout.lineHeaders.assign(
      2, std::vector<const CLigne*>(static_cast<std::size_t>(layout.rows), nullptr));
  // The layout holds bare pointers to header lines. This vector owns the captions and must live
  // until MergeCalculations returns; growing it moves the unique_ptrs but not the lines they point
  // to.
  Lines captions;
  for (const SItem& item : lineItems) {
    captions.push_back(std::make_unique<CLigne>(item.question->GetDisplayCaption()));
    const auto L = static_cast<std::int32_t>(item.lines.size());
    // An item without lines has no row, so writing its caption would land on another item's row.
    if (L == 0) continue;
    layout.lineHeaders[0][static_cast<std::size_t>(item.first)] = captions.back().get();
    if (L > 1) layout.rowSpans.Set(1 + item.first, 0, static_cast<std::int16_t>(L - 1));
    for (std::int32_t l = 0; l < L; ++l)
      layout.lineHeaders[1][static_cast<std::size_t>(item.first + l)] =
          item.lines[static_cast<std::size_t>(l)].get();
  }
  const std::int32_t totalRow = layout.rows - 1;
  std::unique_ptr<CLigne> totalLine;
  if (withTotal) {
    totalLine = TotalLine(m_study, 0);
    layout.lineHeaders[0][static_cast<std::size_t>(totalRow)] = totalLine.get();
    // The Total caption covers both header levels, so one extra cell is merged.
    layout.columnSpans.Set(1 + totalRow, 0, 1);
  }
  layout.columnHeaders.assign(1, {});
  for (CQuestionAna* q : numeric) {
    captions.push_back(std::make_unique<CLigne>(q->GetDisplayCaption()));
    layout.columnHeaders[0].push_back(captions.back().get());
  }
  // Cells are stored row by row: the index is row * columns + column. With 4 columns, row 2 and
  // column 1 give cell 9.
  const std::size_t cells = static_cast<std::size_t>(layout.rows) * layout.columns;
  std::vector<MeanRecord> byCell(cells, MeanRecord{});
  double largest = 0;
  for (std::int32_t c = 0; c < layout.columns; ++c) {
    const CQuestionAna& q = *numeric[static_cast<std::size_t>(c)];
    for (const SItem& item : lineItems) {
      std::vector<MeanRecord> records;
      double total = 0;
      SMessage error;
      if (!m_loader->MeanTable(*item.question, q, records, total, item.map.data(),
                               definition->m_levelIndex, definition->m_subPopulationId,
                               definition->m_weightingId, error)) {
        ShowFailure(error);
        return;
      }
      largest = std::max(largest, total);
      // Records come back by response position, and the map turns a position into a line of the
      // item. A negative entry has no line and is skipped, which also keeps the index in range.
      for (std::size_t p = 0; p < item.map.size(); ++p)
        if (item.map[p] >= 0)
          byCell[static_cast<std::size_t>(item.first + item.map[p]) * layout.columns + c] =
              records[p];
    }
    if (!withTotal) continue;
    // The Total is computed afresh from the whole question, because means and similar statistics
    // cannot be had by adding up the rows.
    NumericRecord all;
    double weight = 0;
    SMessage error;
    if (!m_loader->NumericStatistics(q, definition->m_levelIndex, definition->m_subPopulationId,
                                     definition->m_weightingId, all, weight, error)) {
      ShowFailure(error);
      return;
    }
    MeanRecord& r = byCell[static_cast<std::size_t>(totalRow) * layout.columns + c];
    // The first ten statistics share their indexes; a total has no significance.
    for (int f = 0; f < kMeanSignificance; ++f)
      r[static_cast<std::size_t>(f)] = all[static_cast<std::size_t>(f)];
    r[kMeanSignificance] = kDontKnowValue;
  }
  std::vector<std::vector<double>> matrices;
  std::vector<std::int16_t> codes;
  // matrices and codes grow together, so entry i of both belongs to calculation i.
  for (std::size_t i = 0; i < definition->m_calculations.size(); ++i) {
    const std::int32_t code = CodeOf(definition->m_calculations, i);
    std::vector<double> m(cells, 0.0);
    // A code outside the mean figures fills its matrix with 0, so the matrix count still matches
    // the calculation list.
    for (std::size_t k = 0; k < cells; ++k)
      m[k] = code >= 0 && code < kMeanFigures ? byCell[k][static_cast<std::size_t>(code)] : 0;
    matrices.push_back(std::move(m));
    codes.push_back(StatisticCodeWithSignificance(code));
  }
  MergeCalculations(std::move(definition), matrices, layout, codes, largest);
}

// Crosses every line question with every column question on one grid. Offsets are fixed first,
// then headers, then the crosses, and the Totals come last because they depend on the respondents
// gathered during the crosses. One matrix per calculation is filled and handed to
// MergeCalculations.
void CMoteurTraitement::BuildCrossedProfiles(std::unique_ptr<CTraitement> definition) {
  if (SplitCrossedProfiles(definition, 8)) return;
  const CProfil* lineProfile = definition->GetProfile(0);
  const CProfil* columnProfile = definition->GetProfile(1);
  if (!lineProfile || !columnProfile) return;
  const std::vector<SItem> lineItems = ProfileItems(*lineProfile);
  const std::vector<SItem> columnItems = ProfileItems(*columnProfile);
  const bool headerLines = definition->m_mergeOptions.m_emptyLinePerQuestion != 0;
  const bool totalLine = definition->GetWithTotal(0) != 0,
             totalColumn = definition->GetWithTotal(1) != 0;
  const bool before = GetIsTotalBefore();
  SPlainLayout layout;
  layout.columnHeaderLevels = 2;
  layout.lineHeaderLevels = headerLines ? 1 : 2;
  // Grid offsets of each item, after a Total placed first.
  std::vector<std::int32_t> lineAt, columnAt;
  // Offsets point to an item's first response row, after its caption row if there is one. With a
  // Total first, caption rows, and items of 3 and 2 lines, the offsets are 2 and 6 and there are 8
  // rows: Total 0, captions 1 and 5, responses 2 to 4 and 6 to 7.
  std::int32_t at = totalLine && before ? 1 : 0;
  for (const SItem& item : lineItems) {
    if (headerLines) ++at;
    lineAt.push_back(at);
    at += static_cast<std::int32_t>(item.lines.size());
  }
  layout.rows = at + (totalLine && !before ? 1 : 0);
  at = totalColumn && before ? 1 : 0;
  for (const SItem& item : columnItems) {
    columnAt.push_back(at);
    at += static_cast<std::int32_t>(item.lines.size());
  }
  layout.columns = at + (totalColumn && !before ? 1 : 0);
  // These positions mean something just when the matching Total is on. Without it, the last index
  // is an ordinary row or column, so uses are guarded by totalLine or totalColumn.
  const std::int32_t totalRowAt = before ? 0 : layout.rows - 1,
                     totalColumnAt = before ? 0 : layout.columns - 1;
  const std::int32_t hr = 2, hc = layout.lineHeaderLevels;
  layout.rowSpans = CFusion(hr, hc, layout.rows, layout.columns);
  layout.columnSpans = CFusion(hr, hc, layout.rows, layout.columns);
  layout.lineHeaders.assign(
      static_cast<std::size_t>(hc),
      std::vector<const CLigne*>(static_cast<std::size_t>(layout.rows), nullptr));
  layout.columnHeaders.assign(
      2, std::vector<const CLigne*>(static_cast<std::size_t>(layout.columns), nullptr));
  // Owns the captions that the layout points to, so it has to outlive the final MergeCalculations
  // call.
  Lines captions;
  for (std::size_t i = 0; i < lineItems.size(); ++i) {
    const SItem& item = lineItems[i];
    captions.push_back(std::make_unique<CLigne>(item.question->GetDisplayCaption()));
    const auto L = static_cast<std::int32_t>(item.lines.size());
    if (headerLines) {
      // The caption row is the one left free just before the item's first response, hence
      // lineAt[i] - 1. Its body cells are merged across the table.
      layout.lineHeaders[0][static_cast<std::size_t>(lineAt[i] - 1)] = captions.back().get();
      if (layout.columns > 1)
        layout.columnSpans.Set(hr + lineAt[i] - 1, hc,
                               static_cast<std::int16_t>(layout.columns - 1));
    } else if (L > 0) {
      // Without caption rows, the caption shares the item's first row. An item with no lines is
      // left out, since its offset belongs to the next item.
      layout.lineHeaders[0][static_cast<std::size_t>(lineAt[i])] = captions.back().get();
      if (L > 1) layout.rowSpans.Set(hr + lineAt[i], 0, static_cast<std::int16_t>(L - 1));
    }
    for (std::int32_t l = 0; l < L; ++l)
      layout
          .lineHeaders[static_cast<std::size_t>(hc - 1)][static_cast<std::size_t>(lineAt[i] + l)] =
          item.lines[static_cast<std::size_t>(l)].get();
  }
  for (std::size_t j = 0; j < columnItems.size(); ++j) {
    const SItem& item = columnItems[j];
    const auto C = static_cast<std::int32_t>(item.lines.size());
    if (C == 0) continue;
    captions.push_back(std::make_unique<CLigne>(item.question->GetDisplayCaption()));
    layout.columnHeaders[0][static_cast<std::size_t>(columnAt[j])] = captions.back().get();
    if (C > 1) layout.columnSpans.Set(0, hc + columnAt[j], static_cast<std::int16_t>(C - 1));
    for (std::int32_t c = 0; c < C; ++c)
      layout.columnHeaders[1][static_cast<std::size_t>(columnAt[j] + c)] =
          item.lines[static_cast<std::size_t>(c)].get();
  }
  std::unique_ptr<CLigne> totalLineHeader, totalColumnHeader;
  auto totalHeader = [&](int which) { return TotalLine(m_study, which); };
  if (totalLine) {
    totalLineHeader = totalHeader(0);
    layout.lineHeaders[0][static_cast<std::size_t>(totalRowAt)] = totalLineHeader.get();
    // A Total has no question and response pair to show, so its caption is stretched over the
    // second header level when there is one.
    if (hc > 1) layout.columnSpans.Set(hr + totalRowAt, 0, static_cast<std::int16_t>(hc - 1));
  }
  if (totalColumn) {
    totalColumnHeader = totalHeader(1);
    layout.columnHeaders[0][static_cast<std::size_t>(totalColumnAt)] = totalColumnHeader.get();
    layout.rowSpans.Set(0, hc + totalColumnAt, 1);
  }

  const std::size_t k = definition->m_calculations.size();
  const std::size_t cells = static_cast<std::size_t>(layout.rows) * layout.columns;
  std::vector<std::vector<double>> matrices(k, std::vector<double>(cells, 0.0));
  std::vector<std::int16_t> codes;
  for (std::size_t m = 0; m < k; ++m)
    codes.push_back(CrossCode(CodeOf(definition->m_calculations, m)));
  // Writes one cell of calculation m, in the row-by-row order used to size the matrices.
  auto set = [&](std::size_t m, std::int32_t r, std::int32_t c, double v) {
    matrices[m][static_cast<std::size_t>(r) * layout.columns + c] = v;
  };
  // Caption rows get the don't-know value in every column, Total column included, so the initial 0
  // does not appear as a result.
  if (headerLines)
    for (std::size_t i = 0; i < lineItems.size(); ++i)
      for (std::size_t m = 0; m < k; ++m)
        for (std::int32_t c = 0; c < layout.columns; ++c) set(m, lineAt[i] - 1, c, kDontKnowValue);
  // Filled by the CrossCounts calls and keyed by level. It is shared by all pairs, so that the
  // Totals can later be limited to the same respondents.
  std::map<std::int32_t, std::vector<std::uint8_t>> respondents;
  const std::int32_t level = definition->m_levelIndex, s = definition->m_subPopulationId,
                     w = definition->m_weightingId;
  double largest = 0;
  for (std::size_t i = 0; i < lineItems.size(); ++i)
    for (std::size_t j = 0; j < columnItems.size(); ++j) {
      const SItem& a = lineItems[i];
      const SItem& b = columnItems[j];
      std::vector<double> counts, figures;
      double grand = 0;
      SMessage error;
      if (!m_loader->CrossCounts(*a.question, *b.question, counts, grand, a.map.data(),
                                 b.map.data(), level, s, w, error, &respondents)) {
        ShowFailure(error);
        return;
      }
      // The largest grand total over the pairs becomes the count in the corner cell and the figure
      // given to MergeCalculations.
      largest = std::max(largest, grand);
      const auto L = static_cast<std::int32_t>(a.lines.size()),
                 C = static_cast<std::int32_t>(b.lines.size());
      m_loader->ComputeCrossCells(figures, counts, L, static_cast<std::int32_t>(a.map.size()),
                                  a.map.data(), -1, C, static_cast<std::int32_t>(b.map.size()),
                                  b.map.data(), -1);
      for (std::size_t m = 0; m < k; ++m) {
        const std::int32_t code = CodeOf(definition->m_calculations, m);
        if (code < 0 || code >= kCrossFigures) continue;
        for (std::int32_t l = 0; l < L; ++l)
          for (std::int32_t c = 0; c < C; ++c)
            set(m, lineAt[i] + l, columnAt[j] + c,
                figures[static_cast<std::size_t>(c + C * (l + L * code))]);
      }
    }
  // The Total line and column count only the rows some cross counted.
  const std::uint8_t* filter = respondents.count(level) ? respondents[level].data() : nullptr;
  // A one-byte placeholder that stands for no filter. totals compares against its address and
  // passes null to the loader, so the byte itself is not read as respondent data.
  std::vector<std::uint8_t> none;
  if (!filter) {
    none.assign(1, 0);
    filter = none.data();
  }
  // Fills one Total from plain response counts. onLine picks the direction: column items spread
  // along the Total line, or line items down the Total column. It shows its own error and returns
  // false, and the caller then gives up the table.
  auto totals = [&](const std::vector<SItem>& items, const std::vector<std::int32_t>& offsets,
                    bool onLine) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const SItem& item = items[i];
      std::vector<double> counts;
      double base = 0, total = 0;
      SMessage error;
      if (!m_loader->CountResponses(*item.question, counts, base, total, item.map.data(), level, s,
                                    w, error, filter == none.data() ? nullptr : filter)) {
        ShowFailure(error);
        return false;
      }
      std::vector<CountRecord> records;
      const auto L = static_cast<std::int32_t>(item.lines.size());
      m_loader->ComputeCountFigures(records, counts, base, total, L,
                                    static_cast<std::int32_t>(item.map.size()), item.map.data(), -1,
                                    item.dontKnowLine);
      for (std::size_t m = 0; m < k; ++m)
        for (std::int32_t l = 0; l < L; ++l) {
          const double v = TotalFigureForCalculation(records[static_cast<std::size_t>(l)],
                                                     CodeOf(definition->m_calculations, m), onLine);
          // The offset moves along the Total while the other coordinate stays fixed, so the same
          // loop serves both directions.
          if (onLine)
            set(m, totalRowAt, offsets[i] + l, v);
          else
            set(m, offsets[i] + l, totalColumnAt, v);
        }
    }
    return true;
  };
  // The Total line runs over the column questions and the Total column over the line questions,
  // because a Total cell counts the response heading the opposite side.
  if (totalLine && !totals(columnItems, columnAt, true)) return;
  if (totalColumn && !totals(lineItems, lineAt, false)) return;
  if (totalLine && totalColumn)
    for (std::size_t m = 0; m < k; ++m) {
      // The corner belongs to no single response, so it is set by rule: the largest grand total
      // for a count, 0 for code 4, and 100 for the others.
      const std::int32_t code = CodeOf(definition->m_calculations, m);
      set(m, totalRowAt, totalColumnAt, code == 0 ? largest : (code == 4 ? 0 : 100));
    }
  MergeCalculations(std::move(definition), matrices, layout, codes, largest);
}

// Lists open answers as text, with one row per interview and one column per question. Just the
// interviews with a positive weight and at least one answer are kept. Cells hold note numbers, and
// the texts themselves live in the table's notes.
void CMoteurTraitement::BuildOpenProfiles(std::unique_ptr<CTraitement> definition) {
  const CProfil* profile = definition->GetProfile(0);
  if (!profile) return;
  if (definition->m_mergeOptions.m_tabPerLineQuestion) {
    for (int i = 0; i < profile->GetCount(); ++i) {
      // Skipping empty items also protects the title below, which uses the item's question without
      // a null test.
      if (profile->IsEmptyItem(i)) continue;
      auto copy = std::make_unique<CTraitement>(*definition);
      MakeItemProfile(*copy, *profile, i, 0);
      copy->m_mergeOptions.m_tabPerLineQuestion = 0;  // the copy is computed as one table
      copy->m_title =
          definition->m_title + " - " + profile->GetItemQuestionAt(i)->GetDisplayCaption();
      Compute(std::move(copy));
    }
    return;
  }
  if (CutLineProfile(definition)) return;
  std::vector<CQuestionAna*> questions;
  for (int i = 0; i < profile->GetCount(); ++i)
    if (profile->GetItemQuestionAt(i)) questions.push_back(profile->GetItemQuestionAt(i));
  const std::int32_t level = definition->m_levelIndex;
  // answers[q][i] is the answer of interview i to question q, so the position in the inner vector
  // identifies the interview.
  std::vector<std::vector<std::string>> answers(questions.size());
  SMessage error;
  for (std::size_t q = 0; q < questions.size(); ++q)
    if (!m_loader->ReadOpenAnswers(*questions[q], level, answers[q], error)) {
      ShowFailure(error);
      return;
    }
  // Lent by the loader and handed back with ReleaseWeights, using the same level, sub-population
  // and weighting.
  CVecteurPoids* weights = nullptr;
  if (!m_loader->GetWeights(level, definition->m_subPopulationId, definition->m_weightingId,
                            weights, error)) {
    ShowFailure(error);
    return;
  }
  std::size_t interviews = 0;
  // The lists can differ in length, so the longest sets the range and shorter ones are tested
  // before each access.
  for (const auto& a : answers) interviews = std::max(interviews, a.size());
  std::vector<std::int32_t> kept;
  for (std::size_t i = 0; i < interviews; ++i) {
    // An interview beyond the end of the weights counts as unweighted and is left out. The size
    // test must come before GetAt.
    const bool weighed = static_cast<std::int32_t>(i) < weights->GetSize() &&
                         weights->GetAt(static_cast<std::int32_t>(i)) > 0;
    bool answered = false;
    // One non-empty answer is enough. With answers "", "yes" and "", the interview stays and its
    // two other cells are left without a note.
    for (const auto& a : answers) answered = answered || (i < a.size() && !a[i].empty());
    if (weighed && answered) kept.push_back(static_cast<std::int32_t>(i));
  }
  // Done as soon as the selection is made: kept holds plain indexes, so nothing after this point
  // needs the weights.
  m_loader->ReleaseWeights(level, definition->m_subPopulationId, definition->m_weightingId,
                           weights);
  const auto rows = static_cast<std::int32_t>(kept.size()),
             columns = static_cast<std::int32_t>(questions.size());
  auto table = std::make_unique<CTableau>(&m_study, 1, 1, rows, columns, 1);
  // Slot 0 is taken by an empty string so that a cell value of 0 can mean that there is no answer.
  table->m_notes.assign(1, std::string());
  for (std::int32_t c = 0; c < columns; ++c) {
    CLigne caption(questions[static_cast<std::size_t>(c)]->GetDisplayCaption());
    table->SetColumnHeader(0, c, &caption);
    table->SetCodeAt(c, 4);
  }
  // The loaded text is used as a printf format and receives one int, so it must hold a matching
  // placeholder and no others.
  const std::string format = platform::strings::LoadString(63313);
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t interview = kept[static_cast<std::size_t>(r)];
    char header[256];
    // Interviews are counted from 0 in the data and shown from 1. A long format is cut to fit the
    // buffer, with its end mark kept.
    std::snprintf(header, sizeof header, format.c_str(), interview + 1);
    CLigne line{std::string(header)};
    table->SetLineHeader(0, r, &line);
    for (std::int32_t c = 0; c < columns; ++c) {
      const auto& a = answers[static_cast<std::size_t>(c)];
      // Answers are looked up by interview number and not by row: if interviews 0 and 3 are kept,
      // row 1 reads index 3. An interview past the end of a shorter list has no text.
      const std::string* text = static_cast<std::size_t>(interview) < a.size()
                                    ? &a[static_cast<std::size_t>(interview)]
                                    : nullptr;
      table->SetValue(r, c, text && !text->empty() ? table->AddNote(*text) : 0);
    }
  }
  // The number of kept interviews is passed on, not a sum of weights. The texts are filled in
  // first because AddResult then takes the table.
  FillTableTexts(*table, std::move(definition), rows);
  AddResult(std::move(table));
}

}  // namespace zizuzoz
