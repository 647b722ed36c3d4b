// A read-only, forward-only ODBC query over unixODBC: the rows of one
// SELECT (or one table) of a data source named by a connection string.
#pragma once

#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace nuvratools {

// Runs `source` (a SELECT, or a table name that is bracketed) and keeps
// every row. False with the driver's diagnostics in `error`.
bool ReadOdbcTable(const std::string& connection, const std::string& source, std::vector<std::string>& names,
                   std::vector<std::vector<platform::jet::Value>>& rows, std::string& error);

// The tables of the data source (SQLTables, type TABLE).
bool ListOdbcTables(const std::string& connection, std::vector<std::string>& tables, std::string& error);

}  // namespace nuvratools
