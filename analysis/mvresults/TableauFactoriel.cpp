/*
 * Gives result tables their captions on demand: a table keeps a source and two kind numbers, and
 * passes each header request on to that source. For runs that name their own lines and columns,
 * the source is a store of caption lists, and the table builder registers both lists there before
 * it creates the table. The store must therefore outlive the tables, and clearing it empties their
 * captions.
 */
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/study/StudyStrings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zizuzoz {

// Counts up to the first negligible value, so the values are expected largest first. For 4, 1,
// 1e-13 the bound is 4e-12 and 2 rows show; when all are zero, none do.
std::int32_t ShownEigenRows(const std::vector<double>& values, std::int32_t limit) {
  double largest = 0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  std::int32_t rows = 0;
  for (double v : values) {
    // The negated comparison also stops at a NaN, which a plain "<=" would let through.
    if (rows >= limit || !(std::fabs(v) > largest * 1e-12)) break;
    ++rows;
  }
  return rows;
}

std::string FactorialHeaderText(CSourceAnalyse& source, std::int16_t kind, int index) {
  switch (kind) {
    case kHeaderLines: return source.GetLineCaption(index);
    case kHeaderColumns: return source.GetColumnCaption(index);
    case kHeaderAxes: return FormatText(Tx(64262), {std::to_string(index + 1)});
    // The three figures repeat in turn: index 4 leaves 1 and gives "%".
    case kHeaderEigenFigures: return index >= 0 ? (index % 3 == 1 ? std::string("%") : Tx(index % 3 == 0 ? 64260 : 64261)) : "";
    case kHeaderRanks: return std::to_string(index + 1);
    default: return {};
  }
}

CTableauFactoriel::CTableauFactoriel(CEtude* study, std::int32_t rows, std::int32_t columns, CSourceAnalyse* source,
                                     std::int16_t lineKind, std::int16_t columnKind)
    : CTableau(study, 1, 1, rows, columns, 1), m_source(source), m_lineKind(lineKind), m_columnKind(columnKind) {}

// Null without a source, so callers must check before reading the caption.
CLigne* CTableauFactoriel::GetLineHeader(int level, int row) const {
  return m_source ? m_source->GetHeader(m_lineKind, level, row) : nullptr;
}

CLigne* CTableauFactoriel::GetColumnHeader(int level, int column) const {
  return m_source ? m_source->GetHeader(m_columnKind, level, column) : nullptr;
}

std::int16_t CResultCaptions::AddKind(std::vector<std::string> captions) {
  m_kinds.push_back(std::move(captions));
  // The first list gets 100, the second 101; GetHeader subtracts the same base to find the list
  // again.
  return static_cast<std::int16_t>(kFirstKind + static_cast<int>(m_kinds.size()) - 1);
}

CLigne* CResultCaptions::GetHeader(std::int16_t kind, int level, int index) {
  (void)level;
  const int k = kind - kFirstKind;
  // Cleared first because the line is shared by all calls: an unknown kind or index then gives an
  // empty caption, not the previous one.
  m_header.m_caption.clear();
  if (k >= 0 && k < static_cast<int>(m_kinds.size()) && index >= 0 &&
      index < static_cast<int>(m_kinds[static_cast<std::size_t>(k)].size()))
    m_header.m_caption = m_kinds[static_cast<std::size_t>(k)][static_cast<std::size_t>(index)];
  return &m_header;
}

std::unique_ptr<CTableauFactoriel> MakeCaptionedTable(CEtude* study, CResultCaptions& captions,
                                                      const std::string& title,
                                                      std::vector<std::string> lineCaptions,
                                                      std::vector<std::string> columnCaptions,
                                                      const std::vector<std::int16_t>& codes) {
  // Both sizes are taken before the lists are moved into the store.
  const auto rows = static_cast<std::int32_t>(lineCaptions.size());
  const auto columns = static_cast<std::int32_t>(columnCaptions.size());
  const std::int16_t lineKind = captions.AddKind(std::move(lineCaptions));
  const std::int16_t columnKind = captions.AddKind(std::move(columnCaptions));
  auto t = std::make_unique<CTableauFactoriel>(study, rows, columns, &captions, lineKind, columnKind);
  t->m_title = title;
  t->m_ownedByWindow = 0;
  // Columns beyond the given codes get code 2: one code for three columns gives that code, 2, 2.
  for (std::int32_t c = 0; c < columns; ++c)
    t->SetCodeAt(c, static_cast<std::size_t>(c) < codes.size() ? codes[static_cast<std::size_t>(c)] : 2);
  return t;
}

}  // namespace zizuzoz
