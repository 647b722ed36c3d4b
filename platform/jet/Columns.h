// A forward read of chosen fields of a table: every record, in the order of
// one of its indexes, straight into typed vectors. On our own files the cells
// go from SQLite to the vectors without a Value each; outside files and ODBC
// connections read through a table-type Recordset, with the same results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::jet {

class Database;

enum class ColumnType { Long, Double, Text };

struct ColumnRequest {
  std::string field;
  ColumnType type = ColumnType::Long;
  // What a Null or unconvertible cell reads as (Value::ToLong / ToDouble's default).
  std::int32_t longDefault = 0;
  double doubleDefault = 0;
};

struct Column {
  ColumnType type = ColumnType::Long;
  bool present = false;             // false: the table has no such field (no cells)
  std::vector<std::int32_t> longs;  // Value::ToLong(longDefault) of each cell
  std::vector<double> doubles;      // Value::ToDouble(doubleDefault)
  std::vector<std::string> texts;   // Value::ToText()
  std::vector<std::uint8_t> null;   // 1 where the cell is Null
};

struct ColumnSet {
  std::size_t rows = 0;
  std::vector<Column> columns;  // one per request, in the order asked
};

// The records of `table` as a table-type Recordset walks them with SetIndex(index)
// ("" for the table's own order). Throws JetError as a Recordset would: a
// missing table or index, or a stored value outside its field's range.
ColumnSet ReadColumns(Database& db, std::string_view table, std::string_view index,
                      const std::vector<ColumnRequest>& fields);

}  // namespace platform::jet
