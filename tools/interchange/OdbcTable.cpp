#include "tools/interchange/OdbcTable.h"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <limits>

namespace nuvratools {

using platform::jet::Value;

namespace {

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string out;
  SQLCHAR state[8], text[512];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &length) == SQL_SUCCESS; ++i) {
    if (!out.empty()) out += " ";
    out += reinterpret_cast<char*>(text);
  }
  return out.empty() ? "ODBC error" : out;
}

bool IsSelect(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  std::string head;
  for (; i < s.size() && head.size() < 6; ++i) head += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  return head == "SELECT";
}

// Handles freed in reverse order on every path.
struct Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  bool connected = false;
  ~Handles() {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (connected) SQLDisconnect(dbc);
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

bool TextColumn(SQLHSTMT stmt, SQLUSMALLINT c, Value& out) {
  std::string text;
  char buffer[4096];
  for (;;) {
    SQLLEN got = 0;
    SQLRETURN rc = SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &got);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (got == SQL_NULL_DATA) {
      out = Value();
      return true;
    }
    std::size_t n = got == SQL_NO_TOTAL || got >= static_cast<SQLLEN>(sizeof buffer) ? sizeof buffer - 1 : static_cast<std::size_t>(got);
    text.append(buffer, n);
    if (rc == SQL_SUCCESS) break;
  }
  out = Value::Text(std::move(text));
  return true;
}

bool Connect(Handles& h, const std::string& connection, std::string& error) {
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env);
  SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc);
  SQLSetConnectAttr(h.dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  SQLRETURN rc = SQLDriverConnect(h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection.c_str())),
                                  SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    error = Diagnostics(SQL_HANDLE_DBC, h.dbc);
    return false;
  }
  h.connected = true;
  SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &h.stmt);
  return true;
}

}  // namespace

bool ListOdbcTables(const std::string& connection, std::vector<std::string>& tables, std::string& error) {
  tables.clear();
  Handles h;
  if (!Connect(h, connection, error)) return false;
  SQLCHAR type[] = "TABLE";
  if (!SQL_SUCCEEDED(SQLTables(h.stmt, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS))) {
    error = Diagnostics(SQL_HANDLE_STMT, h.stmt);
    return false;
  }
  while (SQL_SUCCEEDED(SQLFetch(h.stmt))) {
    Value name;
    if (TextColumn(h.stmt, 3, name) && !name.IsNull()) tables.push_back(name.ToText());
  }
  return true;
}

bool ReadOdbcTable(const std::string& connection, const std::string& source, std::vector<std::string>& names,
                   std::vector<std::vector<Value>>& rows, std::string& error) {
  names.clear();
  rows.clear();
  std::string sql = source;
  if (!IsSelect(source)) {
    if (source.find(']') != std::string::npos) {
      error = "invalid table name " + source;
      return false;
    }
    sql = "SELECT * FROM [" + source + "]";
  }
  Handles h;
  if (!Connect(h, connection, error)) return false;
  SQLRETURN rc = SQL_SUCCESS;
  if (!SQL_SUCCEEDED(SQLExecDirect(h.stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS))) {
    error = Diagnostics(SQL_HANDLE_STMT, h.stmt);
    return false;
  }
  SQLSMALLINT columns = 0;
  SQLNumResultCols(h.stmt, &columns);
  std::vector<SQLSMALLINT> types(static_cast<std::size_t>(columns));
  for (SQLSMALLINT c = 1; c <= columns; ++c) {
    SQLCHAR name[256];
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(h.stmt, static_cast<SQLUSMALLINT>(c), name, sizeof name, &length, &type, &size, &digits, &nullable);
    names.emplace_back(reinterpret_cast<char*>(name));
    types[static_cast<std::size_t>(c - 1)] = type;
  }
  for (;;) {
    rc = SQLFetch(h.stmt);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) {
      error = Diagnostics(SQL_HANDLE_STMT, h.stmt);
      return false;
    }
    std::vector<Value> row(static_cast<std::size_t>(columns));
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      Value& v = row[static_cast<std::size_t>(c - 1)];
      SQLLEN indicator = 0;
      bool ok = true;
      switch (types[static_cast<std::size_t>(c - 1)]) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
          SQLBIGINT n = 0;
          ok = SQL_SUCCEEDED(SQLGetData(h.stmt, static_cast<SQLUSMALLINT>(c), SQL_C_SBIGINT, &n, 0, &indicator));
          // Integers of every width are numbers: a 64-bit one beyond 32 bits becomes a double.
          if (ok && indicator != SQL_NULL_DATA)
            v = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()
                    ? Value::Long(static_cast<std::int32_t>(n))
                    : Value::Double(static_cast<double>(n));
          break;
        }
        case SQL_BIT: {
          unsigned char b = 0;
          ok = SQL_SUCCEEDED(SQLGetData(h.stmt, static_cast<SQLUSMALLINT>(c), SQL_C_BIT, &b, 0, &indicator));
          if (ok && indicator != SQL_NULL_DATA) v = Value::Bool(b != 0);
          break;
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
          double d = 0;
          ok = SQL_SUCCEEDED(SQLGetData(h.stmt, static_cast<SQLUSMALLINT>(c), SQL_C_DOUBLE, &d, 0, &indicator));
          if (ok && indicator != SQL_NULL_DATA) v = Value::Double(d);
          break;
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP: {
          SQL_TIMESTAMP_STRUCT t{};
          ok = SQL_SUCCEEDED(SQLGetData(h.stmt, static_cast<SQLUSMALLINT>(c), SQL_C_TYPE_TIMESTAMP, &t, 0, &indicator));
          if (ok && indicator != SQL_NULL_DATA) {
            // Days since 30 December 1899 (civil-from-days, proleptic Gregorian).
            int y = t.year, m = t.month, d = t.day;
            y -= m <= 2;
            int era = (y >= 0 ? y : y - 399) / 400;
            int yoe = y - era * 400;
            int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
            int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
            long days = static_cast<long>(era) * 146097 + doe - 719468 + 25569;
            v = Value::Date(platform::jet::OleDate{static_cast<double>(days) + (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0});
          }
          break;
        }
        default:
          ok = TextColumn(h.stmt, static_cast<SQLUSMALLINT>(c), v);
          break;
      }
      if (!ok) {
        error = Diagnostics(SQL_HANDLE_STMT, h.stmt);
        return false;
      }
    }
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace nuvratools
