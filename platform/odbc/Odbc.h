// ODBC data sources over unixODBC: connections by DSN or connection text,
// never prompting; statements with "?" markers and typed bound values;
// forward-only cursors and fully fetched results whose columns are the Jet
// layer's values. Texts cross in UTF-8. A connection is used by one thread
// at a time (each thread opens its own). No ODBC type appears here.
//
// A connection goes through the driver manager unless it is made with a
// Driver of the caller's own: the one seam where tests put a server of
// their making under a store. The programs never make one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/Value.h"

namespace platform::odbc {

// What a failed call leaves: the driver's native number (or the layer's
// own), the source ("[unixODBC][Driver Manager]", the driver's prefix) and
// the description. No password ever appears in it.
struct Error {
  long number = 0;
  std::string state;  // SQLSTATE, "HY000" ...
  std::string source;
  std::string description;
  std::string Text() const;  // "source description (state, number)"
};

// The layer's own numbers, for failures the driver does not report.
namespace err {
inline constexpr long NotOpen = -1;
inline constexpr long TooFewParameters = -2;
inline constexpr long NoRows = -3;
inline constexpr long ReadOnly = -4;
}  // namespace err

struct Column {
  std::string name;
  jet::VarType type = jet::VarType::Text;  // the variant kind of the column's type
  int sqlType = 0;                         // the driver's SQL type code
  long size = 0;
  bool nullable = true;
};

class Connection;

// A forward-only cursor over a statement's rows; the statement is freed when
// the cursor goes or reaches its end.
class Cursor {
 public:
  Cursor();
  ~Cursor();
  Cursor(Cursor&&) noexcept;
  Cursor& operator=(Cursor&&) noexcept;

  bool IsOpen() const;
  const std::vector<Column>& Columns() const;
  int ColumnIndex(std::string_view name) const;  // without case; -1 when missing
  // Reads the next row into `row` (its buffers reused). False at the end
  // (error.number 0) or on a failure (error set).
  bool Next(std::vector<jet::Value>& row, Error& error);
  // Rows of an action statement (SQLRowCount), -1 when unknown.
  long Affected() const;
  void Close();

  struct Impl;

 private:
  friend class Connection;
  std::unique_ptr<Impl> m;
};

// Every row of a result, read at once.
struct Result {
  std::vector<Column> columns;
  std::vector<std::vector<jet::Value>> rows;
  long affected = -1;
  int ColumnIndex(std::string_view name) const;
};

// One connection's side of a server reached without the driver manager.
// Each call is one statement's worth; the Connection checks beforehand what
// it checks for every driver (open, read-only, one transaction level).
class Session {
 public:
  virtual ~Session() = default;
  virtual std::string DriverName() const = 0;
  // Runs one statement with `params` bound to its "?" markers in order:
  // rows with their columns, or an action's count in result.affected.
  virtual bool Execute(std::string_view sql, const std::vector<jet::Value>& params, Result& result,
                       Error& error) = 0;
  virtual bool BeginTrans(Error& error) = 0;
  virtual bool EndTrans(bool commit, Error& error) = 0;
  virtual bool TableNames(std::vector<std::string>& names, Error& error) = 0;
};

// Where a Connection made with it opens its sessions.
class Driver {
 public:
  virtual ~Driver() = default;
  // The connection text is the one Open was given; null with `error` set
  // when it cannot connect.
  virtual std::unique_ptr<Session> Connect(std::string_view connection, bool readOnly,
                                           Error& error) = 0;
};

class Connection {
 public:
  Connection();
  // Over `driver` instead of the driver manager (the driver manager when null).
  explicit Connection(std::shared_ptr<Driver> driver);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A text without "=" names a DSN; any other passes to the driver manager
  // as it is, without prompting. readOnly asks the driver for a read-only
  // connection and runs nothing but one SELECT a statement (drivers may take
  // the ODBC read-only mode as a hint only); it also turns on the server's
  // read-only mode where it has one (SQLite, PostgreSQL, MySQL), or else runs
  // in a transaction that is never committed.
  bool Open(std::string_view connection, bool readOnly, Error& error);
  bool IsOpen() const;
  bool IsReadOnly() const { return m_readOnly; }
  // Read-only by the server itself, beside the text check.
  bool IsServerReadOnly() const { return m_serverReadOnly; }
  void Close();
  // The connection text with every password replaced by "***": the only
  // form that is shown or logged.
  const std::string& ShownText() const { return m_shown; }
  std::string DriverName() const;  // SQL_DRIVER_NAME, "" when closed

  // Runs a statement with its values bound to the "?" markers in order.
  // Rows (when it gives any) go to the cursor; an action's count to Affected.
  bool Execute(std::string_view sql, const std::vector<jet::Value>& params, Cursor& cursor,
               Error& error);
  // The same, every row fetched.
  bool Query(std::string_view sql, const std::vector<jet::Value>& params, Result& result,
             Error& error);
  // An action statement; *affected gets its rows (-1 when unknown).
  bool Run(std::string_view sql, const std::vector<jet::Value>& params, Error& error,
           long* affected = nullptr);

  // Transactions (manual commit while one is open).
  bool BeginTrans(Error& error);
  bool CommitTrans(Error& error);
  bool Rollback(Error& error);
  bool InTransaction() const { return m_inTrans; }

  // The user tables of the source (SQLTables), and whether one exists.
  bool TableNames(std::vector<std::string>& names, Error& error);
  bool TableExists(std::string_view name, bool& exists, Error& error);

  struct Impl;
  Impl* Raw() const { return m.get(); }  // for the layer's own benchmark
  Session* OwnSession() const { return m_session.get(); }  // null over the driver manager

 private:
  bool GuardReadOnly(Error& error);

  std::unique_ptr<Impl> m;
  std::shared_ptr<Driver> m_driver;
  std::unique_ptr<Session> m_session;
  std::string m_shown;
  bool m_readOnly = false;
  bool m_inTrans = false;
  bool m_neverCommit = false;     // read-only: manual commit, every end rolled back
  bool m_serverReadOnly = false;  // read-only: the server's own read-only mode is on
};

// A statement prepared once and run many times with new values (writes in
// a loop). It must be closed, or go, before its connection closes.
class Statement {
 public:
  Statement();
  ~Statement();
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;

  // A read-only connection prepares nothing but one SELECT.
  bool Prepare(Connection& connection, std::string_view sql, Error& error);
  bool IsPrepared() const;
  // Runs it with `params` bound to its markers in order; *affected gets an
  // action's rows (-1 when unknown). Rows a SELECT gives are discarded.
  bool Run(const std::vector<jet::Value>& params, Error& error, long* affected = nullptr);
  void Close();

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

// The one quoting of outside names in SQL built by code: brackets, with
// "]" doubled (SQL Server and SQLite read it alike).
std::string QuoteName(std::string_view name);
// The connection text with the values of PWD, Password and their kin
// replaced by "***".
std::string HidePasswords(std::string_view connection);

}  // namespace platform::odbc
