// The suite's files opened by SQLite clients that know nothing of the suite:
// sorting, filtering, updating and inserting into text columns work there,
// and the suite keeps Jet's rules in its own SQL.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/tests/JetFixtures.h"
#include "platform/jet/tests/OtherClients.h"

using namespace platform::jet;
namespace {

// A plain connection: SQLite's own functions and collations only.
struct Plain {
  sqlite3* db = nullptr;
  explicit Plain(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~Plain() { sqlite3_close_v2(db); }
  // The rows' first column, or "error: <message>".
  std::vector<std::string> Rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      return {"error: " + Error()};
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      auto t = sqlite3_column_text(s, 0);
      out.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    if (rc != SQLITE_DONE) out = {"error: " + Error()};
    sqlite3_finalize(s);
    return out;
  }
  std::string Run(const std::string& sql) {
    char* e = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &e) == SQLITE_OK) return "ok";
    std::string m = e ? e : "?";
    sqlite3_free(e);
    return m;
  }
  std::string Error() const { return sqlite3_errmsg(db); }
};

void MakeTable(Database& db) {
  TableDef t;
  t.name = "Reponse";
  t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
  t.AddField("Name", FieldType::Text, 50);
  t.AddField("Note", FieldType::Memo);
  t.AddField("Done", FieldType::Boolean);
  t.AddField("Seen", FieldType::Date);
  FieldDef when("Made", FieldType::Date);
  when.defaultValue = "Now()";
  t.fields.push_back(when);
  t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
  t.indexes.push_back(IndexDef("ByName", {{"Name"}}, false, true));
  db.CreateTable(t);
  // Indexed names with accents and ligatures; the index is SQLite's NOCASE,
  // so every client keeps it in the same order.
  const char* names[] = {"bravo", "delta", "alpha", "echo", "fox", "Écrou", "œuvre", "Æther", "àla"};
  const char* notes[] = {"fox", "Écho", "alpha", "echo", "bravo", "É", "Œ", "æ", "À"};
  for (int i = 0; i < 9; ++i)
    db.Execute("INSERT INTO Reponse(Name, Note) VALUES(?, ?)", dbFailOnError,
               {std::string(names[i]), std::string(notes[i])});
}

// What every client does to the file: filter, sort, update and insert.
void ExpectUsableBy(Plain& p) {
  EXPECT_EQ(p.Rows("SELECT Name FROM Reponse WHERE Name = 'ALPHA'"),
            std::vector<std::string>{"alpha"});
  EXPECT_EQ(p.Rows("SELECT Name FROM Reponse WHERE Name < 'c' ORDER BY Name").size(), 2u);
  EXPECT_EQ(p.Rows("SELECT Note FROM Reponse ORDER BY Note").size(), 9u);
  for (const char* name : {"Écrou", "œuvre", "Æther", "àla"})
    EXPECT_EQ(p.Rows(std::string("SELECT Name FROM Reponse WHERE Name = '") + name + "'"),
              std::vector<std::string>{name});
  EXPECT_EQ(p.Rows("SELECT Name FROM Reponse WHERE Note = 'ECHO'"),
            std::vector<std::string>{"echo"});
  EXPECT_EQ(p.Run("UPDATE Reponse SET Note = 'changed', Done = 1 WHERE Name = 'Bravo'"), "ok");
  EXPECT_EQ(p.Rows("SELECT Done FROM Reponse WHERE Name = 'bravo'"),
            std::vector<std::string>{"-1"});
  EXPECT_EQ(p.Run("INSERT INTO Reponse(Id, Name) VALUES(100, 'golf')"), "ok");
  auto made = p.Rows("SELECT typeof(Made) FROM Reponse WHERE Id = 100");
  EXPECT_EQ(made, std::vector<std::string>{"real"});
  EXPECT_EQ(p.Run("DELETE FROM Reponse WHERE Id = 100"), "ok");
  EXPECT_EQ(p.Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// The same through Python's sqlite3 and the sqlite3 shell, when there.
void ExpectUsableByTools(const std::string& path, const nuvtest::CTempFolder& dir) {
  if (std::system("python3 -c 'import sqlite3' >/dev/null 2>&1") == 0) {
    std::string script = dir.File("client.py");
    std::ofstream(script)
        << "import sqlite3, sys\n"
           "c = sqlite3.connect(sys.argv[1])\n"
           "assert c.execute(\"SELECT Name FROM Reponse WHERE Name='FOX'\").fetchall() == "
           "[('fox',)]\n"
           "assert len(c.execute('SELECT Note FROM Reponse ORDER BY Note').fetchall()) == 9\n"
           "assert c.execute(\"SELECT Name FROM Reponse WHERE Name='Æther'\").fetchall() == "
           "[('Æther',)]\n"
           "c.execute(\"UPDATE Reponse SET Note='py' WHERE Name='fox'\")\n"
           "c.execute(\"UPDATE Reponse SET Name='Écrous' WHERE Name='Écrou'\")\n"
           "c.execute(\"INSERT INTO Reponse(Id, Name) VALUES(102, 'Œil')\")\n"
           "assert c.execute('PRAGMA integrity_check').fetchall() == [('ok',)]\n"
           "c.execute(\"INSERT INTO Reponse(Id, Name) VALUES(101, 'hotel')\")\n"
           "c.execute('DELETE FROM Reponse WHERE Id=101')\n"
           "c.commit()\n";
    EXPECT_EQ(std::system(("python3 " + script + " " + path).c_str()), 0);
  }
  if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
    std::string cmd = "sqlite3 -bail " + path +
                      " \"SELECT Note FROM Reponse ORDER BY Note; UPDATE Reponse SET Note='sh' "
                      "WHERE Name='BRAVO';\""
                      " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
}

}  // namespace

TEST(JetOtherClients, TextColumnsSortFilterAndUpdateInAnySqliteClient) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  {
    Database db = Database::Create(path);
    MakeTable(db);
    // Text written into a Date column by the suite's SQL still becomes a date.
    db.Execute("UPDATE Reponse SET Seen = '2020-03-12' WHERE Name = 'fox'", dbFailOnError);
    EXPECT_EQ(
        db.OpenRecordset("SELECT Seen FROM Reponse WHERE Name = 'fox'").GetField("Seen").Type(),
        VarType::Date);
    EXPECT_JET_ERROR(db.Execute("UPDATE Reponse SET Seen = 'not a date'", dbFailOnError),
                     err::ConversionError);
  }
  {
    Plain p(path);
    ExpectUsableBy(p);
    // Text an outside client writes into a Date column stays as it wrote it.
    EXPECT_EQ(p.Run("UPDATE Reponse SET Seen = '2021-01-02' WHERE Name = 'alpha'"), "ok");
  }
  ExpectUsableByTools(path, dir);
  Database db = Database::Open(path);
  // Jet's rules where the suite runs its own SQL: accents sort after their
  // letter, case is ignored, and the index finds what others wrote.
  std::vector<std::string> order;
  for (Recordset rs = db.OpenRecordset(
           "SELECT Note FROM Reponse WHERE Name IN ('alpha','delta','echo') ORDER BY Note");
       !rs.IsEOF(); rs.MoveNext())
    order.push_back(rs.GetField("Note").ToText());
  EXPECT_EQ(order, (std::vector<std::string>{"alpha", "echo", "Écho"}));
  EXPECT_EQ(
      db.OpenRecordset("SELECT Name FROM Reponse WHERE Note = 'éCHO'").GetField("Name").ToText(),
      "delta");
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Reponse(Name) VALUES('ECHO')", dbFailOnError),
                   err::DuplicateKey);
  Recordset rs = db.OpenRecordset("Reponse");
  rs.SetIndex("ByName");
  EXPECT_TRUE(rs.SeekKeys("=", std::string("FOX")));
  EXPECT_EQ(rs.GetField("Name").ToText(), "fox");
  // What Python wrote, found by Jet's rules (case ignored, accents kept).
  EXPECT_TRUE(rs.SeekKeys("=", std::string("écrous")));
  EXPECT_EQ(rs.GetField("Name").ToText(), "Écrous");
  EXPECT_TRUE(rs.SeekKeys("=", std::string("œil")));
  EXPECT_EQ(rs.GetField("Name").ToText(), "Œil");
  EXPECT_FALSE(rs.SeekKeys("=", std::string("ecrous")));
  EXPECT_EQ(Database::CheckIntegrity(path), "");
}

TEST(JetOtherClients, FilesWrittenBeforeAreUpgradedWhenOpenedForWriting) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("old.qes");
  {
    Database db = Database::Create(path);
    MakeTable(db);
  }
  {
    // The schema as the suite wrote it before: its own collation, default
    // and date triggers in the file.
    Plain p(path);
    ASSERT_EQ(p.Run("PRAGMA writable_schema=ON;"
                    "UPDATE sqlite_master SET sql=replace(replace(sql,' COLLATE NOCASE',' COLLATE "
                    "JETTEXT'),"
                    "'(julianday(datetime(''now'',''localtime''))-2415018.5)','(jet_now())') WHERE "
                    "name='Reponse';"
                    "PRAGMA writable_schema=OFF;"),
              "ok");
  }
  {
    Plain p(path);
    ASSERT_EQ(p.Run("DROP TRIGGER \"norm.Reponse.u\"; CREATE TRIGGER \"norm.Reponse.u\" AFTER "
                    "UPDATE ON Reponse WHEN typeof(NEW.Seen)='text' "
                    "BEGIN UPDATE Reponse SET Seen=jet_cdate(Seen) WHERE rowid=NEW.rowid; END"),
              "ok");
  }
  {
    Plain p(path);
    EXPECT_EQ(p.Rows("SELECT Name FROM Reponse ORDER BY Name")[0],
              "error: no such collation sequence: JETTEXT");
  }
  Database::Open(path, true).Close();  // a read-only open changes nothing
  {
    Plain p(path);
    EXPECT_EQ(p.Rows("SELECT Name FROM Reponse ORDER BY Name")[0],
              "error: no such collation sequence: JETTEXT");
  }
  {
    Database db = Database::Open(path);
    std::vector<std::string> order;
    for (Recordset rs = db.OpenRecordset("SELECT Note FROM Reponse ORDER BY Note"); !rs.IsEOF();
         rs.MoveNext())
      order.push_back(rs.GetField("Note").ToText());
    EXPECT_EQ(order, (std::vector<std::string>{"À", "æ", "alpha", "bravo", "É", "echo", "Écho",
                                               "fox", "Œ"}));
    db.Execute("UPDATE Reponse SET Seen = '2020-03-12' WHERE Name = 'fox'", dbFailOnError);
    EXPECT_EQ(
        db.OpenRecordset("SELECT Seen FROM Reponse WHERE Name = 'fox'").GetField("Seen").Type(),
        VarType::Date);
    Recordset rs = db.OpenRecordset("Reponse");
    rs.SetIndex("ByName");
    EXPECT_TRUE(rs.SeekKeys("=", std::string("DELTA")));
    EXPECT_EQ(rs.GetField("Note").ToText(), "Écho");
  }
  Plain p(path);
  ExpectUsableBy(p);
  ExpectUsableByTools(path, dir);
  EXPECT_EQ(jettest::CheckedByOtherClients(path), "");
}

// A table-type Edit and Update writes the row only when it holds other
// values than those given: another program sees no commit for a row given
// back what it holds, and every change (case alone, Null, the stored form of
// a value another client wrote) still reaches the file.
TEST(JetOtherClients, AnEditedRowIsWrittenOnlyWhenItHoldsOtherValues) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  Database db = Database::Create(path);
  MakeTable(db);
  Plain p(path);
  // Text in a Date column, as a client without the suite's triggers leaves it.
  ASSERT_EQ(p.Run("UPDATE Reponse SET Seen = '2021-01-02' WHERE Name = 'echo'"), "ok");
  struct Case {
    const char* row;
    const char* field;  // nullptr: the row given back as read
    Value value;
    bool written;
    const char* stored;  // the field (Seen when none is set) as SQLite holds it
  };
  const Case cases[] = {
      {"alpha", nullptr, Value(), false, "null"},
      {"alpha", "Name", Value(std::string("alpha")), false, "text:alpha"},
      {"bravo", "Name", Value(std::string("BRAVO")), true, "text:BRAVO"},
      {"delta", "Note", Value(), true, "null"},
      {"fox", "Done", Value(true), true, "integer:-1"},
      {"fox", "Done", Value(true), false, "integer:-1"},
      {"echo", nullptr, Value(), true, "real:44198.0"},
  };
  auto version = [&] { return p.Rows("PRAGMA data_version").at(0); };
  Recordset rs = db.OpenRecordset("Reponse");
  rs.SetIndex("ByName");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + (c.field ? c.field : "as read"));
    const std::string before = version();
    ASSERT_TRUE(rs.SeekKeys("=", std::string(c.row)));
    rs.Edit();
    if (c.field) rs.SetField(c.field, c.value);
    rs.Update();
    EXPECT_EQ(version() != before, c.written);
    const std::string field = c.field ? c.field : "Seen";
    EXPECT_EQ(p.Rows("SELECT typeof(" + field + ") || coalesce(':' || " + field +
                     ", '') FROM Reponse WHERE Name = '" + c.row + "' COLLATE NOCASE"),
              std::vector<std::string>{c.stored});
    // The recordset shows the row as stored.
    if (c.field) {
      EXPECT_EQ(rs.GetField(c.field).ToText(), c.value.ToText());
    }
  }
  EXPECT_EQ(rs.GetField("Seen").Type(), VarType::Date);
  EXPECT_EQ(p.Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// Inside a transaction a row given back as it was read there is not written
// at all; one read before the transaction began, or changed meanwhile
// through the same connection, is written as before.
TEST(JetOtherClients, AnEditedRowReadInsideTheTransactionIsNotWrittenAgain) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("survey.qes");
  Database db = Database::Create(path);
  MakeTable(db);
  Plain p(path);
  Recordset rs = db.OpenRecordset("Reponse");
  rs.SetIndex("ByName");
  enum Read { inside, before, thenSql, previous };
  struct Case {
    const char* row;
    Read read;
    bool written;
    const char* note;  // the row's Note after the commit
  } const cases[] = {
      {"alpha", inside, false, "alpha"},
      {"bravo", before, true, "fox"},     // the other program's change is written over, as ever
      {"delta", thenSql, true, "Écho"},   // the connection's own change is written over
      {"echo", previous, true, "echo"},
  };
  auto version = [&] { return p.Rows("PRAGMA data_version").at(0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    if (c.read == previous) {
      db.BeginTrans();
      ASSERT_TRUE(rs.SeekKeys("=", std::string(c.row)));
      db.CommitTrans();
      ASSERT_EQ(p.Run(std::string("UPDATE Reponse SET Note = 'py' WHERE Name = '") + c.row + "'"), "ok");
    } else if (c.read == before) {
      ASSERT_TRUE(rs.SeekKeys("=", std::string(c.row)));
      ASSERT_EQ(p.Run(std::string("UPDATE Reponse SET Note = 'py' WHERE Name = '") + c.row + "'"), "ok");
    }
    const std::string before = version();
    db.BeginTrans();
    if (c.read == inside || c.read == thenSql) {
      ASSERT_TRUE(rs.SeekKeys("=", std::string(c.row)));
    }
    if (c.read == thenSql)
      db.Execute(std::string("UPDATE Reponse SET Note = 'sql' WHERE Name = '") + c.row + "'", dbFailOnError);
    rs.Edit();
    rs.Update();
    db.CommitTrans();
    EXPECT_EQ(version() != before, c.written);
    EXPECT_EQ(p.Rows(std::string("SELECT Note FROM Reponse WHERE Name = '") + c.row + "'"),
              std::vector<std::string>{c.note});
  }
  EXPECT_EQ(p.Rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}
