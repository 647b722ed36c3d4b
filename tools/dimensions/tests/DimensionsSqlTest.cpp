// The provider's statements: every shape the import and export build, the
// refusals naming what was met, and INSERT values round-tripped on seeds.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "tools/dimensions/DimensionsSql.h"

using namespace nuvratools::dimensions;

namespace {

// Flattens the columns into one string, so a single comparison checks order, parent steps and
// names together. LevelId one step up followed by a plain A gives "1:LevelId|0:A"; no columns give
// an empty string.
std::string Columns(const SSqlStatement& st) {
  std::string out;
  for (const SSqlColumn& c : st.columns) {
    if (!out.empty()) out += '|';
    out += std::to_string(c.parentSteps) + ":" + c.name;
  }
  return out;
}

// Rebuilds the dotted path, so hdata with levels L1 and L2 reads "hdata.L1.L2" whether or not the
// statement put the path in brackets.
std::string Levels(const SSqlStatement& st) {
  std::string out = st.table;
  for (const std::string& l : st.levels) out += "." + l;
  return out;
}

}  // namespace

TEST(DimensionsSql, StatementShapes) {
  struct Row {
    const char* sql;
    SSqlStatement::Kind kind;
    // Expected result of Columns(). Left empty on a Select row, it marks a statement that must be
    // refused; the SyncDb row is empty too but must parse.
    const char* columns;
    const char* table;
    std::size_t bounds;
    const char* orderBy;
  };
  using K = SSqlStatement::Kind;
  // Case does not matter for keywords or the table: vData must come back as vdata. Brackets around
  // a whole name are dropped while those inside belong to it, so [L[{b_1}].N] yields L[{b_1}].N.
  const Row rows[] = {
      {"exec xp_syncdb", K::SyncDb, "", "", 0, ""},
      {"SELECT Respondent.Serial FROM hdata", K::Select, "0:Respondent.Serial", "hdata", 0, ""},
      {"SELECT [C.Q1] FROM vdata Order by [C.Q1]", K::Select, "0:C.Q1", "vdata", 0, "C.Q1"},
      {"SELECT LevelId FROM hdata Order By LevelId", K::Select, "0:LevelId", "hdata", 0, "LevelId"},
      {"SELECT ID FROM vdata", K::Select, "0:ID", "vdata", 0, ""},
      {"SELECT ^.^.Respondent.Serial,^.LevelId,LevelId FROM hdata.L1.L2", K::Select,
       "2:Respondent.Serial|1:LevelId|0:LevelId", "hdata.L1.L2", 0, ""},
      {"SELECT ^.Respondent.Serial,LevelId,[C.Q] FROM [hdata.L] WHERE ((^.Respondent.Serial >= 1) and "
       "(^.Respondent.Serial <= 100))",
       K::Select, "1:Respondent.Serial|0:LevelId|0:C.Q", "hdata.L", 2, ""},
      {"SELECT [Serial],A,B FROM hdata WHERE (Serial >= 3) and (Serial <= 9) ", K::Select, "0:Serial|0:A|0:B",
       "hdata", 2, ""},
      {"SELECT ID,C.L[{a}].Q1,[L[{b_1}].N] FROM vdata WHERE ((ID >= -4) and (ID <= 12))", K::Select,
       "0:ID|0:C.L[{a}].Q1|0:L[{b_1}].N", "vdata", 2, ""},
      {"SELECT Max([M].AnswerCount()) FROM hdata.L", K::MaxAnswerCount, "0:M", "hdata.L", 0, ""},
      {"SELECT Max([C.L[{x}].M].AnswerCount()) From vData", K::MaxAnswerCount, "0:C.L[{x}].M", "vdata", 0, ""},
      {"select ^.,LevelId from hdata.L", K::Select, "", "", 0, ""},  // refused below: bare prefix
  };
  for (const Row& r : rows) {
    SSqlStatement st;
    std::string error;
    bool ok = ParseStatement(r.sql, st, error);
    if (std::string(r.columns).empty() && r.kind == K::Select) {
      EXPECT_FALSE(ok) << r.sql;
      EXPECT_NE(error.find("column name"), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(ok) << r.sql << ": " << error;
    EXPECT_EQ(st.kind, r.kind) << r.sql;
    EXPECT_EQ(Columns(st), r.columns) << r.sql;
    if (r.kind != K::SyncDb) {
      EXPECT_EQ(Levels(st), r.table) << r.sql;
    }
    EXPECT_EQ(st.bounds.size(), r.bounds) << r.sql;
    EXPECT_EQ(st.orderBy ? st.orderBy->name : "", r.orderBy) << r.sql;
  }
  SSqlStatement st;
  std::string error;
  // The rows above count bounds without looking inside them. Here >= must give a lower bound and
  // <= an upper one, in the order written, with ^. kept as one parent step.
  ASSERT_TRUE(ParseStatement("SELECT ^.Serial,LevelId FROM [hdata.L] WHERE ((^.Serial >= 1) and (^.Serial <= 100))",
                             st, error));
  ASSERT_EQ(st.bounds.size(), 2u);
  EXPECT_TRUE(st.bounds[0].lower);
  EXPECT_EQ(st.bounds[0].value, 1);
  EXPECT_EQ(st.bounds[0].column.parentSteps, 1);
  EXPECT_FALSE(st.bounds[1].lower);
  EXPECT_EQ(st.bounds[1].value, 100);
}

TEST(DimensionsSql, RefusalsNameWhatWasMet) {
  struct Row {
    const char* sql;
    const char* needle;
  };
  // Column and value counts must agree in both directions: (A,B) with one value runs short, (A)
  // with 1,2 has one left over. The category 99999999999 is all digits but exceeds 2147483647, the
  // largest signed 32-bit number, so it fails on range and not on form.
  const Row rows[] = {
      {"DELETE FROM vdata", "DELETE FROM vdata"},
      {"SELECT A FROM cases", "cases"},
      {"SELECT A FROM hdata..L", "hdata..L"},
      {"SELECT A FROM vdata.L", "vdata.L"},
      {"exec xp_dropdb", "xp_dropdb"},
      {"SELECT A FROM vdata; DROP TABLE x", "; DROP"},
      {"SELECT A FROM vdata WHERE (A = 1)", "= 1"},
      {"SELECT A FROM vdata WHERE (A >= x)", "x"},
      {"SELECT [A FROM vdata", "unclosed bracket"},
      {"INSERT INTO hdata.L (A) VALUES (1)", "vdata only"},
      {"INSERT INTO vdata (A,B) VALUES (1)", "fewer values"},
      {"INSERT INTO vdata (A) VALUES (1,2)", "more values"},
      {"INSERT INTO vdata (A) VALUES ('open)", "unclosed text"},
      {"INSERT INTO vdata (A) VALUES ({1,x})", "whole number"},
      {"INSERT INTO vdata (A) VALUES ({99999999999})", "out of range"},
      {"INSERT INTO vdata (^.A) VALUES (1)", "parent column"},
      {"INSERT INTO vdata (A) VALUES (1.2.3)", "value expected"},
      {"SELECT Max([M].Count()) FROM vdata", "AnswerCount"},
      {"", "unsupported statement"},
  };
  for (const Row& r : rows) {
    SSqlStatement st;
    std::string error;
    EXPECT_FALSE(ParseStatement(r.sql, st, error)) << r.sql;
    EXPECT_NE(error.find(r.needle), std::string::npos) << r.sql << " -> " << error;
  }
}

TEST(DimensionsSql, HostileStatementsEndQuickly) {
  const auto start = std::chrono::steady_clock::now();
  // The inputs press on nesting, on the length of one name, on openings that never close and on
  // total size. A parser that recursed per parenthesis without a bound could run out of stack on
  // 100000 of them.
  std::string deep = "SELECT A FROM vdata WHERE " + std::string(100000, '(') + "A >= 1" + std::string(100000, ')');
  std::string wide = "INSERT INTO vdata (" + std::string(4000000, 'x') + ") VALUES (" + std::string(100000, '{');
  std::string brackets = "SELECT " + std::string(1000000, '[') + " FROM vdata";
  std::string many = "SELECT ";
  for (int i = 0; i < 200000; ++i) many += "A,";
  many += "A FROM vdata";
  for (const std::string& sql : {deep, wide, brackets, std::string(kMaxStatementBytes + 1, ' ')}) {
    SSqlStatement st;
    std::string error;
    EXPECT_FALSE(ParseStatement(sql, st, error));
    EXPECT_FALSE(error.empty());
  }
  SSqlStatement st;
  std::string error;
  // Many columns are no reason to refuse: 200000 repeats of "A," plus the last A make 200001
  // columns in about 400 KB.
  EXPECT_TRUE(ParseStatement(many, st, error)) << error;
  EXPECT_EQ(st.columns.size(), 200001u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(DimensionsSql, InsertValuesRoundTripOnSeeds) {
  const int seeds = std::getenv("NUV_SEEDS") ? std::atoi(std::getenv("NUV_SEEDS")) : 50;
  for (int seed = 1; seed <= seeds; ++seed) {
    // The standard fixes the mt19937 sequence for a seed, and a plain remainder avoids library
    // distributions, whose results may differ between implementations. The seed printed on failure
    // therefore rebuilds the same statement.
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<SSqlValue> expected;
    std::string columns = "RespondentSerial", values = std::to_string(seed);
    SSqlValue serial;
    serial.kind = SSqlValue::Kind::Integer;
    serial.integer = seed;
    expected.push_back(serial);
    const int n = 1 + pick(30);
    for (int k = 0; k < n; ++k) {
      SSqlValue v;
      std::string text;
      switch (pick(5)) {
        case 0:
          v.kind = SSqlValue::Kind::Integer;
          // Shifts the generator's 0 to 4294967295 down by 2147483648, which covers the whole
          // signed 32-bit range.
          v.integer = static_cast<std::int64_t>(rng()) - (1LL << 31);
          text = std::to_string(v.integer);
          break;
        case 1: {
          v.kind = SSqlValue::Kind::Double;
          // A 32-bit integer scaled by a power of two fits a double exactly; 3 with a shift of 1
          // gives 1.5.
          v.number = std::ldexp(static_cast<double>(static_cast<int>(rng())), -pick(40));
          char buf[64];
          // Without a format argument this writes the shortest text that reads back to the same
          // double, so the check below can ask for exact equality. It adds no terminator, hence
          // the end taken from r.ptr.
          auto r = std::to_chars(buf, buf + sizeof buf, v.number);
          text.assign(buf, r.ptr);
          // A whole double prints like an integer, 12 for 12.0, and would come back as Integer;
          // ".0" keeps it a Double. Text with an exponent is left alone, since 2e+09.0 is no
          // number.
          if (text.find_first_of(".e") == std::string::npos) text += ".0";
          break;
        }
        case 2: {
          v.kind = SSqlValue::Kind::Text;
          const char alphabet[] = "ab' \n\r\\,(){}[]é;\"";
          // Picks 0 to 11 single bytes; the - 1 leaves out the array's terminator. Quotes, line
          // breaks and delimiters can land anywhere, and the bytes of é can be split, so the text
          // must survive byte by byte.
          for (int c = pick(12); c > 0; --c) v.text += alphabet[pick(sizeof alphabet - 1)];
          text = QuoteText(v.text);
          break;
        }
        case 3:
          v.kind = SSqlValue::Kind::Categories;
          for (int c = pick(5); c > 0; --c) v.categories.push_back(pick(2000) - 5);
          text = "{";
          for (std::size_t c = 0; c < v.categories.size(); ++c)
            text += (c ? "," : "") + std::to_string(v.categories[c]);
          text += "}";
          break;
        default:
          v.kind = SSqlValue::Kind::Null;
          text = "NULL";
      }
      columns += ",L[{c" + std::to_string(k) + "}].Q" + std::to_string(k);
      values += "," + text;
      expected.push_back(v);
    }
    const std::string sql = "INSERT INTO vdata (" + columns + ") VALUES (" + values + ")";
    SSqlStatement st;
    std::string error;
    ASSERT_TRUE(ParseStatement(sql, st, error)) << "seed " << seed << ": " << error << "\n" << sql;
    ASSERT_EQ(st.values.size(), expected.size()) << "seed " << seed;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // All members are compared whatever the kind, so a parsed value must leave those it does not
      // use at their defaults, as the expected value does.
      const SSqlValue& a = st.values[k];
      const SSqlValue& e = expected[k];
      ASSERT_EQ(a.kind, e.kind) << "seed " << seed << " value " << k;
      EXPECT_EQ(a.integer, e.integer) << "seed " << seed;
      EXPECT_EQ(a.number, e.number) << "seed " << seed;
      EXPECT_EQ(a.text, e.text) << "seed " << seed;
      EXPECT_EQ(a.categories, e.categories) << "seed " << seed;
    }
    EXPECT_EQ(st.columns[1].name, "L[{c0}].Q0");
  }
}
