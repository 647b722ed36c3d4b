/*
 * Checks that ReadColumns gives, cell for cell, what a Recordset walk over the same rows gives,
 * and that it fails with the expected Jet error numbers. SetUp creates an Answers table with a
 * two-field primary key. Raw then adds rows through a separate SQLite connection, and Walked
 * builds the expected Column that the first test compares with the one read.
 */
#include <sqlite3.h>

#include "platform/jet/Columns.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

using namespace platform::jet;

namespace {

struct ColumnsTest : ::testing::Test {
  nuvtest::CTempFolder dir;
  std::string path;
  Database db;
  void SetUp() override {
    path = dir.File("columns.qes");
    db = Database::Create(path);
    TableDef t;
    t.name = "Answers";
    t.AddField("K1", FieldType::Long, 4);
    t.AddField("K2", FieldType::Long, 4);
    t.AddField("L", FieldType::Long, 4);
    t.AddField("D", FieldType::Double, 8);
    t.AddField("T", FieldType::Text, 50);
    t.AddField("B", FieldType::Boolean, 1);
    t.AddField("I", FieldType::Integer, 2);
    t.indexes.push_back(IndexDef("PrimaryKey", {{"K1"}, {"K2", true}}, true));
    db.CreateTable(t);
  }
  // Rows written behind the layer's back (its checks off), in stored forms an older or damaged file can hold.
  void Raw(const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    const std::string all = "PRAGMA ignore_check_constraints = ON; " + sql;
    const int rc = sqlite3_exec(raw, all.c_str(), nullptr, nullptr, &error);
    // EXPECT and not ASSERT, so that the message is freed and the connection closed after a
    // failure too.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
  }
};

// The cells of `field` as a table-type Recordset gives them under `index`.
Column Walked(Database& db, const std::string& index, const ColumnRequest& r) {
  Column c;
  c.type = r.type;
  Recordset rs = db.OpenRecordset("Answers");
  if (!index.empty()) rs.SetIndex(index);
  c.present = rs.FieldIndex(r.field) >= 0;
  // A field the table lacks ends the loop at once, leaving every list empty.
  for (rs.MoveFirst(); c.present && !rs.IsEOF(); rs.MoveNext()) {
    const Value& v = rs.GetField(r.field);
    c.null.push_back(v.IsNull());
    // A null cell adds an entry to the typed list as well, so position i means the same row in
    // both lists.
    if (r.type == ColumnType::Long) c.longs.push_back(v.ToLong(r.longDefault));
    if (r.type == ColumnType::Double) c.doubles.push_back(v.ToDouble(r.doubleDefault));
    if (r.type == ColumnType::Text) c.texts.push_back(v.ToText());
  }
  return c;
}

}  // namespace

TEST_F(ColumnsTest, EveryFieldReadsAsARecordsetWalkGivesItInEitherOrder) {
  // The rows are out of key order and share K1 values, so K2 has to settle ties. Some cells do not
  // suit their field, such as 12.75 for a Long or 'not a number' for a Double.
  Raw("INSERT INTO \"Answers\" (K1, K2, L, D, T, B, I) VALUES "
      "(2, 1, 7, 1.5, 'x', 1, 3), (1, 1, NULL, NULL, NULL, NULL, NULL), (1, 5, -2, 2, 'long text "
      "here', 0, -4),"
      "(3, 2, 12.75, 'not a number', '', 1, 7), (2, 9, 2147483647, -0.25, 'é', 0, 0), (0, 0, '41', "
      "8, 9, 1, 1)");
  std::vector<ColumnRequest> asked;
  // Eight names in three types make 24 requests, including mismatched ones such as T as a Long.
  // The default -2 is also a real value of L, so only the null list tells the two apart.
  for (const char* f : {"K1", "K2", "L", "D", "T", "B", "I", "Missing"}) {
    asked.push_back({f, ColumnType::Long, -2, 0});
    asked.push_back({f, ColumnType::Double, 0, -1.5});
    asked.push_back({f, ColumnType::Text, 0, 0});
  }
  for (const std::string index : {"PrimaryKey", ""}) {
    SCOPED_TRACE(index);
    const ColumnSet read = ReadColumns(db, "Answers", index, asked);
    ASSERT_EQ(read.rows, 6u);
    ASSERT_EQ(read.columns.size(), asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
      SCOPED_TRACE(asked[i].field + " as " + std::to_string(static_cast<int>(asked[i].type)));
      const Column want = Walked(db, index, asked[i]);
      const Column& got = read.columns[i];
      EXPECT_EQ(got.present, want.present);
      EXPECT_EQ(got.null, want.null);
      EXPECT_EQ(got.longs, want.longs);
      EXPECT_EQ(got.doubles, want.doubles);
      EXPECT_EQ(got.texts, want.texts);
    }
  }
}

TEST_F(ColumnsTest, FailuresAreTheRecordsetOnes) {
  // A value outside its field's range, a missing table or index.
  Raw("INSERT INTO \"Answers\" (K1, K2, L) VALUES (1, 1, 99999999999)");
  // Gives the number of the JetError thrown, or 0 when the read succeeds.
  const auto number = [&](std::string_view table, std::string_view index, const char* field) {
    try {
      ReadColumns(db, table, index, {{field, ColumnType::Long, 0, 0}});
    } catch (const JetError& e) {
      return e.Number();
    }
    return 0;
  };
  EXPECT_EQ(number("Answers", "PrimaryKey", "L"), err::NumericOverflow);
  // The same row reads without error when the oversized field is not asked for.
  EXPECT_EQ(number("Answers", "PrimaryKey", "K1"), 0);
  EXPECT_EQ(number("Nowhere", "", "K1"), err::InputTableNotFound);
  EXPECT_EQ(number("Answers", "NoIndex", "K1"), err::ItemNotFound);
}
