// The condition's three forms: the SQL text shown, the stored list form, and
// the bound query that runs, checked against a table and a plain evaluator.
#include "mailer/sending/Condition.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace postrel;
namespace jet = platform::jet;

namespace {

SConditionRow Cond(std::string field, int type, int op, std::string value) {
  SConditionRow r;
  r.field = std::move(field);
  r.type = std::to_string(type);
  r.op = std::to_string(op);
  r.value = std::move(value);
  r.text = r.field + " " + kOperators[op] + " " + r.value;
  return r;
}

SConditionRow Bond(int index) {
  SConditionRow r;
  r.isBond = true;
  r.op = std::to_string(index);
  r.text = std::string("      ") + kLogicalOperators[index];
  return r;
}

const char* kExample = "City\xC2\xA7" "10\xC2\xA7" "0\xC2\xA7Paris\xC2\xA3" "0\xC2\xA3"
                       "Age\xC2\xA7" "4\xC2\xA7" "2\xC2\xA7" "30\xC2\xA3" "1\xC2\xA3"
                       "Email\xC2\xA7" "10\xC2\xA7" "1\xC2\xA7Null";

ConditionList ExampleList() {
  return {Cond("City", 10, 0, "Paris"), Bond(0), Cond("Age", 4, 2, "30"), Bond(1),
          Cond("Email", 10, 1, "null")};
}

}  // namespace

TEST(ConditionForms, KeywordsAndDelimiters) {
  struct {
    const char* text;
    const char* value;
  } words[] = {{"Null", "Null"}, {"NULL", "Null"}, {"oui", "-1"}, {"Faux", "0"}, {"TRUE", "-1"},
               {"vrai", "-1"},   {"Yes", "-1"},    {"no", "0"},   {"Non", "0"},  {"Nul", ""},
               {" Null", ""},    {"Nullx", ""},    {"", ""},      {"-1", ""}};
  for (const auto& w : words) EXPECT_EQ(GetKeyWordValue(w.text), w.value) << w.text;
  for (int code = 0; code <= 21; ++code) {
    const char* want = code == 8 ? "#" : (code == 10 || code == 12) ? "'" : "";
    EXPECT_EQ(GetDelimiter(code), want) << code;
  }
}

TEST(ConditionForms, SqlTextAsShown) {
  EXPECT_EQ(GetCondition({}), "");
  EXPECT_EQ(GetCryptedCondition({}), "");
  EXPECT_EQ(GetCondition(ExampleList()), " WHERE  [City]='Paris' AND [Age]>30 OR [Email]Is Not Null ");
  struct {
    SConditionRow row;
    const char* piece;
  } cases[] = {
      {Cond("Active", 1, 0, "True"), " WHERE  [Active]= -1 "},
      {Cond("Born", 8, 3, "12/31/1980"), " WHERE  [Born]<#12/31/1980#"},
      {Cond("Email", 10, 0, "Null"), " WHERE  [Email]Is Null "},
      {Cond("Name", 10, 0, "O'Brien"), " WHERE  [Name]='O''Brien'"},
      {Cond("Name", 10, 0, "Oui"), " WHERE  [Name]= -1 "},
      {Cond("Price", 5, 1, "12.5"), " WHERE  [Price]<>12.5"},
      {Cond("Where", 10, 0, "Paris, France"), " WHERE  [Where]='Paris, France'"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCondition({c.row}), c.piece) << c.row.value;
  EXPECT_EQ(GetCondition({Cond("Age", 4, 2, "30"), Bond(0)}), " WHERE  [Age]>30 AND");
}

TEST(ConditionForms, StoredListFormRoundTrips) {
  EXPECT_EQ(GetCryptedCondition(ExampleList()), kExample);
  EXPECT_EQ(GetCryptedCondition({Cond("Name", 10, 0, "O'Brien")}), "Name\xC2\xA7" "10\xC2\xA7" "0\xC2\xA7O'Brien");
  ConditionList back;
  std::string error;
  ASSERT_TRUE(GetDecryptedCondition(kExample, back, error)) << error;
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[4].value, "Null");
  EXPECT_EQ(back[4].text, "Email <> Null");
  EXPECT_TRUE(back[1].isBond);
  EXPECT_EQ(back[3].text, "      OR");
  EXPECT_EQ(GetCryptedCondition(back), kExample);
  EXPECT_EQ(GetCondition(back), GetCondition(ExampleList()));
  // Appended to what the list holds; one condition alone reads as one row.
  ASSERT_TRUE(GetDecryptedCondition("Age\xC2\xA7" "4\xC2\xA7" "2\xC2\xA7" "30", back, error));
  EXPECT_EQ(back.size(), 6u);
  // A comma typed in a Text value is kept as typed.
  ConditionList comma;
  ASSERT_TRUE(GetDecryptedCondition(GetCryptedCondition({Cond("City", 10, 0, "Paris, France")}), comma, error));
  EXPECT_EQ(comma[0].value, "Paris, France");
  // A list ending with a bond keeps its bond.
  ConditionList tail;
  ASSERT_TRUE(GetDecryptedCondition(GetCryptedCondition({Cond("Age", 4, 2, "30"), Bond(1)}), tail, error));
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_TRUE(tail[1].isBond);
}

TEST(ConditionForms, DamagedStoredFormsAppendNothingAndSayWhy) {
  const std::string s = "\xC2\xA7", p = "\xC2\xA3";
  const std::string cases[] = {
      "", "0", p + "0" + p + "A" + s + "4" + s + "0" + s + "1", "A" + s + "4" + s + "0",
      "A" + s + "4" + s + "0" + s + "1" + s + "2", "A" + s + "x" + s + "0" + s + "1",
      "A" + s + "4" + s + "9" + s + "1", "A" + s + "99" + s + "0" + s + "1",
      "A" + s + "4" + s + "-1" + s + "1", s + "4" + s + "0" + s + "1",
      "A" + s + "04" + s + "0" + s + "1", "A" + s + "4" + s + "-0" + s + "1",
      "A" + s + "4" + s + "0" + s + "1" + p + p + "B" + s + "4" + s + "0" + s + "1",
      "A" + s + "4" + s + "0" + s + "1" + p + "2" + p + "B" + s + "4" + s + "0" + s + "1",
      "A" + s + "4" + s + "0" + s + "1" + "B" + s + "4" + s + "0" + s + "1",
      std::string(70000, 'A'),
  };
  for (const std::string& c : cases) {
    ConditionList rows{Cond("Keep", 10, 0, "x")};
    std::string error;
    EXPECT_FALSE(GetDecryptedCondition(c, rows, error)) << c.substr(0, 60);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rows.size(), 1u);
  }
}

namespace {

struct SPerson {
  const char* name;
  const char* city;  // nullptr: Null
  int age;
  bool active;
};

const SPerson kPeople[] = {
    {"ann", "paris", 31, true},   {"bob", "lyon", 25, false},   {"cid", nullptr, 40, true},
    {"dan", "o'brien", 30, false}, {"eve", "paris, nord", 55, true}, {"fay", "lyon", 30, true},
    {"gus", nullptr, 19, false},  {"hal", "paris", 62, false},
};
const char* kCities[] = {"paris", "lyon", "o'brien", "paris, nord", "nowhere", "'; drop table people --"};

// The comparison as Jet evaluates it; Null compares false, which is enough
// without NOT.
bool Holds(const SPerson& p, const SConditionRow& c) {
  int op = std::atoi(c.op.c_str());
  std::string k = GetKeyWordValue(c.value);
  if (c.field == "City") {
    if (k == "Null") return op == 0 ? p.city == nullptr : p.city != nullptr;
    if (!p.city) return false;
    return op == 0 ? c.value == p.city : c.value != p.city;
  }
  if (c.field == "Active") {
    bool v = k == "-1";
    return op == 0 ? p.active == v : p.active != v;
  }
  int v = std::atoi(c.value.c_str());
  switch (op) {
    case 0: return p.age == v;
    case 1: return p.age != v;
    case 2: return p.age > v;
    default: return p.age < v;
  }
}

// AND binds before OR, as in the database.
bool Selected(const SPerson& p, const ConditionList& rows) {
  bool any = false, term = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].isBond) {
      if (rows[i].op == "1") {
        any = any || term;
        term = true;
      }
      continue;
    }
    term = term && Holds(p, rows[i]);
  }
  return any || term;
}

}  // namespace

TEST(ConditionForms, TheBoundQuerySelectsWhatTheConditionSays) {
  std::string dir = platform::files::CreateTempFolder("postrel-cond");
  jet::Database db = jet::Database::Create(dir + "/people.mdb");
  jet::TableDef def;
  def.name = "People";
  def.AddField("Name", jet::FieldType::Text, 20);
  def.AddField("City", jet::FieldType::Text, 40);
  def.AddField("Age", jet::FieldType::Long);
  def.AddField("Active", jet::FieldType::Boolean);
  db.CreateTable(def);
  for (const SPerson& p : kPeople)
    db.Execute("INSERT INTO People (Name, City, Age, Active) VALUES (?, ?, ?, ?)", 0,
               {p.name, p.city ? jet::Value(p.city) : jet::Value::Null(), p.age, jet::Value::Bool(p.active)});
  def = db.GetTableDef("People");

  unsigned seeds = std::getenv("NUV_SEEDS") ? std::strtoul(std::getenv("NUV_SEEDS"), nullptr, 10) : 60;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    ConditionList rows;
    int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      if (i) rows.push_back(Bond(static_cast<int>(rng() % 2)));
      switch (rng() % 3) {
        case 0: {
          bool null = rng() % 4 == 0;
          rows.push_back(Cond("City", 10, static_cast<int>(rng() % 2), null ? "Null" : kCities[rng() % 6]));
          break;
        }
        case 1: rows.push_back(Cond("Age", 4, static_cast<int>(rng() % 4), std::to_string(18 + rng() % 50))); break;
        default: rows.push_back(Cond("Active", 1, static_cast<int>(rng() % 2), rng() % 2 ? "Oui" : "Faux"));
      }
    }
    // What the mail document keeps reads back to the same query.
    ConditionList back;
    std::string error;
    ASSERT_TRUE(GetDecryptedCondition(GetCryptedCondition(rows), back, error)) << "seed " << seed << ": " << error;
    SBoundCondition bound;
    ASSERT_TRUE(BindCondition(back, def, bound, error)) << "seed " << seed << ": " << error;
    long want = 0;
    for (const SPerson& p : kPeople) want += Selected(p, rows);
    jet::Recordset rs = db.OpenRecordset("SELECT Count(*) AS N FROM [People]" + bound.where, jet::dbOpenSnapshot, bound.params);
    EXPECT_EQ(rs.GetField("N").AsLong(), want) << "seed " << seed << ": " << GetCondition(rows);
  }
  EXPECT_EQ(db.OpenRecordset("SELECT Count(*) AS N FROM [People]", jet::dbOpenSnapshot).GetField("N").AsLong(), 8);
  db.Close();
  platform::files::RemoveFolder(dir);
}

TEST(ConditionForms, BindingRefusesWhatTheTableCannotAnswer) {
  jet::TableDef def;
  def.name = "People";
  def.AddField("City", jet::FieldType::Text, 40);
  def.AddField("Age", jet::FieldType::Long);
  def.AddField("Active", jet::FieldType::Boolean);
  def.AddField("Born", jet::FieldType::Date);
  struct {
    ConditionList rows;
    const char* why;
  } cases[] = {
      {{Cond("Town", 10, 0, "x")}, "field not in the table"},
      {{Cond("City] OR 1=1 OR [City", 10, 0, "x")}, "name built to break out"},
      {{Cond("Age", 4, 0, "thirty")}, "not a number"},
      {{Cond("Born", 8, 0, "31/31/1980")}, "not a date"},
      {{Cond("Active", 1, 0, "1")}, "Boolean takes -1 or 0"},
      {{Cond("Age", 4, 2, "Null")}, "Null with >"},
      {{Cond("Age", 4, 0, "3"), Bond(0)}, "ends with a bond"},
      {{Bond(0), Cond("Age", 4, 0, "3")}, "begins with a bond"},
      {{Cond("Age", 4, 0, "3"), Cond("Age", 4, 0, "3")}, "two comparisons without a bond"},
  };
  for (const auto& c : cases) {
    SBoundCondition out;
    std::string error;
    EXPECT_FALSE(BindCondition(c.rows, def, out, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  SBoundCondition out;
  std::string error;
  ASSERT_TRUE(BindCondition({Cond("city", 10, 0, "x'y"), Bond(1), Cond("Born", 8, 3, "12/31/1980")}, def, out, error));
  EXPECT_EQ(out.where, " WHERE [City]=? OR [Born]<?");
  ASSERT_EQ(out.params.size(), 2u);
  EXPECT_EQ(out.params[0].AsText(), "x'y");
  EXPECT_EQ(out.params[1].Type(), jet::VarType::Date);
}
