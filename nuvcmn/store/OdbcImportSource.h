// COdbcImportSource: the interview engine's outside data source (answers
// taken from an ODBC query, routings' SQL actions) over platform/odbc. One
// connection per data source, opened on first use and kept; used by one
// thread (the interview's).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/interview/OdbcImportSource.h"

namespace platform::odbc {
class Connection;
}

class COdbcImportSource : public IOdbcImportSource {
 public:
  COdbcImportSource();
  ~COdbcImportSource() override;

  // `dsn`: a DSN name or an ODBC connection text. The row's values as text
  // (numbers in C form, dates "YYYY-MM-DD[ HH:MM:SS]", Null as "").
  bool QueryFirstRow(const std::string& dsn, const std::string& sql, const std::vector<SOdbcParameter>& parameters,
                     std::vector<std::string>& row, std::string& error) override;
  bool Execute(const std::string& dsn, const std::string& sql, const std::vector<SOdbcParameter>& parameters,
               std::string& error) override;

 private:
  platform::odbc::Connection* Connect(const std::string& dsn, std::string& error);
  std::map<std::string, std::unique_ptr<platform::odbc::Connection>> m_connections;
};
