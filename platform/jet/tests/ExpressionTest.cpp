// Jet SQL expressions keep Jet's meaning (operators, functions, LIKE, TOP,
// DISTINCTROW, make-table and joined updates) under the C and a French
// locale, or give Jet's error; random expressions against a small evaluator.
#include "platform/jet/tests/JetFixtures.h"

#include <clocale>
#include <cmath>
#include <optional>
#include <random>

using namespace jettest;

namespace {

struct JetSqlCases : ::testing::TestWithParam<const char*> {
  nuvtest::CTempFolder dir;
  Database db;
  std::string saved;
  void SetUp() override {
    // Copied into a string because a later setlocale call may overwrite the text it points to.
    saved = std::setlocale(LC_ALL, nullptr);
    // A locale that is not installed fails the test here, so the cases cannot pass by running
    // under the previous one.
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed";
    db = Database::Create(dir.File("expr.qes"));
    db.Execute("CREATE TABLE People (Id COUNTER CONSTRAINT pk PRIMARY KEY, Name TEXT(50), Birth DATETIME, "
               "Score DOUBLE, City TEXT(50))");
    db.Execute("CREATE TABLE Towns (City TEXT(50), Region TEXT(50))");
    // The counter numbers the rows in this order, and the tests rely on it: Nadia is 1, Olivier 2,
    // École 3, Pierre 4 and zoé 5. Score is null in row 3, Birth in row 4 and City in row 5.
    const char* rows[] = {
        "('Nadia', #1981-01-02#, 1.5, 'Lyon')", "('Olivier', #1990-06-30 12:00:00#, 2.25, 'Paris')",
        "('École', #2000-12-31#, Null, 'Lyon')", "('Pierre', Null, 4, 'Nice')", "('zoé', #1975-03-04#, 0.5, Null)"};
    for (auto r : rows) db.Execute(std::string("INSERT INTO People (Name, Birth, Score, City) VALUES ") + r);
    db.Execute("INSERT INTO Towns (City, Region) VALUES ('Lyon', 'ARA')");
    db.Execute("INSERT INTO Towns (City, Region) VALUES ('Paris', 'IDF')");
    db.Execute("INSERT INTO Towns (City, Region) VALUES ('Nice', 'PACA')");
  }
  void TearDown() override {
    db.Close();
    std::setlocale(LC_ALL, saved.c_str());
  }
  // The two markers keep a query without rows apart from a row whose value is null. The default
  // condition picks Nadia, with Score 1.5 and Birth 1981-01-02.
  std::string One(const std::string& expr, const char* where = "Id = 1") {
    Recordset rs = db.OpenRecordset("SELECT " + expr + " FROM People WHERE " + where);
    if (rs.IsEOF()) return "<none>";
    Value v = rs.GetField(0);
    return v.IsNull() ? "<Null>" : v.ToText(true);
  }
  long Count(const std::string& sql) { return db.OpenRecordset(sql).RecordCount(); }
};

}  // namespace

TEST_P(JetSqlCases, OperatorsAndFunctionsGiveJetsResults) {
  // Among the functions, CLng rounds halves to even (2.5 gives 2, 3.5 gives 4), Int goes down and
  // Fix towards zero (-1.5 gives -2 and -1), and month 13 of 2025 is January 2026. IIf takes a
  // Null condition as false.
  struct { const char* expr; const char* want; } cases[] = {
      {"'x' & Null & 'y'", "xy"},
      {"Null & Null", "<Null>"},
      {"'n' & 1 + 2", "n3"},
      {"Name & '-' & Score", "Nadia-1.5"},
      {"1 + 2 & 3 * 4", "312"},
      {"7 \\ 2", "3"},
      {"-7 \\ 2", "-3"},
      {"7.6 \\ 2", "4"},
      {"2 ^ 3 ^ 2", "64"},
      {"-2 ^ 2", "-4"},
      {"2 * 3 ^ 2", "18"},
      {"7 Mod 3", "1"},
      {"-7 Mod 3", "-1"},
      {"5.5 Mod 2", "0"},
      {"10 - 2 Mod 3", "8"},
      {"Format(Birth, 'yyyy')", "1981"},
      {"Format(Birth, 'dd/mm/yyyy')", "02/01/1981"},
      {"Format(Score, '0.00')", "1.50"},
      {"Format(1234.5, '#,##0.00')", "1,234.50"},
      {"Year(Birth)", "1981"},
      {"Month(Birth) & '/' & Day(Birth)", "1/2"},
      {"Left(Name, 3)", "Nad"},
      {"Right(Name, 2)", "ia"},
      {"Mid(Name, 2, 3)", "adi"},
      {"Mid(Name, 3)", "dia"},
      {"Len(Name)", "5"},
      {"InStr(Name, 'DI')", "3"},
      {"IIf(Score > 1, 'big', 'small')", "big"},
      {"IIf(Null, 'a', 'b')", "b"},
      {"Nz(Null, 'dflt')", "dflt"},
      {"Nz(Score, 0) + 1", "2.5"},
      {"CLng(2.5)", "2"},
      {"CLng(3.5)", "4"},
      {"CInt('12')", "12"},
      {"UCase('école')", "ÉCOLE"},
      {"LCase(Name)", "nadia"},
      {"Val('12.5 kg')", "12.5"},
      {"Int(-1.5)", "-2"},
      {"Fix(-1.5)", "-1"},
      {"IIf(DateSerial(2025, 13, 1) = #2026-01-01#, 'same', 'other')", "same"},
      {"True", "-1"},
      {"Score * 2", "3"},
  };
  // The expected texts are the same under both locales, so a decimal comma let in by the French
  // one would fail here.
  for (auto& c : cases) EXPECT_EQ(One(c.expr), c.want) << c.expr << " under " << GetParam();
  // Row 4 has no Birth, and the null passes through the function.
  EXPECT_EQ(One("Year(Birth)", "Id = 4"), "<Null>");
}

// Rounding, named formats, the functions that give dates and the rest of
// the text and date functions queries use; a function Jet lacks, or one
// called with the wrong number of arguments, gives Jet's error.
TEST_P(JetSqlCases, RoundDatesTextAndChoiceFunctionsGiveJetsResults) {
  // Rounding takes halves to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38. DateAdd stops
  // at the end of a shorter month, so January 31 plus one month is February 29 in 2024, while
  // DateSerial runs over, so February 30 becomes March 1.
  struct {
    const char* expr;
    const char* want;
  } cases[] = {
      {"Round(2.5)", "2"},
      {"Round(3.5)", "4"},
      {"Round(-2.5)", "-2"},
      {"Round(0.125, 2)", "0.12"},
      {"Round(0.375, 2)", "0.38"},
      {"Round(1.2345, 3)", "1.234"},
      {"Round(Score, 0)", "2"},
      {"Format(0.125, 'Percent')", "12.50%"},
      {"Format(Score, 'Percent')", "150.00%"},
      {"Format(1234.5, 'Standard')", "1,234.50"},
      {"Format(DateSerial(2024, 2, 30), 'yyyy-mm-dd')", "2024-03-01"},
      {"Year(CDate('2024-05-06')) & '/' & Month(CDate('2024-05-06'))", "2024/5"},
      {"Chr(65) & Chr(233)", "Aé"},
      {"Chr(128)", "€"},
      {"Asc('A')", "65"},
      {"Asc('é')", "233"},
      {"Asc('€uro')", "128"},
      {"String(3, '*')", "***"},
      {"String(2, 'ab')", "aa"},
      {"String(2, 66)", "BB"},
      {"Format(DateAdd('m', 1, #2024-01-31#), 'yyyy-mm-dd')", "2024-02-29"},
      {"Format(DateAdd('yyyy', -1, #2024-02-29#), 'yyyy-mm-dd')", "2023-02-28"},
      {"Format(DateAdd('d', 10, Birth), 'yyyy-mm-dd')", "1981-01-12"},
      {"Format(DateAdd('h', 36, #2024-01-01#), 'yyyy-mm-dd hh:nn')", "2024-01-02 12:00"},
      {"Format(DateAdd('q', 1, #2024-11-30#), 'yyyy-mm-dd')", "2025-02-28"},
      {"Format(DateAdd('ww', 2, #2024-01-01#), 'yyyy-mm-dd')", "2024-01-15"},
      {"DateDiff('d', #2024-01-01#, #2024-03-01#)", "60"},
      {"DateDiff('m', #2024-01-31#, #2024-02-01#)", "1"},
      {"DateDiff('yyyy', #2023-12-31#, #2024-01-01#)", "1"},
      {"DateDiff('h', #2024-01-01 23:00:00#, #2024-01-02 01:00:00#)", "2"},
      {"DateDiff('n', #2024-01-01 10:00:00#, #2024-01-01 09:30:00#)", "-30"},
      {"DateDiff('ww', #2024-01-06#, #2024-01-07#)", "1"},
      {"DateDiff('w', #2024-01-01#, #2024-01-15#)", "2"},
      {"DateDiff('q', #2024-03-31#, #2024-04-01#)", "1"},
      {"Switch(Score > 2, 'high', Score > 1, 'mid', True, 'low')", "mid"},
      {"Switch(Score > 10, 'high')", "<Null>"},
      {"StrComp('abc', 'ABC')", "0"},
      {"StrComp('abc', 'ABC', 0)", "1"},
      {"StrComp('a', 'b', 1)", "-1"},
      {"StrComp(Null, 'b')", "<Null>"},
  };
  // DateDiff mostly counts boundaries crossed: 'yyyy' gives 1 from December 31 to January 1. 'ww'
  // counts the Sunday between January 6 and 7, while 'w' counts full weeks, 14 days giving 2.
  // Switch returns the value after its first true condition: with Score 1.5, > 2 fails and > 1
  // gives 'mid'. When no condition holds it gives Null.
  for (auto& c : cases) EXPECT_EQ(One(c.expr), c.want) << c.expr << " under " << GetParam();
  // Dates come back as dates, as Jet's own.
  for (const char* expr :
       {"DateSerial(2024, 1, 2)", "CDate('2024-01-02')", "DateAdd('d', 1, #2024-01-01#)"}) {
    // The type is tested on the value itself, since a text that looks like a date would pass a
    // comparison of texts.
    Recordset rs = db.OpenRecordset(std::string("SELECT ") + expr + " FROM People WHERE Id = 1");
    EXPECT_EQ(rs.GetField(0).Type(), VarType::Date) << expr;
  }
  // An unknown name gives 3085 and a missing argument 3075. Arguments that cannot be used give 5:
  // an interval 'x' that does not exist, or a Switch condition without its value.
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT NoSuchFunction(Name) FROM People"), 3085);
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT Mid(Name) FROM People"), 3075);
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT DateAdd('x', 1, Birth) FROM People WHERE Id = 1"), 5);
  EXPECT_JET_ERROR(db.OpenRecordset("SELECT Switch(True) FROM People WHERE Id = 1"), 5);
}

TEST_P(JetSqlCases, LikeReadsJetsPatterns) {
  // Counts are out of five people, and matching ignores case, accented letters included: 'é*'
  // finds École. An accent still matters, so '*e*' finds Olivier, Pierre and the last letter of
  // École, but not zoé. Patterns tested on a constant match all five rows or none.
  struct { const char* where; long rows; } cases[] = {
      {"Name LIKE '[N-P]*'", 3},     {"Name LIKE 'é*'", 1},        {"Name LIKE 'n?dia'", 1},
      {"Name LIKE '*e*'", 3},        {"Name NOT LIKE '[!N]*'", 1}, {"Name LIKE 'Z[oO]*'", 1},
      {"City LIKE 'L*'", 2},         {"Name LIKE ?", -1},          {"'a1' LIKE 'a#'", 5},
      {"'ab' LIKE 'a#'", 0},
  };
  for (auto& c : cases) {
    // The count -1 marks the case whose pattern is bound as a parameter. '*r*' then finds Olivier
    // and Pierre.
    if (c.rows < 0) {
      Recordset rs = db.OpenRecordset("SELECT Id FROM People WHERE Name LIKE ?", 0, {Value::Text("*r*")});
      EXPECT_EQ(rs.RecordCount(), 2) << "parameter pattern";
      continue;
    }
    EXPECT_EQ(Count(std::string("SELECT Id FROM People WHERE ") + c.where), c.rows) << c.where;
  }
}

TEST_P(JetSqlCases, TopDistinctRowIntoAndJoinedUpdates) {
  // The highest scores are 4 and 2.25, so Pierre comes first.
  Recordset top = db.OpenRecordset("SELECT TOP 2 Name FROM People ORDER BY Score DESC");
  EXPECT_EQ(top.RecordCount(), 2);
  EXPECT_EQ(top.GetField(0).AsText(), "Pierre");
  // Half of five rows is 2.5, which is rounded up to 3.
  EXPECT_EQ(Count("SELECT TOP 50 PERCENT Name FROM People ORDER BY Name"), 3);
  EXPECT_EQ(Count("SELECT DISTINCT TOP 1 City FROM People"), 1);
  // One row per person who has a town, though the join repeats none here;
  // with a duplicated town the plain join doubles and DISTINCTROW does not.
  db.Execute("INSERT INTO Towns (City, Region) VALUES ('Lyon', 'Rhône')");
  // Two people in Lyon times two Lyon rows make 4, and Paris and Nice add one each. The person
  // without a City joins nothing. DISTINCTROW below goes back to one row for each of the four
  // people.
  EXPECT_EQ(Count("SELECT People.Name FROM People INNER JOIN Towns ON People.City = Towns.City"), 6);
  EXPECT_EQ(Count("SELECT DISTINCTROW People.Name FROM People INNER JOIN Towns ON People.City = Towns.City"), 4);
  EXPECT_EQ(Count("SELECT DISTINCTROW P.Name FROM People AS P INNER JOIN Towns ON P.City = Towns.City"), 4);

  // Scores 1.5, 2.25 and 4 pass; the null one does not.
  EXPECT_EQ(db.Execute("SELECT Name, Score, Score * 2 AS Twice INTO Copy FROM People WHERE Score > 1"), 3);
  TableDef copy = db.GetTableDef("Copy");
  // ASSERT, because the lines below index into the list. A copied field keeps its type and size,
  // and a computed one takes the type of its result.
  ASSERT_EQ(copy.fields.size(), 3u);
  EXPECT_EQ(copy.fields[0].type, FieldType::Text);
  EXPECT_EQ(copy.fields[0].size, 50);
  EXPECT_EQ(copy.fields[2].type, FieldType::Double);
  EXPECT_JET_ERROR(db.Execute("SELECT Name INTO Copy FROM People"), err::TableExists);

  // The second Lyon row plays no part, since the condition leaves only Paris and so only Olivier.
  EXPECT_EQ(db.Execute("UPDATE People INNER JOIN Towns ON People.City = Towns.City SET People.Name = "
                       "People.Name & ' (' & Towns.Region & ')' WHERE Towns.Region = 'IDF'"),
            1);
  EXPECT_EQ(One("Name", "Id = 2"), "Olivier (IDF)");
}

TEST_P(JetSqlCases, WhatJetRefusesGivesJetsErrors) {
  EXPECT_JET_ERROR(One("NoSuchFunction(1)"), 3085);
  EXPECT_JET_ERROR(One("1 & "), err::SyntaxErrorExpr);
  // Division by zero has its own number here, which matters because the random test further down
  // skips such expressions.
  EXPECT_JET_ERROR(One("7 \\ 0"), 11);
  // Neither 13 nor 45 can be a month, so no order of day and month makes this a date.
  EXPECT_JET_ERROR(One("#13/45/2025#"), err::SyntaxErrorExpr);
  EXPECT_JET_ERROR(One("'abc' \\ 2"), err::DataTypeMismatch);
  EXPECT_JET_ERROR(db.Execute("DELETE FROM People WHERE Id IN ()"), err::SyntaxErrorExpr);
}

// The suffix is chosen by index because a test name may hold only letters, digits and underscores,
// which rules out "fr_FR.UTF-8".
INSTANTIATE_TEST_SUITE_P(JetSql, JetSqlCases, ::testing::Values("C", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.index ? "French" : "C"); });

// Random expressions over &, +, -, *, \, Mod and ^ against an evaluator of
// Jet's rules; parentheses only where precedence needs them.
namespace {

// k says which member counts: n for Num and t for Text. Error marks a result the test does not
// compare.
struct V {
  enum K { Null, Num, Text, Error } k = Null;
  double n = 0;
  std::string t;
};

std::string NumText(double d) { return NumberText(d, 15); }

// A Null has an empty t, which gives & its rule of treating Null as empty text.
std::string Text(const V& v) { return v.k == V::Num ? NumText(v.n) : v.t; }

// Builds random expressions together with the value they should have. Choices are remainders of
// the generator's raw numbers, whose sequence the standard fixes, so a seed gives the same
// expressions again.
struct Gen {
  std::mt19937 rng;
  // Returns Jet text, its precedence, and the value.
  struct E { std::string sql; int prec; V v; };
  // Where numbers are required, neither Null nor a text is produced. Otherwise each has one chance
  // in ten, and the rest are digits from 1 to 9. Precedence 99 is above that of every operator, so
  // a leaf never gets parentheses.
  E Leaf(bool numeric) {
    int r = static_cast<int>(rng() % 10);
    if (!numeric && r == 0) return {"Null", 99, V{}};
    if (!numeric && r == 1) return {"'s'", 99, V{V::Text, 0, "s"}};
    int n = static_cast<int>(rng() % 9) + 1;
    return {std::to_string(n), 99, V{V::Num, static_cast<double>(n), ""}};
  }
  // Only the order of these numbers matters, and it has to agree with Jet's. A wrong order would
  // drop parentheses that are needed, and the text would no longer mean the value computed beside
  // it.
  static int Prec(const std::string& op) {
    if (op == "^") return 10;
    if (op == "*") return 8;
    if (op == "\\") return 7;
    if (op == "Mod") return 6;
    if (op == "+" || op == "-") return 5;
    return 4;  // &
  }
  E Make(int depth, bool numeric) {
    if (depth == 0 || rng() % 4 == 0) return Leaf(numeric);
    static const char* const ops[] = {"&", "+", "-", "*", "\\", "Mod", "^"};
    // Under an arithmetic operator the index runs from 1 to 6, which leaves out &. Elsewhere it
    // runs from 0 to 6.
    std::string op = ops[rng() % (numeric ? 6 : 7) + (numeric ? 1 : 0)];
    bool arith = op != "&";
    // Both operands of an arithmetic operator are asked to be numeric, so Apply can read n from
    // them. Those of & may be anything.
    E a = Make(depth - 1, arith), b = Make(depth - 1, arith);
    int p = Prec(op);
    std::string l = a.prec < p ? "(" + a.sql + ")" : a.sql;  // left-assoc: equal needs none
    // On the right, equal precedence does need parentheses: 1 - (2 - 3) is 2, but 1 - 2 - 3 is -4.
    // With * above it, a left side 1 + 2 has 5 < 8 and becomes (1 + 2) * 3.
    std::string r = b.prec <= p ? "(" + b.sql + ")" : b.sql;
    return {l + " " + op + " " + r, p, Apply(op, a.v, b.v)};
  }
  // nearbyint follows the current rounding mode, which by default takes halves to even: 2.5 gives
  // 2 and 3.5 gives 4.
  static double Bankers(double x) { return std::nearbyint(x); }
  static V Apply(const std::string& op, const V& a, const V& b) {
    // An error anywhere below makes the whole expression an error, & included.
    if (a.k == V::Error || b.k == V::Error) return V{V::Error, 0, ""};
    if (op == "&") {
      if (a.k == V::Null && b.k == V::Null) return V{};
      return V{V::Text, 0, Text(a) + Text(b)};
    }
    if (a.k == V::Null || b.k == V::Null) return V{};
    double x = a.n, y = b.n, r = 0;
    if (op == "+") r = x + y;
    else if (op == "-") r = x - y;
    else if (op == "*") r = x * y;
    else if (op == "^") r = std::pow(x, y);
    else {
      x = Bankers(x);
      y = Bankers(y);
      if (y == 0) return V{V::Error, 0, ""};
      r = op == "\\" ? std::trunc(x / y) : std::fmod(x, y);
    }
    // Catches what pow can produce, infinity and NaN, as well as numbers beyond 1e12.
    if (!std::isfinite(r) || std::fabs(r) > 1e12) return V{V::Error, 0, ""};
    return V{V::Num, r, ""};
  }
};

}  // namespace

TEST(JetSqlRandom, ExpressionsAgreeWithJetsRules) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("rand.qes"));
  db.Execute("CREATE TABLE One (X LONG)");
  // A single row, so each SELECT below evaluates its expression exactly once.
  db.Execute("INSERT INTO One (X) VALUES (1)");
  const char* env = std::getenv("NUV_SEEDS");
  // Three seeds by default. A setting that is not a number, zero or negative still runs one.
  int seeds = env ? std::max(1, std::atoi(env)) : 3;
  for (int seed = 1; seed <= seeds; ++seed) {
    Gen g{std::mt19937(static_cast<std::uint32_t>(seed))};
    for (int i = 0; i < 150; ++i) {
      auto e = g.Make(4, false);
      if (e.v.k == V::Error) continue;  // overflow and division by zero are tested by name
      Value got;
      try {
        got = db.OpenRecordset("SELECT " + e.sql + " FROM One").GetField(0);
      } catch (const JetError& err) {
        // Recorded without ending the test, so one refused expression does not hide the others.
        // The seed and the text are enough to run it again.
        ADD_FAILURE() << "seed " << seed << ": " << e.sql << " gave " << err.Number() << " " << err.Description();
        continue;
      }
      if (e.v.k == V::Null) {
        EXPECT_TRUE(got.IsNull()) << "seed " << seed << ": " << e.sql;
      } else if (e.v.k == V::Text) {
        EXPECT_EQ(got.ToText(true), e.v.t) << "seed " << seed << ": " << e.sql;
      } else {
        // The tolerance is 1e-9 up to a magnitude of 1 and grows with the value beyond it, to
        // 0.002 at two million. Expected values stay within 1e12, so a result that falls back to
        // the default 1e300 cannot pass.
        EXPECT_NEAR(got.ToDouble(1e300), e.v.n, 1e-9 * std::max(1.0, std::fabs(e.v.n)))
            << "seed " << seed << ": " << e.sql;
      }
    }
  }
}
