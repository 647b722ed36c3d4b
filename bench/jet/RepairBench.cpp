// The repair of a damaged survey file beside the stock sqlite3 shell, in one
// run: a file shaped as a survey of --size=N interviews (1,000,000 by
// default) with a loop of three turns, one leaf page of the loop's table
// spoilt. The user's compaction that repairs (RepairAndCompactReporting:
// check, repair, compaction, check) and the repair alone (RepairReporting)
// each run in a process of their own, beside the shell's .recover into a new
// file (or its .dump where the shell has no .recover), on copies of the same
// file; each line gives the time, the rows kept and the process's peak
// memory. Then a file of a tenth the size whose table list can no longer be
// read (one byte of a statement changed), beside its own repair of a spoilt
// data page.
//   build/bench/jet/bench_jet_repair [--size=INTERVIEWS]
#include "BenchSize.h"
#include "platform/jet/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::jet;
namespace fs = std::filesystem;

namespace {

std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/nuv_bench_jet_repair_" + std::to_string(::getpid()) + "/";
}

void Build(const std::string& path, long interviews) {
  Database db = Database::Create(path);
  TableDef t;
  t.name = "NUV Reponse1";
  t.AddField("Cle1", FieldType::Long);
  for (int q = 1; q <= 12; ++q) t.AddField(std::to_string(q) + ";1", FieldType::Long);
  t.AddField("Nom", FieldType::Text, 50);
  t.indexes.push_back(IndexDef("PrimaryKey", {{"Cle1"}}, true));
  db.CreateTable(t);
  TableDef loop;
  loop.name = "NUV Reponse2";
  loop.AddField("Cle1", FieldType::Long);
  loop.AddField("Cle2", FieldType::Long);
  loop.AddField("Ordre", FieldType::Long);
  for (int q = 20; q <= 27; ++q) loop.AddField(std::to_string(q) + ";1", FieldType::Long);
  loop.indexes.push_back(IndexDef("PrimaryKey", {{"Cle1"}, {"Cle2"}}, true));
  db.CreateTable(loop);
  db.BeginTrans();
  Recordset a = db.OpenRecordset("NUV Reponse1"), b = db.OpenRecordset("NUV Reponse2");
  for (int i = 1; i <= static_cast<int>(interviews); ++i) {
    a.AddNew();
    a.SetField("Cle1", i);
    for (int q = 1; q <= 12; ++q) a.SetField(std::to_string(q) + ";1", (i * q) % 7 + 1);
    a.SetField("Nom", "interview " + std::to_string(i));
    a.Update();
    for (int turn = 1; turn <= 3; ++turn) {
      b.AddNew();
      b.SetField("Cle1", i);
      b.SetField("Cle2", turn);
      b.SetField("Ordre", turn);
      for (int q = 20; q <= 27; ++q) b.SetField(std::to_string(q) + ";1", (i + q * turn) % 5 + 1);
      b.Update();
    }
  }
  db.CommitTrans();
}

// A leaf of `table`, the middle one, spoilt.
void Spoil(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  long page = 0;
  const std::string sql = "SELECT pageno FROM dbstat WHERE name='" + table +
                          "' AND pagetype='leaf' ORDER BY pageno LIMIT 1 OFFSET (SELECT count(*)/2 FROM dbstat "
                          "WHERE name='" + table + "' AND pagetype='leaf')";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) page = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((page - 1) * 4096);
  const std::string junk(4096, '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// The table list's page spoilt where it holds the loop table's statement:
// one byte of it changed, so that SQLite can no longer read the table list.
void SpoilTableList(const std::string& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t at = bytes.find("CREATE TABLE \"NUV Reponse2\"");
  const std::size_t open = at == std::string::npos ? at : bytes.find('(', at);
  if (open == std::string::npos) return;
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(open));
  f.put('[');
}

long Count(const std::string& path, const char* table) {
  sqlite3* db = nullptr;
  long n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM \"") + table + "\"").c_str(), -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return n;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Run {
  double seconds = 0;
  double peakMb = 0;
  int status = -1;
};

// `work` in a process of its own: its time and its peak memory alone.
Run Measured(const std::function<int()>& work) {
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  struct rusage use {};
  ::wait4(child, &status, 0, &use);
  r.seconds = Seconds(t0);
  r.peakMb = static_cast<double>(use.ru_maxrss) / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The shell's .recover of `from` into `into`, else its .dump; the command's name.
std::string ShellInto(const std::string& from, const std::string& into, Run& run) {
  for (const char* command : {".recover", ".dump"}) {
    std::error_code ec;
    fs::remove(into, ec);
    // (.dump of a damaged file ends in ROLLBACK: committed instead, as a
    // user keeps what it gave.)
    const std::string keep = std::string(command) == ".dump" ? " | sed 's/^ROLLBACK; -- due to errors$/COMMIT;/'" : "";
    const std::string line = "set -o pipefail; sqlite3 '" + from + "' " + command + " 2>/dev/null" + keep +
                             " | sqlite3 '" + into + "' >/dev/null 2>&1";
    run = Measured([&] {
      ::execl("/bin/bash", "bash", "-c", line.c_str(), static_cast<char*>(nullptr));
      return 127;
    });
    // A shell without the sqlite_dbpage table stops .recover at once.
    if (run.status == 0 || std::string(command) == ".dump") return command;
  }
  return {};
}

void Print(const char* what, const Run& r, long rows) {
  std::printf("%-32s %8.3f s   loop rows kept %9ld   peak %7.1f MB%s\n", what, r.seconds, rows, r.peakMb,
              r.status == 0 ? "" : "   (failed)");
}

}  // namespace

int main(int argc, char** argv) {
  const long interviews = nuvbench::TakeSize(argc, argv, 1000000);
  const std::string dir = Folder();
  fs::create_directories(dir);
  const std::string whole = dir + "survey.qes", ours = dir + "ours.qes", alone = dir + "alone.qes",
                    shell = dir + "shell.qes", recovered = dir + "recovered.sqlite";
  Build(whole, interviews);
  const long before = Count(whole, "NUV Reponse2");
  Spoil(whole, "NUV Reponse2");
  fs::copy_file(whole, ours);
  fs::copy_file(whole, alone);
  fs::copy_file(whole, shell);
  std::printf("interviews: %ld, file: %.1f MB, loop rows before the damage: %ld\n", interviews,
              static_cast<double>(fs::file_size(whole)) / 1e6, before);
  const Run compact = Measured([&] {
    try {
      Database::RepairAndCompactReporting(ours, "Cle1", dir + "ours.endommage.qes");
    } catch (...) {
      return 1;
    }
    return 0;
  });
  Print("RepairAndCompactReporting", compact, Count(ours, "NUV Reponse2"));
  const Run repair = Measured([&] {
    try {
      Database::RepairReporting(alone, "Cle1");
    } catch (...) {
      return 1;
    }
    return 0;
  });
  Print("RepairReporting", repair, Count(alone, "NUV Reponse2"));
  Run peer;
  const std::string command = ShellInto(shell, recovered, peer);
  Print(("sqlite3 " + command).c_str(), peer, Count(recovered, "NUV Reponse2"));
  if (peer.seconds > 0)
    std::printf("ratio (compaction that repairs / sqlite3 %s): %.2f, (repair / sqlite3 %s): %.2f\n", command.c_str(),
                compact.seconds / peer.seconds, command.c_str(), repair.seconds / peer.seconds);
  for (const std::string& name : {ours, alone, shell, recovered, dir + "ours.endommage.qes"}) {
    std::error_code ec;
    fs::remove(name, ec);
  }
  // A tenth of the size: one page of the table list spoilt, beside a spoilt data page.
  const long small = std::max(1L, interviews / 10);
  fs::remove(whole);
  Build(whole, small);
  const std::string list = dir + "list.qes", data = dir + "data.qes";
  fs::copy_file(whole, list);
  fs::copy_file(whole, data);
  SpoilTableList(list);
  Spoil(data, "NUV Reponse2");
  std::printf("interviews: %ld, file: %.1f MB\n", small, static_cast<double>(fs::file_size(whole)) / 1e6);
  for (const auto& [what, path] : {std::pair<const char*, std::string>{"table list page spoilt", list},
                                   {"data page spoilt", data}}) {
    const Run r = Measured([&, path = path] {
      try {
        Database::RepairAndCompactReporting(path, "Cle1");
      } catch (...) {
        return 1;
      }
      return 0;
    });
    Print(what, r, Count(path, "NUV Reponse2"));
  }
  fs::remove_all(dir);
  return 0;
}
