/*
 * Checks creation, schema and referential rules of a Jet-style database layer against real files
 * on disk. Definitions go in as TableDef, FieldDef and IndexDef objects, and come back through
 * GetTableDef, recordsets or a reopened file, so the comparison is with what was stored. Refusals
 * are matched by error code, often followed by a look at the table to see that the refused call
 * changed nothing. Every test works in its own temporary folder, but the engine's list of open
 * databases is shared by the whole process. Within a test the steps build on each other, so moving
 * one changes what later counts and lookups see.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

using namespace platform::jet;
using namespace jettest;

TEST(JetDatabase, CreateWithLocaleThenReopenAndCreationErrors) {
  nuvtest::CTempFolder dir;
  for (int options : {0, dbVersion30, dbVersion40}) {
    // Each option gets its own file, so db0.mdb, the one made with options 0, is still there for
    // the connection text at the end of the test.
    std::string path = dir.File("db" + std::to_string(options) + ".mdb");
    {
      Database db = Database::Create(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", options);
      EXPECT_TRUE(db.IsOpen());  // CreateDatabase leaves it open (3.121)
      EXPECT_FALSE(db.IsReadOnly());
      db.Close();
      EXPECT_FALSE(db.IsOpen());
    }
    // A second handle reads locale and options from the file itself. It is still open when Create
    // is tried on the same path, so an existing file must be refused rather than overwritten.
    Database db = Database::Open(path);
    EXPECT_EQ(db.Locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
    EXPECT_EQ(db.CreationOptions(), options);
    EXPECT_TRUE(db.TableNames().empty());  // the catalogue stays hidden (15.13)
    EXPECT_JET_ERROR(Database::Create(path), err::DatabaseExists);
  }
  EXPECT_JET_ERROR(Database::Open(dir.File("missing.mdb")), err::FileNotFound);
  // The file exists but its content is plain text, which separates an unrecognised format from a
  // missing file.
  std::ofstream(dir.File("text.mdb")) << "not a database at all, just some text that is long enough";
  EXPECT_JET_ERROR(Database::Open(dir.File("text.mdb")), err::UnrecognizedFormat);
  EXPECT_JET_ERROR(Database::Create(dir.File("no/such/folder/x.mdb")), err::InvalidPath);
  Database viaAdo = Database::OpenConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File("db0.mdb") +
                                             ";Persist Security Info=False");
  EXPECT_TRUE(viaAdo.IsOpen());
}

TEST(JetSchema, FieldsReadBackWithJetTypesSizesOrderAndAttributes) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("s.mdb"));
  TableDef t;
  t.name = "STX Variable";
  t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
  // The size asked for here is 2, yet the field reads back as 1: a Boolean's size comes from its
  // type, not from the caller.
  t.AddField("Flag", FieldType::Boolean, 2);
  t.AddField("B", FieldType::Byte);
  t.AddField("I", FieldType::Integer, 2);
  t.AddField("Money", FieldType::Currency);
  t.AddField("S", FieldType::Single);
  t.AddField("D", FieldType::Double, 8);
  t.AddField("When", FieldType::Date);
  t.AddField("Name", FieldType::Text, 50).allowZeroLength = true;
  // A Text size of 0 asks for the default, which EffectiveSize reports as 255 after reopening.
  t.AddField("Default size", FieldType::Text, 0);
  t.AddField("Notes", FieldType::Memo);
  t.AddField("Blob", FieldType::LongBinary);
  FieldDef& vis = t.AddField("IsVisibleInAnalyse", FieldType::Boolean);
  vis.defaultValue = "-1";
  // Only the primary flag is passed. The index must still read back as unique and required as
  // well, because a primary key implies both.
  t.indexes.push_back(IndexDef("PrimaryKey", {{"Id"}}, true));
  // The second key part is marked descending and the first is left ascending, so a direction lost
  // or applied to the whole index shows up below.
  IndexDef lib("Libelle", {{"Name"}, {"When", true}});
  lib.ignoreNulls = true;
  t.indexes.push_back(lib);
  db.CreateTable(t);
  // Closing before reopening makes the checks read the definition from the file rather than from
  // anything held in memory.
  db.Close();

  Database again = Database::Open(dir.File("s.mdb"));
  TableDef r = again.GetTableDef("stx variable");  // names without case
  EXPECT_EQ(r.name, "STX Variable");
  // Stops the test on a mismatch, since the loop uses one index for r.fields, t.fields and the
  // expected table, which has one entry per field in the order they were added.
  ASSERT_EQ(r.fields.size(), t.fields.size());
  const std::pair<FieldType, int> expected[] = {
      {FieldType::Long, 4}, {FieldType::Boolean, 1}, {FieldType::Byte, 1}, {FieldType::Integer, 2},
      {FieldType::Currency, 8}, {FieldType::Single, 4}, {FieldType::Double, 8}, {FieldType::Date, 8},
      {FieldType::Text, 50}, {FieldType::Text, 255}, {FieldType::Memo, 0}, {FieldType::LongBinary, 0},
      {FieldType::Boolean, 1}};
  for (std::size_t i = 0; i < r.fields.size(); ++i) {
    EXPECT_EQ(r.fields[i].name, t.fields[i].name);
    EXPECT_EQ(r.fields[i].type, expected[i].first) << r.fields[i].name;
    EXPECT_EQ(r.fields[i].EffectiveSize(), expected[i].second) << r.fields[i].name;
    EXPECT_EQ(r.fields[i].ordinal, static_cast<int>(i));
  }
  // Only the auto-increment bit is compared, as the engine may report other attribute bits beside
  // it.
  EXPECT_EQ(r.fields[0].attributes & dbAutoIncrField, dbAutoIncrField);
  EXPECT_TRUE(r.fields[8].allowZeroLength);
  EXPECT_FALSE(r.fields[9].allowZeroLength);  // DAO's default for a created field
  EXPECT_EQ(r.fields[12].defaultValue, "-1");
  ASSERT_EQ(r.indexes.size(), 2u);
  EXPECT_TRUE(r.indexes[0].primary && r.indexes[0].unique && r.indexes[0].required);
  EXPECT_EQ(r.indexes[1].name, "Libelle");
  EXPECT_FALSE(r.indexes[1].primary || r.indexes[1].unique || r.indexes[1].required);
  EXPECT_TRUE(r.indexes[1].ignoreNulls);
  ASSERT_EQ(r.indexes[1].fields.size(), 2u);
  EXPECT_FALSE(r.indexes[1].fields[0].descending);
  EXPECT_TRUE(r.indexes[1].fields[1].descending);
  EXPECT_EQ(again.TableNames(), std::vector<std::string>{"STX Variable"});
  EXPECT_TRUE(again.TableExists("STX VARIABLE"));
  EXPECT_FALSE(again.TableExists("STX Recode"));
  EXPECT_JET_ERROR(again.GetTableDef("STX Recode"), err::ItemNotFound);
}

TEST(JetSchema, EngineRefusals) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("s.mdb"));
  MakeSurveyTables(db);
  TableDef again;
  again.name = "MODALITE";  // a second table of the same name in another case (25.120)
  again.AddField("X", FieldType::Long);
  EXPECT_JET_ERROR(db.CreateTable(again), err::TableExists);
  TableDef twice;
  twice.name = "Twice";
  twice.AddField("A", FieldType::Long);
  // The two names differ only in case, and their types differ too, so the clash must be found by
  // name alone.
  twice.AddField("a", FieldType::Text, 10);
  EXPECT_JET_ERROR(db.CreateTable(twice), err::FieldDefinedTwice);
  // A refused CreateTable must leave no half-made table behind.
  EXPECT_FALSE(db.TableExists("Twice"));
  TableDef bad;
  bad.name = "Bad.Name";
  bad.AddField("A", FieldType::Long);
  EXPECT_JET_ERROR(db.CreateTable(bad), err::InvalidName);
  // 255 fields are accepted, the 256th is refused (34.102, 31.160).
  TableDef wide;
  wide.name = "NUV Reponse1";
  // Names run from "1;1" to "255;1", which also shows that a semicolon and a leading digit are
  // allowed in a field name, unlike the dot refused above.
  for (int i = 0; i < 255; ++i) wide.AddField(std::to_string(i + 1) + ";1", FieldType::Double);
  db.CreateTable(wide);
  EXPECT_JET_ERROR(db.AddField("NUV Reponse1", FieldDef("256;1", FieldType::Double)), err::TooManyFields);
  // The definition already holds 255 fields, so one more makes 256. The new table name keeps
  // TableExists from being the reason for the refusal.
  wide.name = "NUV Reponse2";
  wide.AddField("256;1", FieldType::Double);
  EXPECT_JET_ERROR(db.CreateTable(wide), err::TooManyFields);
  // The table already has CodeQuestion, so field names clash without regard to case, as table
  // names do.
  EXPECT_JET_ERROR(db.AddField("Modalite", FieldDef("codequestion", FieldType::Long)), err::FieldExists);
  EXPECT_JET_ERROR(db.DeleteField("Modalite", "OrdreModalite"), err::FieldInIndex);
  EXPECT_JET_ERROR(db.DeleteField("Modalite", "Nothing"), err::ItemNotFound);
  // A missing table and a missing field give different codes: InputTableNotFound here,
  // ItemNotFound on the line above.
  EXPECT_JET_ERROR(db.AddField("Nothing", FieldDef("X", FieldType::Long)), err::InputTableNotFound);
}

TEST(JetSchema, AddAndDeleteFieldsOnTablesWithRows) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("s.mdb"));
  MakeSurveyTables(db);
  AddModalite(db, 1, 1, "Oui");
  AddModalite(db, 1, 2, "Non");
  // "adds it to the table at once"; "its existing records hold Null in it" (25.120).
  db.AddField("Modalite", FieldDef("IsLevelLink", FieldType::Boolean));
  FieldDef withDefault("Poids", FieldType::Double);
  withDefault.defaultValue = "1";
  db.AddField("Modalite", withDefault);
  Recordset rs = db.OpenRecordset("Modalite");
  EXPECT_TRUE(rs.GetField("IsLevelLink").IsNull());
  EXPECT_TRUE(rs.GetField("Poids").IsNull());  // Jet leaves existing rows Null
  rs.AddNew();
  // Read between AddNew and Update, so the default must already be in the pending row before it is
  // saved.
  EXPECT_EQ(rs.GetField("Poids").AsDouble(), 1.0);  // new rows get the default
  rs.SetField("CodeQuestion", 2);
  rs.Update();
  rs.Close();
  db.DeleteField("Modalite", "IsLevelLink");
  TableDef def = db.GetTableDef("Modalite");
  EXPECT_EQ(def.FindField("IsLevelLink"), nullptr);
  // New fields go at the end, so with IsLevelLink gone Poids is still the last one.
  EXPECT_EQ(def.fields.back().name, "Poids");
  Recordset all = db.OpenRecordset("SELECT * FROM Modalite ORDER BY CodeModalite");
  // Two rows from the fixture helper plus the one added through the recordset make 3; dropping a
  // field must not lose any.
  EXPECT_EQ(all.RecordCount(), 3);
  EXPECT_EQ(all.GetField("LibelleModalite").AsText(), "Oui");
  // 31.161: a field deleted and appended again with another type.
  db.DeleteField("Modalite", "Poids");
  db.AddField("Modalite", FieldDef("Poids", FieldType::Text, 10));
  EXPECT_EQ(db.GetTableDef("Modalite").FindField("Poids")->type, FieldType::Text);
  // Changing a type (Alter Column ... Memo) keeps the data.
  FieldDef memo("LibelleModalite", FieldType::Memo);
  memo.allowZeroLength = true;
  db.AlterField("Modalite", memo);
  Recordset again = db.OpenRecordset("SELECT LibelleModalite FROM Modalite WHERE CodeQuestion=1 ORDER BY OrdreModalite");
  EXPECT_EQ(again.GetField(0).AsText(), "Oui");
  EXPECT_EQ(db.GetTableDef("Modalite").FindField("LibelleModalite")->type, FieldType::Memo);
  db.DeleteTable("Modalite");
  EXPECT_FALSE(db.TableExists("Modalite"));
}

// Fields added together to a filled table (the copy past a few) end as the
// same table as fields added one by one: the rows and their ids, the order of
// the fields, the new fields Null, defaults for new rows, the indexes and the
// fields' rules; a name taken or the 256th field refuses all of them.
TEST(JetSchema, FieldsAddedTogetherEqualFieldsAddedOneByOne) {
  nuvtest::CTempFolder dir;
  std::vector<FieldDef> added;
  // Even numbers become Text and odd ones Long. N3 and N5 are thus both Long, and only N3 has a
  // default, which gives the later insert one field of each kind to check.
  for (int i = 0; i < 12; ++i) added.emplace_back("N" + std::to_string(i), i % 2 ? FieldType::Long : FieldType::Text, 5);
  added[3].defaultValue = "7";
  std::vector<std::string> dumps;
  for (const bool together : {false, true}) {
    SCOPED_TRACE(together);
    Database db = Database::Create(dir.File(together ? "together.mdb" : "apart.mdb"));
    MakeSurveyTables(db);
    // CodeQuestion cycles through 1, 2 and 3 while i keeps the order values distinct. No row uses
    // 9, so the later WHERE CodeQuestion = 9 finds only the inserted row.
    for (int i = 0; i < 40; ++i) AddModalite(db, 1 + i % 3, i, "r" + std::to_string(i));
    if (together) {
      db.AddFields("Modalite", added);
    } else {
      for (const FieldDef& f : added) db.AddField("Modalite", f);
    }
    const TableDef def = db.GetTableDef("Modalite");
    // The dump flattens field names and types in order, index names with a star for the primary
    // one, and every row's values, so one string comparison covers them all.
    std::string dump;
    for (const FieldDef& f : def.fields) dump += f.name + ":" + std::to_string(static_cast<int>(f.type)) + " ";
    for (const IndexDef& x : def.indexes) dump += x.name + (x.primary ? "*" : "") + " ";
    Recordset all = db.OpenRecordset("SELECT * FROM Modalite ORDER BY CodeModalite");
    for (; !all.IsEOF(); all.MoveNext()) {
      dump += "\n";
      for (const FieldDef& f : def.fields) dump += all.GetField(f.name).ToText(true) + "|";
    }
    all.Close();
    // Saved before the INSERT below, so the dumps hold only the rows that were there when the
    // fields were added.
    dumps.push_back(dump);
    db.Execute("INSERT INTO Modalite (CodeQuestion, OrdreModalite) VALUES (9, 1)");
    Recordset fresh = db.OpenRecordset("SELECT N3, N5 FROM Modalite WHERE CodeQuestion = 9");
    EXPECT_EQ(fresh.GetField("N3").AsLong(), 7);
    EXPECT_TRUE(fresh.GetField("N5").IsNull());
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  // The table as SQLite keeps it, its fields' checks and collations, read
  // by the stock shell: the same in both files.
  const auto schema = [&](const char* file) {
    const std::string out = dir.File(std::string(file) + ".sql");
    const std::string cmd = "sqlite3 '" + dir.File(file) + "' \"SELECT sql FROM sqlite_master WHERE tbl_name = 'Modalite' ORDER BY name\" > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string sql(std::istreambuf_iterator<char>(in), {});
    // SQLite writes a column it adds after ", ", one it creates after ",".
    for (std::size_t at; (at = sql.find(", \"")) != std::string::npos;) sql.erase(at + 1, 1);
    return sql;
  };
  const std::string apart = schema("apart.mdb");
  // Proves that the type check is really in the text; without it, two schemas that both lacked the
  // rule would compare equal below.
  EXPECT_NE(apart.find("typeof(\"N11\")<>'text'"), std::string::npos) << apart;
  EXPECT_EQ(schema("together.mdb"), apart);
  Database db = Database::Open(dir.File("together.mdb"));
  const std::size_t before = db.GetTableDef("Modalite").fields.size();
  std::vector<FieldDef> again = added;
  again.back().name = "n0";
  EXPECT_JET_ERROR(db.AddFields("Modalite", again), err::FieldExists);
  std::vector<FieldDef> many;
  // Builds 256 - before fields, so the total is exactly one over the limit. With 20 fields
  // present, i runs from 20 to 255, adding 236 to reach 256.
  for (std::size_t i = before; i <= 255; ++i) many.emplace_back("W" + std::to_string(i), FieldType::Double);
  EXPECT_JET_ERROR(db.AddFields("Modalite", many), err::TooManyFields);
  // Neither refused call may leave some of its fields behind, though most of the second list would
  // have fitted.
  EXPECT_EQ(db.GetTableDef("Modalite").fields.size(), before);
}

TEST(JetSchema, UniqueIndexesAndRelationsAreEnforced) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("c.vad"));
  MakeCampaignTables(db);
  db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (1, 1, 'W1')");
  db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (2, 2, 'W2')");
  // "Two Waves rows with the same WaveOrder are refused in a newly created file" (3.120).
  EXPECT_JET_ERROR(
      db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (3, 1, 'W3')", dbFailOnError),
      err::DuplicateKey);
  EXPECT_JET_ERROR(
      db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (1, 9, 'W1b')", dbFailOnError),
      err::DuplicateKey);
  // A required index refuses Null keys.
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Waves (WaveID, Name) VALUES (4, 'W4')", dbFailOnError),
                   err::IndexNull);
  db.Execute("INSERT INTO Volumes (VolumeID, WaveID, [Order]) VALUES (10, 1, 1)");
  db.Execute("INSERT INTO Volumes (VolumeID, WaveID, [Order]) VALUES (20, 2, 1)");
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Volumes (VolumeID, WaveID, [Order]) VALUES (30, 99, 1)",
                              dbFailOnError),
                   err::RelatedRecordRequired);
  // "A Questions row whose AppearanceVolumeID names no volume is refused ..., a Null AppearanceVolumeID is accepted".
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Questions (QuestionID, VolumeID, AppearanceVolumeID, "
                              "Name) VALUES (100, 10, 77, 'Q')",
                              dbFailOnError),
                   err::RelatedRecordRequired);
  db.Execute("INSERT INTO Questions (QuestionID, VolumeID, AppearanceVolumeID, Name) VALUES (100, 10, Null, 'Q1')");
  // Question 101 belongs to volume 10 but appears in volume 20, while 200 is tied to 20 both ways.
  // Deleting wave 2 must reach both, through different relations.
  db.Execute("INSERT INTO Questions (QuestionID, VolumeID, AppearanceVolumeID, Name) VALUES (101, 10, 20, 'Q2')");
  db.Execute("INSERT INTO Questions (QuestionID, VolumeID, AppearanceVolumeID, Name) VALUES (200, 20, 20, 'Q3')");
  try {
    db.Execute("INSERT INTO Volumes (VolumeID, WaveID, [Order]) VALUES (31, 98, 1)");
  } catch (const JetError& e) {
    EXPECT_EQ(e.Description(), "You cannot add or change a record because a related record is required in table 'Waves'.");
  }
  // "Deleting a Waves row removes the volumes of that wave and every question ... that depends on them".
  EXPECT_EQ(db.Execute("DELETE FROM Waves WHERE WaveID=2"), 1);
  Recordset q = db.OpenRecordset("SELECT QuestionID FROM Questions ORDER BY QuestionID");
  EXPECT_EQ(q.RecordCount(), 1);  // 101 appeared in volume 20 and went with it
  EXPECT_EQ(q.GetField(0).AsLong(), 100);
  auto rels = db.Relations();
  ASSERT_EQ(rels.size(), 3u);
  EXPECT_EQ(rels[0].attributes, dbRelationDeleteCascade);
  // An upgraded file's IndexWaveOrder is not unique: duplicates then pass (3.122).
  db.DeleteIndex("Waves", "IndexWaveOrder");
  IndexDef plain("IndexWaveOrder", {{"WaveOrder"}});
  plain.required = true;
  db.CreateIndex("Waves", plain);
  // Wave 1 still holds WaveOrder 1, so this insert succeeds only because the rebuilt index allows
  // duplicates.
  db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (5, 1, 'W5')");
  EXPECT_FALSE(db.GetTableDef("Waves").FindIndex("IndexWaveOrder")->unique);
  // A relation without cascade refuses to delete a parent with children.
  TableDef cap;
  cap.name = "Question_Captions";
  cap.AddField("QuestionID", FieldType::Long);
  cap.AddField("Caption", FieldType::Memo);
  db.CreateTable(cap);
  db.Execute("INSERT INTO Question_Captions VALUES (100, 'x')");
  // Attributes of 0 leave out the delete cascade, so the caption row now blocks deletion of
  // question 100. The relation also keeps the child table itself from being deleted.
  db.CreateRelation({"Questions_Question_Captions", "Questions", "Question_Captions", {{"QuestionID", "QuestionID"}}, 0});
  EXPECT_JET_ERROR(db.Execute("DELETE FROM Questions WHERE QuestionID=100", dbFailOnError),
                   err::RelatedRecordsExist);
  EXPECT_JET_ERROR(db.DeleteTable("Question_Captions"), 3303);
}

// ADO connection texts: Mode by its value, Jet, ACE and the Access driver
// open the named file, other providers fail naming themselves, errors carry
// the provider's source.
TEST(JetDatabase, ConnectionTextsOpenAsAdoReadsThem) {
  nuvtest::CTempFolder dir;
  // The name contains a semicolon and a space. The connection text must honour the quotes around
  // it, or the value would end at "conn".
  std::string path = dir.File("conn; odd.qes");
  { Database::Create(path).Close(); }
  // Numeric and named modes must agree: 1 acts as Read and 16 as Share Deny None. In the combined
  // form Read still decides, and with no Mode at all the file opens for writing.
  struct { std::string text; bool readOnly; } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";Mode=Read", true},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";Mode=Share Deny None", false},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";Mode=1", true},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";Mode=16", false},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source='" + path + "';Mode=Read|Share Deny None", true},
      {"Provider=Microsoft.ACE.OLEDB.16.0;Data Source='" + path + "';Mode=ReadWrite", false},
      {"Driver={Microsoft Access Driver (*.mdb, *.accdb)};Dbq=\"" + path + "\";", false},
  };
  for (auto& c : cases) {
    Database db = Database::OpenConnection(c.text);
    EXPECT_EQ(db.IsReadOnly(), c.readOnly) << c.text;
    // The path must come back whole and without its quotes, whether these were single or double.
    EXPECT_EQ(db.Path(), path) << c.text;
  }
  try {
    Database::OpenConnection("Provider=OraOLEDB.Oracle;Data Source=server;User ID=x");
    // Reached only if nothing was thrown; without it the test would pass when the provider is
    // wrongly accepted.
    ADD_FAILURE() << "another provider opened";
  } catch (const JetError& e) {
    EXPECT_EQ(e.Number(), 3706);
    EXPECT_NE(e.Description().find("OraOLEDB.Oracle"), std::string::npos) << e.Description();
  }
  try {
    Database::OpenConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.File("missing.mdb"));
    ADD_FAILURE() << "a missing file opened";
  } catch (const JetError& e) {
    EXPECT_EQ(e.Source(), "Microsoft JET Database Engine");
  }
}

// The engine's workspace lists what the program has open and closes it all,
// recordsets included.
TEST(JetDatabase, TheEnginesWorkspaceClosesEveryOpenDatabase) {
  nuvtest::CTempFolder dir;
  // Clears databases left open elsewhere in the process, which would otherwise upset the count of
  // 2 and the positions checked below.
  Engine::CloseAll();
  Database a = Database::Create(dir.File("a.qes"));
  Database b = Database::Create(dir.File("b.qes"));
  b.Execute("CREATE TABLE T (N LONG)");
  Recordset rs = b.OpenRecordset("T");
  // The transaction is left open on purpose, so that CloseAll has uncommitted work to deal with.
  a.BeginTrans();
  a.Execute("CREATE TABLE Pending (N LONG)");
  auto open = Engine::Databases();
  ASSERT_EQ(open.size(), 2u);
  // The list follows the order in which the databases were opened.
  EXPECT_EQ(open[0].Path(), a.Path());
  EXPECT_EQ(open[1].Path(), b.Path());
  Engine::CloseAll();
  // The local handles were never closed directly, so they must see the closing done through the
  // engine.
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
  EXPECT_TRUE(Engine::Databases().empty());
  // The recordset object outlives its database, and using it must give an error rather than touch
  // closed data.
  EXPECT_JET_ERROR(rs.MoveFirst(), err::ObjectClosed);
  Database again = Database::Open(dir.File("a.qes"));
  EXPECT_FALSE(again.TableExists("Pending"));  // rolled back at close
}
