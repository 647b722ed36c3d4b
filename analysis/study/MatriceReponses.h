// CMatriceReponses: one row per record of a level, one 16-bit cell per answer
// a row can hold: the 0-based position of a response, or -5 for none.
#pragma once

#include <cstdint>
#include <memory>

namespace zizuzoz {

inline constexpr std::int16_t kEmptyCell = -5;

class CMatriceReponses {
 public:
  explicit CMatriceReponses(std::int16_t columns = 1) : m_columns(columns) {}
  CMatriceReponses(const CMatriceReponses& other);
  CMatriceReponses& operator=(const CMatriceReponses& other);
  virtual ~CMatriceReponses() = default;

  std::int32_t GetColumnCount() const { return m_columns; }
  std::int32_t GetRowCount() const { return m_rows; }
  std::int32_t GetRowCapacity() const { return m_rowCapacity; }

  void Reset(std::int16_t columns);
  // Exactly n rows; kept rows stay whole, new rows are empty.
  void SetRowCount(std::int32_t n);
  std::int32_t AddRow();
  // Widens every row to n cells (never narrows).
  void SetColumnCount(std::int32_t n);
  void FreeExtra();
  std::int16_t GetAt(std::int32_t row, std::int32_t column) const { return m_cells[Index(row, column)]; }
  void SetAt(std::int32_t row, std::int32_t column, std::int16_t v) { m_cells[Index(row, column)] = v; }
  // The cells row after row, GetColumnCount() a row.
  const std::int16_t* GetCells() const { return m_cells.get(); }
  void FillFirstColumn(std::int16_t v);
  // Copies the cells of `from`'s row into `row` (same column count).
  void CopyRow(std::int32_t row, const CMatriceReponses& from, std::int32_t fromRow);

 private:
  std::size_t Index(std::int32_t row, std::int32_t column) const {
    return static_cast<std::size_t>(column) + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
  }
  void Reallocate(std::int32_t rowCapacity, std::int32_t columns);

  std::int32_t m_columns;
  std::int32_t m_rows = 0;
  std::int32_t m_rowCapacity = 0;
  std::unique_ptr<std::int16_t[]> m_cells;
};

}  // namespace zizuzoz
