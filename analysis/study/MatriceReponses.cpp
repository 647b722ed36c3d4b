/*
 * Keeps the answer cells in one block, row after row, and replaces that block whenever its shape
 * changes. Reallocate does this for copying, growing, widening and trimming alike: it fills a new
 * block with empty cells, then copies over what fits. Rows in use and rows allocated are counted
 * apart, so AddRow can usually append without moving anything.
 */
#include "analysis/study/MatriceReponses.h"

#include <algorithm>

namespace zizuzoz {

CMatriceReponses::CMatriceReponses(const CMatriceReponses& other) : m_columns(other.m_columns) {
  // m_rows is still 0 here, so Reallocate only allocates and copies nothing; the row count is set
  // afterwards. Spare rows of the source aren't taken over.
  Reallocate(other.m_rows, m_columns);
  m_rows = other.m_rows;
  std::copy_n(other.m_cells.get(), static_cast<std::size_t>(m_rows) * m_columns, m_cells.get());
}

CMatriceReponses& CMatriceReponses::operator=(const CMatriceReponses& other) {
  if (this == &other) return *this;
  // Copying first means that a failed allocation leaves this matrix unchanged.
  CMatriceReponses copy(other);
  m_columns = copy.m_columns;
  m_rows = copy.m_rows;
  m_rowCapacity = copy.m_rowCapacity;
  m_cells = std::move(copy.m_cells);
  return *this;
}

void CMatriceReponses::Reallocate(std::int32_t rowCapacity, std::int32_t columns) {
  std::size_t size = static_cast<std::size_t>(rowCapacity) * static_cast<std::size_t>(columns);
  auto cells = size ? std::make_unique<std::int16_t[]>(size) : nullptr;
  std::fill_n(cells.get(), size, kEmptyCell);
  std::int32_t keep = std::min(m_rows, rowCapacity);
  std::int32_t keepColumns = std::min(m_columns, columns);
  // Reads with the old row width and writes with the new one, so m_columns may change only after
  // the loop. Widening from 2 to 3 columns moves row 1 from cell 2 to cell 3.
  for (std::int32_t r = 0; r < keep; ++r)
    std::copy_n(m_cells.get() + static_cast<std::size_t>(r) * m_columns, keepColumns,
                cells.get() + static_cast<std::size_t>(r) * columns);
  m_cells = std::move(cells);
  m_rowCapacity = rowCapacity;
  m_columns = columns;
}

void CMatriceReponses::Reset(std::int16_t columns) {
  m_cells.reset();
  m_rows = m_rowCapacity = 0;
  m_columns = columns;
}

void CMatriceReponses::SetRowCount(std::int32_t n) {
  n = std::max(n, 0);
  Reallocate(n, m_columns);
  m_rows = n;
}

std::int32_t CMatriceReponses::AddRow() {
  // Capacity goes 0, 64, 128 and so on, which keeps the number of reallocations low.
  if (m_rows >= m_rowCapacity) Reallocate(m_rowCapacity ? m_rowCapacity * 2 : 64, m_columns);
  std::fill_n(m_cells.get() + Index(m_rows, 0), m_columns, kEmptyCell);
  return m_rows++;
}

void CMatriceReponses::SetColumnCount(std::int32_t n) {
  if (n <= m_columns) return;
  Reallocate(m_rowCapacity, n);
}

void CMatriceReponses::FreeExtra() {
  if (m_rowCapacity != m_rows) Reallocate(m_rows, m_columns);
}

void CMatriceReponses::FillFirstColumn(std::int16_t v) {
  for (std::int32_t r = 0; r < m_rows; ++r) m_cells[Index(r, 0)] = v;
}

void CMatriceReponses::CopyRow(std::int32_t row, const CMatriceReponses& from, std::int32_t fromRow) {
  std::copy_n(from.m_cells.get() + from.Index(fromRow, 0), m_columns, m_cells.get() + Index(row, 0));
}

}  // namespace zizuzoz
