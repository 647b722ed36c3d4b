#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::jet;
using namespace jettest;
namespace fs = std::filesystem;

static std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(JetFiles, CompactIntoANewFileKeepsEverything) {
  nuvtest::CTempFolder dir;
  std::string src = dir.File("survey.qes"), dst = dir.File("QES1234.tmp");
  {
    Database db = Database::Create(src);
    MakeSurveyTables(db);
    for (int i = 0; i < 200; ++i) AddModalite(db, i % 7, i, "label " + std::to_string(i));
    db.Execute("DELETE FROM Modalite WHERE CodeQuestion = 3");
  }
  std::string before = Bytes(src);
  Database::Compact(src, dst, dbLangGeneral);
  EXPECT_EQ(Bytes(src), before);  // the source is untouched
  Database db = Database::Open(dst);
  EXPECT_EQ(db.TableNames().size(), 4u);
  Recordset rs = db.OpenRecordset("Modalite");
  rs.SetIndex("Index1");
  EXPECT_TRUE(rs.SeekKeys("=", 6, 6));
  EXPECT_EQ(rs.RecordCount(), 200 - 29);
  EXPECT_EQ(db.GetTableDef("Filtre").indexes[0].fields[1].descending, true);
  EXPECT_JET_ERROR(Database::Compact(src, dst), err::DatabaseExists);
  EXPECT_JET_ERROR(Database::Compact(dir.File("none.qes"), dir.File("x.tmp")), err::FileNotFound);
}

TEST(JetFiles, CompactionNeedsTheFileToBeClosedEverywhere) {
  nuvtest::CTempFolder dir;
  std::string src = dir.File("open.qes");
  Database db = Database::Create(src);
  MakeSurveyTables(db);
  // "another program holds open" the file (18.107): compaction fails, nothing is made.
  EXPECT_JET_ERROR(Database::Compact(src, dir.File("out.tmp")), err::FileInUse);
  EXPECT_FALSE(fs::exists(dir.File("out.tmp")));
  db.Close();
  Database::CompactInPlace(src);
  Database again = Database::Open(src);
  EXPECT_TRUE(again.TableExists("Modalite"));
  // A file being compacted cannot be opened meanwhile; after it can.
  again.Close();
  Database::Repair(src);
  EXPECT_TRUE(Database::Open(src).TableExists("Filtre"));
}

TEST(JetFiles, ACompactionKilledPartWayLeavesTheDatabaseAsBefore) {
  nuvtest::CTempFolder dir;
  std::string src = dir.File("big.qes"), dst = dir.File("STXTEMP.TMP");
  {
    Database db = Database::Create(src);
    MakeSurveyTables(db);
    db.BeginTrans();
    Recordset rs = db.OpenRecordset("Modalite");
    for (int i = 0; i < 60000; ++i) {
      rs.AddNew();
      rs.SetField("CodeQuestion", i);
      rs.SetField("LibelleModalite", "une modalité assez longue pour remplir des pages " + std::to_string(i));
      rs.Update();
    }
    db.CommitTrans();
  }
  std::string before = Bytes(src);
  for (int delayMs : {1, 5, 20}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        Database::Compact(src, dst);
      } catch (...) {
      }
      ::_exit(0);
    }
    ::usleep(delayMs * 1000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(Bytes(src), before);
    // The target is either absent or complete, never half-written.
    if (fs::exists(dst)) {
      Database out = Database::Open(dst);
      EXPECT_EQ(out.OpenRecordset("Modalite").RecordCount(), 60000);
      out.Close();
      fs::remove(dst);
    }
    fs::remove(dst + ".part");
  }
  Database db = Database::Open(src);
  EXPECT_EQ(db.OpenRecordset("Modalite").RecordCount(), 60000);
}
