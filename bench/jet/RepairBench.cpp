// The repair of a damaged survey file (Database::RepairReporting) beside the
// stock sqlite3 shell's .recover of the same file, in one run: a file shaped
// as a survey of --size=N interviews (100,000 by default) with a loop of
// three turns, one leaf page of the loop's table spoilt. Prints both times,
// the rows each kept and the ratio.
//   build/bench/jet/bench_jet_repair [--size=INTERVIEWS]
#include "BenchSize.h"
#include "platform/jet/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// The loop table's leaf in the middle of the file, spoilt.
void Spoil(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  long page = 0;
  sqlite3_prepare_v2(db,
                     "SELECT pageno FROM dbstat WHERE name='NUV Reponse2' AND pagetype='leaf' ORDER BY pageno "
                     "LIMIT 1 OFFSET (SELECT count(*)/2 FROM dbstat WHERE name='NUV Reponse2' AND pagetype='leaf')",
                     -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) page = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((page - 1) * 4096);
  const std::string junk(4096, '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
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

}  // namespace

int main(int argc, char** argv) {
  const long interviews = nuvbench::TakeSize(argc, argv, 100000);
  const std::string dir = Folder();
  fs::create_directories(dir);
  const std::string whole = dir + "survey.qes", ours = dir + "ours.qes", shell = dir + "shell.qes",
                    recovered = dir + "recovered.sqlite";
  Build(whole, interviews);
  Spoil(whole);
  fs::copy_file(whole, ours);
  fs::copy_file(whole, shell);
  auto t0 = std::chrono::steady_clock::now();
  const auto lost = Database::RepairReporting(ours, "Cle1", dir + "ours.endommage.qes");
  const double repair = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  const std::string cmd = "set -o pipefail; sqlite3 '" + shell + "' .recover 2>/dev/null | sqlite3 '" + recovered +
                          "' >/dev/null 2>&1";
  const int rc = std::system(("bash -c \"" + cmd + "\"").c_str());
  const double recover = Seconds(t0);
  std::printf("interviews: %ld, file: %.1f MB\n", interviews, static_cast<double>(fs::file_size(whole)) / 1e6);
  std::printf("RepairReporting     %8.3f s   loop rows kept %ld, tables reported %zu\n", repair,
              Count(ours, "NUV Reponse2"), lost.size());
  const long shellRows = Count(recovered, "NUV Reponse2");
  if (rc != 0 || shellRows < 0) {
    // A shell built without the sqlite_dbpage table stops at once.
    std::printf("sqlite3 .recover    could not run here (exit %d; it needs a shell with sqlite_dbpage)\n", rc);
  } else {
    std::printf("sqlite3 .recover    %8.3f s   loop rows kept %ld\n", recover, shellRows);
    std::printf("ratio (repair / .recover): %.2f\n", recover > 0 ? repair / recover : 0.0);
  }
  fs::remove_all(dir);
  return 0;
}
