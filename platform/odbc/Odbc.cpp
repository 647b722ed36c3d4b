/*
 * Runs SQL through the ODBC driver manager, or through a caller's own Driver, behind the same
 * connection, cursor and statement classes. Open picks the route: it keeps either a driver session
 * or an ODBC handle, and later calls branch on which one exists. Execute checks, prepares, binds
 * and runs a statement, and a Cursor then hands out the rows, converted by column type. Passwords
 * found in the connection text are kept to blank them out of ODBC diagnostics. Cursors and
 * statements on the ODBC route use the connection's handle, so they must be finished before it
 * closes.
 */
#include "platform/odbc/Odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace platform::odbc {

using jet::Value;
using jet::VarType;

namespace {

// One environment per process: the driver manager makes it thread-safe.
SQLHENV Environment() {
  // The lambda runs once, even when several threads arrive together, and the handle is kept until
  // the process ends. A failed allocation is kept too: later calls get the same null handle, which
  // Open turns into an error.
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    // The version has to be set before a connection handle can be allocated from the environment.
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
      SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

// Folds case for keys, column names and table names. It works byte by byte, so in the "C" locale
// only A to Z change and the UTF-8 bytes of an accented letter stay as they are. The cast is
// needed because tolower is undefined for negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Case and surrounding blanks do not count, so " PWD " matches "pwd". Both HidePasswords and
// Passwords ask this function, so a spelling added here is masked and scrubbed alike.
bool IsPasswordKey(std::string_view key) {
  std::string k = Lower(key);
  while (!k.empty() && k.back() == ' ') k.pop_back();
  while (!k.empty() && k.front() == ' ') k.erase(0, 1);
  return k == "pwd" || k == "password" || k == "pass" || k == "passwd" ||
         k == "jet oledb:database password";
}

struct Pair {
  // valueStart lies behind any blanks that follow "=". An empty value has valueStart equal to
  // valueEnd.
  std::size_t keyStart, valueStart, valueEnd;  // in the text
  // value keeps its braces or quotes, exactly as they stand between the two offsets.
  std::string key, value;
};

// Splits "k=v;k2={v;2};k3='x'" keeping where each value sits.
std::vector<Pair> SplitPairs(std::string_view text) {
  std::vector<Pair> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t eq = text.find('=', i);
    // Without a further "=" there is no further pair, and what is left of the text is ignored.
    if (eq == std::string_view::npos) break;
    std::size_t semi = text.find(';', i);
    if (semi != std::string_view::npos && semi < eq) {  // a part without "=" ("ODBC;")
      i = semi + 1;
      continue;
    }
    Pair p;
    p.keyStart = i;
    p.key = std::string(text.substr(i, eq - i));
    std::size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::size_t end;
    if (v < text.size() && text[v] == '{') {
      // Inside braces "}}" stands for one "}" and does not close the value: in "{a}}b};" the
      // search passes the doubled brace and stops at the one after b. If no brace closes the
      // value, it runs to the end of the text, so masking covers too much rather than too little.
      std::size_t close = text.find('}', v + 1);
      while (close != std::string_view::npos && close + 1 < text.size() && text[close + 1] == '}')
        close = text.find('}', close + 2);
      end = close == std::string_view::npos ? text.size() : close + 1;
    } else if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
      std::size_t close = text.find(text[v], v + 1);
      end = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      end = text.find(';', v);
      if (end == std::string_view::npos) end = text.size();
    }
    p.valueStart = v;
    p.valueEnd = end;
    p.value = std::string(text.substr(v, end - v));
    out.push_back(p);
    // Anything between a closing brace or quote and the next ";" is skipped.
    std::size_t next = text.find(';', end);
    i = next == std::string_view::npos ? text.size() : next + 1;
  }
  return out;
}

// Collects each password as written and, if it is wrapped, also without its first and last
// character, since a driver may repeat either form. "{s;x}" yields "{s;x}" and then "s;x". The
// wrapped form comes first so that Scrub replaces it whole before it looks for the inner one.
std::vector<std::string> Passwords(std::string_view text) {
  std::vector<std::string> out;
  for (const Pair& p : SplitPairs(text)) {
    if (!IsPasswordKey(p.key) || p.value.empty()) continue;
    out.push_back(p.value);
    if (p.value.size() > 2 &&
        (p.value.front() == '{' || p.value.front() == '"' || p.value.front() == '\''))
      out.push_back(p.value.substr(1, p.value.size() - 2));
  }
  return out;
}

void Scrub(std::string& s, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    // An empty string is found at every position, so without this check the text would grow
    // without end.
    if (secret.empty()) continue;
    // The search goes on behind the three stars just written. Otherwise a secret such as "*" would
    // be found again in its own replacement and the loop would not end.
    for (std::size_t at = s.find(secret); at != std::string::npos; at = s.find(secret, at + 3))
      s.replace(at, secret.size(), "***");
  }
}

// The first diagnostic record of a handle; the driver's "[..][..]" prefix
// becomes the source.
Error Diagnose(SQLSMALLINT kind, SQLHANDLE h, const std::vector<std::string>& secrets) {
  Error e;
  // An SQLSTATE has five characters, plus the closing zero.
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  std::vector<SQLCHAR> msg(1024);
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLGetDiagRec(kind, h, 1, state, &native, msg.data(),
                               static_cast<SQLSMALLINT>(msg.size()), &len);
  // len is the full length without the closing zero, even when the message was cut. A text of 1500
  // bytes comes back cut at first, the buffer grows to 1501, and the same record is read again.
  // The ">=" also catches a length of exactly 1024, which leaves no room for the zero.
  if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(msg.size())) {
    msg.resize(static_cast<std::size_t>(len) + 1);
    rc = SQLGetDiagRec(kind, h, 1, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()),
                       &len);
  }
  // Even without a record the error gets a description, so a caller that tells failure from
  // success by the error, as Query does, still sees the failure.
  if (!SQL_SUCCEEDED(rc)) {
    e.number = err::NotOpen;
    e.state = "HY000";
    e.source = "platform/odbc";
    e.description = "The ODBC driver reported a failure without a diagnostic.";
    return e;
  }
  e.number = native;
  e.state = reinterpret_cast<const char*>(state);
  std::string text(reinterpret_cast<const char*>(msg.data()),
                   std::min<std::size_t>(len, msg.size()));
  // Steps over bracketed parts at the front: "[A][B] no such table" gives the source "[A][B]" and
  // the description "no such table". A "[" that is never closed ends the loop and stays in the
  // description.
  std::size_t p = 0;
  while (p < text.size() && text[p] == '[') {
    std::size_t close = text.find(']', p);
    if (close == std::string::npos) break;
    p = close + 1;
  }
  e.source = text.substr(0, p);
  while (p < text.size() && text[p] == ' ') ++p;
  e.description = text.substr(p);
  // Done last, on both halves, because a driver may repeat parts of the connection text in its
  // message.
  Scrub(e.source, secrets);
  Scrub(e.description, secrets);
  return e;
}

// For failures found here and not by a driver. They carry the general state HY000, so callers can
// treat them like a driver's errors.
Error OwnError(long number, std::string text) {
  Error e;
  e.number = number;
  e.state = "HY000";
  e.source = "platform/odbc";
  e.description = std::move(text);
  return e;
}

// The kind chosen here decides which branch of ReadColumn fetches the column. BIGINT goes as
// Decimal and is thus fetched as a double. SQL_DATE, SQL_TIME and SQL_TIMESTAMP are the codes of
// ODBC 2. A type not listed, a GUID for instance, is fetched as text.
VarType KindOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_TINYINT:
      return VarType::UI1;
    case SQL_SMALLINT:
      return VarType::I2;
    case SQL_INTEGER:
      return VarType::I4;
    case SQL_BIGINT:
      return VarType::Decimal;
    case SQL_REAL:
      return VarType::R4;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return VarType::R8;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return VarType::Decimal;
    case SQL_BIT:
      return VarType::Bool;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
      return VarType::Date;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return VarType::Bytes;
    default:
      return VarType::Text;
  }
}

}  // namespace

// With the source "platform/odbc", the description "Not open.", the state "HY000" and the number 7
// this gives "platform/odbc Not open. (HY000, 7)". An empty source leaves no blank at the front.
std::string Error::Text() const {
  std::string n = std::to_string(number);
  return (source.empty() ? "" : source + " ") + description + " (" + state + ", " + n + ")";
}

// A "]" inside the name is doubled, as SQL Server expects: "a]b" becomes "[a]]b]". IsOneSelect
// reads bracketed names by the same rule.
std::string QuoteName(std::string_view name) {
  std::string out = "[";
  for (char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  return out + "]";
}

// Replaces from the last pair to the first. The stars rarely have the length of the value, so
// working forwards would shift the offsets of the pairs still to come. "PWD={a;b};DSN=x" becomes
// "PWD=***;DSN=x"; an empty password stays empty.
std::string HidePasswords(std::string_view connection) {
  std::string out(connection);
  std::vector<Pair> pairs = SplitPairs(connection);
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (IsPasswordKey(it->key) && it->valueEnd > it->valueStart)
      out.replace(it->valueStart, it->valueEnd - it->valueStart, "***");
  return out;
}

// --- cursors -----------------------------------------------------------------

struct Cursor::Impl {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  std::vector<Column> columns;
  // -1 means that no count is known, as after a SELECT over ODBC.
  long affected = -1;
  // A copy, so an error during a later fetch can be scrubbed without asking the connection.
  std::vector<std::string> secrets;
  // ReadLong's buffer, kept from column to column and row to row.
  std::vector<char> scratch;
  // Over a session: its rows, read at once.
  bool fromSession = false;
  std::vector<std::vector<Value>> rows;
  // Index of the row that the next call to Next hands out.
  std::size_t next = 0;
  ~Impl() { Free(); }
  // Leaves columns and affected alone on purpose: Execute frees an action's handle at once and the
  // count must survive that, and the columns stay readable after the last row. A second call does
  // no harm, since the handle is null by then.
  void Free() {
    if (stmt != SQL_NULL_HSTMT) {
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      stmt = SQL_NULL_HSTMT;
    }
    fromSession = false;
    rows.clear();
    next = 0;
  }
  bool ReadColumn(SQLUSMALLINT col, const Column& c, Value& out, Error& e);
  bool ReadLong(SQLUSMALLINT col, SQLSMALLINT cType, Value& out, Error& e, bool text);
};

namespace {
// Returns false so that a caller can fill the error and leave in one line. The handle must still
// be allocated, because its diagnostic records vanish with it; callers therefore call Fail first
// and free afterwards.
bool Fail(SQLSMALLINT kind, SQLHANDLE h, const std::vector<std::string>& secrets, Error& e) {
  e = Diagnose(kind, h, secrets);
  return false;
}
}  // namespace

// Long texts and byte blocks come in pieces.
bool Cursor::Impl::ReadLong(SQLUSMALLINT col, SQLSMALLINT cType, Value& out, Error& e, bool text) {
  // The resize at the end of the loop can also shrink the buffer, so each value starts by bringing
  // it back to at least 8192.
  if (scratch.size() < 8192) scratch.resize(8192);
  std::string data;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc =
        SQLGetData(stmt, col, cType, scratch.data(), static_cast<SQLLEN>(scratch.size()), &ind);
    // The driver says so when the value has already been delivered in full.
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt, secrets, e);
    if (ind == SQL_NULL_DATA) {
      out = Value();
      return true;
    }
    // For text the driver puts a closing zero into the buffer, so a piece carries one byte less
    // than the buffer holds.
    std::size_t room = scratch.size() - (text ? 1 : 0);
    // For a piece that was cut, ind tells how much there was before this call, not how much was
    // written. With 20000 characters and a buffer of 8192, room is 8191 and that many bytes are
    // kept. The buffer then becomes 11811, and the remaining 11809 fit into the next piece.
    std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room)
                          ? room
                          : static_cast<std::size_t>(ind);
    data.append(scratch.data(), got);
    // Plain success marks the last piece; SQL_SUCCESS_WITH_INFO means that the value was cut and
    // the loop goes on.
    if (rc == SQL_SUCCESS) break;
    // Truncated: the rest follows; a known total sizes the buffer once.
    if (ind != SQL_NO_TOTAL && static_cast<std::size_t>(ind) > room && scratch.size() < (1u << 24))
      scratch.resize(std::min<std::size_t>(static_cast<std::size_t>(ind) - got + 1, 1u << 24) + 1);
  }
  if (text) {
    // A row passed to Next again still holds the values of the row before, so a text cell is
    // refilled in place of being made anew.
    if (out.Type() == VarType::Text)
      out.SetRawText(data.data(), data.size());
    else
      out = Value::Text(std::move(data));
  } else {
    out = Value::Bytes(std::vector<std::uint8_t>(data.begin(), data.end()));
  }
  return true;
}

bool Cursor::Impl::ReadColumn(SQLUSMALLINT col, const Column& c, Value& out, Error& e) {
  // Only ind can tell Null from a real 0 or an empty value, so each branch looks at it before it
  // uses what was fetched.
  SQLLEN ind = 0;
  SQLRETURN rc;
  switch (c.type) {
    case VarType::UI1:
    case VarType::I2:
    case VarType::I4: {
      // Read wide: SQLite keeps 64 bits in any integer column, and a value
      // beyond the column's kind must not wrap. It becomes a double then.
      SQLBIGINT v = 0;
      rc = SQLGetData(stmt, col, SQL_C_SBIGINT, &v, 0, &ind);
      if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt, secrets, e);
      // The range of the column's declared kind. In a UI1 column 200 stays UI1, while 300 or -1
      // becomes a double.
      const SQLBIGINT lo = c.type == VarType::UI1 ? 0 : c.type == VarType::I2 ? -32768 : INT32_MIN;
      const SQLBIGINT hi = c.type == VarType::UI1 ? 255 : c.type == VarType::I2 ? 32767 : INT32_MAX;
      if (ind == SQL_NULL_DATA)
        out = Value();
      else if (v >= lo && v <= hi)
        out.SetRawInt(c.type, static_cast<std::int32_t>(v));
      else
        out = Value::Double(static_cast<double>(v));
      return true;
    }
    case VarType::Bool: {
      SQLCHAR v = 0;
      rc = SQLGetData(stmt, col, SQL_C_BIT, &v, 0, &ind);
      if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt, secrets, e);
      if (ind == SQL_NULL_DATA)
        out = Value();
      else
        out.SetRawInt(VarType::Bool, v ? 1 : 0);
      return true;
    }
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
    case VarType::Currency: {
      // Exact numerics are fetched as doubles as well; only the kind given to the value differs.
      double v = 0;
      rc = SQLGetData(stmt, col, SQL_C_DOUBLE, &v, 0, &ind);
      if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt, secrets, e);
      if (ind == SQL_NULL_DATA)
        out = Value();
      else if (c.type == VarType::Currency)
        out = Value::Money(jet::Currency::FromDouble(v));
      else
        out.SetRawReal(c.type, v);
      return true;
    }
    case VarType::Date: {
      // fraction counts billionths of a second, so 500000000 adds 0.5. A time of 06:00:00 with an
      // all-zero date becomes 21600 / 86400, which is 0.25 of day 0.
      SQL_TIMESTAMP_STRUCT ts{};
      rc = SQLGetData(stmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
      if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt, secrets, e);
      if (ind == SQL_NULL_DATA) {
        out = Value();
      } else if (ts.year == 0 && ts.month == 0 && ts.day == 0) {
        // A time alone: day 0 of OLE dates.
        out =
            Value::Date(jet::OleDate{(ts.hour * 3600.0 + ts.minute * 60.0 + ts.second) / 86400.0});
      } else {
        out = Value::Date(jet::MakeDate(ts.year, ts.month, ts.day, ts.hour, ts.minute,
                                        ts.second + ts.fraction / 1e9));
      }
      return true;
    }
    case VarType::Bytes:
      return ReadLong(col, SQL_C_BINARY, out, e, false);
    default:
      return ReadLong(col, SQL_C_CHAR, out, e, true);
  }
}

Cursor::Cursor() : m(std::make_unique<Impl>()) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

// A cursor that was moved from has no Impl, hence the test of m. A cursor is closed after an
// action, after the last row and after a failed fetch.
bool Cursor::IsOpen() const { return m && (m->stmt != SQL_NULL_HSTMT || m->fromSession); }
const std::vector<Column>& Cursor::Columns() const { return m->columns; }
long Cursor::Affected() const { return m->affected; }
void Cursor::Close() {
  if (m) m->Free();
}

// Case is ignored, and the first match wins if two columns share a name. -1 means there is none.
int Cursor::ColumnIndex(std::string_view name) const {
  std::string n = Lower(name);
  for (std::size_t i = 0; i < m->columns.size(); ++i)
    if (Lower(m->columns[i].name) == n) return static_cast<int>(i);
  return -1;
}

// False stands for the end of the rows as well as for a failure, and only error tells them apart:
// it is cleared here and filled by a failure alone. Either way the cursor is freed, so a further
// call returns false with an empty error.
bool Cursor::Next(std::vector<Value>& row, Error& error) {
  error = Error();
  if (!IsOpen()) return false;
  if (m->fromSession) {
    if (m->next >= m->rows.size()) {
      m->Free();
      return false;
    }
    // The row is moved out of the store, so each one can be had once.
    row = std::move(m->rows[m->next++]);
    return true;
  }
  SQLRETURN rc = SQLFetch(m->stmt);
  if (rc == SQL_NO_DATA) {
    m->Free();
    return false;
  }
  if (!SQL_SUCCEEDED(rc)) {
    Fail(SQL_HANDLE_STMT, m->stmt, m->secrets, error);
    m->Free();
    return false;
  }
  // Columns are read in rising order, counted from 1, because many drivers allow SQLGetData in no
  // other order.
  row.resize(m->columns.size());
  for (std::size_t i = 0; i < m->columns.size(); ++i)
    if (!m->ReadColumn(static_cast<SQLUSMALLINT>(i + 1), m->columns[i], row[i], error)) {
      // The row is partly filled at this point and must not be used.
      m->Free();
      return false;
    }
  return true;
}

int Result::ColumnIndex(std::string_view name) const {
  std::string n = Lower(name);
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (Lower(columns[i].name) == n) return static_cast<int>(i);
  return -1;
}

// --- connections -------------------------------------------------------------

struct Connection::Impl {
  SQLHDBC dbc = SQL_NULL_HDBC;
  // Filled by Open and not emptied by Free, so an error after a failed connection attempt can
  // still be scrubbed.
  std::vector<std::string> secrets;
  ~Impl() { Free(); }
  void Free() {
    if (dbc != SQL_NULL_HDBC) {
      // A handle that is still connected cannot be freed, so the disconnect comes first.
      SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      dbc = SQL_NULL_HDBC;
    }
  }
};

Connection::Connection() : m(std::make_unique<Impl>()) {}
// With a driver given, Open goes to its Connect and leaves the ODBC driver manager untouched.
Connection::Connection(std::shared_ptr<Driver> driver)
    : m(std::make_unique<Impl>()), m_driver(std::move(driver)) {}
Connection::~Connection() = default;

bool Connection::Open(std::string_view connection, bool readOnly, Error& error) {
  // Opening again first ends the earlier connection, along with any transaction on it.
  Close();
  std::string text(connection);
  // A bare name is taken as a data source: "Sales" becomes "DSN=Sales". The caller's own driver
  // still gets the text as it was passed.
  if (text.find('=') == std::string::npos) text = "DSN=" + text;
  m_shown = HidePasswords(text);
  // Has to be collected before the first attempt to connect, since that attempt's error may
  // already contain the password.
  m->secrets = Passwords(text);
  m_readOnly = readOnly;
  if (m_driver) {
    // GuardReadOnly is not run on this route. The driver is told about readOnly, and Execute still
    // applies the check for a single SELECT.
    m_session = m_driver->Connect(connection, readOnly, error);
    if (m_session) return true;
    // Its own driver's text no more shows a password than the driver manager's.
    Scrub(error.source, m->secrets);
    Scrub(error.description, m->secrets);
    return false;
  }
  SQLHENV env = Environment();
  if (env == SQL_NULL_HENV) {
    error = OwnError(err::NotOpen, "The ODBC driver manager could not start.");
    return false;
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &m->dbc)))
    return Fail(SQL_HANDLE_ENV, env, m->secrets, error);
  // The limit is in seconds. This and the access mode are set before connecting, as the login
  // timeout has no effect afterwards.
  SQLSetConnectAttr(m->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
  if (readOnly)
    SQLSetConnectAttr(m->dbc, SQL_ATTR_ACCESS_MODE,
                      reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  // SQL_DRIVER_NOPROMPT makes incomplete details an error instead of opening a dialog.
  SQLRETURN rc = SQLDriverConnect(m->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                  static_cast<SQLSMALLINT>(text.size()), out, sizeof out, &outLen,
                                  SQL_DRIVER_NOPROMPT);
  std::memset(out, 0, sizeof out);  // the completed text may hold the password
  std::fill(text.begin(), text.end(), '\0');
  if (!SQL_SUCCEEDED(rc)) {
    // The order counts: read the diagnostic, free the handle, then set it to null. Impl::Free
    // would otherwise disconnect and free the same handle a second time, and IsOpen would report a
    // connection.
    Fail(SQL_HANDLE_DBC, m->dbc, m->secrets, error);
    SQLFreeHandle(SQL_HANDLE_DBC, m->dbc);
    m->dbc = SQL_NULL_HDBC;
    return false;
  }
  // Without its guard a read-only connection would rest on the text check alone, so a failure here
  // closes it again.
  if (readOnly && !GuardReadOnly(error)) {
    Close();
    return false;
  }
  return true;
}

// Drivers take SQL_MODE_READ_ONLY as a hint at most, and the text check
// cannot know every dialect: a read-only connection also runs with the
// server's own read-only mode where it has one, or else (SQL Server) inside
// a transaction that is never committed (rolled back at each end and at
// close), so a statement that got past the check changes nothing that stays.
bool Connection::GuardReadOnly(Error& error) {
  SQLCHAR name[128] = {0};
  SQLSMALLINT len = 0;
  std::string dbms;
  // If the name cannot be read, dbms stays empty, no mode matches, and the guard falls back to the
  // transaction that is never committed.
  if (SQL_SUCCEEDED(SQLGetInfo(m->dbc, SQL_DBMS_NAME, name, sizeof name, &len)))
    dbms = reinterpret_cast<const char*>(name);
  for (auto& ch : dbms) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const char* mode = nullptr;
  if (dbms.find("sqlite") != std::string::npos)
    mode = "PRAGMA query_only=1";
  else if (dbms.find("postgres") != std::string::npos)
    mode = "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";
  else if (dbms.find("mysql") != std::string::npos || dbms.find("mariadb") != std::string::npos)
    mode = "SET SESSION TRANSACTION READ ONLY";
  if (mode) {
    // The mode is a setting of the server session, so it stays in force after this short-lived
    // statement is freed.
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m->dbc, &stmt)) &&
              SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(mode)),
                                          SQL_NTS));
    if (!ok) Fail(SQL_HANDLE_STMT, stmt, m->secrets, error);
    if (stmt != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!ok) return false;
    m_serverReadOnly = true;
    // The server refuses writes itself; an open transaction would only hold
    // its read lock (SQLite's) against other programs' writes.
    return true;
  }
  // For every other server. With autocommit off, a statement runs inside a transaction that stays
  // open until it is ended, and m_neverCommit makes EndTrans roll back even when a commit was
  // asked for.
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(m->dbc, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    return Fail(SQL_HANDLE_DBC, m->dbc, m->secrets, error);
  m_neverCommit = true;
  return true;
}

bool Connection::IsOpen() const { return m->dbc != SQL_NULL_HDBC || m_session; }

void Connection::Close() {
  // A session or an ODBC handle exists, not both. An open transaction is rolled back before the
  // session goes, and an error from that is dropped, since the connection ends anyway.
  if (m_session) {
    Error ignored;
    if (m_inTrans) m_session->EndTrans(false, ignored);
    m_session.reset();
  }
  // Comes before m->Free, because SQLDisconnect fails while a transaction is open. The session is
  // already reset here, so IsOpen speaks for the ODBC handle alone.
  if ((m_inTrans || m_neverCommit) && IsOpen()) SQLEndTran(SQL_HANDLE_DBC, m->dbc, SQL_ROLLBACK);
  m_inTrans = false;
  m_neverCommit = false;
  m_serverReadOnly = false;
  m->Free();
}

// ODBC gives the file name of the driver. The result is empty when the connection is closed or the
// driver does not answer.
std::string Connection::DriverName() const {
  if (m_session) return m_session->DriverName();
  if (!IsOpen()) return {};
  SQLCHAR name[256] = {0};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(m->dbc, SQL_DRIVER_NAME, name, sizeof name, &len))) return {};
  return reinterpret_cast<const char*>(name);
}

namespace {

// One bound value's buffer, alive until the statement has run.
struct Bound {
  // Length of the value in bytes, or SQL_NULL_DATA. The driver reads it at execution through the
  // address it was given, like the value itself.
  SQLLEN ind = 0;
  SQLINTEGER i = 0;
  double d = 0;
  SQLCHAR bit = 0;
  SQL_TIMESTAMP_STRUCT ts{};
  std::string text;
  std::vector<std::uint8_t> bytes;
};

bool BindParams(SQLHSTMT stmt, const std::vector<Value>& params, std::vector<Bound>& bound,
                const std::vector<std::string>& secrets, Error& error) {
  SQLSMALLINT markers = 0;
  // Some drivers cannot count the markers. Every value passed is then taken to have one.
  if (!SQL_SUCCEEDED(SQLNumParams(stmt, &markers)))
    markers = static_cast<SQLSMALLINT>(params.size());
  // Three markers and one value give "Expected 2 more." Surplus values are no error: the loop
  // stops at the last marker and leaves them unbound.
  if (markers > static_cast<SQLSMALLINT>(params.size())) {
    error = OwnError(err::TooFewParameters, "Too few parameters. Expected " +
                                                std::to_string(markers - params.size()) + " more.");
    return false;
  }
  // Sized before the loop, because the driver keeps addresses of these elements until the
  // statement runs; growing the vector in between would move them.
  bound.resize(params.size());
  for (SQLSMALLINT n = 0; n < markers; ++n) {
    const Value& v = params[n];
    Bound& b = bound[n];
    b.ind = 0;  // buffers are reused by a prepared statement: no Null left over
    SQLRETURN rc;
    SQLUSMALLINT at = static_cast<SQLUSMALLINT>(n + 1);
    switch (v.Type()) {
      case VarType::Empty:
      case VarType::Null:
        b.ind = SQL_NULL_DATA;
        // A Null has no type of its own, so it is declared as a short text and the database
        // converts it to the column's type.
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                              &b.ind);
        break;
      case VarType::Bool:
        b.bit = v.RawInt() ? 1 : 0;
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &b.bit, 0,
                              &b.ind);
        break;
      case VarType::UI1:
      case VarType::I2:
      case VarType::I4:
        b.i = static_cast<SQLINTEGER>(v.RawInt());
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, &b.i, 0,
                              &b.ind);
        break;
      case VarType::Currency:
        b.d = v.AsCurrency().ToDouble();
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.d, 0,
                              &b.ind);
        break;
      case VarType::R4:
      case VarType::R8:
      case VarType::Decimal:
        b.d = v.RawReal();
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.d, 0,
                              &b.ind);
        break;
      case VarType::Date: {
        int y, mo, d, h, mi, s;
        // The date is split into whole seconds, and ts.fraction stays 0. The 19 in the binding is
        // the length of "yyyy-mm-dd hh:mm:ss".
        jet::SplitDate(v.AsDate(), y, mo, d, h, mi, s);
        b.ts.year = static_cast<SQLSMALLINT>(y);
        b.ts.month = static_cast<SQLUSMALLINT>(mo);
        b.ts.day = static_cast<SQLUSMALLINT>(d);
        b.ts.hour = static_cast<SQLUSMALLINT>(h);
        b.ts.minute = static_cast<SQLUSMALLINT>(mi);
        b.ts.second = static_cast<SQLUSMALLINT>(s);
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                              19, 0, &b.ts, sizeof b.ts, &b.ind);
        break;
      }
      case VarType::Bytes:
        // Copied into the Bound, so the address handed over stays valid until execution whatever
        // becomes of the value.
        b.bytes = v.AsBytes();
        b.ind = static_cast<SQLLEN>(b.bytes.size());
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_BINARY,
                              b.bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY,
                              std::max<SQLULEN>(1, b.bytes.size()), 0, b.bytes.data(),
                              static_cast<SQLLEN>(b.bytes.size()), &b.ind);
        break;
      default:
        // A type without a case of its own is sent as its text form. Above 4000 bytes the long
        // type is declared. An empty text declares a column size of 1, as drivers may reject 0,
        // while ind still gives the true length 0.
        b.text = v.Type() == VarType::Text ? v.RawText() : v.ToText();
        b.ind = static_cast<SQLLEN>(b.text.size());
        rc = SQLBindParameter(stmt, at, SQL_PARAM_INPUT, SQL_C_CHAR,
                              b.text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                              std::max<SQLULEN>(1, b.text.size()), 0, b.text.data(),
                              static_cast<SQLLEN>(b.text.size()), &b.ind);
        break;
    }
    if (!SQL_SUCCEEDED(rc)) return Fail(SQL_HANDLE_STMT, stmt, secrets, error);
  }
  return true;
}

// Words that write or begin another statement, outside quotes.
bool IsWriteWord(const std::string& w) {
  // Compared as whole words in lower case, so "updated" passes and "update" does not. A plain
  // column with one of these names is refused too; written as [comment] it passes, because
  // IsOneSelect skips quoted names.
  static const char* const words[] = {"into",
                                      "insert",
                                      "update",
                                      "delete",
                                      "merge",
                                      "drop",
                                      "create",
                                      "alter",
                                      "exec",
                                      "execute",
                                      "truncate",
                                      "grant",
                                      "revoke",
                                      "deny",
                                      "declare",
                                      "set",
                                      "begin",
                                      "commit",
                                      "rollback",
                                      "save",
                                      "use",
                                      "backup",
                                      "restore",
                                      "dbcc",
                                      "bulk",
                                      "waitfor",
                                      "shutdown",
                                      "kill",
                                      "reconfigure",
                                      "checkpoint",
                                      "pragma",
                                      "attach",
                                      "detach",
                                      "vacuum",
                                      "reindex",
                                      "replace",
                                      "openrowset",
                                      "opendatasource",
                                      "xp_cmdshell",
                                      "sp_executesql",
                                      "load_extension",
                                      "copy",
                                      "call",
                                      "do",
                                      "lock",
                                      "handler",
                                      "load",
                                      "rename",
                                      "comment",
                                      "analyze",
                                      "prepare",
                                      "deallocate",
                                      "go"};
  for (const char* k : words)
    if (w == k) return true;
  return false;
}

// Drivers may take SQL_MODE_READ_ONLY as a hint only (SQLite's and
// FreeTDS do): a read-only connection runs one SELECT and nothing else.
bool IsOneSelect(std::string_view sql) {
  // Walks through the text once, skipping comments and quoted parts, and notes the first word and
  // whether a ";" was seen. "SELECT 1;" passes; "SELECT 1; SELECT 2" fails at the first character
  // of the second statement.
  std::size_t i = 0, n = sql.size();
  std::string first;
  bool ended = false;
  while (i < n) {
    char c = sql[i];
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      // A comment that is never closed reaches to the end of the text.
      std::size_t close = sql.find("*/", i + 2);
      i = close == std::string_view::npos ? n : close + 2;
    } else if (c == '\'' || c == '"' || c == '[' || c == '`') {
      // A doubled closing mark belongs to the content, so the loop steps over both characters. In
      // 'it''s; drop' neither the ";" nor the word counts, since all of it is one literal.
      char close = c == '[' ? ']' : c;
      ++i;
      while (i < n && !(sql[i] == close && !(i + 1 < n && sql[i + 1] == close)))
        i += sql[i] == close ? 2 : 1;
      ++i;
      // A quoted part behind the ";" counts as the start of another statement, just as a word
      // does.
      if (ended) return false;
    } else if (c == ';') {
      ended = true;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == '(') {
      ++i;
    } else {
      if (ended) return false;  // a second statement
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#') {
        // A word behind a dot is left out of the check, so t.comment passes while a bare comment
        // is refused.
        bool startsWord =
            i == 0 || !(std::isalnum(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_' ||
                        sql[i - 1] == '@' || sql[i - 1] == '#' || sql[i - 1] == '.');
        std::string word;
        while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' ||
                         sql[i] == '@' || sql[i] == '#' || sql[i] == '$'))
          word += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[i++])));
        // The first word is only remembered here and judged at the end.
        if (first.empty()) first = word;
        // SELECT ... INTO makes a table, and a batch needs no ";" (T-SQL):
        // a word that begins another statement ends the check.
        else if (startsWord && IsWriteWord(word))
          return false;
      } else {
        ++i;
      }
    }
  }
  // A text that starts with WITH is refused as well, and so is an empty one. Opening brackets are
  // skipped, so "(SELECT 1)" is accepted.
  return first == "select";
}

}  // namespace

bool Connection::Execute(std::string_view sql, const std::vector<Value>& params, Cursor& cursor,
                         Error& error) {
  error = Error();
  // The cursor is closed before any check, so after a refused statement it does not go on showing
  // rows of the one before.
  cursor.Close();
  if (!IsOpen()) {
    error = OwnError(err::NotOpen, "The connection is not open.");
    return false;
  }
  // Stands before the branch for sessions, so it holds on both routes.
  if (m_readOnly && !IsOneSelect(sql)) {
    error = OwnError(err::ReadOnly,
                     "The connection is read-only: only a SELECT statement can run on it.");
    return false;
  }
  Cursor::Impl& c = *cursor.m;
  c.secrets = m->secrets;
  c.columns.clear();
  c.affected = -1;
  if (m_session) {
    Result r;
    if (!m_session->Execute(sql, params, r, error)) {
      Scrub(error.source, m->secrets);
      Scrub(error.description, m->secrets);
      return false;
    }
    c.affected = r.affected;
    // The cursor stays closed in this case, and only the count can be read from it.
    if (r.columns.empty()) return true;  // an action: no rows to step
    c.columns = std::move(r.columns);
    c.rows = std::move(r.rows);
    c.fromSession = true;
    return true;
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m->dbc, &c.stmt)))
    return Fail(SQL_HANDLE_DBC, m->dbc, m->secrets, error);
  // SQLPrepare takes a pointer to non-const characters, so it gets a copy of its own.
  std::string text(sql);
  SQLRETURN rc = SQLPrepare(c.stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                            static_cast<SQLINTEGER>(text.size()));
  std::vector<Bound> bound;
  if (!SQL_SUCCEEDED(rc)) {
    Fail(SQL_HANDLE_STMT, c.stmt, m->secrets, error);
    c.Free();
    return false;
  }
  if (!BindParams(c.stmt, params, bound, m->secrets, error)) {
    c.Free();
    return false;
  }
  rc = SQLExecute(c.stmt);
  // SQL_NO_DATA is the answer to an UPDATE or DELETE that matched no row. It counts as success,
  // and the count becomes 0 below.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    Fail(SQL_HANDLE_STMT, c.stmt, m->secrets, error);
    c.Free();
    return false;
  }
  // The bound buffers go now: the parameters are sent.
  SQLFreeStmt(c.stmt, SQL_RESET_PARAMS);
  SQLSMALLINT cols = 0;
  SQLNumResultCols(c.stmt, &cols);
  // Without result columns the statement was an action. Its count is read first, as it goes with
  // the handle, and the cursor is left closed.
  if (cols == 0) {
    SQLLEN n = -1;
    if (rc != SQL_NO_DATA)
      SQLRowCount(c.stmt, &n);
    else
      n = 0;
    c.affected = static_cast<long>(n);
    c.Free();
    return true;
  }
  // ODBC counts columns from 1. The kind stored here steers every later fetch from this cursor.
  for (SQLSMALLINT i = 1; i <= cols; ++i) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(c.stmt, i, name, sizeof name, &nameLen, &type, &size, &digits,
                                      &nullable))) {
      Fail(SQL_HANDLE_STMT, c.stmt, m->secrets, error);
      c.Free();
      return false;
    }
    Column col;
    col.name = reinterpret_cast<const char*>(name);
    col.sqlType = type;
    col.type = KindOf(type);
    col.size = static_cast<long>(size);
    // A driver that does not know whether Null is allowed gives a third answer, which counts as
    // nullable.
    col.nullable = nullable != SQL_NO_NULLS;
    c.columns.push_back(std::move(col));
  }
  return true;
}

// --- prepared statements -----------------------------------------------------

struct Statement::Impl {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  std::vector<std::string> secrets;
  // Kept between runs: the driver holds addresses in here from binding until execution.
  std::vector<Bound> bound;
  // Over a session the text is sent again at each run.
  Connection* connection = nullptr;
  std::string sql;
  ~Impl() { Free(); }
  void Free() {
    if (stmt != SQL_NULL_HSTMT) {
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      stmt = SQL_NULL_HSTMT;
    }
    connection = nullptr;
  }
};

Statement::Statement() : m(std::make_unique<Impl>()) {}
Statement::~Statement() = default;
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;

// On the ODBC route a handle is the sign, over a session the pointer to the connection. A
// statement that was moved from is not prepared.
bool Statement::IsPrepared() const { return m && (m->stmt != SQL_NULL_HSTMT || m->connection); }

void Statement::Close() {
  if (m) m->Free();
}

bool Statement::Prepare(Connection& connection, std::string_view sql, Error& error) {
  error = Error();
  if (!m) m = std::make_unique<Impl>();
  m->Free();
  if (!connection.IsOpen()) {
    error = OwnError(err::NotOpen, "The connection is not open.");
    return false;
  }
  // The text cannot change after this, so Run on the ODBC route does not check it again.
  if (connection.IsReadOnly() && !IsOneSelect(sql)) {
    error = OwnError(err::ReadOnly,
                     "The connection is read-only: only a SELECT statement can run on it.");
    return false;
  }
  if (connection.OwnSession()) {
    // Only the address is kept. The connection must stay alive and in place for as long as the
    // statement is used. A wrong statement shows up at Run, as nothing is sent yet.
    m->connection = &connection;
    m->sql = std::string(sql);
    return true;
  }
  // Copied because Run has no connection at hand when it reports an error over ODBC.
  m->secrets = connection.Raw()->secrets;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.Raw()->dbc, &m->stmt))) {
    m->stmt = SQL_NULL_HSTMT;
    return Fail(SQL_HANDLE_DBC, connection.Raw()->dbc, m->secrets, error);
  }
  std::string text(sql);
  if (!SQL_SUCCEEDED(SQLPrepare(m->stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                                static_cast<SQLINTEGER>(text.size())))) {
    Fail(SQL_HANDLE_STMT, m->stmt, m->secrets, error);
    m->Free();
    return false;
  }
  return true;
}

bool Statement::Run(const std::vector<Value>& params, Error& error, long* affected) {
  error = Error();
  // Set first, so a failed run leaves -1 and not the count of an earlier one.
  if (affected) *affected = -1;
  if (!IsPrepared()) {
    error = OwnError(err::NotOpen, "The statement is not prepared.");
    return false;
  }
  if (m->connection) {
    // Rows a SELECT gives are discarded, as below.
    Cursor c;
    if (!m->connection->Execute(m->sql, params, c, error)) return false;
    if (affected) *affected = c.Affected();
    return true;
  }
  // Every run binds all its values afresh, as the previous run dropped its bindings.
  if (!BindParams(m->stmt, params, m->bound, m->secrets, error)) return false;
  SQLRETURN rc = SQLExecute(m->stmt);
  bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  if (!ok) Fail(SQL_HANDLE_STMT, m->stmt, m->secrets, error);
  if (ok && affected) {
    SQLLEN n = 0;
    if (rc != SQL_NO_DATA) SQLRowCount(m->stmt, &n);
    *affected = static_cast<long>(n);
  }
  // An open cursor would keep the handle from running again, so a SELECT's rows are discarded
  // here. The second call makes the driver forget the addresses in m->bound, which the next run
  // rewrites and may move.
  SQLFreeStmt(m->stmt, SQL_CLOSE);
  SQLFreeStmt(m->stmt, SQL_RESET_PARAMS);
  return ok;
}

bool Connection::Query(std::string_view sql, const std::vector<Value>& params, Result& result,
                       Error& error) {
  Cursor c;
  result = Result();
  if (!Execute(sql, params, c, error)) return false;
  result.columns = c.Columns();
  result.affected = c.Affected();
  // One row serves all fetches, and push_back stores a copy of it each time.
  std::vector<Value> row;
  while (c.Next(row, error)) result.rows.push_back(row);
  // The loop ends in the same way at the last row and at a failure. Both fields are tested because
  // a driver may report a native number of 0 along with a text. Rows read before a failure stay in
  // result.
  return error.number == 0 && error.description.empty();
}

bool Connection::Run(std::string_view sql, const std::vector<Value>& params, Error& error,
                     long* affected) {
  // Rows of a SELECT are not fetched; they go with the cursor when it leaves the scope.
  Cursor c;
  if (!Execute(sql, params, c, error)) return false;
  if (affected) *affected = c.Affected();
  return true;
}

bool Connection::BeginTrans(Error& error) {
  if (!IsOpen()) {
    error = OwnError(err::NotOpen, "The connection is not open.");
    return false;
  }
  // Transactions do not nest: a second BeginTrans joins the open one, and the first CommitTrans or
  // Rollback ends it for both.
  if (m_inTrans) return true;
  if (m_neverCommit) {  // already inside the guard's transaction
    m_inTrans = true;
    return true;
  }
  if (m_session) {
    if (!m_session->BeginTrans(error)) return false;
    m_inTrans = true;
    return true;
  }
  // ODBC has no call to begin a transaction. With autocommit off the next statement opens one, and
  // EndTrans switches autocommit on again.
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(m->dbc, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    return Fail(SQL_HANDLE_DBC, m->dbc, m->secrets, error);
  m_inTrans = true;
  return true;
}

// A read-only connection's transactions end rolled back, and it stays in
// manual commit (the guard).
static bool EndTrans(Connection::Impl& m, SQLSMALLINT how, bool& inTrans, bool neverCommit,
                     Error& error) {
  if (!inTrans) return true;
  // Under the guard a commit is carried out as a rollback and still reports success if that works.
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m.dbc, neverCommit ? SQL_ROLLBACK : how);
  bool ok = SQL_SUCCEEDED(rc);
  if (!ok) Fail(SQL_HANDLE_DBC, m.dbc, m.secrets, error);
  if (!neverCommit)
    SQLSetConnectAttr(m.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      0);
  // Cleared even when the end failed, so a second call returns true without trying again.
  inTrans = false;
  return ok;
}

bool Connection::CommitTrans(Error& error) {
  if (m_session) {
    if (!m_inTrans) return true;
    // Cleared before the call, so the transaction counts as ended even if the session reports an
    // error. Rollback does the same.
    m_inTrans = false;
    return m_session->EndTrans(true, error);
  }
  return EndTrans(*m, SQL_COMMIT, m_inTrans, m_neverCommit, error);
}
bool Connection::Rollback(Error& error) {
  if (m_session) {
    if (!m_inTrans) return true;
    m_inTrans = false;
    return m_session->EndTrans(false, error);
  }
  return EndTrans(*m, SQL_ROLLBACK, m_inTrans, m_neverCommit, error);
}

bool Connection::TableNames(std::vector<std::string>& names, Error& error) {
  names.clear();
  if (!IsOpen()) {
    error = OwnError(err::NotOpen, "The connection is not open.");
    return false;
  }
  if (m_session) return m_session->TableNames(names, error);
  SQLHSTMT s = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m->dbc, &s)))
    return Fail(SQL_HANDLE_DBC, m->dbc, m->secrets, error);
  // Frees the statement on each way out below, the early returns included.
  struct Free {
    SQLHSTMT s;
    ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, s); }
  } guard{s};
  // Asks for ordinary tables only, which leaves out views and system tables.
  SQLCHAR kind[] = "TABLE";
  if (!SQL_SUCCEEDED(SQLTables(s, nullptr, 0, nullptr, 0, nullptr, 0, kind, SQL_NTS)))
    return Fail(SQL_HANDLE_STMT, s, m->secrets, error);
  SQLCHAR name[512];
  SQLLEN ind = 0;
  while (SQL_SUCCEEDED(SQLFetch(s))) {
    // Column 3 of the SQLTables result is the bare table name. Catalog and schema are not kept, so
    // tables of the same name in two schemas appear twice.
    if (SQL_SUCCEEDED(SQLGetData(s, 3, SQL_C_CHAR, name, sizeof name, &ind)) &&
        ind != SQL_NULL_DATA)
      names.emplace_back(reinterpret_cast<const char*>(name));
  }
  return true;
}

bool Connection::TableExists(std::string_view name, bool& exists, Error& error) {
  std::vector<std::string> names;
  exists = false;
  if (!TableNames(names, error)) return false;
  // Both sides are folded to lower case, so "ORDERS" finds "Orders". exists is set to false up
  // front and stays so if the list cannot be read; the return value tells that apart from a table
  // that is not there.
  std::string n = Lower(name);
  exists =
      std::any_of(names.begin(), names.end(), [&](const std::string& t) { return Lower(t) == n; });
  return true;
}

}  // namespace platform::odbc
