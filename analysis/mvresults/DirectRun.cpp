/*
 * Runs a factorial analysis on the cells of one table and builds result tables and maps from it.
 * Calls go in order: Prepare gathers the chosen lines and columns into a matrix and runs the
 * engine, then Compute extracts q axes and fills the tables and maps that Prepare had emptied. On
 * both sides the active points come first and the illustrative ones after them, and the sizes,
 * captions and padding all rest on that order. Tables and maps are handed a pointer to this run,
 * which answers for headers, captions and values.
 */
#include "analysis/mvresults/DirectRun.h"

#include <cstdio>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/study/Ligne.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

std::string Caption(const CLigne* line) { return line ? line->m_caption : std::string(); }

}  // namespace

CDirectRun::CDirectRun(const CTableau& table, int kind) : m_kind(kind), m_table(table) {
  // Captions come from the last header level; a table without headers gets empty ones. At first
  // every line and column is active.
  const int lineLevel = std::max(0, table.m_lineHeaderLevels - 1), columnLevel = std::max(0, table.m_columnHeaderLevels - 1);
  for (int r = 0; r < table.m_rows; ++r) {
    m_lineCaptions.push_back(Caption(table.m_lineHeaderLevels > 0 ? table.GetLineHeader(lineLevel, r) : nullptr));
    m_activeLines.push_back(r);
  }
  for (int c = 0; c < table.m_columns; ++c) {
    m_columnCaptions.push_back(Caption(table.m_columnHeaderLevels > 0 ? table.GetColumnHeader(columnLevel, c) : nullptr));
    m_activeColumns.push_back(c);
  }
}

// The maps point into m_results, so they go before it. With m_q at 0, Column gives no values until
// the next Compute.
void CDirectRun::Clear() {
  m_tables.clear();
  m_maps.clear();
  m_results = SResultatsFactoriels();
  m_engine.reset();
  m_q = 0;
}

std::string CDirectRun::Message(EDirectRun status, const std::string& error) const {
  switch (status) {
    case EDirectRun::kDone: return {};
    case EDirectRun::kTooFewLines: return Str(63967);
    case EDirectRun::kTooFewColumns: return Str(kStrTooFewActiveColumns);
    case EDirectRun::kFailed: return error;
    case EDirectRun::kCancelled: return {};
  }
  return error;
}

EDirectRun CDirectRun::Prepare(std::string& error, IRunProgress* progress) {
  // These checks come before Clear, so a refused run keeps the earlier results.
  if (m_activeLines.size() < 2) return EDirectRun::kTooFewLines;
  if (m_activeColumns.size() < 2) return EDirectRun::kTooFewColumns;
  Clear();
  m_lines = m_activeLines;
  m_lines.insert(m_lines.end(), m_illustrativeLines.begin(), m_illustrativeLines.end());
  m_columns = m_activeColumns;
  m_columns.insert(m_columns.end(), m_illustrativeColumns.begin(), m_illustrativeColumns.end());
  m_nA = static_cast<std::int32_t>(m_activeLines.size());
  m_nI = static_cast<std::int32_t>(m_illustrativeLines.size());
  m_pA = static_cast<std::int32_t>(m_activeColumns.size());
  m_pI = static_cast<std::int32_t>(m_illustrativeColumns.size());
  m_matrix.clear();
  // Stored row by row, the active columns of a row before its illustrative ones; a line or column
  // number outside the table reads as 0.
  for (std::int32_t l : m_lines)
    for (std::int32_t c : m_columns)
      m_matrix.push_back(l >= 0 && l < m_table.m_rows && c >= 0 && c < m_table.m_columns ? m_table.GetValue(l, c) : 0);
  if (m_kind == 4) m_engine = std::make_unique<CAcp>(m_nA, m_nI, m_pA, m_pI, m_matrix.data());
  else m_engine = std::make_unique<CAfc>(m_nA, m_nI, m_pA, m_pI, m_matrix.data());
  m_engine->SetProgress(progress);
  const bool ran = m_engine->Run();
  // The engine outlives this call, as Compute still needs it, while progress belongs to the
  // caller.
  m_engine->SetProgress(nullptr);
  if (!ran && m_engine->Cancelled()) {
    Clear();
    return EDirectRun::kCancelled;
  }
  if (!ran) {
    error = Tx(64264);
    m_engine.reset();
    return EDirectRun::kFailed;
  }
  return EDirectRun::kDone;
}

// With 5 active columns this gives 5 axes for kind 4 and 4 otherwise, the trivial axis being left
// out.
std::int32_t CDirectRun::AxisLimit() const { return m_kind == 4 ? m_pA : m_pA - 1; }

std::vector<double> CDirectRun::AxisEigenvalues() const {
  if (!m_engine) return {};
  std::vector<double> values = m_engine->AxisEigenvalues();
  // The smaller count is taken so that resize can only shorten the list, not pad it with zeros.
  values.resize(static_cast<std::size_t>(std::min<std::int32_t>(ShownEigenRows(values, AxisLimit()),
                                                                 static_cast<std::int32_t>(values.size()))));
  return values;
}

const std::vector<double>& CDirectRun::Diagonal() const {
  // A static empty vector gives the returned reference something lasting to refer to when there is
  // no engine.
  static const std::vector<double> none;
  return m_engine ? m_engine->GetDiagonal() : none;
}

void CDirectRun::AddTable(unsigned title, std::int32_t rows, std::int32_t columns, std::int16_t code,
                          const double* values, bool rowsAreColumns, bool axesAsColumns) {
  // The eigenvalue table is recognised by its title id, which overrides both flags.
  const bool eigen = title == 63970u;
  const std::int16_t lineKind = eigen ? kHeaderRanks : rowsAreColumns ? kHeaderColumns : kHeaderLines;
  const std::int16_t columnKind = eigen ? kHeaderEigenFigures : axesAsColumns ? kHeaderAxes : kHeaderColumns;
  auto t = std::make_unique<CTableauFactoriel>(nullptr, rows, columns, this, lineKind, columnKind);
  t->m_title = Str(title);
  t->m_ownedByWindow = 0;
  for (std::int32_t c = 0; c < columns; ++c) t->SetCodeAt(c, code);
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c)
      t->SetValue(r, c, values ? values[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + c] : 0);
  t->m_baseTotal = m_nA + m_nI;
  m_tables.push_back(std::move(t));
}

CLigne* CDirectRun::GetHeader(std::int16_t kind, int level, int index) {
  (void)level;
  // One shared header is rewritten on each call, so a caption must be used before the next one is
  // asked for.
  m_header.m_caption = FactorialHeaderText(*this, kind, index);
  return &m_header;
}

bool CDirectRun::Compute(std::int32_t q, const void* owner, std::string& error) {
  // Two axes are the minimum because each map plots a pair.
  if (!m_engine || q < 2 || q > AxisLimit()) {
    error = RangeMessage(2, AxisLimit());
    return false;
  }
  if (!m_engine->ComputeResults(q, m_results)) {
    error = Tx(64264);
    return false;
  }
  // Set only once the results are in: m_q is the row width by which Column reads them.
  m_q = q;
  std::vector<double> eigen, values;
  for (const auto& e : m_results.eigenvalues) {
    eigen.insert(eigen.end(), {e.value, e.percent, e.cumulative});
    values.push_back(e.value);
  }
  AddTable(63970, ShownEigenRows(values, AxisLimit()), 3, 2, eigen.data(), false, false);
  m_tables.back()->m_presentation.m_realDigits = kEigenRealDigits;
  AddTable(63966, m_nA + m_nI, m_pA + m_pI, 2, m_matrix.data(), false, false);
  if (m_kind == 4) AddTable(63977, m_pA, m_pA, 2, m_results.correlations.data(), true, false);
  AddTable(63971, m_nA + m_nI, q, 2, m_results.rowCoordinates.data(), false, true);
  AddTable(63972, m_nA + m_nI, q, 1, m_results.rowQualities.data(), false, true);
  // Contributions cover the active points only, hence m_nA rows here against m_nA + m_nI above.
  AddTable(63973, m_nA, q, 1, m_results.rowContributions.data(), false, true);
  if (m_kind == 4) {
    AddTable(63978, m_pA + m_pI, q, 2, m_results.columnCoordinates.data(), true, true);
  } else {
    AddTable(63974, m_pA + m_pI, q, 2, m_results.columnCoordinates.data(), true, true);
    AddTable(63975, m_pA + m_pI, q, 2, m_results.columnQualities.data(), true, true);
    AddTable(63976, m_pA, q, 2, m_results.columnContributions.data(), true, true);
  }
  // One map for each pair of axes, so q = 4 gives 6; titles count the axes from 1. The maps hold
  // bare pointers into m_results, whose vectors must not be resized while the maps are in use.
  for (std::int32_t a = 0; a + 1 < q; ++a)
    for (std::int32_t b = a + 1; b < q; ++b) {
      auto map = std::make_unique<CMapping>(q, a, b, this);
      char title[80];
      std::snprintf(title, sizeof title, Str(63979).c_str(), a + 1, b + 1);
      map->m_title = title;
      map->m_lineCoordinates = m_results.rowCoordinates.data();
      map->m_lineCount = m_nA + m_nI;
      map->m_columnCoordinates = m_results.columnCoordinates.data();
      map->m_columnCount = m_pA + m_pI;
      map->m_centred = 1;
      // A correspondence map names its lines as it names its columns.
      if (m_kind == 6) map->m_presentation.m_linePoints.m_labelVisible = 1;
      map->m_owner = owner;
      m_maps.push_back(std::move(map));
    }
  return true;
}

std::string CDirectRun::GetLineCaption(int index) {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return {};
  const std::int32_t l = m_lines[static_cast<std::size_t>(index)];
  return l >= 0 && l < static_cast<std::int32_t>(m_lineCaptions.size()) ? m_lineCaptions[static_cast<std::size_t>(l)] : "";
}

std::string CDirectRun::GetColumnCaption(int index) {
  if (index < 0 || index >= static_cast<int>(m_columns.size())) return {};
  const std::int32_t c = m_columns[static_cast<std::size_t>(index)];
  return c >= 0 && c < static_cast<std::int32_t>(m_columnCaptions.size()) ? m_columnCaptions[static_cast<std::size_t>(c)]
                                                                          : "";
}

// Picks one axis out of rows of m_q values: with m_q = 3, axis 1 of point 2 is entry 7. Entries
// from `points` up to `padded` keep kNoPointValue.
CSourceAnalyse::Values CDirectRun::Column(const std::vector<double>& source, std::int32_t points, std::int32_t padded,
                                          int axis) const {
  if (source.empty() || axis < 0 || axis >= m_q) return std::nullopt;
  std::vector<double> v(static_cast<std::size_t>(padded), kNoPointValue);
  for (std::int32_t i = 0; i < points; ++i)
    v[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(i) * static_cast<std::size_t>(m_q) + axis];
  return v;
}

CSourceAnalyse::Values CDirectRun::GetCoordinates(int series, int axis) {
  return series == 0 ? Column(m_results.rowCoordinates, m_nA + m_nI, m_nA + m_nI, axis)
                     : Column(m_results.columnCoordinates, m_pA + m_pI, m_pA + m_pI, axis);
}

CSourceAnalyse::Values CDirectRun::GetQualities(int series, int axis) {
  if (series == 0) return Column(m_results.rowQualities, m_nA + m_nI, m_nA + m_nI, axis);
  // For kind 4 the columns have coordinates but neither qualities nor contributions.
  if (m_kind == 4) return std::nullopt;
  return Column(m_results.columnQualities, m_pA + m_pI, m_pA + m_pI, axis);
}

CSourceAnalyse::Values CDirectRun::GetContributions(int series, int axis) {
  // Padded to the full line count, so that positions agree with those of GetCoordinates although
  // illustrative lines have no contribution.
  if (series == 0) return Column(m_results.rowContributions, m_nA, m_nA + m_nI, axis);
  if (m_kind == 4) return std::nullopt;
  return Column(m_results.columnContributions, m_pA, m_pA + m_pI, axis);
}

}  // namespace zizuzoz
