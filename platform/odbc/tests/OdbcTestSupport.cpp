/*
 * Gives the ODBC tests a set-up of their own: it looks for the SQLite ODBC driver, writes the ini
 * files into a new temporary folder and points the driver manager there through environment
 * variables. Ready does this once per process and has to succeed before PointDsnAt and NewFile are
 * used, because both build their paths on the folder it sets.
 */
#include "OdbcTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace odbctest {

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string FindDriver() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/",
                          "/usr/lib64/", "/usr/lib/odbc/", "/usr/local/lib/"}) {
    std::string p = std::string(dir) + "libsqlite3odbc.so";
    if (std::filesystem::exists(p)) return p;
  }
  return {};
}

}  // namespace

bool Ready(std::string& why) {
  static std::once_flag once;
  static bool ok = false;
  static std::string reason;
  // The outcome and the reason are kept in statics, so a failed set-up is not tried again and
  // later calls get the same answer.
  std::call_once(once, [] {
    std::string driver = FindDriver();
    if (driver.empty()) {
      reason = "the SQLite ODBC driver (libsqliteodbc) is not installed";
      return;
    }
    char tmpl[] = "/tmp/nuv_odbc_XXXXXX";
    if (!mkdtemp(tmpl)) {
      reason = "no temporary folder";
      return;
    }
    Folder() = std::string(tmpl) + "/";
    std::ofstream(Folder() + "odbcinst.ini") << "[NuvSQLite]\nDescription=SQLite 3 for the tests\nDriver="
                                             << driver << "\nThreading=2\nDontDLClose=1\n";
    std::ofstream(Folder() + "odbc.ini") << "";
    setenv("ODBCSYSINI", Folder().c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (Folder() + "odbc.ini").c_str(), 1);
    // Registered after Folder() has built its string, so it runs before that string is destroyed
    // at exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    ok = true;
  });
  why = reason;
  return ok;
}

std::string DriverText(const std::string& file) { return "Driver=NuvSQLite;Database=" + file; }

void PointDsnAt(const std::string& file) {
  // Opening the stream empties the file, so the DSN always names one database, the latest.
  std::ofstream(Folder() + "odbc.ini") << "[NuvTest]\nDriver=NuvSQLite\nDatabase=" << file << "\n";
}

// Process id and counter keep the paths of parallel and repeated tests apart.
std::string NewFile(const std::string& name) {
  static int n = 0;
  std::string p = Folder() + std::to_string(getpid()) + "_" + std::to_string(++n) + "_" + name;
  std::filesystem::remove(p);
  return p;
}

}  // namespace odbctest

