// The integrity check of a survey file: SQLite's own, with the CHECK rules
// a read-only connection cannot evaluate and the texts it does not read.
#include "platform/jet/Database.h"

#include "platform/jet/Internal.h"
#include "platform/jet/RepairWatch.h"
#include "platform/jet/Salvage.h"

#include <cctype>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::jet {

using namespace repair;

namespace {

// The CHECK rules of a CREATE TABLE statement, as written: SQLite keeps
// none on a read-only connection, where its check cannot evaluate them.
std::vector<std::string> CheckRules(const std::string& sql) {
  std::vector<std::string> rules;
  auto word = [&](std::size_t i) {
    static const char kCheck[] = "check";
    for (std::size_t k = 0; k < 5; ++k)
      if (i + k >= sql.size() || std::tolower(static_cast<unsigned char>(sql[i + k])) != kCheck[k]) return false;
    const auto before = i == 0 ? ' ' : sql[i - 1];
    return !(std::isalnum(static_cast<unsigned char>(before)) || before == '_');
  };
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < sql.size() && sql[i] != close; ++i) {
      }
      continue;
    }
    if (!word(i)) continue;
    std::size_t j = i + 5;
    while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
    if (j >= sql.size() || sql[j] != '(') continue;
    int depth = 0;
    std::size_t k = j;
    for (; k < sql.size(); ++k) {
      const char d = sql[k];
      if (d == '\'' || d == '"' || d == '`' || d == '[') {
        const char close = d == '[' ? ']' : d;
        for (++k; k < sql.size() && sql[k] != close; ++k) {
        }
        continue;
      }
      if (d == '(') ++depth;
      if (d == ')' && --depth == 0) break;
    }
    if (k >= sql.size()) break;
    rules.push_back(sql.substr(j + 1, k - j - 1));
    i = k;
  }
  return rules;
}

// The first table with a row breaking its CHECK rules, as SQLite's check
// words it; "" when none.
std::string CheckRulesFinding(sqlite3* db) {
  std::vector<std::pair<std::string, std::string>> tables;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='table' AND sql IS NOT NULL", -1, &s,
                         nullptr) != SQLITE_OK) {
    std::string why = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return why;
  }
  while (sqlite3_step(s) == SQLITE_ROW) tables.emplace_back(ColumnText(s, 0), ColumnText(s, 1));
  sqlite3_finalize(s);
  for (const auto& [name, sql] : tables) {
    const auto rules = CheckRules(sql);
    if (rules.empty()) continue;
    std::string where;
    for (const auto& r : rules) where += (where.empty() ? "NOT (" : " OR NOT (") + r + ")";
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT 1 FROM " + QuoteId(name) + " WHERE " + where + " LIMIT 1").c_str(), -1,
                           &q, nullptr) != SQLITE_OK) {
      sqlite3_finalize(q);
      continue;  // a rule this reading cannot state: SQLite's own check stands
    }
    const int rc = sqlite3_step(q);
    std::string finding = rc == SQLITE_ROW ? OwnText(Own::kCheckFailed, {name})
                          : rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
    sqlite3_finalize(q);
    if (!finding.empty()) return finding;
  }
  return {};
}

}  // namespace

namespace {

const std::atomic<bool> kNeverStop{false};

int StopRequested(void* flag) {
  if (g_checkStep) g_checkStep();
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void WatchCheck(sqlite3* db, const std::atomic<bool>* stop) {
  sqlite3_progress_handler(db, 2000, StopRequested, const_cast<std::atomic<bool>*>(stop ? stop : &kNeverStop));
}

}  // namespace

std::string Database::CheckIntegrityBeside(const std::string& path, const std::atomic<bool>* stop) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) return {};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    Throw(err::CannotOpenDatabase, path);
  }
  RegisterFunctions(db);
  WatchCheck(db, stop);
  std::string finding;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(s);
    finding = rc == SQLITE_ROW ? ColumnText(s, 0) : sqlite3_errmsg(db);
  } else {
    finding = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  if (finding == "ok" || (stop && stop->load())) return {};
  return CheckIntegrity(path, true, stop);
}

std::string Database::CheckIntegrity(const std::string& path, bool quick, const std::atomic<bool>* stop) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) Throw(err::FileNotFound, path);
  if (IsJetFile(path)) return {};  // outside files are read whole or refused at open
  // Where the user can write, a writable connection (that writes nothing):
  // there SQLite's check evaluates the CHECK rules, as the stock shell's.
  // Otherwise a read-only one, which reads a file left in its log with no
  // commits beside it as it stands, and a query of our own for the rules.
  const std::string dir = fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().string();
  const bool writable = ::access(path.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK) == 0;
  std::string target = path;
  int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (!writable) {
    const auto walSize = fs::file_size(path + "-wal", ec);
    if (ec || walSize == 0) {
      target = ImmutableUri(path);
      flags |= SQLITE_OPEN_URI;
    }
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(target.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    Throw(err::CannotOpenDatabase, path);
  }
  RegisterFunctions(db);
  sqlite3_extended_result_codes(db, 1);
  LockWaitState wait;
  wait.path = path;
  SetLockWait(db, &wait);
  if (repair::RepairWatch::Current())
    repair::WatchIfFollowed(db);
  else
    WatchCheck(db, stop);
  std::string finding = OwnText(Own::kCheckNotRun);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check", -1, &s, nullptr) ==
      SQLITE_OK) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) finding = ColumnText(s, 0);
    else finding = sqlite3_errmsg(db);
  } else {
    finding = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  if (stop && stop->load()) {
    sqlite3_close_v2(db);
    return {};
  }
  if (repair::StopAsked()) {
    sqlite3_close_v2(db);
    repair::RepairWatch::Current()->ThrowIfStopped(path);
  }
  // Another program's lock is no finding about the file.
  if (const FailCase c = CaseOfSqlite(db, sqlite3_extended_errcode(db));
      finding != "ok" && (c == FailCase::kHeld || c == FailCase::kCancelled)) {
    sqlite3_close_v2(db);
    throw JetError(3218, OwnText(Own::kLocked, {path}), c, path, wait.holder);
  }
  if (finding == "ok" && !writable) {
    finding = CheckRulesFinding(db);
    if (finding.empty()) finding = "ok";
  }
  if (finding == "ok" && !quick) {
    finding = InvalidTextFinding(db);
    if (finding.empty()) finding = "ok";
  }
  sqlite3_close_v2(db);
  return finding == "ok" ? std::string() : finding;
}

}  // namespace platform::jet
