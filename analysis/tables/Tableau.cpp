/*
 * Holds a result table: values, codes, two sets of header lines, merged-cell spans, border marks,
 * texts and the definition it belongs to. The sizing constructor allocates all the grids together
 * from the same counts, and the setters then fill them by level, row and column. Copying goes
 * through CopyFrom, which duplicates the owned parts but shares the study. The archive carries the
 * definition alone, not the computed contents.
 */
#include "analysis/tables/Tableau.h"

#include "nuvcmn/ArchiveVersion.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

NUV_IMPLEMENT_SERIAL(CTableau, CObjet, "CTableau", 1)

CFusion::CFusion(std::int32_t headerRows, std::int32_t headerColumns, std::int32_t rows,
                 std::int32_t columns)
    : m_headerRows(headerRows), m_headerColumns(headerColumns), m_rows(rows), m_columns(columns) {}

// The grid covers headers and cells together, so (0, 0) is the top left header corner and the
// first value cell is at (m_headerRows, m_headerColumns).
bool CFusion::Inside(std::int32_t r, std::int32_t c) const {
  return r >= 0 && c >= 0 && r < m_headerRows + m_rows && c < m_headerColumns + m_columns;
}

// The grid is allocated on the first non-zero value, so a table without merged cells costs no
// memory. Positions outside the table are ignored.
void CFusion::Set(std::int32_t r, std::int32_t c, std::int16_t value) {
  if (!Inside(r, c)) return;
  if (m_grid.empty()) {
    if (value == 0) return;
    m_grid.assign(static_cast<std::size_t>(m_headerRows + m_rows) *
                      static_cast<std::size_t>(m_headerColumns + m_columns),
                  0);
  }
  // Stored row by row. With 1 header row, 1 header column, 3 rows and 2 columns the grid has 4 x 3
  // = 12 elements, and (2, 1) is element 2 * 3 + 1 = 7.
  m_grid[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_headerColumns + m_columns) +
         static_cast<std::size_t>(c)] = value;
}

// An unallocated grid reads as all zeros, which matches what Set skips.
std::int16_t CFusion::Get(std::int32_t r, std::int32_t c) const {
  if (m_grid.empty() || !Inside(r, c)) return 0;
  return m_grid[static_cast<std::size_t>(r) *
                    static_cast<std::size_t>(m_headerColumns + m_columns) +
                static_cast<std::size_t>(c)];
}

// Spans are stored as the count less one. For 2 header rows and 3 header columns, columnSpans gets
// 2 at column 0 of both rows, and rowSpans gets 1 at row 0 of all three columns. A 1 x 1 corner
// yields only zeros and allocates nothing.
void CFusion::MergeCorner(CFusion& rowSpans, CFusion& columnSpans, std::int32_t headerRows,
                          std::int32_t headerColumns) {
  for (std::int32_t r = 0; r < headerRows; ++r)
    columnSpans.Set(r, 0, static_cast<std::int16_t>(headerColumns - 1));
  for (std::int32_t c = 0; c < headerColumns; ++c)
    rowSpans.Set(0, c, static_cast<std::int16_t>(headerRows - 1));
}

// Starts without a definition and with three header levels on each side, each of them still empty.
CTableau::CTableau(CEtude* study)
    : m_etude(study), m_definition(), m_lineHeaders(3), m_columnHeaders(3) {}

// The column header levels come before the line header levels in the arguments: they are the
// header rows at the top of the grid, and so the first size given to the spans and marks.
CTableau::CTableau(CEtude* study, std::int32_t columnHeaderLevels, std::int32_t lineHeaderLevels,
                   std::int32_t rows, std::int32_t columns, std::int32_t codeMode)
    : m_etude(study),
      m_rows(rows),
      m_columns(columns),
      m_columnHeaderLevels(columnHeaderLevels),
      m_lineHeaderLevels(lineHeaderLevels),
      m_codeMode(codeMode) {
  m_values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
  // Mode 0 keeps one code per row, mode 1 one per column, and other modes one per cell: a 3 x 2
  // table has 3, 2 or 6. GetCode relies on the same rule.
  std::size_t codes = codeMode == 0   ? rows
                      : codeMode == 1 ? columns
                                      : static_cast<std::size_t>(rows) * columns;
  m_codes.assign(codes, 0);
  m_lineHeaders.resize(static_cast<std::size_t>(lineHeaderLevels));
  // The header slots start as null pointers until a setter fills them.
  for (Lines& l : m_lineHeaders) l.resize(static_cast<std::size_t>(rows));
  m_columnHeaders.resize(static_cast<std::size_t>(columnHeaderLevels));
  for (Lines& l : m_columnHeaders) l.resize(static_cast<std::size_t>(columns));
  m_rowSpans = std::make_unique<CFusion>(columnHeaderLevels, lineHeaderLevels, rows, columns);
  m_columnSpans = std::make_unique<CFusion>(columnHeaderLevels, lineHeaderLevels, rows, columns);
  m_marks =
      std::make_unique<CBorduresTableau>(columnHeaderLevels + rows, lineHeaderLevels + columns);
}

CTableau::CTableau(const CTableau& other) : CObjet(other), m_etude(other.m_etude) {
  CopyFrom(other);
}

CTableau& CTableau::operator=(const CTableau& other) {
  // Self-assignment must not reach CopyFrom, which would clear the table's owner and set its
  // window flag.
  if (this != &other) CopyFrom(other);
  return *this;
}

CTableau::~CTableau() = default;

// Owned objects are duplicated, so the two tables can change or be destroyed independently; the
// study pointer is shared. A field added to the class must be added here, since both the copy
// constructor and the assignment depend on this list.
void CTableau::CopyFrom(const CTableau& o) {
  m_etude = o.m_etude;
  m_rows = o.m_rows;
  m_columns = o.m_columns;
  m_columnHeaderLevels = o.m_columnHeaderLevels;
  m_lineHeaderLevels = o.m_lineHeaderLevels;
  m_codeMode = o.m_codeMode;
  m_title = o.m_title;
  m_values = o.m_values;
  m_codes = o.m_codes;
  m_notes = o.m_notes;
  m_subPopulationText = o.m_subPopulationText;
  m_weightingText = o.m_weightingText;
  m_baseText = o.m_baseText;
  m_baseTotal = o.m_baseTotal;
  m_presentation = o.m_presentation;
  m_graphPresentation = o.m_graphPresentation;
  m_definition = o.m_definition ? std::make_unique<CTraitement>(*o.m_definition) : nullptr;
  m_rowSpans = o.m_rowSpans ? std::make_unique<CFusion>(*o.m_rowSpans) : nullptr;
  m_columnSpans = o.m_columnSpans ? std::make_unique<CFusion>(*o.m_columnSpans) : nullptr;
  m_marks = o.m_marks ? std::make_unique<CBorduresTableau>(*o.m_marks) : nullptr;
  m_asChart = o.m_asChart;
  // The copy does not take over the source's owner; these two fields are set afresh whatever the
  // source holds.
  m_ownedByWindow = 1;
  m_owner = nullptr;
  m_lineHeaders.resize(o.m_lineHeaders.size());
  for (std::size_t i = 0; i < o.m_lineHeaders.size(); ++i)
    CopyLines(m_lineHeaders[i], o.m_lineHeaders[i]);
  m_columnHeaders.resize(o.m_columnHeaders.size());
  for (std::size_t i = 0; i < o.m_columnHeaders.size(); ++i)
    CopyLines(m_columnHeaders[i], o.m_columnHeaders[i]);
}

namespace {
// Copying a CCalcul as a CLigne would slice off its own part, so that class is tested for first.
// Another class derived from CLigne would need its own test here.
std::unique_ptr<CLigne> CopyHeader(const CLigne& line) {
  if (const auto* c = dynamic_cast<const CCalcul*>(&line)) return std::make_unique<CCalcul>(*c);
  return std::make_unique<CLigne>(line);
}
}  // namespace

// Stores a copy, so the caller keeps its line. Null leaves the present header in place and does
// not clear it. Level and row must lie within the allocated sizes, as the vectors are indexed
// without a check.
void CTableau::SetLineHeader(int level, int row, const CLigne* line) {
  if (line)
    m_lineHeaders[static_cast<std::size_t>(level)][static_cast<std::size_t>(row)] =
        CopyHeader(*line);
}
void CTableau::SetColumnHeader(int level, int column, const CLigne* line) {
  if (line)
    m_columnHeaders[static_cast<std::size_t>(level)][static_cast<std::size_t>(column)] =
        CopyHeader(*line);
}
// The line still belongs to the table and goes away when the header is replaced; null means that
// no header was set.
CLigne* CTableau::GetLineHeader(int level, int row) const {
  return m_lineHeaders[static_cast<std::size_t>(level)][static_cast<std::size_t>(row)].get();
}
CLigne* CTableau::GetColumnHeader(int level, int column) const {
  return m_columnHeaders[static_cast<std::size_t>(level)][static_cast<std::size_t>(column)].get();
}

// Takes a position as displayed. With a non-zero orientation rows and columns trade places, so
// displayed row 1 is stored column 1; the stored data is not moved.
CLigne* CTableau::GetDisplayLineHeader(int level, int row) const {
  return m_presentation.m_orientation ? GetColumnHeader(level, row) : GetLineHeader(level, row);
}
CLigne* CTableau::GetDisplayColumnHeader(int level, int column) const {
  return m_presentation.m_orientation ? GetLineHeader(level, column)
                                      : GetColumnHeader(level, column);
}

// Starts from a full copy and then replaces each header with a plain CLigne made from its caption
// alone, so calculated lines lose their class and styles. Empty slots stay empty.
std::unique_ptr<CTableau> CTableau::CopyCaptionsOnly(const CTableau& source) {
  auto t = std::make_unique<CTableau>(source);
  for (int level = 0; level < source.m_lineHeaderLevels; ++level)
    for (int row = 0; row < source.m_rows; ++row) {
      const CLigne* line = source.GetLineHeader(level, row);
      t->m_lineHeaders[static_cast<std::size_t>(level)][static_cast<std::size_t>(row)] =
          line ? std::make_unique<CLigne>(line->m_caption) : nullptr;
    }
  for (int level = 0; level < source.m_columnHeaderLevels; ++level)
    for (int column = 0; column < source.m_columns; ++column) {
      const CLigne* line = source.GetColumnHeader(level, column);
      t->m_columnHeaders[static_cast<std::size_t>(level)][static_cast<std::size_t>(column)] =
          line ? std::make_unique<CLigne>(line->m_caption) : nullptr;
    }
  return t;
}

// In mode 0 the column is not used, and in mode 1 the row is not used.
std::int16_t CTableau::GetCode(int row, int column) const {
  if (m_codeMode == 0) return m_codes[static_cast<std::size_t>(row)];
  if (m_codeMode == 1) return m_codes[static_cast<std::size_t>(column)];
  return m_codes[Index(row, column)];
}

// The table and its definition each hold a presentation, and both are set to keep them equal.
// Serialize passes on only the definition, not the table's own copy.
void CTableau::SetPresentation(const CPresentationTableau& p) {
  m_presentation = p;
  if (m_definition) m_definition->m_presentation = p;
}

void CTableau::SetGraphPresentation(const CPresentationGraphique& g) {
  m_graphPresentation = g;
  if (m_definition) m_definition->m_graphPresentation = g;
}

// Returns the index of the new note, counted from 0.
int CTableau::AddNote(const std::string& text) {
  m_notes.push_back(text);
  return static_cast<int>(m_notes.size()) - 1;
}

// Replaces the whole table with a fixed example of 3 rows and 2 columns, one header level each way
// and code mode 1, so there are two codes, one per column.
void CTableau::BuildSample() {
  *this = CTableau(m_etude, 1, 1, 3, 2, 1);
  const std::string lines[] = {Tx(64202), Tx(64203), Tx(64204)};
  const std::string columns[] = {Tx(64205), Tx(64206)};
  for (int r = 0; r < 3; ++r) {
    CLigne l(lines[r]);
    // The setter copies the line, so a local one will do.
    SetLineHeader(0, r, &l);
  }
  for (int c = 0; c < 2; ++c) {
    CLigne l(columns[c]);
    SetColumnHeader(0, c, &l);
  }
  // The first column adds up to 500, the value given to m_baseTotal, and the second is its
  // percentage: 100 of 500 is 20, 200 of 500 is 40.
  const double values[3][2] = {{100, 20}, {200, 40}, {200, 40}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) SetValue(r, c, values[r][c]);
  SetCodeAt(0, 0);
  SetCodeAt(1, 1);
  m_subPopulationText = platform::strings::LoadString(63111);
  m_weightingText = platform::strings::LoadString(63112);
  m_baseText = platform::strings::LoadString(63407);
  m_baseTotal = 500;
  // One header row plus 3 rows, and one header column plus 2 columns; these sizes must follow the
  // dimensions chosen above.
  m_marks = std::make_unique<CBorduresTableau>(4, 3);
}

void CTableau::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    ar << std::int16_t(m_definition ? 1 : 0);
    if (m_definition) m_definition->Serialize(ar);
    return;
  }
  std::int16_t flag = 0;
  ar >> flag;
  // Flag 0 means that no definition was stored; the read ends here and the present definition is
  // left alone.
  if (flag == 0) return;
  if (flag != 1)
    throw CArchiveException(CArchiveException::generic, "damaged table: bad definition flag");
  // Read into a local object and moved in at the end, so an exception during the read leaves
  // m_definition unchanged.
  auto definition = std::make_unique<CTraitement>(m_etude);
  definition->Serialize(ar);
  m_definition = std::move(definition);
}

}  // namespace zizuzoz
