// Prepared statements: a statement whose values go through BindField writes
// rows that break no field rule, without SQLite checking them again; every
// other statement of the connection keeps SQLite's checks.
#include "platform/jet/Statement.h"
#include "platform/jet/tests/JetFixtures.h"

#include <sqlite3.h>

#include <string>
#include <vector>

using namespace platform::jet;

namespace {

TableDef RulesTable() {
  TableDef t;
  t.name = "Rules";
  t.AddField("Id", FieldType::Long, 4);
  t.AddField("Small", FieldType::Integer, 2);
  t.AddField("Code", FieldType::Long, 4);
  t.AddField("Word", FieldType::Text, 5);
  t.AddField("Note", FieldType::Memo);  // zero length not allowed
  t.AddField("Free", FieldType::Memo).allowZeroLength = true;
  return t;
}

bool IgnoringChecks(Database& db) {
  Statement st(db, "PRAGMA ignore_check_constraints");
  return st.Step() && st.Column(0, FieldType::Long).ToLong(0) != 0;
}

}  // namespace

TEST(JetStatement, RulesCheckedByBindFieldMatchSqlitesChecks) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("rules.qes"), dbLangGeneral);
  TableDef def = RulesTable();
  db.CreateTable(def);
  std::string sql = "INSERT INTO " + Statement::QuotedTable(db, "Rules") + " VALUES(?,?,?,?,?,?)";
  Statement checked(db, sql);
  Statement trusted(db, sql, Statement::Rules::checkedByBindField);
  EXPECT_FALSE(IgnoringChecks(db));
  struct Case {
    const char* name;
    std::vector<Value> row;  // Small, Code, Word, Note, Free
    int error;               // 0: written
  } cases[] = {
      {"in range", {Value::Long(7), Value::Long(-2), Value::Text("abc"), Value::Text("n"), Value::Text("")}, 0},
      {"a number as text", {Value::Text("12"), Value::Text("-3"), Value::Long(5), Value::Text("n"), Value()}, 0},
      {"Integer overflow", {Value::Long(40000), Value::Long(1), Value(), Value(), Value()}, err::NumericOverflow},
      {"Long overflow", {Value(), Value::Double(3e9), Value(), Value(), Value()}, err::NumericOverflow},
      {"text into a number", {Value(), Value::Text("abc"), Value(), Value(), Value()}, err::ConversionError},
      {"text too long", {Value(), Value(), Value::Text("abcdef"), Value(), Value()}, err::TooSmallField},
      {"zero length refused", {Value(), Value(), Value(), Value::Text(""), Value()}, err::ZeroLength},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (Statement* st : {&checked, &trusted}) {
      auto run = [&] {
        st->BindLong(1, ++id);
        for (std::size_t k = 0; k < c.row.size(); ++k)
          st->BindField(static_cast<int>(k + 2), def.fields[k + 1], c.row[k]);
        st->Step();
      };
      if (c.error) {
        EXPECT_JET_ERROR(run(), c.error);
      } else {
        run();
      }
      st->Reset();
    }
  }
  // Both wrote the same rows.
  Recordset rs = db.OpenRecordset("SELECT Small, Code, Word, Note, Free FROM Rules ORDER BY Id", dbOpenSnapshot);
  std::vector<std::string> rows;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    std::string r;
    for (int k = 0; k < 5; ++k) r += rs.GetField(k).ToText(true) + "|";
    rows.push_back(r);
  }
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(rows[2], rows[3]);
  // The trusted statement leaves the rules to BindField: a value bound past
  // it is not checked again (the checked one refuses it).
  checked.BindLong(1, 50);
  checked.BindText(3, "abc");
  EXPECT_THROW(checked.Step(), JetError);
  checked.Reset();
  trusted.BindLong(1, 51);
  trusted.BindText(3, "abc");
  EXPECT_FALSE(trusted.Step());
  trusted.Reset();
  db.Execute("DELETE FROM Rules WHERE Id=51", dbFailOnError);
  // The connection's other writes keep SQLite's checks.
  EXPECT_FALSE(IgnoringChecks(db));
  EXPECT_JET_ERROR(db.Execute("INSERT INTO Rules (Id, Code) VALUES (99, 'abc')", dbFailOnError),
                   err::ConversionError);
  Statement raw(db, "INSERT INTO " + Statement::QuotedTable(db, "Rules") + "(Id, Small) VALUES(?, ?)");
  raw.BindLong(1, 100);
  raw.BindLong(2, 70000);
  EXPECT_THROW(raw.Step(), JetError);
}

// A row a statement inserts takes the counter's number as AddNew would, and
// tells it back as Update does.
TEST(JetStatement, CountersTakenForAStatementFollowAddNew) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("counter.qes"), dbLangGeneral);
  TableDef t;
  t.name = "C";
  t.AddField("Id", FieldType::Long, 4, dbAutoIncrField);
  t.AddField("V", FieldType::Long, 4);
  db.CreateTable(t);
  auto addNew = [&](int v) {
    Recordset rs = db.OpenRecordset("C", dbOpenTable);
    rs.AddNew();
    rs.SetField("V", Value::Long(v));
    std::int32_t id = rs.GetLong("Id", 0);
    rs.Update();
    return id;
  };
  EXPECT_EQ(addNew(1), 1);
  EXPECT_JET_ERROR(Statement::TakeCounter(db, "C"), err::CommitWithoutBegin);
  Statement insert(db, "INSERT INTO " + Statement::QuotedTable(db, "C") + " VALUES(?, ?)",
                   Statement::Rules::checkedByBindField);
  auto write = [&](std::int32_t id) {
    insert.BindField(1, t.fields[0], Value::Long(id));
    insert.BindField(2, t.fields[1], Value::Long(2));
    insert.Step();
    insert.Reset();
    Statement::NoteCounter(db, "C", id);
  };
  db.BeginTrans();
  std::int32_t n = Statement::TakeCounter(db, "C");
  EXPECT_EQ(n, 2);
  write(n);
  EXPECT_EQ(addNew(3), 3);
  // A number named by the caller moves the counter past it.
  write(10);
  EXPECT_EQ(Statement::TakeCounter(db, "C"), 11);
  db.Rollback();
  // Rolled-back numbers are not given again in the session.
  EXPECT_EQ(addNew(4), 12);
}

// The typed column readers give what Column gives, or decline.
TEST(JetStatement, TypedColumnReadersAgreeWithColumn) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("typed.qes"), dbLangGeneral);
  // Raw binds of every stored form, read back as fields of each type.
  const std::vector<Value> forms = {Value(), Value::Long(-2), Value::Long(2147483647), Value::Double(3e9),
                                    Value::Double(2.5), Value::Double(45400.5), Value::Text("12"),
                                    Value::Text(""), Value::Text("abc")};
  Statement select(db, "SELECT ?, ?, ?, ?");
  const FieldType types[] = {FieldType::Long, FieldType::Double, FieldType::Date, FieldType::Text};
  int taken = 0;
  for (std::size_t f = 0; f < forms.size(); ++f) {
    for (int c = 1; c <= 4; ++c) select.Bind(c, forms[f]);
    ASSERT_TRUE(select.Step());
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE("form " + std::to_string(f) + ", column " + std::to_string(c));
      std::int32_t n = 0;
      double d = 0;
      std::string text = "old";
      if (types[c] == FieldType::Long && select.ColumnLong(c, n)) {
        ++taken;
        Value v = select.Column(c, types[c]);
        EXPECT_EQ(v.Type(), VarType::I4);
        EXPECT_EQ(v.ToLong(0), n);
      }
      if ((types[c] == FieldType::Double || types[c] == FieldType::Date) && select.ColumnDouble(c, d)) {
        ++taken;
        Value v = select.Column(c, types[c]);
        EXPECT_NE(v.Type(), VarType::Text);
        EXPECT_EQ(v.ToDouble(-1), d);
      }
      if (types[c] == FieldType::Text && select.ColumnText(c, text)) {
        ++taken;
        Value v = select.Column(c, types[c]);
        EXPECT_EQ(v.Type(), VarType::Text);
        EXPECT_EQ(v.ToText(), text);
      }
      if (select.IsNull(c)) {
        EXPECT_FALSE(select.ColumnLong(c, n) || select.ColumnDouble(c, d) || select.ColumnText(c, text));
      }
    }
    select.Reset();
  }
  // Longs: -2 and INT32_MAX (3e9, 2.5 and texts declined); numbers: the five
  // numeric forms as Double and as Date; texts: the three texts.
  EXPECT_EQ(taken, 2 + 10 + 3);
}
