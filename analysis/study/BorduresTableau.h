// CBorduresTableau: the markers a computed table puts on some of its lines
// and columns, sparse, keyed by cell. Marker 2 means "none" and is never stored.
#pragma once

#include <cstdint>
#include <map>

namespace zizuzoz {

class CBorduresTableau {
 public:
  static constexpr std::int16_t kNoMark = 2;

  CBorduresTableau(std::int32_t lines, std::int32_t columns) : m_lines(lines), m_columns(columns) {}
  CBorduresTableau(const CBorduresTableau&) = default;
  virtual ~CBorduresTableau() = default;

  void SetLineMark(std::int32_t line, std::int32_t column, std::int16_t mark) { Set(m_lineMarks, line, column, mark); }
  void SetColumnMark(std::int32_t line, std::int32_t column, std::int16_t mark) { Set(m_columnMarks, line, column, mark); }
  std::int16_t GetLineMark(std::int32_t line, std::int32_t column) const { return Get(m_lineMarks, line, column); }
  std::int16_t GetColumnMark(std::int32_t line, std::int32_t column) const { return Get(m_columnMarks, line, column); }

  // Column positions 0 .. columns fit in one line's stride.
  std::int32_t Key(std::int32_t line, std::int32_t column) const { return line * (m_columns + 1) + column; }
  std::int32_t GetLineCount() const { return m_lines; }
  std::int32_t GetColumnCount() const { return m_columns; }
  // Iteration runs line by line, then by column; key / (columns + 1) gives back the line and the
  // remainder the column.
  const std::map<std::int32_t, std::int16_t>& LineMarks() const { return m_lineMarks; }
  const std::map<std::int32_t, std::int16_t>& ColumnMarks() const { return m_columnMarks; }

 private:
  using Marks = std::map<std::int32_t, std::int16_t>;
  void Set(Marks& marks, std::int32_t line, std::int32_t column, std::int16_t mark) {
    if (mark == kNoMark)
      marks.erase(Key(line, column));
    else
      marks[Key(line, column)] = mark;
  }
  std::int16_t Get(const Marks& marks, std::int32_t line, std::int32_t column) const {
    auto it = marks.find(Key(line, column));
    return it == marks.end() ? kNoMark : it->second;
  }

  std::int32_t m_lines;
  // Fixes the stride of every key, so changing it would misplace the marks already stored.
  std::int32_t m_columns;
  Marks m_lineMarks;
  Marks m_columnMarks;
};

}  // namespace zizuzoz
