/*
 * Reads the table names or one complete result set from an ODBC data source. Both entry points
 * clear their results first, open a connection that lasts for the one call, and return false with
 * the driver's text in `error`. ReadOdbcTable then reduces the numeric cells to longs and doubles,
 * so that the importers meet the same kinds whatever the column's width.
 */
#include "tools/interchange/OdbcTable.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/odbc/Odbc.h"

namespace nuvratools {

using platform::jet::Value;
using platform::jet::VarType;

namespace {

// Skips leading blanks and ignores case, so "  select a from b" is sent as it stands, while
// "Clients" is quoted and wrapped in a SELECT.
bool IsSelect(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::string head;
  for (; i < s.size() && head.size() < 6; ++i)
    head += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  return head == "SELECT";
}

bool Connect(platform::odbc::Connection& db, const std::string& connection, std::string& error) {
  platform::odbc::Error e;
  if (db.Open(connection, true, e)) return true;
  error = e.Text();
  return false;
}

// The importers' kinds: integers of every width are longs (a 64-bit one
// beyond 32 bits a double), exact and approximate numbers doubles.
void Normalise(const platform::odbc::Column& c, Value& v) {
  // A null stays null, so a missing answer doesn't turn into a zero.
  if (v.IsNull()) return;
  const bool integer = c.type == VarType::UI1 || c.type == VarType::I2 || c.type == VarType::I4 ||
                       (c.type == VarType::Decimal && c.sqlType == -5);  // SQL_BIGINT
  // Text, dates and other types pass unchanged.
  if (!integer && c.type != VarType::R4 && c.type != VarType::Decimal) return;
  const double d = v.ToDouble(0);
  // The range is tested before the cast, which would be undefined beyond it: 3000000000 exceeds
  // 2147483647 and becomes a double.
  if (integer && d == std::floor(d) && d >= std::numeric_limits<std::int32_t>::min() &&
      d <= std::numeric_limits<std::int32_t>::max())
    v = Value::Long(static_cast<std::int32_t>(d));
  else
    v = Value::Double(d);
}

}  // namespace

bool ListOdbcTables(const std::string& connection, std::vector<std::string>& tables,
                    std::string& error) {
  tables.clear();
  platform::odbc::Connection db;
  if (!Connect(db, connection, error)) return false;
  platform::odbc::Error e;
  if (db.TableNames(tables, e)) return true;
  error = e.Text();
  return false;
}

bool ReadOdbcTable(const std::string& connection, const std::string& source,
                   std::vector<std::string>& names, std::vector<std::vector<Value>>& rows,
                   std::string& error) {
  names.clear();
  rows.clear();
  const std::string sql =
      IsSelect(source) ? source : "SELECT * FROM " + platform::odbc::QuoteName(source);
  platform::odbc::Connection db;
  if (!Connect(db, connection, error)) return false;
  platform::odbc::Result r;
  platform::odbc::Error e;
  if (!db.Query(sql, {}, r, e)) {
    error = e.Text();
    return false;
  }
  for (const auto& c : r.columns) names.push_back(c.name);
  // Converted in place, column by column, before the rows are moved out; a failed query returns
  // earlier and leaves `names` and `rows` empty.
  for (auto& row : r.rows)
    for (std::size_t c = 0; c < row.size() && c < r.columns.size(); ++c)
      Normalise(r.columns[c], row[c]);
  rows = std::move(r.rows);
  return true;
}

}  // namespace nuvratools
