// The tests' own ODBC set-up: the SQLite ODBC driver and a DSN registered
// in an odbcinst.ini / odbc.ini of a temporary folder (never the system's).
#pragma once

#include <string>

namespace odbctest {

// Registers the driver once per process; false (with a line to print) when
// the SQLite ODBC driver is not installed.
bool Ready(std::string& why);
// "Driver=NuvSQLite;Database=<file>".
std::string DriverText(const std::string& file);
// The DSN "NuvTest" names this file (the odbc.ini is rewritten).
void PointDsnAt(const std::string& file);
// A fresh database file path in the tests' folder.
std::string NewFile(const std::string& name);

}  // namespace odbctest

#define ODBC_READY_OR_SKIP()                                   \
  do {                                                         \
    std::string why_;                                          \
    if (!odbctest::Ready(why_)) GTEST_SKIP() << why_;          \
  } while (0)
