// What the engine asks of an outside data source when a question takes its
// answer from an ODBC query (import type 2). The ODBC layer implements it;
// tests use a SQLite database.
#pragma once

#include <string>
#include <vector>

// One value bound to a '?' marker of the query, in marker order.
struct SOdbcParameter {
  bool isNumber = false;
  double number = 0;
  std::string text;
};

class IOdbcImportSource {
 public:
  virtual ~IOdbcImportSource() = default;
  // Runs `sql` on the data source `dsn` with `parameters` bound to its '?'
  // markers; `row` gets the first row's columns as text (empty when the query
  // gives no row). False with `error` when the query cannot run.
  virtual bool QueryFirstRow(const std::string& dsn, const std::string& sql,
                             const std::vector<SOdbcParameter>& parameters, std::vector<std::string>& row,
                             std::string& error) = 0;
  // Runs a statement that gives no rows (a routing's SQL action).
  virtual bool Execute(const std::string& dsn, const std::string& sql, const std::vector<SOdbcParameter>& parameters,
                       std::string& error) {
    std::vector<std::string> row;
    return QueryFirstRow(dsn, sql, parameters, row, error);
  }
};
