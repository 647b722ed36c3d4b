#include "platform/jet/Database.h"
#include <sqlite3.h>
#include "platform/jet/tests/JetFixtures.h"

#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::jet;
using namespace jettest;

namespace {
struct SurveyDb : ::testing::Test {
  nuvtest::CTempFolder dir;
  Database db;
  void SetUp() override {
    db = Database::Create(dir.File("survey.qes"));
    MakeSurveyTables(db);
  }
};

std::vector<long> Column(Recordset& rs, const char* field, int max = 100) {
  std::vector<long> out;
  while (!rs.IsEOF() && max-- > 0) {
    out.push_back(rs.GetField(field).ToLong(-1));
    rs.MoveNext();
  }
  return out;
}
}  // namespace

TEST_F(SurveyDb, AutoNumberIsAssignedAtAddNewAndLastModifiedFindsTheRow) {
  Recordset e = db.OpenRecordset("Enqueteur");
  EXPECT_TRUE(e.IsBOF() && e.IsEOF());
  // 31.163: a guard row with an explicit 10, then the next one gets 11.
  e.AddNew();
  e.SetField("CodeEnqueteur", 10);
  e.SetField("Nom", "Garde");
  e.Update();
  e.AddNew();
  EXPECT_EQ(e.GetEditMode(), EditMode::AddNew);
  Value code = e.GetField("CodeEnqueteur");
  EXPECT_EQ(code.Type(), VarType::I4);
  EXPECT_EQ(code.AsLong(), 11);  // known before Update (35.114 Cle1)
  e.SetField("Nom", "Martin");
  e.SetField("Prenom", "Anne");
  e.Update();
  EXPECT_EQ(e.GetEditMode(), EditMode::None);
  e.SetBookmark(e.LastModified());
  EXPECT_EQ(e.GetField("Nom").AsText(), "Martin");
  EXPECT_EQ(e.GetField("CodeEnqueteur").AsLong(), 11);
  EXPECT_EQ(e.RecordCount(), 2);
  // A rolled-back number is not given again in the session.
  db.BeginTrans();
  e.AddNew();
  EXPECT_EQ(e.GetField("CodeEnqueteur").AsLong(), 12);
  e.Update();
  db.Rollback();
  e.AddNew();
  EXPECT_EQ(e.GetField("CodeEnqueteur").AsLong(), 13);
  e.CancelUpdate();
  // Deleting the highest row does not give its number again.
  e.SetIndex("Index1");
  ASSERT_TRUE(e.SeekKeys("=", "Martin", "Anne"));
  e.Delete();
  EXPECT_JET_ERROR(e.GetField("Nom"), err::RecordDeleted);
  e.AddNew();
  EXPECT_GT(e.GetField("CodeEnqueteur").AsLong(), 13);
  e.CancelUpdate();
  EXPECT_JET_ERROR(e.Update(), err::UpdateWithoutAddNew);
  EXPECT_JET_ERROR(e.SetField("Nom", "x"), err::UpdateWithoutAddNew);
}

// A whole run rolled back, then the file closed: not a byte of it changed,
// the counter included, though the session did not give the numbers again.
TEST_F(SurveyDb, ARolledBackRunLeavesTheFileByteForByte) {
  {
    Recordset e = db.OpenRecordset("Enqueteur");
    e.AddNew();
    e.SetField("Nom", "Garde");
    e.Update();
  }
  db.Close();
  auto bytes = [&] {
    std::ifstream f(dir.File("survey.qes"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string before = bytes();
  db = Database::Open(dir.File("survey.qes"));
  {
    Recordset e = db.OpenRecordset("Enqueteur");
    db.BeginTrans();
    for (int k = 0; k < 50; ++k) {
      e.AddNew();
      e.SetField("Nom", "x");
      e.Update();
    }
    db.Rollback();
  }
  db.Close();
  EXPECT_TRUE(bytes() == before);
  // Left open in a transaction, then closed: the same.
  db = Database::Open(dir.File("survey.qes"));
  {
    Recordset e = db.OpenRecordset("Enqueteur");
    db.BeginTrans();
    e.AddNew();
    e.SetField("Nom", "y");
    e.Update();
  }
  db.Close();
  EXPECT_TRUE(bytes() == before);
}

TEST_F(SurveyDb, SeekOnNonUniqueCompositeIndexWithDuplicatesAndNulls) {
  // Modalite.Index1 (CodeQuestion, OrdreModalite), plain: duplicates and Nulls accepted (31.130).
  AddModalite(db, 5, 1, "a");
  AddModalite(db, 5, 2, "b");
  AddModalite(db, 5, 2, "b-dup");
  AddModalite(db, 7, 1, "c");
  AddModalite(db, 3, 9, "d");
  db.Execute("INSERT INTO Modalite (CodeQuestion, OrdreModalite, LibelleModalite) VALUES (5, Null, 'null-order')");
  db.Execute("INSERT INTO Modalite (CodeQuestion, OrdreModalite, LibelleModalite) VALUES (Null, 1, 'null-question')");
  Recordset rs = db.OpenRecordset("Modalite");
  EXPECT_JET_ERROR(rs.SeekKeys("=", 5), err::NoCurrentIndex);
  rs.SetIndex("Index1");
  // Index order: Nulls first, then ascending; duplicates in insertion order.
  std::vector<std::string> labels;
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) labels.push_back(rs.GetField("LibelleModalite").AsText());
  EXPECT_EQ(labels, (std::vector<std::string>{"null-question", "d", "null-order", "a", "b", "b-dup", "c"}));

  struct Case { const char* op; std::vector<Value> keys; bool match; const char* label; };
  const Case cases[] = {
      {"=", {5}, true, "null-order"},        // partial key: first row of the prefix
      {"=", {5, 2}, true, "b"},              // first of two duplicates
      {"=", {5, 3}, false, nullptr},
      {"=", {6}, false, nullptr},
      {"=", {5, Value()}, true, "null-order"},  // a Null key part matches Null
      {"=", {Value(), 1}, true, "null-question"},
      {">=", {5, 2}, true, "b"},
      {">=", {5, 3}, true, "c"},
      {">=", {6}, true, "c"},
      {">=", {8}, false, nullptr},
      {">", {5}, true, "c"},
      {">", {5, 1}, true, "b"},
      {"<=", {5, 2}, true, "b-dup"},         // backwards: the last of the duplicates
      {"<", {5}, true, "d"},
      {"<", {3}, true, "null-question"},
      {"<", {Value()}, false, nullptr},
      {">=", {"5", "2"}, true, "b"},         // keys converted to the column types
  };
  for (const auto& c : cases) {
    bool found = rs.Seek(c.op, c.keys);
    EXPECT_EQ(found, c.match) << c.op << " " << c.keys.size();
    EXPECT_EQ(rs.NoMatch(), !c.match);
    if (found && c.label) {
      EXPECT_EQ(rs.GetField("LibelleModalite").AsText(), c.label) << c.op;
    }
    if (!found) EXPECT_JET_ERROR(rs.GetField("LibelleModalite"), err::NoCurrentRecord);
  }
  // After a seek, the walk goes on in index order through the duplicates (31.162).
  ASSERT_TRUE(rs.SeekKeys("=", 5, 2));
  rs.MoveNext();
  EXPECT_EQ(rs.GetField("LibelleModalite").AsText(), "b-dup");
  rs.MoveNext();
  EXPECT_EQ(rs.GetField("LibelleModalite").AsText(), "c");
  rs.MovePrevious();
  rs.MovePrevious();
  EXPECT_EQ(rs.GetField("LibelleModalite").AsText(), "b");
  EXPECT_JET_ERROR(rs.SeekKeys("=", 1, 2, 3), 3251);  // more keys than the index has
  EXPECT_JET_ERROR(rs.SetIndex("Nope"), err::ItemNotFound);
}

TEST_F(SurveyDb, DescendingIndexColumnAndFiveKeySeeks) {
  // Filtre.Index1: (CodeQuestionDepart ascending, TypeFiltre descending) (31.130, 31.120).
  for (auto [q, t] : std::vector<std::pair<int, int>>{{2, 1}, {1, 1}, {1, 3}, {2, 4}, {1, 2}})
    db.Execute("INSERT INTO Filtre (CodeQuestionDepart, TypeFiltre) VALUES (?, ?)", 0, {q, t});
  Recordset f = db.OpenRecordset("Filtre");
  f.SetIndex("Index1");
  std::vector<std::pair<long, long>> order;
  for (; !f.IsEOF(); f.MoveNext())
    order.emplace_back(f.GetField("CodeQuestionDepart").AsLong(), f.GetField("TypeFiltre").AsLong());
  EXPECT_EQ(order, (std::vector<std::pair<long, long>>{{1, 3}, {1, 2}, {1, 1}, {2, 4}, {2, 1}}));
  ASSERT_TRUE(f.SeekKeys(">=", 1, 2));  // in index order: (1,2) comes after (1,3)
  EXPECT_EQ(f.GetField("TypeFiltre").AsLong(), 2);
  ASSERT_TRUE(f.SeekKeys(">", 1, 2));
  EXPECT_EQ(f.GetField("TypeFiltre").AsLong(), 1);
  ASSERT_TRUE(f.SeekKeys(">=", 1, 9));
  EXPECT_EQ(f.GetField("TypeFiltre").AsLong(), 3);
  ASSERT_TRUE(f.SeekKeys("<=", 2, 2));
  EXPECT_EQ(f.GetField("TypeFiltre").AsLong(), 4);

  // Response tables keyed (Cle1 .. Cle5), seek with 1 to 5 values (35.115).
  TableDef r;
  r.name = "NUV Reponse1";
  for (int k = 1; k <= 5; ++k) r.AddField("Cle" + std::to_string(k), FieldType::Long);
  r.AddField("12;1", FieldType::Double);
  r.indexes.push_back(IndexDef("PrimaryKey", {{"Cle1"}, {"Cle2"}, {"Cle3"}, {"Cle4"}, {"Cle5"}}));
  db.CreateTable(r);
  Recordset rs = db.OpenRecordset("NUV Reponse1");
  for (int i = 0; i < 32; ++i) {
    rs.AddNew();
    for (int k = 0; k < 5; ++k) rs.SetField(k, (i >> k) & 1);
    rs.SetField("12;1", i * 1.5);
    rs.Update();
  }
  rs.SetIndex("PrimaryKey");
  for (int n = 1; n <= 5; ++n) {
    std::vector<Value> keys(n, Value(1));
    ASSERT_TRUE(rs.Seek("=", keys)) << n;
    int expected = 0;  // the first row in key order whose first n keys are all 1
    for (int k = 0; k < n; ++k) expected |= 1 << k;
    EXPECT_DOUBLE_EQ(rs.GetField("12;1").AsDouble(), expected * 1.5) << n;
  }
}

TEST_F(SurveyDb, EditUpdateDeleteMovesAndStoredOrder) {
  for (int i = 1; i <= 5; ++i)
    db.Execute("INSERT INTO Questionnaire (CodeQuestion, LibelleCourt) VALUES (?, ?)", 0,
               {10 - i, "Q" + std::to_string(i)});
  Recordset rs = db.OpenRecordset("[Questionnaire]");  // default SQL of a recordset class
  EXPECT_EQ(rs.Type(), dbOpenTable);
  EXPECT_EQ(rs.Index(), "");
  EXPECT_EQ(Column(rs, "CodeQuestion"), (std::vector<long>{9, 8, 7, 6, 5}));  // stored order
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_JET_ERROR(rs.MoveNext(), err::NoCurrentRecord);
  rs.MovePrevious();
  EXPECT_EQ(rs.GetField("CodeQuestion").AsLong(), 5);
  rs.SetIndex("Index1");
  EXPECT_EQ(Column(rs, "CodeQuestion"), (std::vector<long>{5, 6, 7, 8, 9}));
  ASSERT_TRUE(rs.SeekKeys("=", 7));
  rs.Edit();
  rs.SetField("LibelleCourt", "changed");
  rs.SetField("CodeQuestion", 70);  // the key moves; the record stays current
  rs.Update();
  EXPECT_EQ(rs.GetField("LibelleCourt").AsText(), "changed");
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  ASSERT_TRUE(rs.SeekKeys("=", 6));
  rs.Delete();
  rs.MoveNext();  // from a deleted record to the next one
  EXPECT_EQ(rs.GetField("CodeQuestion").AsLong(), 8);
  EXPECT_EQ(rs.RecordCount(), 4);
  rs.MoveLast();
  EXPECT_EQ(rs.GetField("CodeQuestion").AsLong(), 70);
  rs.MoveFirst();
  EXPECT_EQ(rs.GetField(0).AsLong(), 5);
  EXPECT_EQ(rs.FieldName(1), "LibelleCourt");
  EXPECT_EQ(rs.FieldIndex("libellecourt"), 1);
  EXPECT_EQ(rs.FieldIndex("Missing"), -1);
  EXPECT_JET_ERROR(rs.GetField("Missing"), err::ItemNotFound);  // how 25.110 learns to create it
}

// A new row's values are checked before its INSERT, which runs without the
// table's CHECK expressions; a default of the schema that breaks a rule is
// still refused, by the table's own constraint.
TEST_F(SurveyDb, NewRowsAreCheckedBeforeTheirInsert) {
  TableDef t;
  t.name = "Defaults";
  t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
  t.AddField("Short", FieldType::Text, 3).defaultValue = "\"abcdef\"";
  t.AddField("Code", FieldType::Integer);
  t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
  db.CreateTable(t);
  Recordset rs = db.OpenRecordset("Defaults");
  rs.AddNew();
  EXPECT_JET_ERROR(rs.Update(), err::TooSmallField);
  rs.CancelUpdate();
  for (int i = 0; i < 3; ++i) {
    rs.AddNew();
    rs.SetField("Short", "ab");
    rs.SetField("Code", i);
    rs.Update();
  }
  rs.AddNew();
  rs.SetField("Short", "");
  EXPECT_JET_ERROR(rs.Update(), err::ZeroLength);
  rs.CancelUpdate();
  EXPECT_EQ(rs.RecordCount(), 3);
  // The connection keeps its rules for SQL.
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Defaults (Short) VALUES ('abcd')", dbFailOnError), err::TooSmallField);
  EXPECT_JET_ERROR(db.Execute("UPDATE Defaults SET Code = 40000", dbFailOnError), err::NumericOverflow);
}

TEST_F(SurveyDb, ValuesTypesNullsAndJetsRefusals) {
  TableDef t;
  t.name = "Types";
  t.AddField("B", FieldType::Boolean);
  t.AddField("Y", FieldType::Byte);
  t.AddField("I", FieldType::Integer);
  t.AddField("L", FieldType::Long);
  t.AddField("C", FieldType::Currency);
  t.AddField("S", FieldType::Single);
  t.AddField("D", FieldType::Double);
  t.AddField("T", FieldType::Date);
  t.AddField("Name", FieldType::Text, 50);
  t.AddField("Memo", FieldType::Memo).allowZeroLength = true;
  t.AddField("Bin", FieldType::LongBinary);
  db.CreateTable(t);
  Recordset rs = db.OpenRecordset("Types");
  rs.AddNew();
  rs.SetField("B", true);
  rs.SetField("Y", 200);
  rs.SetField("I", -32768);
  rs.SetField("L", 2147483647);
  rs.SetField("C", Value::Money(Currency{12345678}));
  rs.SetField("S", 1.5);
  rs.SetField("D", 0.1);
  rs.SetField("T", "2026-12-16 08:30:00");  // text converted into the DATE column (38.103)
  rs.SetField("Name", std::string(50, 'n'));
  rs.SetField("Memo", "");
  rs.SetField("Bin", Value::Bytes({1, 2, 3}));
  rs.Update();
  // "A Length value above 32767 cannot be stored" (19.107); a 51st character is refused (9.101).
  rs.AddNew();
  EXPECT_JET_ERROR(rs.SetField("I", 32768), err::NumericOverflow);
  EXPECT_JET_ERROR(rs.SetField("Y", -1), err::NumericOverflow);
  EXPECT_JET_ERROR(rs.SetField("L", 2147483648.0), err::NumericOverflow);
  EXPECT_JET_ERROR(rs.SetField("Name", std::string(51, 'n')), err::TooSmallField);
  EXPECT_JET_ERROR(rs.SetField("D", "abc"), err::ConversionError);
  EXPECT_JET_ERROR(rs.SetField("T", "not a date"), err::ConversionError);
  rs.SetField("Name", std::string(50, 'e') + "");
  rs.SetField("Name", "");  // zero-length text: refused at Update, nothing written
  EXPECT_JET_ERROR(rs.Update(), err::ZeroLength);
  rs.CancelUpdate();
  EXPECT_EQ(rs.RecordCount(), 1);
  // The same refusals through SQL: nothing written.
  EXPECT_JET_ERROR(
      db.Execute("INSERT INTO Types (Name) VALUES (?)", dbFailOnError, {std::string(51, 'x')}),
      err::TooSmallField);
  EXPECT_JET_ERROR(db.Execute("UPDATE Types SET I = 40000", dbFailOnError), err::NumericOverflow);
  EXPECT_JET_ERROR(db.Execute("UPDATE Types SET L = 'abc'", dbFailOnError), err::ConversionError);
  EXPECT_JET_ERROR(db.Execute("UPDATE Types SET T = 'abc'", dbFailOnError), err::ConversionError);
  EXPECT_EQ(rs.RecordCount(), 1);

  rs.MoveFirst();
  struct Case { const char* field; VarType type; const char* text; };
  const Case cases[] = {
      {"B", VarType::Bool, "True"}, {"Y", VarType::UI1, "200"}, {"I", VarType::I2, "-32768"},
      {"L", VarType::I4, "2147483647"}, {"C", VarType::Currency, "1234.5678"}, {"S", VarType::R4, "1.5"},
      {"D", VarType::R8, "0.1"}, {"T", VarType::Date, "2026-12-16 08:30:00"},
      {"Name", VarType::Text, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"}, {"Memo", VarType::Text, ""},
      {"Bin", VarType::Bytes, "\x01\x02\x03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rs.GetField(c.field).Type(), c.type) << c.field;
    EXPECT_EQ(rs.GetField(c.field).ToText(), c.text) << c.field;
  }
  // Booleans are stored as Jet's -1 whatever wrote them.
  db.Execute("UPDATE Types SET B = 1");
  Recordset raw = db.OpenRecordset("SELECT Count(*) FROM Types WHERE B = -1");
  EXPECT_EQ(raw.GetField(0).AsLong(), 1);
  Recordset raw2 = db.OpenRecordset("SELECT Count(*) FROM Types WHERE B = True");
  EXPECT_EQ(raw2.GetField(0).AsLong(), 1);
  // Null stays Null; writing Null into a field (33.104).
  rs.Edit();
  rs.SetField("L", Value());
  rs.Update();
  EXPECT_TRUE(rs.IsNull("L"));
  EXPECT_EQ(rs.GetLong("L", -999), -999);
}

TEST_F(SurveyDb, RequiredFieldAndRequiredIndex) {
  TableDef t;
  t.name = "Req";
  t.AddField("K", FieldType::Long);
  t.AddField("V", FieldType::Text, 10).required = true;
  t.indexes.push_back(IndexDef("PrimaryKey", {{"K"}}, true));
  db.CreateTable(t);
  Recordset rs = db.OpenRecordset("Req");
  rs.AddNew();
  rs.SetField("V", "x");
  EXPECT_JET_ERROR(rs.Update(), err::IndexNull);
  rs.SetField("K", 1);
  rs.SetField("V", Value());
  try {
    rs.Update();
    ADD_FAILURE();
  } catch (const JetError& e) {
    EXPECT_EQ(e.Number(), err::FieldRequired);
    EXPECT_NE(e.Description().find("'V'"), std::string::npos);
  }
  rs.SetField("V", "ok");
  rs.Update();
  rs.AddNew();
  rs.SetField("K", 1);
  rs.SetField("V", "dup");
  EXPECT_JET_ERROR(rs.Update(), err::DuplicateKey);
  EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(SurveyDb, DynasetSnapshotForwardOnlyFilterAndSort) {
  for (int i = 1; i <= 4; ++i)
    db.Execute("INSERT INTO Questionnaire (CodeQuestion, LibelleCourt, LibelleLong) VALUES (?, ?, ?)", 0,
               {i, "court" + std::to_string(i), "long" + std::to_string(i)});
  // 34.105: "SELECT LibelleCourt, LibelleLong FROM Questionnaire" opened as a dynaset, edited row by row.
  Recordset d = db.OpenRecordset("SELECT LibelleCourt, LibelleLong FROM Questionnaire", dbOpenDynaset);
  EXPECT_TRUE(d.Updatable());
  EXPECT_EQ(d.FieldTypeAt(0), FieldType::Text);
  EXPECT_EQ(d.FieldSize(0), 50);
  for (; !d.IsEOF(); d.MoveNext()) {
    d.Edit();
    d.SetField("LibelleCourt", d.GetField("LibelleCourt").AsText() + "!");
    d.Update();
  }
  Recordset check = db.OpenRecordset("SELECT LibelleCourt FROM Questionnaire WHERE CodeQuestion = 3");
  EXPECT_EQ(check.GetField(0).AsText(), "court3!");
  d.AddNew();
  d.SetField("LibelleCourt", "new");
  d.Update();
  EXPECT_EQ(d.RecordCount(), 5);
  d.MoveFirst();
  d.Delete();
  EXPECT_EQ(d.RecordCount(), 4);
  EXPECT_EQ(db.OpenRecordset("Questionnaire").RecordCount(), 4);

  Recordset s = db.OpenRecordset("SELECT * FROM Questionnaire", dbOpenSnapshot);
  EXPECT_FALSE(s.Updatable());
  EXPECT_JET_ERROR(s.Edit(), err::ReadOnly);
  Recordset g = db.OpenRecordset("SELECT TypeQuestion, Count(CodeQuestion) AS N FROM Questionnaire GROUP BY TypeQuestion");
  EXPECT_FALSE(g.Updatable());
  EXPECT_EQ(g.FieldName(1), "N");
  EXPECT_EQ(g.GetField(1).Type(), VarType::I4);

  Recordset fo = db.OpenRecordset("SELECT CodeQuestion FROM Questionnaire ORDER BY CodeQuestion", dbOpenForwardOnly);
  EXPECT_EQ(Column(fo, "CodeQuestion"), (std::vector<long>{-1, 2, 3, 4}));  // the added row has no code
  Recordset fo2 = db.OpenRecordset("SELECT CodeQuestion FROM Questionnaire ORDER BY CodeQuestion", dbOpenForwardOnly);
  fo2.MoveNext();
  EXPECT_JET_ERROR(fo2.MovePrevious(), err::NotSupported);

  // ADO-style filter and sort (3.130, 23.110).
  Recordset a = db.OpenRecordset("Questionnaire", dbOpenDynaset);
  a.SetFilter("CodeQuestion >= 3");
  a.SetSort("[CodeQuestion] DESC");
  EXPECT_EQ(Column(a, "CodeQuestion"), (std::vector<long>{4, 3}));
  a.SetFilter("");
  a.SetSort("CodeQuestion");
  EXPECT_EQ(a.RecordCount(), 4);
  Recordset t = db.OpenRecordset("Questionnaire");
  EXPECT_JET_ERROR(t.SetFilter("CodeQuestion = 1"), err::NotSupported);
  EXPECT_JET_ERROR(db.OpenRecordset("Nothing"), err::InputTableNotFound);
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT * FROM Nothing"), err::InputTableNotFound);
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT * FROM Questionnaire WHERE [Unknown] = 1"), err::TooFewParameters);
  Recordset p = db.OpenRecordset("SELECT LibelleCourt FROM Questionnaire WHERE CodeQuestion = ?", 0, {Value(2)});
  EXPECT_EQ(p.GetField(0).AsText(), "court2!");
}

TEST(JetDatabase, SharedAndReadOnlyOpens) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("shared.qes");
  {
    Database db = Database::Create(path);
    MakeSurveyTables(db);
  }
  Database a = Database::Open(path);
  Database b = Database::Open(path);  // "Jet's shared opening serves them" (38.111)
  Database ro = Database::Open(path, true);
  AddModalite(a, 1, 1, "from a");
  Recordset rb = b.OpenRecordset("Modalite");
  EXPECT_EQ(rb.GetField("LibelleModalite").AsText(), "from a");
  rb.AddNew();
  EXPECT_EQ(rb.GetField("CodeModalite").AsLong(), 2);  // counters follow the other connection's rows
  rb.Update();
  Recordset ra = a.OpenRecordset("Modalite");
  ra.AddNew();
  EXPECT_EQ(ra.GetField("CodeModalite").AsLong(), 3);
  ra.CancelUpdate();
  EXPECT_TRUE(ro.IsReadOnly());
  Recordset rr = ro.OpenRecordset("Modalite");
  EXPECT_EQ(rr.RecordCount(), 2);
  EXPECT_JET_ERROR(rr.AddNew(), err::ReadOnly);
  EXPECT_JET_ERROR(ro.Execute("DELETE FROM Modalite"), err::ReadOnly);
  a.Close();
  EXPECT_JET_ERROR(ra.MoveNext(), err::ObjectClosed);
}

TEST(JetTransactions, RollbackCommitNestingAndWorkspace) {
  nuvtest::CTempFolder dir;
  Workspace ws;
  Database db = ws.CreateDatabase(dir.File("t.qes"));
  MakeSurveyTables(db);
  for (int i = 1; i <= 3; ++i)
    db.Execute("INSERT INTO Questionnaire (CodeQuestion, LibelleCourt) VALUES (?, 'before')", 0, {i});
  // 34.105: one transaction; an error rolls every row back.
  ws.BeginTrans();
  Recordset d = db.OpenRecordset("SELECT LibelleCourt FROM Questionnaire", dbOpenDynaset);
  for (; !d.IsEOF(); d.MoveNext()) {
    d.Edit();
    d.SetField(0, "after");
    d.Update();
  }
  ws.Rollback();
  Recordset check = db.OpenRecordset("SELECT Count(*) FROM Questionnaire WHERE LibelleCourt='before'");
  EXPECT_EQ(check.GetField(0).AsLong(), 3);
  // 32.201: commit every 50 rows; a failure at row 73 leaves the first 50.
  Recordset m = db.OpenRecordset("Modalite");
  ws.BeginTrans();
  try {
    for (int row = 1; row <= 100; ++row) {
      m.AddNew();
      m.SetField("CodeQuestion", row);
      m.SetField("LibelleModalite", row == 73 ? std::string(300, 'x') : "ok");
      m.Update();
      if (row % 50 == 0) {
        ws.CommitTrans();
        ws.BeginTrans();
      }
    }
    ws.CommitTrans();
  } catch (const JetError& e) {
    EXPECT_EQ(e.Number(), err::TooSmallField);
    ws.Rollback();
  }
  EXPECT_EQ(m.RecordCount(), 50);
  // Nested transactions (Jet allows five levels).
  db.BeginTrans();
  db.Execute("DELETE FROM Modalite WHERE CodeQuestion <= 10");
  db.BeginTrans();
  db.Execute("DELETE * FROM Modalite");
  EXPECT_EQ(db.TransactionLevel(), 2);
  db.Rollback();
  EXPECT_EQ(m.RecordCount(), 40);
  db.CommitTrans();
  EXPECT_EQ(m.RecordCount(), 40);
  EXPECT_JET_ERROR(db.CommitTrans(), err::CommitWithoutBegin);
  for (int i = 0; i < 5; ++i) db.BeginTrans();
  EXPECT_JET_ERROR(db.BeginTrans(), err::TooManyTransactions);
  // Closing the workspace discards the pending transaction (0.31 p16).
  db.Execute("DELETE FROM Modalite");
  ws.Close();
  Database again = Database::Open(dir.File("t.qes"));
  EXPECT_EQ(again.OpenRecordset("Modalite").RecordCount(), 40);
}

// A nested transaction keeps the original of every page it changes; past a
// few hundred pages that journal once failed as "disk full" and took the
// outer transaction's rows with it.
TEST(JetTransactions, ANestedTransactionOverMegabytesOfRowsKeepsTheOuterOne) {
  for (bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
    nuvtest::CTempFolder dir;
    std::string path = dir.File("nested.qes");
    {
      Database db = Database::Create(path);
      db.Execute("CREATE TABLE Big (N LONG, Label TEXT(255))");
      if (wal && !db.UseWriteAheadLog())
        GTEST_SKIP() << "the temporary folder's file system keeps the journal";
      db.BeginTrans();
      for (int i = 0; i < 12000; ++i)
        db.Execute("INSERT INTO Big (N, Label) VALUES (?, ?)", dbFailOnError,
                   {i, std::string(200, 'b')});
      db.BeginTrans();
      db.Execute("UPDATE Big SET Label = 'c' & Label", dbFailOnError);
      db.CommitTrans();
      db.BeginTrans();
      db.Execute("UPDATE Big SET Label = 'd'", dbFailOnError);
      db.Rollback();
      db.CommitTrans();
    }
    Database db = Database::Open(path, true);
    EXPECT_EQ(db.OpenRecordset("SELECT Count(*) FROM Big WHERE Label = 'c' & String(200, 'b')")
                  .GetField(0)
                  .AsLong(),
              12000);
  }
}

TEST(JetTransactions, AProgramKilledInsideATransactionLeavesTheDatabaseAsBefore) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("killed.qes");
  {
    Database db = Database::Create(path);
    MakeSurveyTables(db);
    AddModalite(db, 1, 1, "kept");
  }
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      Database db = Database::Open(path);
      db.BeginTrans();
      Recordset rs = db.OpenRecordset("Modalite");
      for (int i = 0; i < 20000; ++i) {
        rs.AddNew();
        rs.SetField("CodeQuestion", i);
        rs.Update();
      }
      db.Execute("DELETE FROM Modalite WHERE LibelleModalite = 'kept'");
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);  // killed before CommitTrans: no destructor, no rollback
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Database db = Database::Open(path);
  Recordset rs = db.OpenRecordset("Modalite");
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetField("LibelleModalite").AsText(), "kept");
  rs.AddNew();
  rs.SetField("CodeQuestion", 1);
  rs.Update();
  EXPECT_EQ(rs.RecordCount(), 2);
}

TEST(JetCollation, TextKeysCompareWithoutCase) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("c.qes"));
  MakeSurveyTables(db);
  for (const char* n : {"émile", "Zoé", "adam", "Eric", "eve", "Élodie"})
    db.Execute("INSERT INTO Enqueteur (Nom, Prenom) VALUES (?, 'x')", 0, {Value(n)});
  Recordset rs = db.OpenRecordset("Enqueteur");
  rs.SetIndex("Index1");
  std::vector<std::string> names;
  for (; !rs.IsEOF(); rs.MoveNext()) names.push_back(rs.GetField("Nom").AsText());
  EXPECT_EQ(names, (std::vector<std::string>{"adam", "Élodie", "émile", "Eric", "eve", "Zoé"}));
  EXPECT_TRUE(rs.SeekKeys("=", "ERIC", "X"));
  EXPECT_EQ(rs.GetField("Nom").AsText(), "Eric");
  EXPECT_FALSE(rs.SeekKeys("=", "Emile"));  // accents count
  Recordset q = db.OpenRecordset("SELECT Count(*) FROM Enqueteur WHERE Nom = 'ZOÉ'");
  EXPECT_EQ(q.GetField(0).AsLong(), 1);
}

TEST(JetDatabase, TwoProgramsWriteTheSameFileAtOnce) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("both.qes");
  {
    Database db = Database::Create(path);
    MakeSurveyTables(db);
  }
  auto write = [&](int who) {
    Database db = Database::Open(path);
    Recordset rs = db.OpenRecordset("Modalite");
    for (int batch = 0; batch < 8; ++batch) {
      bool inTransaction = batch % 2 == 0;  // counters stay unique with and without one
      if (inTransaction) db.BeginTrans();
      for (int i = 0; i < 25; ++i) {
        rs.AddNew();
        rs.SetField("CodeQuestion", who);
        rs.Update();
      }
      if (inTransaction) db.CommitTrans();
    }
  };
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      write(2);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  write(1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Database db = Database::Open(path);
  Recordset all = db.OpenRecordset("SELECT Count(*), Count(CodeModalite), Max(CodeModalite) FROM Modalite");
  EXPECT_EQ(all.GetField(0).AsLong(), 400);
  EXPECT_EQ(all.GetField(2).AsLong(), 400);  // every row got its own number
  Recordset dup = db.OpenRecordset("SELECT CodeModalite FROM Modalite GROUP BY CodeModalite HAVING Count(*) > 1");
  EXPECT_EQ(dup.RecordCount(), 0);
}

// Values a damaged or foreign file can hold: the walk goes on from the key
// as stored, and a number beyond its field's range is an error naming it.
TEST_F(SurveyDb, WalksGoOnFromTheStoredKeyAndRefuseOutOfRangeNumbers) {
  TableDef t;
  t.name = "Poids";
  t.AddField("Valeur", FieldType::Single, 4);
  t.indexes.push_back(IndexDef("Index1", {{"Valeur"}}));
  db.CreateTable(t);
  for (int i = 0; i < 40; ++i) AddModalite(db, i % 7, i, "m" + std::to_string(i));
  std::string path = db.Path();
  db.Close();
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // 0.1 as a double is not a float: a walk from the float copy would skip.
    std::string sql = "PRAGMA ignore_check_constraints=1;";
    for (int i = 0; i < 25; ++i) sql += "INSERT INTO \"Poids\" VALUES(0.1);";
    sql += "UPDATE \"Modalite\" SET \"OrdreModalite\"=70000+\"CodeModalite\" WHERE \"CodeModalite\"=20;";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  db = Database::Open(path);
  Recordset p = db.OpenRecordset("Poids");
  p.SetIndex("Index1");
  int seen = 0;
  for (p.MoveFirst(); !p.IsEOF() && seen < 1000; p.MoveNext()) ++seen;
  EXPECT_EQ(seen, 25);

  Recordset rs = db.OpenRecordset("Modalite");
  rs.SetIndex("Index1");
  int steps = 0;
  try {
    for (rs.MoveFirst(); !rs.IsEOF() && steps < 1000; rs.MoveNext()) ++steps;
    ADD_FAILURE() << "the walk read the damaged row without an error";
  } catch (const JetError& e) {
    EXPECT_EQ(e.Number(), err::NumericOverflow);
    EXPECT_NE(e.Description().find("Modalite"), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("OrdreModalite"), std::string::npos) << e.Description();
  }
  EXPECT_LT(steps, 40);
}

// A table-type walk reads rows ahead. The rows it holds stay the rows it
// read: after another connection replaces them (same key, new rows), the
// bookmark, Edit and Delete still mean the rows read and leave the new ones
// alone. The field reads that need no call follow every state of the cursor.
TEST_F(SurveyDb, RowsReadAheadStayTheRowsReadAndFieldReadsFollowTheCursor) {
  for (int i = 1; i <= 20; ++i) AddModalite(db, i, 1, "m" + std::to_string(i));
  Database other = Database::Open(db.Path());
  Database third = Database::Open(db.Path());
  auto onThird = [](Database& d) {
    Recordset r = d.OpenRecordset("Modalite");
    r.SetIndex("PrimaryKey");
    r.MoveNext();
    r.MoveNext();
    return r;
  };
  Recordset rs = onThird(db), rt = onThird(third);
  ASSERT_EQ(rs.GetField("CodeModalite").AsLong(), 3);
  const Bookmark read = rs.GetBookmark();
  other.Execute("DELETE FROM Modalite WHERE CodeModalite IN (3, 4)");
  for (int code : {3, 4})
    other.Execute(
        "INSERT INTO Modalite (CodeModalite, CodeQuestion, OrdreModalite, LibelleModalite) "
        "VALUES (?, 0, 1, ?)",
        0, {Value(code), Value("new " + std::to_string(code))});
  EXPECT_EQ(rs.GetBookmark(), read);
  rs.MoveNext();
  EXPECT_EQ(rs.GetField("LibelleModalite").AsText(), "m4");  // as read
  rs.Delete();
  rt.MoveNext();
  EXPECT_EQ(rt.GetField("LibelleModalite").AsText(), "m4");
  rt.Edit();
  rt.SetField("LibelleModalite", "edited");
  rt.Update();
  Recordset check = other.OpenRecordset(
      "SELECT LibelleModalite FROM Modalite WHERE CodeModalite IN (3, 4) "
      "ORDER BY CodeModalite");
  EXPECT_EQ(check.GetField(0).AsText(), "new 3");
  check.MoveNext();
  EXPECT_EQ(check.GetField(0).AsText(), "new 4");
  EXPECT_JET_ERROR(rs.SetBookmark(read), err::RecordDeleted);
  // The function the walks read their rows through is not Jet SQL's.
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT nuv_jet_row(CodeModalite) FROM Modalite"), 3085);

  // The reads through every state of the cursor.
  rs.MoveFirst();
  EXPECT_EQ(rs.GetField(0).AsLong(), 1);
  rs.AddNew();
  EXPECT_GT(rs.GetField("CodeModalite").AsLong(), 20);  // the new row's buffer
  EXPECT_TRUE(rs.GetField("LibelleModalite").IsNull());
  rs.CancelUpdate();
  EXPECT_EQ(rs.GetField(0).AsLong(), 1);
  rs.Delete();
  EXPECT_JET_ERROR(rs.GetField(0), err::RecordDeleted);
  EXPECT_FALSE(rs.IsEOF());
  rs.MoveNext();
  EXPECT_EQ(rs.GetField(0).AsLong(), 2);
  EXPECT_JET_ERROR(rs.GetField(99), err::ItemNotFound);
  EXPECT_JET_ERROR(rs.GetField(-1), err::ItemNotFound);
  rs.MoveLast();
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_JET_ERROR(rs.GetField(0), err::NoCurrentRecord);
  rs.MovePrevious();
  Recordset moved = std::move(rs);
  EXPECT_EQ(moved.GetField("LibelleModalite").AsText(), "m20");
  EXPECT_JET_ERROR(rs.GetField(0), err::ObjectClosed);  // NOLINT(bugprone-use-after-move)
  EXPECT_JET_ERROR(rs.IsEOF(), err::ObjectClosed);      // NOLINT(bugprone-use-after-move)
  db.Close();
  EXPECT_JET_ERROR(moved.GetField(0), err::ObjectClosed);
  EXPECT_JET_ERROR(moved.IsEOF(), err::ObjectClosed);
  moved.Close();
  EXPECT_JET_ERROR(moved.GetField(0), err::ObjectClosed);
}

// A copy whose SQLite index behind a Jet index is gone: the walk's
// statements sort before their limit, and the rows still come whole and in
// the index's order, both ways.
TEST_F(SurveyDb, AWalkOverAnIndexSqliteNoLongerHasReadsEveryRowInOrder) {
  for (int i = 0; i < 40; ++i) AddModalite(db, 40 - i, 1, "m" + std::to_string(i));
  std::string path = db.Path();
  db.Close();
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "DROP INDEX \"Modalite.Index1\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  db = Database::Open(path);
  Recordset rs = db.OpenRecordset("Modalite");
  rs.SetIndex("Index1");
  std::vector<long> up, down;
  for (long q = 1; q <= 40; ++q) up.push_back(q);
  EXPECT_EQ(Column(rs, "CodeQuestion"), up);
  for (rs.MoveLast(); !rs.IsBOF(); rs.MovePrevious()) down.push_back(rs.GetField("CodeQuestion").AsLong());
  EXPECT_EQ(down, std::vector<long>(up.rbegin(), up.rend()));
}

// Inside a transaction the counter is checked against the file once (its
// write lock keeps every other writer out); the next transaction checks
// again, so the numbers follow another connection's rows.
TEST_F(SurveyDb, CountersInsideTransactionsFollowAnotherConnectionsRows) {
  Database other = Database::Open(db.Path());
  Recordset mine = db.OpenRecordset("Modalite");
  for (int round = 0; round < 2; ++round) {
    AddModalite(other, 1, round, "other");
    db.BeginTrans();
    for (int k = 0; k < 2; ++k) {
      mine.AddNew();
      mine.SetField("CodeQuestion", 2);
      mine.SetField("LibelleModalite", "mine");
      mine.Update();
    }
    db.CommitTrans();
  }
  Recordset all = other.OpenRecordset(
      "SELECT CodeModalite, LibelleModalite FROM Modalite ORDER BY CodeModalite");
  std::vector<std::string> seen;
  for (long code = 1; !all.IsEOF(); all.MoveNext(), ++code) {
    EXPECT_EQ(all.GetField(0).AsLong(), code);
    seen.push_back(all.GetField(1).AsText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"other", "mine", "mine", "other", "mine", "mine"}));
}

// Forward-only recordsets over SQL read their rows as the caller moves:
// what is read is the same as a snapshot's, at constant memory.
TEST_F(SurveyDb, ForwardOnlyRecordsetsStepAsTheCallerMoves) {
  db.BeginTrans();
  for (int i = 0; i < 300; ++i) AddModalite(db, i % 3, i, "m" + std::to_string(i));
  db.CommitTrans();
  const char* sql = "SELECT CodeModalite, LibelleModalite FROM Modalite WHERE CodeQuestion = 1 ORDER BY OrdreModalite";
  Recordset snap = db.OpenRecordset(sql, dbOpenSnapshot);
  Recordset fwd = db.OpenRecordset(sql, dbOpenForwardOnly);
  EXPECT_FALSE(fwd.IsBOF());
  EXPECT_EQ(fwd.RecordCount(), 1);  // as Jet: the rows read so far
  long n = 0;
  for (; !fwd.IsEOF(); fwd.MoveNext(), snap.MoveNext(), ++n) {
    ASSERT_FALSE(snap.IsEOF());
    EXPECT_EQ(fwd.GetField(0).AsLong(), snap.GetField(0).AsLong());
    EXPECT_EQ(fwd.GetField("LibelleModalite").AsText(), snap.GetField(1).AsText());
  }
  EXPECT_TRUE(snap.IsEOF());
  EXPECT_EQ(n, 100);
  EXPECT_EQ(fwd.RecordCount(), 100);
  EXPECT_JET_ERROR(fwd.MoveNext(), err::NoCurrentRecord);
  EXPECT_JET_ERROR(fwd.MovePrevious(), err::NotSupported);
  fwd.MoveFirst();  // read again from the start
  EXPECT_EQ(fwd.GetField(0).AsLong(), snap.IsEOF() ? db.OpenRecordset(sql).GetField(0).AsLong() : -1);
  Recordset none = db.OpenRecordset("SELECT * FROM Modalite WHERE CodeQuestion = 99", dbOpenForwardOnly);
  EXPECT_TRUE(none.IsEOF());
  EXPECT_TRUE(none.IsBOF());
  // Finished reading lets other writers in: the statement holds nothing.
  db.Execute("DELETE FROM Modalite WHERE CodeQuestion = 2");
}

namespace {
// What another connection sees of the file's commits.
long DataVersion(sqlite3* raw) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA data_version", -1, &s, nullptr);
  long v = sqlite3_step(s) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(s, 0)) : -1;
  sqlite3_finalize(s);
  return v;
}
}  // namespace

// Outside a transaction AddNew writes nothing and holds no lock; Update
// commits the row with its number once. A number another handle took
// meanwhile is not given twice: the later row gets the next one.
TEST(JetDatabase, AddNewOutsideATransactionCommitsOnceWithItsNumber) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("once.qes");
  Database a = Database::Create(path);
  a.Execute("CREATE TABLE T (Id COUNTER CONSTRAINT PK PRIMARY KEY, Name TEXT(20))", dbFailOnError);
  Database b = Database::Open(path);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  Recordset ra = a.OpenRecordset("T");
  Recordset rb = b.OpenRecordset("SELECT * FROM T", dbOpenDynaset);
  for (int i = 1; i <= 3; ++i) {
    long before = DataVersion(raw);
    ra.AddNew();
    EXPECT_EQ(ra.GetField("Id").AsLong(), i);
    EXPECT_EQ(DataVersion(raw), before) << "AddNew wrote";
    ra.SetField("Name", "a");
    ra.Update();
    EXPECT_NE(DataVersion(raw), before) << "Update did not commit";
  }
  // Both propose 4; the first to commit keeps it.
  ra.AddNew();
  rb.AddNew();
  EXPECT_EQ(ra.GetField("Id").AsLong(), 4);
  EXPECT_EQ(rb.GetField("Id").AsLong(), 4);
  rb.SetField("Name", "b");
  rb.Update();
  ra.SetField("Name", "a");
  ra.Update();
  ra.SetBookmark(ra.LastModified());
  EXPECT_EQ(ra.GetField("Id").AsLong(), 5);
  Recordset dup = a.OpenRecordset("SELECT Id FROM T GROUP BY Id HAVING Count(*) > 1");
  EXPECT_EQ(dup.RecordCount(), 0);
  Recordset all = a.OpenRecordset("SELECT Count(*), Max(Id) FROM T WHERE Name = 'b' OR Id = 5");
  EXPECT_EQ(all.GetField(0).AsLong(), 2);
  // The stored counter went with the rows: a new handle goes on from 6.
  Database c = Database::Open(path);
  Recordset rc = c.OpenRecordset("T");
  rc.AddNew();
  EXPECT_EQ(rc.GetField("Id").AsLong(), 6);
  rc.CancelUpdate();
  sqlite3_close(raw);
}
