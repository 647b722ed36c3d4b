/*
 * Pins down the layout of .qes files, first in the in-memory table definitions and then in files
 * on disk. The QesSchema tests touch no file: they check column positions, types, indexes and the
 * text forms of names and versions. The QesFile tests run CDBStructure on a path in a temporary
 * folder, and use the Database layer beneath it to inspect a new file or to build an old one. Both
 * halves rest on the same catalogue of table definitions, so a column moved there shows up in the
 * position checks, while a column the store fails to write shows up in the file checks.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace nuv::qes;
using platform::jet::Database;
using platform::jet::FieldType;
using platform::jet::Recordset;

TEST(QesSchema, OlderToolsTablesKeepTheirColumnsInOrder) {
  struct Case {
    const char* table;
    std::size_t count;
    // Zero-based position and expected name. With the count, a spot near the end catches a column
    // inserted or removed earlier: one extra column before "NuvDonnees" would move it from 47 to
    // 48.
    std::vector<std::pair<std::size_t, const char*>> spots;
  } cases[] = {
      {kQuestionnaire,
       48,
       {{0, "OrdreQuestion"},
        {1, "CodeQuestion"},
        {16, "EstSupprime"},
        {45, "IsLevelLink"},
        {46, "AdditionalTables"},
        {47, "NuvDonnees"}}},
      {kModalite, 12, {{0, "CodeModalite"}, {10, "RotationBehaviour"}}},
      {kFiltre, 16, {{0, "CodeFiltre"}, {14, "EstApres"}}},
      {kErrorMessages, 3, {{0, "MessageId"}, {2, "MessageText"}}},
      {kPropriete, 9, {{0, "Cle"}, {8, "Version"}}},
      {kSemiOuverte, 7, {{0, "CodeReponseSO"}, {5, "CodeInto"}}},
      {kEnqueteur, 3, {{1, "Nom"}, {2, "Prenom"}}},
  };
  for (const auto& c : cases) {
    // A null table stops the whole test here, because the lines below dereference it.
    const TableDef* t = FindTable(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    EXPECT_EQ(t->fields.size(), c.count) << c.table;
    for (const auto& [i, name] : c.spots) EXPECT_EQ(t->fields[i].name, name) << c.table;
    const auto* pk = t->FindIndex(kPrimaryKey);
    ASSERT_NE(pk, nullptr);
    EXPECT_FALSE(pk->unique) << c.table;  // the older tools' indexes accept duplicates
  }
  const TableDef* q = FindTable(kQuestionnaire);
  EXPECT_EQ(q->FindField("LibelleCourt")->type, FieldType::Text);
  EXPECT_EQ(q->FindField("LibelleCourt")->size, 50);
  EXPECT_EQ(q->FindField("EstSupprime")->type, FieldType::Integer);
  EXPECT_FALSE(FindTable(kErrorMessages)->FindField("MessageText")->allowZeroLength);
  EXPECT_TRUE(FindTable(kModalite)->FindField("CodeModalite")->IsAutoIncrement());
  const auto* filtre = FindTable(kFiltre)->FindIndex(kIndex1);
  // Has to be an ASSERT: the next line reads the second field, which a shorter index would not
  // have.
  ASSERT_EQ(filtre->fields.size(), 2u);
  EXPECT_TRUE(filtre->fields[1].descending);
}

TEST(QesSchema, ResponseTablesHaveKeysOrdreAndAUniqueKey) {
  TableDef t1 = ResponseTableDef(1, 1);
  std::vector<std::string> names;
  for (const auto& f : t1.fields) names.push_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Cle1", "CodeEnqueteur", "DebutInterview", "FinInterview",
                                      "Seed", "CallId", "IPAddress", "Completed", "LanguageId", "VersionId"}));
  EXPECT_TRUE(t1.fields[0].IsAutoIncrement());
  // Three key columns come first, so Ordre lands at position 3 and the primary key spans three
  // fields. With one key, as in the calls with 1 as second argument, there is no Ordre.
  TableDef t3 = ResponseTableDef(3, 3);
  EXPECT_EQ(t3.name, "NUV Reponse3");
  ASSERT_EQ(t3.fields.size(), 4u);
  EXPECT_EQ(t3.fields[3].name, "Ordre");
  EXPECT_EQ(t3.fields[3].type, FieldType::Integer);
  const auto* pk = t3.FindIndex(kPrimaryKey);
  EXPECT_TRUE(pk->unique && pk->primary);
  EXPECT_EQ(pk->fields.size(), 3u);
  // Only table 1 carries the interview columns; a later table with a single key holds just that
  // key.
  EXPECT_EQ(ResponseTableDef(2, 1).fields.size(), 1u);
}

TEST(QesSchema, NamesAndVersionTexts) {
  EXPECT_EQ(ResponseTableName(12), "NUV Reponse12");
  EXPECT_EQ(KeyName(2), "Cle2");
  EXPECT_EQ(FieldName(-1234, 3), "-1234;3");
  struct Case {
    const char* name;
    bool ok;
    std::int32_t id;
    int k;
  } cases[] = {{"1234;0", true, 1234, 0}, {"-7;12", true, -7, 12}, {"Cle1", false, 0, 0},
               {"12;", false, 0, 0},      {";3", false, 0, 0},     {"1;2;3", false, 0, 0}};
  // A valid name is two numbers around exactly one semicolon, and the first may be negative. The
  // outputs are compared only on success, so their content after a failed parse is left open.
  for (const auto& c : cases) {
    std::int32_t id = 0;
    int k = 0;
    EXPECT_EQ(ParseFieldName(c.name, id, k), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(id, c.id);
      EXPECT_EQ(k, c.k);
    }
  }
  // The number is major * 100 + minor, and the minor part is written without padding: 311 gives
  // "3.11", 200 gives "2.0".
  EXPECT_EQ(VersionText(311), "3.11");
  EXPECT_EQ(VersionText(200), "2.0");
  EXPECT_EQ(VersionText(0), "0.0");
  EXPECT_EQ(ParseVersionText("3.11"), 311);
  EXPECT_EQ(ParseVersionText("5.10"), 510);
  // Text without a dot is not read as a major version: "4" gives 200, not 400.
  EXPECT_EQ(ParseVersionText("4"), 200);
}

TEST(QesFile, CreateDatabaseLaysDownTheCatalogue) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("new.qes");
  {
    // The inner scope destroys the store before the same path is opened directly below.
    CDBStructure store(path);
    ASSERT_TRUE(store.CreateDatabase(510)) << store.GetLastError();
    EXPECT_EQ(store.GetFileVersion(), 510);
    EXPECT_FALSE(store.IsDataInFile());
    EXPECT_EQ(store.GetResponseTableCount(), 0);
  }
  Database db = Database::Open(path, true);
  std::vector<std::string> tables = db.TableNames();
  // Equal counts, together with the existence check on each catalogue table, also rule out extra
  // tables.
  EXPECT_EQ(tables.size(), Catalogue().size());
  for (const auto& t : Catalogue()) {
    ASSERT_TRUE(db.TableExists(t.name)) << t.name;
    TableDef have = db.GetTableDef(t.name);
    ASSERT_EQ(have.fields.size(), t.fields.size()) << t.name;
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      EXPECT_EQ(have.fields[i].name, t.fields[i].name) << t.name;
      EXPECT_EQ(have.fields[i].type, t.fields[i].type) << t.name << "." << t.fields[i].name;
      EXPECT_EQ(have.fields[i].EffectiveSize(), t.fields[i].EffectiveSize())
          << t.name << "." << t.fields[i].name;
    }
    for (const auto& idx : t.indexes)
      EXPECT_NE(have.FindIndex(idx.name), nullptr) << t.name << " " << idx.name;
  }
  // A new file already holds one semi-open row, with code 10.
  Recordset so = db.OpenRecordset(kSemiOuverte);
  so.MoveFirst();
  EXPECT_EQ(so.GetLong("CodeReponseSO", 0), 10);
  EXPECT_EQ(so.GetText("LibelleSO"), "DO NOT DELETE THIS RECORD");
  Recordset p = db.OpenRecordset(kPropriete);
  p.MoveFirst();
  EXPECT_EQ(p.GetText("Version"), "5.10");
  EXPECT_TRUE(p.IsNull("DateModifStructure"));
}

TEST(QesFile, CreateOverAnExistingFileFailsAndKeepsIt) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("there.qes");
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the store tries the path.
  std::ofstream(path) << "keep me";
  CDBStructure store(path);
  EXPECT_FALSE(store.CreateDatabase(510));
  EXPECT_FALSE(store.GetLastError().empty());
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
}

TEST(QesFile, UpgradeAddsMissingTablesAndColumns) {
  nuvtest::CTempFolder dir;
  std::string path = dir.File("old.qes");
  {
    // An older file: the base tables without the later columns, no properties.
    Database db = Database::Create(path);
    // A copy, so cutting the columns leaves the shared catalogue whole. Keeping 24 drops
    // IsLevelLink at position 45; keeping 9 below drops RotationBehaviour at position 10.
    TableDef q = *FindTable(kQuestionnaire);
    q.fields.resize(24);
    db.CreateTable(q);
    TableDef m = *FindTable(kModalite);
    m.fields.resize(9);
    db.CreateTable(m);
  }
  CDBStructure store(path);
  CQuestionnaire qn;
  // The old file has no property table to state its version, so the questionnaire is given one:
  // 3.11.
  qn.m_fileVersionMajor = 3;
  qn.m_fileVersionMinor = 11;
  ASSERT_TRUE(store.MoveToMostRecentVersion(qn)) << store.GetLastError();
  EXPECT_EQ(qn.GetFileVersion(), CQuestionnaire::kNewestFileVersion);
  EXPECT_EQ(store.GetFileVersion(), CQuestionnaire::kNewestFileVersion);
  int type = 0;
  EXPECT_TRUE(store.IsExistingField(kQuestionnaire, "IsLevelLink", type));
  EXPECT_EQ(type, static_cast<int>(FieldType::Boolean));
  EXPECT_TRUE(store.IsExistingField(kModalite, "RotationBehaviour", type));
  // This table was absent altogether, so the upgrade has to create whole tables as well as add
  // columns.
  EXPECT_TRUE(store.IsExistingTable(kEnqueteur));
  EXPECT_FALSE(store.IsExistingField("Nope", "x", type));
}
