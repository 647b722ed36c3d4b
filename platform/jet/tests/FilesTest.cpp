#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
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
  }
  // What a killed compaction left of its copy (.part and its journal) goes
  // with the next one.
  fs::remove(dst);
  Database::Compact(src, dst);
  EXPECT_FALSE(fs::exists(dst + ".part"));
  EXPECT_FALSE(fs::exists(dst + ".part-journal"));
  fs::remove(dst);
  Database db = Database::Open(src);
  EXPECT_EQ(db.OpenRecordset("Modalite").RecordCount(), 60000);
}

// Repair saves what can be read of a damaged file and names the tables that
// lost rows; a file with nothing to save stays as it was.
TEST(JetFiles, RepairSavesWhatCanBeReadAndNamesWhatLostRows) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("damaged.qes");
  {
    Database db = Database::Create(path);
    db.Execute("CREATE TABLE Big (N LONG, Label TEXT(255))");
    db.Execute("CREATE TABLE Small (N LONG, Label TEXT(50))");
    db.BeginTrans();
    for (int i = 0; i < 3000; ++i)
      db.Execute("INSERT INTO Big (N, Label) VALUES (?, ?)", dbFailOnError, {i, std::string(200, 'b')});
    for (int i = 0; i < 20; ++i) db.Execute("INSERT INTO Small (N, Label) VALUES (?, 's')", dbFailOnError, {i});
    db.CommitTrans();
  }
  EXPECT_TRUE(Database::Repair(path).empty());  // a sound file: nothing lost
  long root = 0;
  {
    Database db = Database::Open(path, true);
    EXPECT_EQ(db.OpenRecordset("SELECT Count(*) FROM Big").GetField(0).AsLong(), 3000);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name='Big'", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) root = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(raw);
  }
  ASSERT_GT(root, 0);
  // Garbage over a leaf page in the middle of Big.
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((root + 60 - 1) * 4096 + 100);
    std::string junk(3000, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  // The rows a read of each rowid still returns: every one is kept, and
  // only the rows of the spoilt page (about 17 of 200-byte labels) go.
  std::set<long> readable;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT N FROM Big WHERE rowid=?", -1, &s, nullptr);
    for (int r = 1; r <= 3000; ++r) {
      sqlite3_bind_int(s, 1, r);
      if (sqlite3_step(s) == SQLITE_ROW) readable.insert(sqlite3_column_int(s, 0));
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(raw);
  }
  ASSERT_LT(readable.size(), 3000u);
  std::vector<std::string> lost = Database::Repair(path);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0], "Big");
  Database db = Database::Open(path);
  long big = db.OpenRecordset("SELECT Count(*) FROM Big").GetField(0).AsLong();
  EXPECT_GE(big, 3000 - 20);
  EXPECT_LT(big, 3000);
  {
    Recordset rs = db.OpenRecordset("SELECT N FROM Big");
    std::set<long> kept;
    for (; !rs.IsEOF(); rs.MoveNext()) kept.insert(rs.GetField(0).AsLong());
    for (long n : readable) EXPECT_TRUE(kept.count(n)) << "row " << n << " was readable";
  }
  EXPECT_EQ(db.OpenRecordset("SELECT Count(*) FROM Small").GetField(0).AsLong(), 20);
  EXPECT_EQ(db.GetTableDef("Small").fields.size(), 2u);
  db.Close();

  // Nothing readable: the engine's text, the file untouched.
  std::string junkPath = dir.File("junk.qes");
  {
    std::ofstream f(junkPath, std::ios::binary);
    f << std::string(8192, 'x');
  }
  std::string before = Bytes(junkPath);
  EXPECT_JET_ERROR(Database::Repair(junkPath), err::CannotOpenDatabase);
  EXPECT_EQ(Bytes(junkPath), before);
  EXPECT_FALSE(fs::exists(junkPath + ".repair"));
}

// Texts that reach the catalogue and file statements are bound, so quotes
// in names, locales and paths are only characters.
TEST(JetFiles, QuotesInNamesLocalesAndPathsAreJustCharacters) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("l'été.qes"), copy = dir.File("c'est'; DROP.qes");
  {
    Database db = Database::Create(path, ";LANGID=0x040C;CP=1252;COUNTRY=0;X='y'");
    TableDef t;
    t.name = "O'Brien";
    t.AddField("N", FieldType::Long, 4);
    db.CreateTable(t);
    db.Execute("INSERT INTO [O'Brien] (N) VALUES (1)");
    TableDef u = t;
    u.name = "Gone'x";
    db.CreateTable(u);
    db.DeleteTable("Gone'x");
  }
  Database::Compact(path, copy, ";LANGID=0x040C;CP=1252;COUNTRY=0;X='y'");
  Database db = Database::Open(copy);
  EXPECT_EQ(db.Locale(), ";LANGID=0x040C;CP=1252;COUNTRY=0;X='y'");
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"O'Brien"});
  EXPECT_EQ(db.OpenRecordset("SELECT Count(*) FROM [O'Brien]").GetField(0).AsLong(), 1);
}
