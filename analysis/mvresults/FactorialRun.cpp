/*
 * Runs a factorial analysis on the interviews of a study, over numeric questions (kind 4) or the
 * responses of closed ones. Prepare builds the matrix and runs the engine; Compute turns its
 * output into tables and maps for q axes; the getters and AxisValues read the stored results
 * afterwards. m_matrix.rows links the two sides: it names the interview behind each row, which
 * need not equal the row number once interviews are chosen or dropped.
 */
#include "analysis/mvresults/FactorialRun.h"

#include <cstdio>

#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

}  // namespace

CFactorialRun::CFactorialRun(CEtude& study, int kind) : m_kind(kind), m_study(study) {
  // Every interview of the study starts as active.
  for (std::int32_t i = 0; i < study.GetInterviewCount(); ++i) m_activeInterviews.push_back(i);
}

void CFactorialRun::Clear() {
  // The maps go before the results they point into. Resetting m_computed makes AxisValues return
  // nothing but missing values until the next Compute.
  m_tables.clear();
  m_maps.clear();
  m_results = SResultatsFactoriels();
  m_engine.reset();
  m_q = 0;
  m_computed = false;
}

std::string CFactorialRun::Message(EFactorialRun status, const std::string& error) const {
  switch (status) {
    case EFactorialRun::kDone: return {};
    case EFactorialRun::kTooFewColumns: return Str(kStrTooFewActiveColumns);
    case EFactorialRun::kEmptyMatrix: return Str(63318);
    case EFactorialRun::kFailed: return error;
    case EFactorialRun::kCancelled: return {};
  }
  return error;
}

EFactorialRun CFactorialRun::Prepare(std::string& error, IRunProgress* progress) {
  const bool pca = m_kind == 4;
  // Kind 4 counts questions, the other kinds count items, so a single closed question with two
  // items is enough to go on.
  const int active = pca ? m_active.GetCount() : m_active.SumItemCounts();
  // Returning before Clear leaves the results of an earlier run in place.
  if (active < 2) return EFactorialRun::kTooFewColumns;
  Clear();
  m_study.LoadInterviewNames();
  // m_option has two meanings: for numeric questions it is the missing-value mode, for closed ones
  // the value 1 asks for the prefixed form.
  const bool built = pca ? BuildNumericMatrix(m_study, m_activeInterviews, m_illustrativeInterviews, m_active,
                                              m_illustrative, m_option, 0, m_matrix, error)
                         : BuildDisjunctiveTable(m_study, m_activeInterviews, m_illustrativeInterviews, m_active,
                                                 m_illustrative, m_option == 1, 0, m_matrix, error);
  if (!built) return EFactorialRun::kFailed;
  // Deleting the rows with missing values can leave no active interview, so this is checked before
  // an engine is made.
  if (pca && m_matrix.active == 0) return EFactorialRun::kEmptyMatrix;
  const std::int32_t nA = m_matrix.active, nI = m_matrix.illustrative, pA = m_matrix.activeColumns,
                     pI = m_matrix.illustrativeColumns;
  // The builders fill different members: numbers go to `values` for kind 4, 0/1 bytes to `table`
  // otherwise.
  if (pca) m_engine = std::make_unique<CAcp>(nA, nI, pA, pI, m_matrix.values.data());
  else m_engine = std::make_unique<CAfcd>(nA, nI, pA, pI, m_matrix.table.data());
  m_engine->SetProgress(progress);
  const bool ran = m_engine->Run();
  // Detached whatever the outcome, because the engine is kept for Compute and may outlast the
  // caller's progress object.
  m_engine->SetProgress(nullptr);
  // Cancelling is told apart from failing: it clears the whole run, and Message gives an empty
  // text for it, so there is nothing to show.
  if (!ran && m_engine->Cancelled()) {
    Clear();
    return EFactorialRun::kCancelled;
  }
  if (!ran) {
    error = Tx(64264);
    m_engine.reset();
    return EFactorialRun::kFailed;
  }
  return EFactorialRun::kDone;
}

std::int32_t CFactorialRun::AxisLimit() const {
  // Numeric questions allow as many axes as active columns. Otherwise the engine gives the number,
  // and columns - 1 stands in only while there is no engine.
  if (m_kind == 4) return m_matrix.activeColumns;
  return m_engine ? m_engine->AxisCount() : m_matrix.activeColumns - 1;
}

std::vector<double> CFactorialRun::AxisEigenvalues() const {
  if (!m_engine) return {};
  std::vector<double> values = m_engine->AxisEigenvalues();
  // Cut to the rows the eigenvalue table shows; taking the minimum keeps resize from adding zeros
  // at the end.
  values.resize(static_cast<std::size_t>(std::min<std::int32_t>(ShownEigenRows(values, AxisLimit()),
                                                                 static_cast<std::int32_t>(values.size()))));
  return values;
}

const std::vector<double>& CFactorialRun::Diagonal() const {
  static const std::vector<double> none;
  return m_engine ? m_engine->GetDiagonal() : none;
}

// Reads `values` row by row, `stride` entries to a row, so the stride must be the row width of the
// source; a null pointer fills the table with 0. The new table goes to the end of m_tables, which
// owns it.
void CFactorialRun::AddTable(unsigned title, std::int16_t lineKind, std::int16_t columnKind, std::int32_t rows,
                             std::int32_t columns, std::int16_t code, const double* values, std::int32_t stride) {
  auto t = std::make_unique<CTableauFactoriel>(&m_study, rows, columns, this, lineKind, columnKind);
  t->m_title = Str(title);
  t->m_ownedByWindow = 0;
  for (std::int32_t c = 0; c < columns; ++c) t->SetCodeAt(c, code);
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c)
      t->SetValue(r, c, values ? values[static_cast<std::size_t>(r) * static_cast<std::size_t>(stride) + c] : 0);
  t->m_baseTotal = m_matrix.active + m_matrix.illustrative;
  m_tables.push_back(std::move(t));
}

CLigne* CFactorialRun::GetHeader(std::int16_t kind, int level, int index) {
  (void)level;
  // The same object is returned each time, and the next call replaces its caption.
  m_header.m_caption = FactorialHeaderText(*this, kind, index);
  return &m_header;
}

bool CFactorialRun::Compute(std::int32_t q, const void* owner, std::string& error) {
  // Without an engine, before Prepare or after it failed, the caller gets the same range message
  // as for a bad q.
  if (!m_engine || q < 2 || q > AxisLimit()) {
    error = RangeMessage(2, AxisLimit());
    return false;
  }
  if (!m_engine->ComputeResults(q, m_results)) {
    error = Tx(64264);
    return false;
  }
  // From here on the getters read rows of q values, so m_q changes only after ComputeResults has
  // succeeded.
  m_q = q;
  const bool pca = m_kind == 4;
  const std::int32_t nA = m_matrix.active, nI = m_matrix.illustrative, pA = m_matrix.activeColumns,
                     pI = m_matrix.illustrativeColumns;
  std::vector<double> eigen, values;
  for (const auto& e : m_results.eigenvalues) {
    eigen.insert(eigen.end(), {e.value, e.percent, e.cumulative});
    values.push_back(e.value);
  }
  AddTable(63970, kHeaderRanks, kHeaderEigenFigures, ShownEigenRows(values, AxisLimit()), 3, 2, eigen.data(), 3);
  // Applies to the table just added, so it has to follow the eigenvalue call directly.
  m_tables.back()->m_presentation.m_realDigits = kEigenRealDigits;
  if (pca) AddTable(63977, kHeaderColumns, kHeaderColumns, pA, pA, 2, m_results.correlations.data(), pA);
  AddTable(63971, kHeaderLines, kHeaderAxes, nA + nI, q, 2, m_results.rowCoordinates.data(), q);
  AddTable(63972, kHeaderLines, kHeaderAxes, nA + nI, q, 1, m_results.rowQualities.data(), q);
  // Only active interviews contribute to an axis, so this table has nA rows and not nA + nI.
  AddTable(63973, kHeaderLines, kHeaderAxes, nA, q, 1, m_results.rowContributions.data(), q);
  if (pca) {
    AddTable(63978, kHeaderColumns, kHeaderAxes, pA + pI, q, 2, m_results.columnCoordinates.data(), q);
  } else {
    AddTable(63974, kHeaderColumns, kHeaderAxes, pA + pI, q, 2, m_results.columnCoordinates.data(), q);
    AddTable(63975, kHeaderColumns, kHeaderAxes, pA + pI, q, 1, m_results.columnQualities.data(), q);
    AddTable(63976, kHeaderColumns, kHeaderAxes, pA, q, 1, m_results.columnContributions.data(), q);
  }
  // With a < b each pair comes once: q = 3 gives (0,1), (0,2) and (1,2), written from 1 in the
  // titles.
  for (std::int32_t a = 0; a + 1 < q; ++a)
    for (std::int32_t b = a + 1; b < q; ++b) {
      auto map = std::make_unique<CMapping>(q, a, b, this);
      char title[80];
      std::snprintf(title, sizeof title, Str(63979).c_str(), a + 1, b + 1);
      map->m_title = title;
      // The maps borrow these arrays, so m_results has to stay unchanged as long as they are in
      // use.
      map->m_lineCoordinates = m_results.rowCoordinates.data();
      map->m_lineCount = nA + nI;
      map->m_columnCoordinates = m_results.columnCoordinates.data();
      map->m_columnCount = pA + pI;
      map->m_centred = pca ? 1 : 0;
      map->m_owner = owner;
      m_maps.push_back(std::move(map));
    }
  m_computed = true;
  return true;
}

std::string CFactorialRun::GetLineCaption(int index) {
  if (index < 0 || index >= static_cast<int>(m_matrix.rows.size())) return {};
  const std::int32_t interview = m_matrix.rows[static_cast<std::size_t>(index)];
  // Interviews are numbered from 0, so interview 11 without a name is shown as 12.
  return interview < m_study.GetInterviewNameCount() ? m_study.GetInterviewName(interview)
                                                     : std::to_string(interview + 1);
}

std::string CFactorialRun::GetColumnCaption(int index) {
  if (index < 0 || index >= static_cast<int>(m_matrix.captions.size())) return {};
  return m_matrix.captions[static_cast<std::size_t>(index)];
}

CSourceAnalyse::Values CFactorialRun::Column(const std::vector<double>& source, std::int32_t points,
                                             std::int32_t padded, int axis) const {
  // No value list is returned for an axis that was not computed; axes count from 0 here, while
  // AxisValues counts them from 1.
  if (source.empty() || axis < 0 || axis >= m_q) return std::nullopt;
  std::vector<double> v(static_cast<std::size_t>(padded), kNoPointValue);
  for (std::int32_t i = 0; i < points; ++i)
    v[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(i) * static_cast<std::size_t>(m_q) + axis];
  return v;
}

CSourceAnalyse::Values CFactorialRun::GetCoordinates(int series, int axis) {
  const std::int32_t n = m_matrix.active + m_matrix.illustrative,
                     p = m_matrix.activeColumns + m_matrix.illustrativeColumns;
  return series == 0 ? Column(m_results.rowCoordinates, n, n, axis) : Column(m_results.columnCoordinates, p, p, axis);
}

CSourceAnalyse::Values CFactorialRun::GetQualities(int series, int axis) {
  const std::int32_t n = m_matrix.active + m_matrix.illustrative,
                     p = m_matrix.activeColumns + m_matrix.illustrativeColumns;
  if (series == 0) return Column(m_results.rowQualities, n, n, axis);
  if (m_kind == 4) return std::nullopt;
  return Column(m_results.columnQualities, p, p, axis);
}

CSourceAnalyse::Values CFactorialRun::GetContributions(int series, int axis) {
  const std::int32_t n = m_matrix.active + m_matrix.illustrative,
                     p = m_matrix.activeColumns + m_matrix.illustrativeColumns;
  // The source has active rows only; the list is filled up to n, which leaves kNoPointValue for
  // the illustrative interviews.
  if (series == 0) return Column(m_results.rowContributions, m_matrix.active, n, axis);
  if (m_kind == 4) return std::nullopt;
  return Column(m_results.columnContributions, m_matrix.activeColumns, p, axis);
}

// Gives each matrix row the answer code of its interview, taking the first code when there are
// several. The list follows m_matrix.rows, so it lines up with the coordinates.
CSourceAnalyse::Values CFactorialRun::GetClosedValues(const CQuestionAna& question) {
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(false);
  CMatriceReponses codes;
  if (!reader || !reader->ReadClosed(question, codes)) return std::nullopt;
  const int n = question.GetNbreModalite();
  const bool lastIsNoAnswer = n > 0 && question.GetModalite(n - 1).GetCode() == -2;
  std::vector<double> v;
  for (std::int32_t interview : m_matrix.rows) {
    const std::int16_t c = interview < codes.GetRowCount() ? codes.GetAt(interview, 0) : -5;
    // Negative codes, interviews past the end of the codes and a closing no-answer item all become
    // -5: with 4 items of which the last is no answer, code 3 turns into -5 and code 2 stays 2.
    v.push_back(c < 0 || (lastIsNoAnswer && c == n - 1) ? -5 : c);
  }
  return v;
}

// Reads the answers from the study again and not from m_matrix, where missing values may have been
// replaced by the mean or 0; here they become kNoPointValue.
CSourceAnalyse::Values CFactorialRun::GetNumericValues(const CQuestionAna& question) {
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(false);
  CVecteur values;
  if (!reader || !reader->ReadNumericAtLevel(question, 0, values)) return std::nullopt;
  std::vector<double> v;
  for (std::int32_t interview : m_matrix.rows) {
    const double x = interview < values.GetSize() ? values.GetAt(interview) : kNoPointValue;
    v.push_back(x == kMissingValue ? kNoPointValue : x);
  }
  return v;
}

// Returns one value per interview of the study, not per matrix row, so that it can serve as a new
// variable. Interviews outside the analysis, or dropped from it, keep kMissingValue. An output
// that is neither quality nor contribution gives coordinates.
std::vector<double> CFactorialRun::AxisValues(int output, int axis) const {
  std::vector<double> out(static_cast<std::size_t>(std::max(0, m_study.GetInterviewCount())), kMissingValue);
  if (!m_computed || axis < 1 || axis > m_q) return out;
  const std::vector<double>& source = output == kOutputQuality        ? m_results.rowQualities
                                      : output == kOutputContribution ? m_results.rowContributions
                                                                      : m_results.rowCoordinates;
  // Contributions exist for the active rows only; illustrative interviews keep no value.
  const std::size_t rows = output == kOutputContribution ? static_cast<std::size_t>(m_matrix.active)
                                                         : m_matrix.rows.size();
  for (std::size_t r = 0; r < rows; ++r) {
    // The row leads to its interview, the axis to the column: with m_q = 3, axis 2 of row 4 is
    // entry 13 of the source.
    const std::int32_t interview = m_matrix.rows[r];
    if (interview >= 0 && interview < static_cast<std::int32_t>(out.size()))
      out[static_cast<std::size_t>(interview)] = source[r * static_cast<std::size_t>(m_q) + static_cast<std::size_t>(axis - 1)];
  }
  return out;
}

}  // namespace zizuzoz
