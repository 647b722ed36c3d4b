// Jet's truth values (-1 and 0) wherever a comparison or a logical operator
// is used as a value, SQLite's own comparisons where it is a condition, and
// random expressions against a small evaluator of Jet's rules; Format's
// named formats in the user's locale, Hex and Oct.
#include "platform/jet/Internal.h"
#include "platform/jet/tests/JetFixtures.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

using namespace jettest;

namespace {

// Each test gets its own folder and a fresh table whose rows sit on both sides of the limits the
// queries use: Age > 30 and X > 3 both hold for Ids 2, 3 and 5, while Id 4 has exactly 30 and 3.
// The expected counts below are worked out from these six rows, so a change to one row means going
// through those counts again.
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
    // The row of Nulls is neither true nor false in a comparison. That is why the rows where (Age
    // > 30) is True and those where it is False come to 3 and 2, not to 6 together.
    db.Execute("INSERT INTO People (Id, Age, X) VALUES (6, Null, Null)");
  }
  // Returns the first field of the first row as text, with separate marks for no row and for a
  // Null, so that neither can be mistaken for an empty text in a comparison with an expected
  // string.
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
  // The arithmetic cases show that truth really is the number -1: (2>1)*5 is -5, -(3>2) is 1, and
  // CInt(2>1) + 1 is 0. With a truth of 1 they would give 5, -1 and 2. The Null cases check that
  // an unknown comparison stays Null through Not and through a product.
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
  // Three rows have X > 3, so the sum is -3 and the minus sign makes it a count. Sum skips the
  // Null of Id 6.
  EXPECT_EQ(One("SELECT -Sum([X]>3) FROM People"), "3");
  EXPECT_EQ(One("SELECT Sum(IIf(X > 3, 1, 0)) FROM People"), "3");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE (Age > 30) = True"), "3");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE (Age > 30) = False"), "2");
  // Age > 30 holds for Ids 2, 3 and 5. Id 2 has X = 4 and drops out, which leaves 2. Not must
  // therefore take in the whole comparison X = 4 and not X alone.
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE Age > 30 And Not X = 4"), "2");
  EXPECT_EQ(One("SELECT Count(*) FROM People WHERE Id In (SELECT Id FROM People WHERE (X > 3) = -1)"), "3");
  // Grouping by the comparison gives three groups: true (Ids 2, 3, 5), false (1, 4) and Null (6).
  // Only the first has a -Sum of 3, and its highest Age is 62.
  EXPECT_EQ(One("SELECT Max(Age) FROM People GROUP BY X > 3 HAVING -Sum(X > 3) = 3"), "62");
  // Ages 31, 45 and 30 lie in the range, both ends included, and the Null row comes in by its X,
  // which makes 4.
  EXPECT_EQ(Count("SELECT * FROM People WHERE Age Between 30 And 45 Or X Is Null"), 4);
  // SQLite's own CASE, in the suite's SQL, is left as it stands.
  EXPECT_EQ(One("SELECT CASE WHEN X = 1 THEN 'a' ELSE 'b' END FROM People WHERE Id = 1"), "a");
  // This changes X for Id 3 from 5 to -1, since its Age is 45. Checks that count X > 3 on the
  // original rows have to stand before it; the filter check further down uses Age alone.
  db.Execute("UPDATE People SET X = (Age > 40) WHERE Id = 3");
  EXPECT_EQ(One("SELECT X FROM People WHERE Id = 3"), "-1");
  EXPECT_THROW(db.OpenRecordset("SELECT ; FROM People"), JetError);  // refused, not a hang
  // Nesting has a limit that ends in a Jet error: 300 brackets give 3360, while the 30 of the next
  // check still translate and run.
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
  // The index has to exist before the database is closed, because the plans are read through a
  // separate read-only SQLite handle on the same file.
  db.Execute("CREATE INDEX ByAge ON People (Age)");
  db.Close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir.File("truth.qes").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // Translates Jet SQL, asks SQLite for its plan and joins the detail column of the plan's rows
  // into one text to search. If the statement does not prepare, st stays null and the result is
  // empty. The check on prepare matters then, because an empty plan would satisfy the last test
  // here, which looks for the absence of ByAge.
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

// Random expressions of comparisons (of numbers and of texts), Not, And, Or,
// Xor and arithmetic against an evaluator of Jet's rules: truth is -1 or 0, Null spreads except
// where And/Or already know the answer.
namespace {

// A value of Jet's evaluator. TV{} is Null, and n means something only when null is false.
struct TV {
  bool null = true;
  double n = 0;
};

// Declared ahead because the generator uses both, while their definitions stand further down with
// the text tests, in the same unnamed namespace.
int JetCompare(const std::string& a, const std::string& b);
const std::vector<std::string>& Words();

// Number and Truth call each other to build a random expression, and each returns the SQL together
// with the value Jet should give it, so no second parser is needed. Depth falls by one at each
// call and depth 0 gives a leaf, which ends the recursion. Operands are drawn in separate
// declarators, one after the other. As arguments of a single call their order would be
// unspecified, and a seed could then give different expressions under different compilers.
struct TruthGen {
  std::mt19937 rng;
  // A text: a word of the fixture, upper-cased (the rule ignores case) or joined to another.
  std::pair<std::string, std::string> Text() {
    // The words hold no apostrophe, so they can be put between quotes as they are. A new word with
    // one would break the generated SQL.
    const auto& w = Words();
    const std::string& a = w[rng() % w.size()];
    switch (rng() % 3) {
      case 0: return {"'" + a + "'", a};
      case 1: return {"UCase('" + a + "')", a};
      default: {
        const std::string& b = w[rng() % w.size()];
        return {"('" + a + "' & '" + b + "')", a + b};
      }
    }
  }
  struct E { std::string sql; TV v; };
  static TV Num(double d) { return TV{false, d}; }
  static TV Bool(bool b) { return TV{false, b ? -1.0 : 0.0}; }
  // Draws 0 to 5: 0 gives a literal, 1 Null, 2 and 3 a truth value used as a number, 4 and 5 an
  // arithmetic operation. Compound results are put in brackets, so a caller can join them to an
  // operator without regard to precedence.
  E Number(int depth) {
    int r = static_cast<int>(rng() % 6);
    if (depth == 0 || r == 0) {
      // Literals run from -2 to 4. Products at depth 4 therefore stay within 4 to the 16th, or
      // 4294967296, which a double holds exactly, so the evaluator adds no rounding of its own.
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
    // One Null operand is enough to leave v Null, even in Null * 0. The spaces put around the
    // operator below are needed too: 1 minus -2 written without them would be 1--2, and SQL reads
    // -- as the start of a comment.
    E a = Number(depth - 1), c = Number(depth - 1);
    TV v;
    if (!a.v.null && !c.v.null)
      v = Num(*op == '+' ? a.v.n + c.v.n : *op == '-' ? a.v.n - c.v.n : a.v.n * c.v.n);
    return {"(" + a.sql + " " + op + " " + c.sql + ")", v};
  }
  // Draws 0 to 6: 0 gives a constant, 1 and 2 a comparison, 3 Not, 4 to 6 And, Or or Xor. Unlike
  // Number it returns its text without outer brackets, so whoever puts the result inside a larger
  // expression must add them, as the callers here do.
  E Truth(int depth) {
    int r = static_cast<int>(rng() % 7);
    if (depth == 0 || r == 0) {
      int k = static_cast<int>(rng() % 3);
      return k == 0 ? E{"True", Bool(true)} : k == 1 ? E{"False", Bool(false)} : E{"Null", TV{}};
    }
    if (r <= 2) {
      static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
      std::string op = ops[rng() % 6];
      // Half of the comparisons are between texts. Text never yields Null, so their result is
      // always true or false and comes straight from the sign of JetCompare.
      if (rng() % 2) {
        auto [x, xs] = Text();
        auto [y, ys] = Text();
        const int c = JetCompare(xs, ys);
        return {x + " " + op + " " + y, Bool(op == "=" ? c == 0 : op == "<>" ? c != 0 : op == "<" ? c < 0
                                             : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0)};
      }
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
      // Not of a Null stays Null. Otherwise the value is -1 or 0, so the test against 0 turns one
      // into the other.
      TV v = a.v.null ? TV{} : Bool(a.v.n == 0);
      return {"Not (" + a.sql + ")", v};
    }
    static const char* const ops[] = {"And", "Or", "Xor"};
    std::string op = ops[rng() % 3];
    E a = Truth(depth - 1), b = Truth(depth - 1);
    // Both t and f are false for a Null, which gives the three-valued logic below its order. The
    // deciding operand is looked for first: False And Null is False and True Or Null is True. Only
    // then does a Null make the result Null. Xor has no deciding operand, so one Null is enough.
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
  // NUV_SEEDS asks for a longer run. Text that is no number reads as 0 and is raised to 1, so the
  // loop runs at least one seed. Each seed starts its own generator, so the seed number in a
  // failure message is enough to produce the same expressions again.
  int seeds = env ? std::max(1, std::atoi(env)) : 4;
  for (int seed = 1; seed <= seeds; ++seed) {
    TruthGen g{std::mt19937(static_cast<std::uint32_t>(seed))};
    for (int i = 0; i < 120; ++i) {
      bool asNumber = i % 2 == 0;
      auto e = asNumber ? g.Number(4) : g.Truth(4);
      std::string got = One("SELECT " + e.sql + " FROM People WHERE Id = 1");
      std::string want = e.v.null ? "<Null>" : NumberText(e.v.n, 15);
      EXPECT_EQ(got, want) << "seed " << seed << ": " << e.sql;
      // Only the odd turns, which made a truth value, are tried as conditions as well. A Null
      // there must select no row, just as False does, although the two differ as values in the
      // check above.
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
  // An absent fixture fails the test, while absent tools only skip it: the database belongs to the
  // test's own data, mdb-export and python3 to the machine.
  if (!std::ifstream(path)) FAIL() << "Jet fixture " << path << " is absent (NUV_SHARED_DIR/fixtures/jet/)";
  if (std::system("command -v mdb-export >/dev/null && command -v python3 >/dev/null") != 0)
    GTEST_SKIP() << "mdb-export or python3 missing";
  Database db = Database::Open(path);
  // "Current Product List" keeps the products not discontinued.
  long ours = db.OpenRecordset("SELECT -Sum([UnitPrice] > 20) FROM Products WHERE ProductID In "
                                 "(SELECT ProductID FROM [Current Product List])").GetField(0).AsLong();
  nuvtest::CTempFolder dir;
  std::string script = dir.File("count.py");
  // The stream is a temporary, so it is flushed and closed at the end of this statement. The
  // script is thus complete on disk before the shell command below starts Python. A named stream
  // would still be open at that point.
  std::ofstream(script) << "import csv, sys\n"
                           "rows = csv.DictReader(sys.stdin)\n"
                           "print(sum(1 for r in rows if r['Discontinued'] == '0' and float(r['UnitPrice']) > 20))\n";
  std::string cmd = "mdb-export '" + path + "' Products | python3 '" + script + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  // Starts at -1 so that a count never read cannot pass for a real one. The later check for more
  // than 0 keeps two empty results from agreeing with each other.
  long theirs = -1;
  ASSERT_EQ(std::fscanf(p, "%ld", &theirs), 1);
  ::pclose(p);
  EXPECT_GT(theirs, 0);
  EXPECT_EQ(ours, theirs);
}

// Text comparisons in Sum(IIf(...)) and Choose over a saved query of an
// outside file count what mdb-export's rows give in Python (case aside).
TEST(JetOutsideTruth, TextCountsAndChooseLikeMdbExport) {
  std::string path = JetFixture("nwind.mdb");
  if (!std::ifstream(path)) FAIL() << "Jet fixture " << path << " is absent (NUV_SHARED_DIR/fixtures/jet/)";
  if (std::system("command -v mdb-export >/dev/null && command -v python3 >/dev/null") != 0)
    GTEST_SKIP() << "mdb-export or python3 missing";
  Database db = Database::Open(path);
  // Three counts in one query. The second sums 10 for the product named CHAI and 1 for each other
  // row, so it equals the row count plus 9 for each match and shows both that Choose picked the
  // right branch and how often. The literals differ in case from one another on purpose; the
  // Python side lowers its texts before comparing.
  Recordset rs = db.OpenRecordset(
      "SELECT Sum(IIf(p.[ProductName] >= 'm', 1, 0)), Sum(Choose(IIf(p.ProductName = 'CHAI', 1, 2), 10, 1)), "
      "Sum(IIf(p.QuantityPerUnit Like '*BOXES*', 1, 0)) FROM [Current Product List] AS c INNER JOIN Products AS p "
      "ON c.ProductID = p.ProductID");
  const std::string ours = rs.GetField(0).ToText(true) + " " + rs.GetField(1).ToText(true) + " " +
                           rs.GetField(2).ToText(true);
  long french = db.OpenRecordset("SELECT Sum(IIf([Country] = 'FRANCE', 1, 0)) FROM Customers").GetField(0).AsLong();
  nuvtest::CTempFolder dir;
  std::string script = dir.File("count.py");
  std::ofstream(script) << "import csv, sys\n"
                           "rows = [r for r in csv.DictReader(sys.stdin) if r['Discontinued'] == '0']\n"
                           "m = sum(1 for r in rows if r['ProductName'].lower() >= 'm')\n"
                           "c = sum(10 if r['ProductName'].lower() == 'chai' else 1 for r in rows)\n"
                           "b = sum(1 for r in rows if 'boxes' in r['QuantityPerUnit'].lower())\n"
                           "print(m, c, b)\n";
  // Runs a shell command and returns its output without the line end. If the pipe cannot be opened
  // the result is empty, which cannot equal either expected text, since both hold at least a digit
  // or a space.
  auto run = [](const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  };
  EXPECT_EQ(ours, run("mdb-export '" + path + "' Products | python3 '" + script + "'"));
  std::ofstream(dir.File("fr.py")) << "import csv, sys\n"
                                      "print(sum(1 for r in csv.DictReader(sys.stdin) if r['Country'].lower() == 'france'))\n";
  EXPECT_EQ(std::to_string(french), run("mdb-export '" + path + "' Customers | python3 '" + dir.File("fr.py") + "'"));
  EXPECT_GT(french, 0);
}

TEST(JetFormats, NamedFormatsFollowTheLocale) {
  const std::string nb = "\u202f";  // glibc's French group separator
  // Each row gives a value, a format and the text expected in the C and in the French locale.
  // Several rows are there for an edge: -0.001 as Fixed rounds to zero and must lose its minus
  // sign, -1234567.125 rounds its half away from zero to .13, -1234567.5 likewise to 568, and
  // "on/off" shows that a format's name is matched whatever its case.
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
      // A pattern's "," and "." are the locale's separators.
      {1234.5, "#,##0.00", "1,234.50", "1" + nb + "234,50"},
      {-1234567.5, "#,##0", "-1,234,568", "-1" + nb + "234" + nb + "568"},
      {0.25, "0.000", "0.250", "0,250"},
      {0.125, "0.0%", "12.5%", "12,5%"},
  };
  const NumberLocale c = NumberLocaleOf("C.UTF-8"), fr = NumberLocaleOf("fr_FR.UTF-8");
  // Stops here when the French locale cannot be loaded, so that the cause is reported once instead
  // of as a mismatch in each row.
  ASSERT_EQ(fr.decimal, ",") << "fr_FR.UTF-8 is not installed";
  for (auto& k : cases) {
    EXPECT_EQ(FormatJetNumber(k.v, k.format, c), k.c) << k.v << " " << k.format;
    EXPECT_EQ(FormatJetNumber(k.v, k.format, fr), k.fr) << k.v << " " << k.format;
  }
}

TEST(JetFormats, NamedDateFormatsFollowTheLocale) {
  const double at = MakeDate(2026, 12, 30, 14, 5, 9).days;
  const double day = MakeDate(2026, 12, 30).days;
  // General Date leaves out the part that is absent: a whole number of days shows the date alone,
  // and 0.5, noon on day zero, shows the time alone. Medium Time has AM or PM in the C locale but
  // 24 hours in the French one, where the expected text is the same as for Short Time.
  struct { double v; const char* format; const char* c; const char* fr; } cases[] = {
      {at, "General Date", "12/30/2026 14:05:09", "30/12/2026 14:05:09"},
      {day, "General Date", "12/30/2026", "30/12/2026"},
      {0.5, "General Date", "12:00:00", "12:00:00"},
      {at, "Long Date", "Wednesday, December 30, 2026", "mercredi 30 d\u00e9cembre 2026"},
      {at, "Medium Date", "30-Dec-26", "30-d\u00e9c.-26"},
      {at, "Short Date", "12/30/2026", "30/12/2026"},
      {at, "long time", "14:05:09", "14:05:09"},
      {at, "Medium Time", "02:05 PM", "14:05"},
      {at, "Short Time", "14:05", "14:05"},
      {at, "ddd d mmm", "Wed 30 Dec", "mer. 30 d\u00e9c."},
  };
  const NumberLocale c = NumberLocaleOf("C.UTF-8"), fr = NumberLocaleOf("fr_FR.UTF-8");
  ASSERT_TRUE(fr.dayFirst) << "fr_FR.UTF-8 is not installed";
  for (auto& k : cases) {
    EXPECT_EQ(FormatJetDate(k.v, k.format, c), k.c) << k.format;
    EXPECT_EQ(FormatJetDate(k.v, k.format, fr), k.fr) << k.format;
  }
}

namespace {

// The first field of a query run in a child whose environment names locale.
std::string InLocale(const std::string& file, const std::string& sql, const char* locale) {
  // The child changes LC_ALL for itself before it opens the database, so the test process keeps
  // its own environment. It sends the text back through this pipe and leaves by _exit, since a
  // plain return would let it carry on with the rest of the test program as a second copy.
  int out[2];
  if (::pipe(out) != 0) return "<pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::setenv("LC_ALL", locale, 1);
    std::string text;
    // A Jet error is sent back as text, so it shows up in the parent's comparison with its number
    // instead of ending the child without a word.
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
  // Reads until end of file, which comes only because the parent has closed its own writing end
  // above. Waiting for the child happens after the reading: a child blocked on a full pipe would
  // never exit if it were waited for first.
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
    // The inner block closes this connection before InLocale forks, as an open SQLite connection
    // must not be carried across a fork.
    Database db = Database::Create(file);
    db.Execute("CREATE TABLE One (X DOUBLE)");
    db.Execute("INSERT INTO One (X) VALUES (1234.5)");
    // Negative numbers show the width used: -1 fits 16 bits and gives FFFF, -32769 does not and
    // gives the 32-bit FFFF7FFF. Oct follows the same split with -1 and -40000. The fraction in
    // Hex(2.5) goes to 2, and a text that holds a number is converted first.
    struct { const char* expr; const char* want; } cases[] = {
        {"Hex(255)", "FF"},       {"Hex(-1)", "FFFF"},     {"Hex(-32769)", "FFFF7FFF"}, {"Hex(65536)", "10000"},
        {"Hex(2.5)", "2"},        {"Hex('16')", "10"},     {"Oct(8)", "10"},            {"Oct(-1)", "177777"},
        {"Oct(-40000)", "37777661700"}, {"Hex(Null) Is Null", "-1"}, {"Hex(0)", "0"},
    };
    for (auto& k : cases)
      EXPECT_EQ(db.OpenRecordset(std::string("SELECT ") + k.expr + " FROM One").GetField(0).ToText(true), k.want)
          << k.expr;
    // 3000000000 is beyond 2147483647, the largest Long, so the call ends in an overflow error and
    // not in a longer hexadecimal text.
    EXPECT_JET_ERROR(db.OpenRecordset("SELECT Hex(3000000000) FROM One").GetField(0), 6);
  }
  // The last part formats the text Hex returns: 1234.5 becomes 1234, which is 4D2. As that is not
  // a number, Fixed leaves it alone, so it must read the same in both locales.
  const std::string sql = "SELECT Format(X, 'Currency') & '|' & Format(X, 'Standard') & '|' & Format(X > 1, "
                          "'Yes/No') & '|' & Format(Hex(X), 'Fixed') FROM One";
  EXPECT_EQ(InLocale(file, sql, "C.UTF-8"), "$1,234.50|1,234.50|Yes|4D2");
  EXPECT_EQ(InLocale(file, sql, "fr_FR.UTF-8"), "1\u202f234,50 \u20ac|1\u202f234,50|Oui|4D2");
  // The date literals are month first whatever the locale; only the formatted result changes. Read
  // day first, 12/30 would not be a date at all.
  const std::string dates = "SELECT Format(#12/30/2026 14:05:09#, 'Long Date') & '|' & Format(#12/30/2026#, 'Short "
                            "Date') & '|' & Format(X, '#,##0.00') FROM One";
  EXPECT_EQ(InLocale(file, dates, "C.UTF-8"), "Wednesday, December 30, 2026|12/30/2026|1,234.50");
  EXPECT_EQ(InLocale(file, dates, "fr_FR.UTF-8"), "mercredi 30 d\u00e9cembre 2026|30/12/2026|1\u202f234,50");
}

// --- text comparisons ----------------------------------------------------------
// Jet's rule for text: case ignored, an accented letter (or a ligature) sorts
// with its letter and after it on a tie. Every place a comparison stands (a
// condition, IIf, Switch, Choose, CASE, an aggregate, the select list) gives
// the same truth, under the C and the French locale.
namespace {

// The evaluator: each character of the fixture as (letter, case-free form).
struct Letter { unsigned base, folded; };

// First folds the character to its small form, then looks up the plain letter it sorts with. For
// example 0xC9 becomes 0xE9 and gives base e with folded 0xE9, while a plain E gives e for both. A
// character outside the groups is its own base. 0xD7 is left out of the Latin-1 step because it is
// the multiplication sign and has no case.
Letter Classify(unsigned c) {
  if (c >= 'A' && c <= 'Z') c += 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 32;  // Latin-1 capitals
  if (c == 0x152) c = 0x153;                         // OE
  if (c == 0x178) c = 0xFF;                          // Y diaeresis
  // Latin Extended-A's case pairs: capital first, the small letter after it.
  const bool evenCapital = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  // The two ranges differ in which of a pair is the capital. 0x141 is odd and in this range, so it
  // moves to 0x142. 0x152 and 0x178 have already been changed above: the first is now odd and
  // stays put, the second has left these ranges.
  const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((evenCapital && c % 2 == 0) || (oddCapital && c % 2 == 1)) ++c;
  static const std::pair<const char*, char> groups[] = {
      {"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5\u00e6", 'a'}, {"\u00e7", 'c'},
      {"\u00e8\u00e9\u00ea\u00eb", 'e'}, {"\u00ec\u00ed\u00ee\u00ef", 'i'}, {"\u00f1", 'n'},
      {"\u00f2\u00f3\u00f4\u00f5\u00f6\u00f8\u0153", 'o'}, {"\u00f9\u00fa\u00fb\u00fc", 'u'},
      {"\u00fd\u00ff", 'y'}};
  std::string utf8;
  platform::jet::AppendUtf8(utf8, c);
  // Searching for the character's bytes in the group's bytes cannot match halfway: in UTF-8 a lead
  // byte never occurs inside another character.
  for (auto& [letters, base] : groups)
    if (std::string(letters).find(utf8) != std::string::npos) return {static_cast<unsigned>(base), c};
  return {c, c};
}

// Decodes UTF-8 by hand and expects it well formed. The lead byte gives the number of bytes that
// follow, and the mask keeps its payload: for C3 89, extra is 1, C3 & 1F is 3, and 3 shifted by
// six bits with 9 added gives 0xC9.
std::vector<Letter> Letters(const std::string& s) {
  std::vector<Letter> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra ? c & (0x3F >> extra) : c;
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(Classify(cp));
    i += 1 + extra;
  }
  return out;
}

// Compares in three steps, and the order matters: base letters, then length, then accents. So e
// sorts before its accented form, which still sorts before f, and a longer text comes after its
// own beginning whatever the accents. A ligature counts as one letter with base o or a: the word
// spelled with the oe ligature therefore has u second and sorts after oeuvre, not equal to it.
int JetCompare(const std::string& a, const std::string& b) {
  auto x = Letters(a), y = Letters(b);
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (x[i].base != y[i].base) return x[i].base < y[i].base ? -1 : 1;
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i].folded != y[i].folded) return x[i].folded < y[i].folded ? -1 : 1;
  return 0;
}

// Turns the sign of a comparison into the truth of an operator. What is not one of the first five
// is taken as >=, so callers must pass only the six operators.
bool Holds(const std::string& op, int c) {
  return op == "=" ? c == 0 : op == "<>" ? c != 0 : op == "<" ? c < 0 : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0;
}

// The position of a word counts: the tests store word i under Id i + 1. The list is static, so
// references and pointers to its words stay valid for the whole run.
const std::vector<std::string>& Words() {
  static const std::vector<std::string> w = {
      "\u00e9cole", "\u00c9COLE", "Ecole", "ecole", "Paris", "PARIS", "\u0153uvre", "\u0152UVRE", "oeuvre",
      "\u00e6ther", "Z\u00e8bre", "zebre", "\u00c5ngstr\u00f6m", "", "a"};
  return w;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(JetTextRule, EveryPlaceOfAComparisonAgreesWithJetsRule) {
  nuvtest::CTempFolder dir;
  const std::string file = dir.File("words.qes");
  {
    Database db = Database::Create(file);
    db.Execute("CREATE TABLE W (Id LONG CONSTRAINT pk PRIMARY KEY, S TEXT(50))");
    for (std::size_t i = 0; i < Words().size(); ++i)
      db.Execute("INSERT INTO W (Id, S) VALUES (" + std::to_string(i + 1) + ", " + Quoted(Words()[i]) + ")");
    db.Execute("INSERT INTO W (Id, S) VALUES (99, Null)");
  }
  // One comparison twice over: as SQL with S for the row's text, and as a function that says
  // whether it must hold. The function gets a null pointer for the row whose S is Null.
  struct Cmp { std::string sql; std::function<bool(const std::string*)> holds; };
  std::vector<Cmp> cmps;
  // Adds two comparisons for each operator and literal, one with the field on the left and one
  // with it on the right inside an expression. The functions capture by copy because op and lit
  // are often temporaries that are gone once this call returns.
  auto field = [&](const std::string& op, const std::string& lit) {
    cmps.push_back({"S " + op + " " + Quoted(lit),
                    [=](const std::string* s) { return s && Holds(op, JetCompare(*s, lit)); }});
    // & takes a Null as "".
    cmps.push_back({Quoted(lit) + " " + op + " S & ''",
                    [=](const std::string* s) { return Holds(op, JetCompare(lit, s ? *s : "")); }});
  };
  // Six operators by eight literals, two comparisons each, make 96. With the nine added below
  // there are 105, each tried in seven places and two aggregates, so each locale has to return 945
  // lines.
  for (const char* op : {"=", "<>", "<", ">", "<=", ">="})
    for (const char* lit : {"\u00c9COLE", "Z", "\u00e9", "paris", "\u0152uvre", "e", "", "\u00e6THER"}) field(op, lit);
  // Neither side depends on the row, so the comparison must hold for all rows or for none, the
  // Null row included.
  auto literal = [&](const std::string& a, const std::string& op, const std::string& b) {
    const bool v = Holds(op, JetCompare(a, b));
    cmps.push_back({Quoted(a) + " " + op + " " + Quoted(b), [=](const std::string*) { return v; }});
  };
  literal("a", "=", "A");
  literal("\u00e9", "=", "\u00c9");
  literal("e", "<", "\u00e9");
  literal("\u00e9", "<", "f");
  literal("\u0152", "=", "\u0153");
  literal("\u00c9cole", ">", "ecole");
  cmps.push_back({"S Between 'e' And 'f'",
                  [](const std::string* s) { return s && JetCompare(*s, "e") >= 0 && JetCompare(*s, "f") <= 0; }});
  cmps.push_back({"S In ('PARIS', '\u00c9cole')", [](const std::string* s) {
                    return s && (JetCompare(*s, "PARIS") == 0 || JetCompare(*s, "\u00c9cole") == 0);
                  }});
  cmps.push_back({"UCase(S) = '\u00e9cole'", [](const std::string* s) { return s && JetCompare(*s, "\u00e9cole") == 0; }});

  // Each place, as a query whose rows are the ids where the comparison holds.
  const std::vector<std::pair<const char*, std::string>> places = {
      {"condition", "SELECT Id FROM W WHERE @ ORDER BY Id"},
      {"IIf", "SELECT Id FROM (SELECT Id, IIf(@, 1, 0) AS v FROM W) WHERE v = 1 ORDER BY Id"},
      {"Switch", "SELECT Id FROM (SELECT Id, Switch(@, 'y', True, 'n') AS v FROM W) WHERE v = 'y' ORDER BY Id"},
      {"Choose", "SELECT Id FROM (SELECT Id, Choose(IIf(@, 1, 2), 7, 8) AS v FROM W) WHERE v = 7 ORDER BY Id"},
      {"CASE", "SELECT Id FROM (SELECT Id, CASE WHEN @ THEN 1 ELSE 0 END AS v FROM W) WHERE v = 1 ORDER BY Id"},
      {"value", "SELECT Id FROM (SELECT Id, (@) AS v FROM W) WHERE v = -1 ORDER BY Id"},
      {"HAVING", "SELECT Id FROM W GROUP BY Id, S HAVING @ ORDER BY Id"},
  };
  std::string script;  // one line a query, its ids, then the aggregates
  std::vector<std::string> want;
  for (const Cmp& c : cmps) {
    std::string ids;
    long n = 0;
    // The index goes one past the last word to stand for the Null row, Id 99. As 99 is above the
    // other Ids, the list comes out in the order that ORDER BY Id gives.
    for (std::size_t i = 0; i <= Words().size(); ++i) {
      const bool isNull = i == Words().size();
      if (c.holds(isNull ? nullptr : &Words()[i])) ids += std::to_string(isNull ? 99 : i + 1) + " ", ++n;
    }
    for (auto& [name, q] : places) want.push_back(std::string(name) + " " + c.sql + ": " + ids);
    want.push_back("Sum(IIf) " + c.sql + ": " + std::to_string(n));
    want.push_back("-Sum " + c.sql + ": " + std::to_string(n));
  }
  // Runs all the queries in a child under the given locale and returns its output line by line, in
  // the order in which want was filled. The two loops must stay in step, as the lines are compared
  // by position.
  auto run = [&](const char* locale) {
    std::vector<std::string> got;
    int out[2];
    if (::pipe(out) != 0) return got;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(out[0]);
      ::setenv("LC_ALL", locale, 1);
      std::string text;
      // The first Jet error ends the queries and becomes the last line. The lines before it are
      // kept, and the count check in the parent prints that last line, which tells what went
      // wrong.
      try {
        Database db = Database::Open(file);
        // Puts the comparison in place of each @ and looks again from the start. The comparison
        // itself must therefore hold no @, or the loop would never end.
        auto fill = [](std::string q, const std::string& c) {
          for (std::size_t at; (at = q.find('@')) != std::string::npos;) q.replace(at, 1, c);
          return q;
        };
        for (const Cmp& c : cmps) {
          for (auto& [name, q] : places) {
            std::string ids;
            for (Recordset rs = db.OpenRecordset(fill(q, c.sql)); !rs.IsEOF(); rs.MoveNext())
              ids += rs.GetField(0).ToText(true) + " ";
            text += std::string(name) + " " + c.sql + ": " + ids + "\n";
          }
          text += "Sum(IIf) " + c.sql + ": " +
                  db.OpenRecordset(fill("SELECT Sum(IIf(@, 1, 0)) FROM W", c.sql)).GetField(0).ToText(true) + "\n";
          // Sum gives Null when it meets nothing but Nulls. That is written as 0 here because the
          // expected count n is 0 in such a case.
          Value neg = db.OpenRecordset(fill("SELECT -Sum(@) FROM W", c.sql)).GetField(0);
          text += "-Sum " + c.sql + ": " + (neg.IsNull() ? "0" : neg.ToText(true)) + "\n";
        }
      } catch (const JetError& e) {
        text += "<error " + std::to_string(e.Number()) + " " + e.Description() + ">\n";
      }
      // A pipe may take only part of a long text at each write, so the rest is sent again from
      // where the last write stopped. The parent reads at the same time, which makes room.
      for (std::size_t done = 0; done < text.size();) {
        ssize_t w = ::write(out[1], text.data() + done, text.size() - done);
        if (w <= 0) ::_exit(1);
        done += static_cast<std::size_t>(w);
      }
      ::_exit(0);
    }
    ::close(out[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (std::size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1)
      got.push_back(all.substr(at, nl - at));
    return got;
  };
  for (const char* locale : {"C.UTF-8", "fr_FR.UTF-8"}) {
    std::vector<std::string> got = run(locale);
    // Must be fatal: the loop below indexes got by the positions of want.
    ASSERT_EQ(got.size(), want.size()) << locale << (got.empty() ? "" : ": " + got.back());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << locale;
  }
}

// DISTINCT, Min, Max, ORDER BY and GROUP BY take texts Jet's rule makes
// equal as one, and sort them by it.
TEST(JetTextRule, DistinctMinMaxAndGroupsFollowJetsRule) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("words.qes"));
  db.Execute("CREATE TABLE W (Id LONG CONSTRAINT pk PRIMARY KEY, S TEXT(50))");
  for (std::size_t i = 0; i < Words().size(); ++i)
    db.Execute("INSERT INTO W (Id, S) VALUES (" + std::to_string(i + 1) + ", " + Quoted(Words()[i]) + ")");
  // Picks one word from each set of words that compare equal. The fixture has 11 such sets: case
  // pairs fall together, while Ecole with and without its accent, or oeuvre with and without the
  // ligature, stay apart. DISTINCT and GROUP BY must give the same number of rows.
  std::vector<std::string> classes;  // one text of each class of equal texts
  for (auto& w : Words())
    if (std::none_of(classes.begin(), classes.end(), [&](auto& c) { return JetCompare(c, w) == 0; }))
      classes.push_back(w);
  EXPECT_EQ(db.OpenRecordset("SELECT DISTINCT S FROM W").RecordCount(), static_cast<long>(classes.size()));
  Recordset named = db.OpenRecordset("SELECT DISTINCT W.S FROM W ORDER BY S");
  EXPECT_EQ(named.FieldName(0), "S");
  EXPECT_EQ(db.OpenRecordset("SELECT S, Count(*) FROM W GROUP BY S").RecordCount(), static_cast<long>(classes.size()));
  // By the rule the lowest word is the empty one, and the highest is the accented spelling of
  // zebre, which beats the plain one only on the tie. The results are compared with JetCompare and
  // not as strings, because either spelling of equal words is a right answer.
  auto lowest = *std::min_element(Words().begin(), Words().end(), [](auto& a, auto& b) { return JetCompare(a, b) < 0; });
  auto highest = *std::max_element(Words().begin(), Words().end(), [](auto& a, auto& b) { return JetCompare(a, b) < 0; });
  Recordset mm = db.OpenRecordset("SELECT Min(S), Max(S), Max(S & '') FROM W");
  EXPECT_EQ(JetCompare(mm.GetField(0).ToText(), lowest), 0) << mm.GetField(0).ToText();
  EXPECT_EQ(JetCompare(mm.GetField(1).ToText(), highest), 0) << mm.GetField(1).ToText();
  EXPECT_EQ(JetCompare(mm.GetField(2).ToText(), highest), 0) << mm.GetField(2).ToText();
  std::string previous;
  bool first = true;
  for (Recordset rs = db.OpenRecordset("SELECT S FROM W ORDER BY S, Id"); !rs.IsEOF(); rs.MoveNext()) {
    std::string s = rs.GetField(0).ToText();
    if (!first) EXPECT_LE(JetCompare(previous, s), 0) << previous << " before " << s;
    previous = s, first = false;
  }
  // CASE on a value compares by the rule too.
  EXPECT_EQ(db.OpenRecordset("SELECT Id FROM W WHERE CASE S WHEN '\u00c9cole' THEN 1 ELSE 0 END = 1").RecordCount(), 2);
}

// Str and Choose come from the same table as the other functions.
TEST(JetTextRule, StrAndChoose) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("fn.qes"));
  db.Execute("CREATE TABLE One (X DOUBLE)");
  db.Execute("INSERT INTO One (X) VALUES (2.5)");
  // Str puts a space where a minus sign would stand, for zero as well. Choose turns its index into
  // a whole number first, so 1.4 picks the first value and 2.5 the second, and an index below 1 or
  // past the last value gives Null instead of an error.
  struct { const char* expr; const char* want; } cases[] = {
      {"Str(5)", " 5"},          {"Str(-5)", "-5"},          {"Str(X)", " 2.5"},      {"Str(0)", " 0"},
      {"Str(Null) Is Null", "-1"}, {"Choose(2, 'a', 'b', 'c')", "b"}, {"Choose(1.4, 'a', 'b')", "a"},
      {"Choose(3, 'a', 'b') Is Null", "-1"}, {"Choose(0, 'a') Is Null", "-1"}, {"Choose(X, 10, 20, 30)", "20"},
  };
  for (auto& k : cases)
    EXPECT_EQ(db.OpenRecordset(std::string("SELECT ") + k.expr + " FROM One").GetField(0).ToText(true), k.want)
        << k.expr;
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT Str(1, 2) FROM One"), 3075);
}

// A text lookup (Seek "=" and a WHERE equality, literal or parameter) on a
// text-keyed index reads the index: a NOCASE range for each spelling of the
// key's leading letters that Jet's rule makes equal, then the rule. The rows
// are exactly a full scan's by the rule, and a lookup reads only its ranges,
// not the question's other texts.
TEST(JetTextRule, TextLookupsReadTheIndexAndFindWhatAScanFinds) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("lookup.qes"));
  db.Execute("CREATE TABLE Other (Id LONG CONSTRAINT pk PRIMARY KEY, Q LONG, Texte TEXT(255))");
  db.Execute("CREATE INDEX ByText ON Other (Q, Texte)");
  db.Execute("CREATE INDEX TextOnly ON Other (Texte)");
  // Apart from case and accent pairs, the list has texts at the edges of a NOCASE range: in ASCII
  // @ comes just before A, [ just after Z and ` just before a. A bound that is off by one would
  // take them in or lose a neighbour. The text with an apostrophe checks the quoting.
  const std::vector<std::string> keys = {
      "\u00c9lan", "\u00e9lan", "Elan", "elan", "paris", "PARIS", "\u0152uvre", "\u0153uvre", "oeuvre", "",
      "caf\u00e9 noir", "caf\u00e9 blanc", "CAF\u00c9 NOIR", "cafe noir", "z", "Zz", "a'b", "@x", "[x", "`x",
      "\u00c8lan", "\u00cblan", "\u00c6ther", "\u00e6ther", "AETHER", "\u00c9\u00c9\u00c9a", "\u00e9\u00e9\u00e9A",
      "\u00c9\u00c9\u00c9b", "\u00c9\u00c8\u00cax", "\u00e9\u00e8\u00eaX", "\u00c9\u00c8\u00ca\u00cb",
      "\u00e9\u00e8\u00ea\u00eb", "\u00c9\u00c8\u00ca\u00c8", "\u0178es", "\u00ffES", "\u0141\u00d3D\u0179",
      "\u0142\u00f3d\u017a", "\u03a9mega", "\u65e5\u672c", "\u00c9cole X", "\u00e9cole Y"};
  // The pointer goes into keys, so that vector must not change once rows is filled; probes is a
  // copy for that reason.
  struct Row { long id, q; const std::string* text; };
  std::vector<Row> rows;
  long id = 0;
  // Question 1 gets all the keys and question 2 only those at even positions, because the step is
  // q. The two questions thus have different answers for many texts, which shows whether Q is
  // respected.
  for (long q : {1, 2})
    for (std::size_t i = 0; i < keys.size(); i += q) {
      rows.push_back({++id, q, &keys[i]});
      db.Execute("INSERT INTO Other (Id, Q, Texte) VALUES (?, ?, ?)", dbFailOnError,
                 {Value::Long(id), Value::Long(q), Value::Text(keys[i])});
    }
  db.Execute("INSERT INTO Other (Id, Q, Texte) VALUES (999, 1, Null)");
  // Question 1's many other texts, beside the keys' ranges but in none: a
  // lookup that reads them has scanned.
  DbImpl* d = db.Impl();
  // Must agree with the 3000 written in the SQL below. These rows go in through SQLite directly
  // and are not added to rows, so none of their texts may equal a probe by the rule; the number at
  // the end of each sees to that.
  constexpr int kOthers = 3000;
  ASSERT_EQ(sqlite3_exec(d->db,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO Other (Id, Q, Texte) SELECT 10000 + i, 1, "
                         "CASE i % 4 WHEN 0 THEN 'Autre ' WHEN 1 THEN '\u00c8ve ' WHEN 2 THEN '\u00e9b\u00e8ne ' "
                         "ELSE '\u0153il ' END || i FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::vector<std::string> probes = keys;
  for (const char* more : {"\u00c9LAN", "CAF\u00c9 BLANC", "caf\u00e9", "\u00e6", "Paris ", "ZZ", "A'B", "@X",
                           "\u00c6THER", "\u00c9\u00c9\u00c9A", "\u00c9\u00c9\u00c9c", "\u00c8LAN", "\u0178ES",
                           "\u0141\u00f3D\u017a", "\u03c9mega", "\u00c9COLE x", "\u00e9\u00e8\u00eax"})
    probes.push_back(more);
  // The virtual machine's steps of every statement since the last call: a
  // scan of question 1 takes several for each of its kOthers texts.
  auto steps = [&] {
    // Reading with the last argument 1 also sets each counter back to zero, so a call returns the
    // work done since the one before.
    int n = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(d->db, nullptr); st; st = sqlite3_next_stmt(d->db, st))
      n += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    return n;
  };
  Recordset seek = db.OpenRecordset("Other");
  for (const std::string& p : probes) {
    // Question 3 has no rows, so its lookups must come back empty even for texts that the other
    // two questions hold.
    for (int q : {1, 2, 3}) {
      std::string scan;
      for (const Row& r : rows)
        if (r.q == q && JetCompare(*r.text, p) == 0) scan += std::to_string(r.id) + " ";
      std::string lit, par;
      std::string quoted = "'";
      for (char c : p) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      quoted += "'";
      for (Recordset rs = db.OpenRecordset("SELECT Id FROM Other WHERE Q = " + std::to_string(q) + " AND Texte = " +
                                           quoted + " ORDER BY Id");
           !rs.IsEOF(); rs.MoveNext())
        lit += rs.GetField(0).ToText(true) + " ";
      // The field stands on the right of the equality here, so this checks the parameter form and
      // the reversed operands at once.
      for (Recordset rs = db.OpenRecordset("SELECT Id FROM Other WHERE Q = ? AND ? = Texte ORDER BY Id", dbOpenSnapshot,
                                           {Value::Long(q), Value::Text(p)});
           !rs.IsEOF(); rs.MoveNext())
        par += rs.GetField(0).ToText(true) + " ";
      EXPECT_EQ(lit, scan) << q << " " << p;
      EXPECT_EQ(par, scan) << q << " " << p;
      // Only question 1 has the 3000 extra rows, so only there does a low step count prove that
      // the index range was used. The statement is new and its counter starts at zero, so it is
      // read without a reset.
      if (q == 1) {
        sqlite3_stmt* st = nullptr;
        const std::string sql =
            TranslateJetSql("SELECT Id FROM Other WHERE Q = 1 AND Texte = " + quoted, d).sql;
        ASSERT_EQ(sqlite3_prepare_v2(d->db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(st) == SQLITE_ROW) {}
        EXPECT_LT(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0), kOthers) << p;
        sqlite3_finalize(st);
      }
      seek.SetIndex("ByText");
      // Called only to clear the counters, so that the next call measures this seek alone.
      // SetIndex comes first to keep its own work out of the figure.
      steps();
      const bool found = seek.SeekKeys("=", q, p);
      EXPECT_LT(steps(), kOthers) << q << " " << p;
      EXPECT_EQ(found, !scan.empty()) << q << " " << p;
      // The row found may have another spelling than the probe, so equality by the rule is the
      // most that can be asked.
      if (found) EXPECT_EQ(JetCompare(seek.GetField("Texte").ToText(), p), 0) << p;
      // The index on Texte alone takes no account of Q, so the check below does not depend on the
      // question and need not be repeated for the empty one.
      if (q == 3) continue;
      seek.SetIndex("TextOnly");
      std::string all;
      for (const Row& r : rows)
        if (JetCompare(*r.text, p) == 0) all += "x";
      EXPECT_EQ(seek.SeekKeys("=", p), !all.empty()) << p;
    }
  }
  // The plans: each lookup searches its index with a text range.
  auto plan = [&](const std::string& sql) {
    std::string out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(d->db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
        << sql << sqlite3_errmsg(d->db);
    while (st && sqlite3_step(st) == SQLITE_ROW) out += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    sqlite3_finalize(st);
    return out;
  };
  // A key that starts with accented letters reads one range for each of
  // their spellings, never its question's whole range.
  for (const char* q : {"SELECT Id FROM Other WHERE Q = 1 AND Texte = '\u00c9lan'",
                        "SELECT Id FROM Other WHERE Q = 1 AND Texte = '\u00c9\u00c8\u00ca\u00cb'",
                        "SELECT Id FROM Other WHERE Q = 1 AND Texte = '\u0152uvre'",
                        "SELECT Id FROM Other WHERE [Other].[Texte] = '\u00e6\u00e9\u00e8' AND Other.Q = 1"}) {
    const std::string p = plan(TranslateJetSql(q, d).sql);
    EXPECT_NE(p.find("MULTI-INDEX OR"), std::string::npos) << q << ": " << p;
    EXPECT_EQ(p.find("ByText (Q=?)"), std::string::npos) << q << ": " << p;
  }
  // Three letters' case pairs: eight ranges, the fourth letter only compared.
  const std::string eight = TranslateJetSql("SELECT Id FROM Other WHERE Q = 1 AND Texte = '\u00c9\u00c8\u00ca\u00cb'", d).sql;
  // Each range has one upper bound, so counting < counts the ranges. Three accented letters with
  // two cases each give 2 x 2 x 2 = 8; a fourth letter taken in would make 16.
  EXPECT_EQ(std::count(eight.begin(), eight.end(), '<'), 8) << eight;
  for (const char* q : {"SELECT Id FROM Other WHERE Q = 1 AND Texte = 'Elan'",
                        "SELECT Id FROM Other WHERE Q = ? AND Texte = ?",
                        "SELECT Id FROM Other WHERE [Other].[Texte] = 'caf\u00e9 noir' AND Q = 2"}) {
    const std::string p = plan(TranslateJetSql(q, d).sql);
    EXPECT_NE(p.find("ByText (Q=? AND Texte>? AND Texte<?)"), std::string::npos) << q << ": " << p;
  }
  EXPECT_NE(plan(TranslateJetSql("SELECT Id FROM Other WHERE Texte = 'paris'", d).sql).find("TextOnly (Texte>? AND Texte<?)"),
            std::string::npos);
  int seeks = 0;
  // Goes through the statements still prepared on the connection to find those the seeks above
  // left there. The plan helper finalizes its own statement before the walk moves on, so st stays
  // a valid place to continue from.
  for (sqlite3_stmt* st = sqlite3_next_stmt(d->db, nullptr); st; st = sqlite3_next_stmt(d->db, st)) {
    const std::string sql = sqlite3_sql(st);
    // A seek's statement: its ranges' bounds bound beside its keys. With
    // every key given, the row numbers are read from the index alone, one
    // search for each range, nothing is sorted, and the lowest number's row
    // is read by that number.
    if (sql.find("COLLATE NOCASE>=?") == std::string::npos || sql.find("SELECT min(r) FROM (") == std::string::npos)
      continue;
    ++seeks;
    const std::string p = plan(sql);
    // A search from position 0 that must return 0 means the plan begins with this text: the outer
    // step fetches a single row by its number, and the index work comes after it.
    EXPECT_EQ(p.rfind("SEARCH Other USING INTEGER PRIMARY KEY (rowid=?)", 0), 0u) << sql << ": " << p;
    EXPECT_TRUE(p.find("COVERING INDEX Other.ByText (Q=? AND Texte>? AND Texte<?)") != std::string::npos ||
                p.find("COVERING INDEX Other.TextOnly (Texte>? AND Texte<?)") != std::string::npos)
        << sql << ": " << p;
    EXPECT_EQ(p.find("SCAN"), std::string::npos) << sql << ": " << p;
    EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << sql << ": " << p;
  }
  // Without this the loop would pass even if it recognised no statement at all. Two indexes were
  // used for seeks, so at least two statements are expected.
  EXPECT_GE(seeks, 2);
}

// Statements made of random pieces of the text rule's forms (CASE, IIf,
// DISTINCT, Min, parameters, ranges) translate or fail with a Jet error;
// SQLite then runs them or refuses them, never worse.
TEST(JetTextRule, RandomPiecesTranslateOrFailCleanly) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("pieces.qes"));
  db.Execute("CREATE TABLE W (Id LONG CONSTRAINT pk PRIMARY KEY, S TEXT(50), N LONG)");
  db.Execute("CREATE INDEX ByS ON W (S)");
  db.Execute("INSERT INTO W (Id, S, N) VALUES (1, '\u00e9cole', 3)");
  // Brackets are listed twice so that they are drawn more often, which gives more nested and more
  // unbalanced texts. The seed below is fixed, so a failure comes back on the next run.
  static const char* const pieces[] = {"S", "W.S", "N", "'\u00c9COLE'", "'a'", "?", "=", "<>", "<", ">=", "(", ")",
                                       "(", ")", ",", "CASE", "WHEN", "THEN", "ELSE", "END", "IIf(", "Min(",
                                       "Choose(", "And", "Or", "Not", "&", "+", "Between", "In", "1", "Null"};
  std::mt19937 rng(7);
  int ran = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string expr;
    const int n = 1 + static_cast<int>(rng() % 9);
    for (int k = 0; k < n; ++k) expr += std::string(pieces[rng() % std::size(pieces)]) + " ";
    // The three forms put the same random text in a condition, in a DISTINCT list, and in a select
    // list and a condition at once. The third uses it twice, so its parameters appear twice too.
    const std::string sql = i % 3 == 0   ? "SELECT Id FROM W WHERE " + expr
                            : i % 3 == 1 ? "SELECT DISTINCT S, " + expr + " FROM W"
                                         : "SELECT " + expr + " FROM W WHERE S = " + expr;
    try {
      // Three values are passed whatever number of ? the text happens to have, so too few and too
      // many parameters are covered as well. Only a JetError is caught: an exception of another
      // type fails the test.
      Recordset rs = db.OpenRecordset(sql, dbOpenSnapshot, {Value::Text("x"), Value::Text("y"), Value::Text("z")});
      ++ran;
    } catch (const JetError&) {
    }
  }
  // Shows that some statements got through to a recordset. If each one were refused, the loop
  // would have tested nothing but the error path.
  EXPECT_GT(ran, 0);
}
