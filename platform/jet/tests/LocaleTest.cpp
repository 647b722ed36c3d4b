// SQL, numbers and dates keep Jet's meaning whatever the process locale.
#include "platform/jet/tests/JetFixtures.h"

#include <clocale>

using namespace jettest;

namespace {

// Runs the test body under each locale; the French one must be installed.
struct Locales : ::testing::TestWithParam<const char*> {
  std::string saved;
  void SetUp() override {
    // With a null locale setlocale only reports the current one. The text it points to may be
    // overwritten by the next call, so it is copied into a string first.
    saved = std::setlocale(LC_ALL, nullptr);
    // A null result means the locale could not be set; the fatal assertion then keeps the test
    // body from running under the wrong one.
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed";
  }
  // The locale belongs to the whole process, so without this later tests would inherit it.
  void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }
  // Searching back from position 0 can match only at the start, so this is a prefix test: true for
  // fr_FR.UTF-8, false for C.
  bool French() const { return std::string(GetParam()).rfind("fr", 0) == 0; }
};

// Packs the date into one decimal number and drops the time: 17 December 2025 at 10:00 gives 2025
// * 10000 + 12 * 100 + 17 = 20251217.
long Day(const Value& v) {
  int y, m, d, h, mi, s;
  SplitDate(v.AsDate(), y, m, d, h, mi, s);
  return y * 10000L + m * 100 + d;
}

}  // namespace

TEST_P(Locales, NumbersReadAndPrintInCForm) {
  EXPECT_DOUBLE_EQ(Value::Text("1.5").ToDouble(-1), 1.5);
  EXPECT_DOUBLE_EQ(Value::Text(" 2.25 ").AsDouble(), 2.25);
  // The argument is the fallback for text that is not a number, so -1 shows the whole text was
  // refused rather than read as 1.
  EXPECT_EQ(Value::Text("1,5").ToDouble(-1), -1);  // never the locale's comma
  EXPECT_EQ(Value::Double(1.5).ToText(), "1.5");
  EXPECT_EQ(Value::Single(0.1f).ToText(), "0.1");
  // Currency holds ten-thousandths: 15000 / 10000 = 1.5.
  EXPECT_EQ(Value::Money(Currency{15000}).ToText(), "1.5");
  EXPECT_EQ(NumberText(46008.5, 17), "46008.5");
}

TEST_P(Locales, SqlDatesNumbersAndDefaults) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("loc.qes"));
  db.Execute("CREATE TABLE T (Id LONG, D DATETIME, X DOUBLE DEFAULT 1.5)");
  // X is left out of both inserts, so the 1.5 read below can come only from the column's DEFAULT.
  db.Execute("INSERT INTO T (Id, D) VALUES (1, #2025-12-17#)");
  db.Execute("INSERT INTO T (Id, D) VALUES (2, #2025-12-17 12:00:00#)");
  // Row 1 holds midnight of the same day, so only a literal that keeps its time picks out row 2
  // alone.
  Recordset rs = db.OpenRecordset("SELECT Id, X FROM T WHERE D IN (#2025-12-17 12:00:00#)");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetField("Id").AsLong(), 2);
  EXPECT_DOUBLE_EQ(rs.GetField("X").AsDouble(), 1.5);
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_EQ(db.Execute("UPDATE T SET X = X + 0.25 WHERE Id = 1"), 1);
  EXPECT_DOUBLE_EQ(db.OpenRecordset("SELECT X FROM T WHERE Id = 1").GetField(0).AsDouble(), 1.75);
}

TEST_P(Locales, DateLiteralsMonthFirstTextInTheLocalesOrder) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("dates.qes"));
  db.Execute("CREATE TABLE T (Id LONG, D DATETIME)");
  // #...#: month first, day first when the month is impossible, any locale.
  struct { const char* lit; long day; } literals[] = {
      {"#17/12/2025#", 20251217}, {"#05/06/2025#", 20250506}, {"#12/31/2025#", 20251231},
      {"#2025-06-05#", 20250605}, {"#1/2/29#", 20290102},     {"#1/2/30#", 19300102}};
  int id = 0;
  for (auto& c : literals) {
    // The literal is spliced into the SQL because its parsing is what is tested; a bound value
    // would skip that step.
    db.Execute("INSERT INTO T (Id, D) VALUES (" + std::to_string(++id) + ", " + c.lit + ")");
    EXPECT_EQ(Day(db.OpenRecordset("SELECT D FROM T WHERE Id = " + std::to_string(id)).GetField(0)), c.day) << c.lit;
  }
  // 13 cannot be a month in either position, so swapping day and month does not help.
  EXPECT_JET_ERROR(db.Execute("INSERT INTO T (Id, D) VALUES (99, #13/13/2025#)"), err::SyntaxErrorExpr);
  // Text into a Date field: the locale's order, the other one when impossible.
  struct { const char* text; long french, c; } texts[] = {
      {"17/12/2025 10:00:00", 20251217, 20251217}, {"05/06/2025", 20250605, 20250506},
      {"2025-06-05", 20250605, 20250605},          {"31/1/99", 19990131, 19990131}};
  for (auto& c : texts) {
    ++id;
    // The same text goes in twice, here as a bound parameter and below through a Recordset, and
    // both ways must give the same day.
    db.Execute("INSERT INTO T (Id, D) VALUES (?, ?)", dbFailOnError, {id, Value::Text(c.text)});
    EXPECT_EQ(Day(db.OpenRecordset("SELECT D FROM T WHERE Id = " + std::to_string(id)).GetField(0)),
              French() ? c.french : c.c)
        << c.text;
    Recordset rs = db.OpenRecordset("T");
    rs.AddNew();
    // The offset keeps the two rows apart: the six literals used Ids 1 to 6, so these are 7 to 10
    // and 1007 to 1010.
    rs.SetField("Id", 1000 + id);
    rs.SetField("D", Value::Text(c.text));
    rs.Update();
    EXPECT_EQ(Day(db.OpenRecordset("SELECT D FROM T WHERE Id = " + std::to_string(1000 + id)).GetField(0)),
              French() ? c.french : c.c)
        << c.text;
  }
}

// Test names allow no dots or hyphens, so the suffix comes from the position in the list. A third
// locale would also be called French and clash, so it needs its own name here.
INSTANTIATE_TEST_SUITE_P(JetLocale, Locales, ::testing::Values("C", "fr_FR.UTF-8"),
                         [](const auto& info) { return std::string(info.index ? "French" : "C"); });
