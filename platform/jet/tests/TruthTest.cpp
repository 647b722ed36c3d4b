// Jet's truth values (-1 and 0) wherever a comparison or a logical operator
// is used as a value, SQLite's own comparisons where it is a condition, and
// random expressions against a small evaluator of Jet's rules; Format's
// named formats in the user's locale, Hex and Oct.
#include "platform/jet/Internal.h"
#include "platform/jet/tests/JetFixtures.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace jettest;

namespace {

struct Truth : ::testing::Test {
  nuvtest::CTempFolder dir;
  Database db;
  void SetUp() override {
    db = Database::Create(dir.File("truth.qes"));
    db.Execute("CREATE TABLE People (Id LONG CONSTRAINT pk PRIMARY KEY, Age LONG, X LONG)");
    const int rows[][3] = {{1, 25, 1}, {2, 31, 4}, {3, 45, 5}, {4, 30, 3}, {5, 62, 9}};
    for (auto& r : rows)
      db.Execute("INSERT INTO People (Id, Age, X) VALUES (" + std::to_string(r[0]) + ", " + std::to_string(r[1]) +
                 ", " + std::to_string(r[2]) + ")");
    db.Execute("INSERT INTO People (Id, Age, X) VALUES (6, Null, Null)");
  }
  std::string One(const std::string& sql) {
    Recordset rs = db.OpenRecordset(sql);
    if (rs.IsEOF()) return "<none>";
    Value v = rs.GetField(0);
    return v.IsNull() ? "<Null>" : v.ToText(true);
  }
  long Count(const std::string& sql) { return db.OpenRecordset(sql).RecordCount(); }
};

}  // namespace

TEST_F(Truth, ComparisonsAndLogicGiveMinusOneAsValues) {
  struct { const char* expr; const char* want; } cases[] = {
      {"1=1", "-1"},
      {"1=2", "0"},
      {"(2>1)*5", "-5"},
      {"-(3>2)", "1"},
      {"Not 0", "-1"},
      {"Not (1=1)", "0"},
      {"True", "-1"},
      {"(1=1)=True", "-1"},
      {"(1=1) = (2=2)", "-1"},
      {"1 < 2 And 2 < 3", "-1"},
      {"1 > 2 Or 2 > 3", "0"},
      {"True Xor False", "-1"},
      {"True Xor True", "0"},
      {"Null = 1", "<Null>"},
      {"Not Null", "<Null>"},
      {"(Null > 1) * 2", "<Null>"},
      {"Null Is Null", "-1"},
      {"5 Between 1 And 9", "-1"},
      {"3 In (1, 2)", "0"},
      {"'ab' Like 'a*'", "-1"},
      {"(1 < 2) & ''", "-1"},
      {"IIf((2>1)=True,'yes','no')", "yes"},
      {"IIf(2>1,'yes','no')", "yes"},
      {"Switch(1>2, 'a', 2>1, 'b')", "b"},
      {"Abs(1=1)", "1"},
      {"CInt(2>1) + 1", "0"},
  };
  for (auto& c : cases) EXPECT_EQ(One(std::string("SELECT ") + c.expr + " FROM People WHERE Id = 1"), c.want) << c.expr;
  EXPECT_EQ(One("SELECT 1=1"), "-1");
  EXPECT_EQ(One("SELECT (Age > 30) AS Old FROM People WHERE Id = 2"), "-1");
  EXPECT_EQ(One("SELECT -Sum([X]>3) FROM People"), "3");
  EXPECT_EQ(One("SELECT Sum(IIf(X > 3, 1, 0)) FROM People"), "3");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE (Age > 30) = True"), "3");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE (Age > 30) = False"), "2");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE Age > 30 And Not X = 4"), "2");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE Id In (SELECT Id FROM People WHERE (X > 3) = -1)"), "3");
  EXPECT_EQ(One("SELECT Max(Age) FROM People GROUP BY X > 3 HAVING -Sum(X > 3) = 3"), "62");
  EXPECT_EQ(Count("SELECT * FROM People WHERE Age Between 30 And 45 Or X Is Null"), 4);
  // SQLite's own CASE, in the suite's SQL, is left as it stands.
  EXPECT_EQ(One("SELECT CASE WHEN X = 1 THEN 'a' ELSE 'b' END FROM People WHERE Id = 1"), "a");
  db.Execute("UPDATE People SET X = (Age > 40) WHERE Id = 3");
  EXPECT_EQ(One("SELECT X FROM People WHERE Id = 3"), "-1");
  EXPECT_THROW(db.OpenRecordset("SELECT ; FROM People"), JetError);  // refused, not a hang
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT " + std::string(300, '(') + "1" + std::string(300, ')') + " FROM People"),
                   3360);
  EXPECT_EQ(One("SELECT " + std::string(30, '(') + "1=1" + std::string(30, ')') + " FROM People WHERE Id = 1"), "-1");
  Recordset filtered = db.OpenRecordset("People", dbOpenDynaset);
  filtered.SetFilter("(Age > 30) = True");
  filtered.Requery();
  EXPECT_EQ(filtered.RecordCount(), 3);
}

// A plain comparison used as a condition stays SQLite's, so its index serves.
TEST_F(Truth, ConditionsKeepTheirIndexes) {
  db.Execute("CREATE INDEX ByAge ON People (Age)");
  db.Close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir.File("truth.qes").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto plan = [&](const std::string& jet) {
    std::string sql = "EXPLAIN QUERY PLAN " + platform::jet::TranslateJetSql(jet).sql, out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(raw);
    while (st && sqlite3_step(st) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    sqlite3_finalize(st);
    return out;
  };
  for (const char* q : {"SELECT * FROM People WHERE Age = 31", "SELECT * FROM People WHERE Age > 40 AND Age < 50",
                        "SELECT * FROM People WHERE (Age = 31 Or Age = 45) And Not Id = 9",
                        "SELECT p.Id FROM People AS p INNER JOIN People AS q ON p.Age = q.Id WHERE q.Age = 25"})
    EXPECT_NE(plan(q).find("ByAge"), std::string::npos) << q << ": " << plan(q);
  // Used as a value the comparison is Jet's and is no longer an index lookup.
  EXPECT_EQ(plan("SELECT * FROM People WHERE (Age = 31) = True").find("ByAge"), std::string::npos);
  sqlite3_close(raw);
}

// Random expressions of comparisons, Not, And, Or, Xor and arithmetic
// against an evaluator of Jet's rules: truth is -1 or 0, Null spreads except
// where And/Or already know the answer.
namespace {

struct TV {
  bool null = true;
  double n = 0;
};

struct TruthGen {
  std::mt19937 rng;
  struct E { std::string sql; TV v; };
  static TV Num(double d) { return TV{false, d}; }
  static TV Bool(bool b) { return TV{false, b ? -1.0 : 0.0}; }
  E Number(int depth) {
    int r = static_cast<int>(rng() % 6);
    if (depth == 0 || r == 0) {
      int k = static_cast<int>(rng() % 7) - 2;
      return {std::to_string(k), Num(k)};
    }
    if (r == 1) return {"Null", TV{}};
    if (r <= 3) {
      // A truth value as a number.
      E b = Truth(depth - 1);
      return {"(" + b.sql + ")", b.v};
    }
    static const char* const ops[] = {"+", "-", "*"};
    const char* op = ops[rng() % 3];
    E a = Number(depth - 1), c = Number(depth - 1);
    TV v;
    if (!a.v.null && !c.v.null)
      v = Num(*op == '+' ? a.v.n + c.v.n : *op == '-' ? a.v.n - c.v.n : a.v.n * c.v.n);
    return {"(" + a.sql + " " + op + " " + c.sql + ")", v};
  }
  E Truth(int depth) {
    int r = static_cast<int>(rng() % 7);
    if (depth == 0 || r == 0) {
      int k = static_cast<int>(rng() % 3);
      return k == 0 ? E{"True", Bool(true)} : k == 1 ? E{"False", Bool(false)} : E{"Null", TV{}};
    }
    if (r <= 2) {
      static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
      std::string op = ops[rng() % 6];
      E a = Number(depth - 1), b = Number(depth - 1);
      TV v;
      if (!a.v.null && !b.v.null) {
        double x = a.v.n, y = b.v.n;
        v = Bool(op == "=" ? x == y : op == "<>" ? x != y : op == "<" ? x < y : op == ">" ? x > y
                 : op == "<=" ? x <= y : x >= y);
      }
      return {a.sql + " " + op + " " + b.sql, v};
    }
    if (r == 3) {
      E a = Truth(depth - 1);
      TV v = a.v.null ? TV{} : Bool(a.v.n == 0);
      return {"Not (" + a.sql + ")", v};
    }
    static const char* const ops[] = {"And", "Or", "Xor"};
    std::string op = ops[rng() % 3];
    E a = Truth(depth - 1), b = Truth(depth - 1);
    auto t = [](const TV& x) { return !x.null && x.n != 0; };
    auto f = [](const TV& x) { return !x.null && x.n == 0; };
    TV v;
    if (op == "And") v = f(a.v) || f(b.v) ? Bool(false) : a.v.null || b.v.null ? TV{} : Bool(true);
    else if (op == "Or") v = t(a.v) || t(b.v) ? Bool(true) : a.v.null || b.v.null ? TV{} : Bool(false);
    else v = a.v.null || b.v.null ? TV{} : Bool(t(a.v) != t(b.v));
    return {"(" + a.sql + ") " + op + " (" + b.sql + ")", v};
  }
};

}  // namespace

TEST_F(Truth, RandomExpressionsAgreeWithJetsRules) {
  const char* env = std::getenv("NUV_SEEDS");
  int seeds = env ? std::max(1, std::atoi(env)) : 4;
  for (int seed = 1; seed <= seeds; ++seed) {
    TruthGen g{std::mt19937(static_cast<std::uint32_t>(seed))};
    for (int i = 0; i < 120; ++i) {
      bool asNumber = i % 2 == 0;
      auto e = asNumber ? g.Number(4) : g.Truth(4);
      std::string got = One("SELECT " + e.sql + " FROM People WHERE Id = 1");
      std::string want = e.v.null ? "<Null>" : NumberText(e.v.n, 15);
      EXPECT_EQ(got, want) << "seed " << seed << ": " << e.sql;
      if (!asNumber) {
        // The same expression as a condition selects the row exactly when true.
        long rows = Count("SELECT Id FROM People WHERE Id = 1 And (" + e.sql + ")");
        EXPECT_EQ(rows, !e.v.null && e.v.n != 0 ? 1 : 0) << "seed " << seed << ": WHERE " << e.sql;
      }
    }
  }
}

// A saved query of an outside file counts with -Sum(cond) as mdb-export and
// Python count the same rows.
TEST(JetOutsideTruth, SavedQueryCountsLikeMdbExport) {
  std::string path = JetFixture("nwind.mdb");
  if (!std::ifstream(path)) FAIL() << "Jet fixture " << path << " is absent (NUV_SHARED_DIR/fixtures/jet/)";
  if (std::system("command -v mdb-export >/dev/null && command -v python3 >/dev/null") != 0)
    GTEST_SKIP() << "mdb-export or python3 missing";
  Database db = Database::Open(path);
  // "Current Product List" keeps the products not discontinued.
  long ours = db.OpenRecordset("SELECT -Sum([UnitPrice] > 20) FROM Products WHERE ProductID In "
                                 "(SELECT ProductID FROM [Current Product List])").GetField(0).AsLong();
  nuvtest::CTempFolder dir;
  std::string script = dir.File("count.py");
  std::ofstream(script) << "import csv, sys\n"
                           "rows = csv.DictReader(sys.stdin)\n"
                           "print(sum(1 for r in rows if r['Discontinued'] == '0' and float(r['UnitPrice']) > 20))\n";
  std::string cmd = "mdb-export '" + path + "' Products | python3 '" + script + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  long theirs = -1;
  ASSERT_EQ(std::fscanf(p, "%ld", &theirs), 1);
  ::pclose(p);
  EXPECT_GT(theirs, 0);
  EXPECT_EQ(ours, theirs);
}

TEST(JetFormats, NamedFormatsFollowTheLocale) {
  const std::string nb = "\u202f";  // glibc's French group separator
  struct { double v; const char* format; const char* c; std::string fr; } cases[] = {
      {1234.5, "Currency", "$1,234.50", "1" + nb + "234,50 \u20ac"},
      {-1234.5, "Currency", "-$1,234.50", "-1" + nb + "234,50 \u20ac"},
      {0.004, "Currency", "$0.00", "0,00 \u20ac"},
      {1234.5, "Standard", "1,234.50", "1" + nb + "234,50"},
      {-1234567.125, "Standard", "-1,234,567.13", "-1" + nb + "234" + nb + "567,13"},
      {1234.5, "Fixed", "1234.50", "1234,50"},
      {0.5, "Fixed", "0.50", "0,50"},
      {-0.001, "Fixed", "0.00", "0,00"},
      {1234.5, "General Number", "1234.5", "1234,5"},
      {0.125, "Percent", "12.50%", "12,50%"},
      {1234.5, "Scientific", "1.23E+03", "1,23E+03"},
      {-0.00015, "Scientific", "-1.50E-04", "-1,50E-04"},
      {-1, "Yes/No", "Yes", "Oui"},
      {0, "Yes/No", "No", "Non"},
      {5, "True/False", "True", "Vrai"},
      {0, "True/False", "False", "Faux"},
      {-1, "On/Off", "On", "Actif"},
      {0, "on/off", "Off", "Inactif"},
      {1234.5, "#,##0.00", "1,234.50", "1,234.50"},  // a pattern is written as it stands
  };
  const NumberLocale c = NumberLocaleOf("C.UTF-8"), fr = NumberLocaleOf("fr_FR.UTF-8");
  ASSERT_EQ(fr.decimal, ",") << "fr_FR.UTF-8 is not installed";
  for (auto& k : cases) {
    EXPECT_EQ(FormatJetNumber(k.v, k.format, c), k.c) << k.v << " " << k.format;
    EXPECT_EQ(FormatJetNumber(k.v, k.format, fr), k.fr) << k.v << " " << k.format;
  }
}

namespace {

// The first field of a query run in a child whose environment names locale.
std::string InLocale(const std::string& file, const std::string& sql, const char* locale) {
  int out[2];
  if (::pipe(out) != 0) return "<pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::setenv("LC_ALL", locale, 1);
    std::string text;
    try {
      Database db = Database::Open(file);
      text = db.OpenRecordset(sql).GetField(0).ToText(true);
    } catch (const JetError& e) {
      text = "<error " + std::to_string(e.Number()) + ">";
    }
    ssize_t w = ::write(out[1], text.data(), text.size());
    ::_exit(w < 0 ? 1 : 0);
  }
  ::close(out[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return got;
}

}  // namespace

TEST(JetFormats, QueriesFormatInTheUsersLocaleHexAndOct) {
  nuvtest::CTempFolder dir;
  std::string file = dir.File("fmt.qes");
  {
    Database db = Database::Create(file);
    db.Execute("CREATE TABLE One (X DOUBLE)");
    db.Execute("INSERT INTO One (X) VALUES (1234.5)");
    struct { const char* expr; const char* want; } cases[] = {
        {"Hex(255)", "FF"},       {"Hex(-1)", "FFFF"},     {"Hex(-32769)", "FFFF7FFF"}, {"Hex(65536)", "10000"},
        {"Hex(2.5)", "2"},        {"Hex('16')", "10"},     {"Oct(8)", "10"},            {"Oct(-1)", "177777"},
        {"Oct(-40000)", "37777661700"}, {"Hex(Null) Is Null", "-1"}, {"Hex(0)", "0"},
    };
    for (auto& k : cases)
      EXPECT_EQ(db.OpenRecordset(std::string("SELECT ") + k.expr + " FROM One").GetField(0).ToText(true), k.want)
          << k.expr;
    EXPECT_JET_ERROR(db.OpenRecordset("SELECT Hex(3000000000) FROM One").GetField(0), 6);
  }
  const std::string sql = "SELECT Format(X, 'Currency') & '|' & Format(X, 'Standard') & '|' & Format(X > 1, "
                          "'Yes/No') & '|' & Format(Hex(X), 'Fixed') FROM One";
  EXPECT_EQ(InLocale(file, sql, "C.UTF-8"), "$1,234.50|1,234.50|Yes|4D2");
  EXPECT_EQ(InLocale(file, sql, "fr_FR.UTF-8"), "1\u202f234,50 \u20ac|1\u202f234,50|Oui|4D2");
}
