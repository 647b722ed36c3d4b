// The case-data provider: each statement shape the import and export send,
// refusals with source and description, and seeded cases read back against
// what the test wrote.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>

#include "platform/files/Files.h"
#include "nuvcmn/Types.h"
#include "tools/dimensions/CaseIds.h"
#include "tools/dimensions/DimensionsMeasure.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/dimensions/MdmToQuestionnaire.h"

using namespace nuvratools::dimensions;

namespace {

SMdmElement Cat(const std::string& name, std::int32_t value) {
  SMdmElement e;
  e.name = name;
  e.value = value;
  return e;
}

SMdmField Var(const std::string& name, std::int32_t type) {
  SMdmField f;
  f.name = name;
  f.dataType = type;
  return f;
}

// C.N (long), C.S (categorical 1..4), O (text), D (date), X (double),
// L (a, b) > Q (long) and M (x, y) > R (text); K (counter) > Z (categorical).
SMdmDocument SurveyDocument() {
  SMdmDocument d;
  d.languages = {"FRA"};
  d.currentLanguage = "FRA";
  SMdmField block;
  block.kind = kMdmBlock;
  block.name = "C";
  SMdmField s = Var("S", kMdmCategorical);
  s.elements = {Cat("s1", 11), Cat("s2", 12), Cat("s3", 13), Cat("s4", 14)};
  block.fields = {Var("N", kMdmLong), s};
  SMdmField loop;
  loop.kind = kMdmLoop;
  loop.name = "L";
  loop.loopKind = 2;
  loop.levelCode = 1;
  loop.elements = {Cat("a", 21), Cat("b", 22)};
  SMdmField inner;
  inner.kind = kMdmLoop;
  inner.name = "M";
  inner.elements = {Cat("x", 31), Cat("y", 32)};
  inner.fields = {Var("R", kMdmText)};
  loop.fields = {Var("Q", kMdmLong), inner};
  SMdmField counter;
  counter.kind = kMdmLoop;
  counter.name = "K";
  counter.loopKind = 1;
  SMdmField z = Var("Z", kMdmCategorical);
  z.elements = {Cat("z1", 41), Cat("z2", 42)};
  counter.fields = {z};
  d.fields = {block, Var("O", kMdmText), Var("D", kMdmDate), Var("X", kMdmDouble), loop, counter};
  return d;
}

struct CProviderFixture {
  std::string dir = platform::files::CreateTempFolder("dimprov");
  std::string connection;
  CDimensionsProvider provider;
  CProviderFixture() {
    SMdmDocument d = SurveyDocument();
    std::string error;
    EXPECT_TRUE(SaveMdmDocument(d, dir + "/s.mdd", error)) << error;
    connection = "Provider=mrOleDB.Provider.2;Data Source=mrDataFileDsc;Initial Catalog=" + dir + "/s.mdd";
    SProviderError e;
    EXPECT_TRUE(provider.Open(connection, e)) << e.description;
  }
  ~CProviderFixture() { platform::files::RemoveFolder(dir); }
  SRecordset Run(const std::string& sql) {
    SRecordset r;
    SProviderError e;
    EXPECT_TRUE(provider.Execute(sql, r, e)) << sql << ": " << e.description;
    return r;
  }
};

std::string Image(const SProviderValue& v) {
  switch (v.kind) {
    case SProviderValue::Kind::Null: return "null";
    case SProviderValue::Kind::Integer: return std::to_string(v.integer);
    case SProviderValue::Kind::Double: return "d" + std::to_string(v.number);
    case SProviderValue::Kind::Date: return "t" + std::to_string(v.number);
    case SProviderValue::Kind::Text: return v.text;
  }
  return "?";
}

std::string Image(const SRecordset& r) {
  std::string out;
  for (const auto& row : r.rows) {
    if (!out.empty()) out += ";";
    for (std::size_t c = 0; c < row.size(); ++c) out += (c ? "|" : "") + Image(row[c]);
  }
  return out;
}

}  // namespace

TEST(DimensionsProvider, AnswersEachStatementShape) {
  CProviderFixture f;
  f.Run("exec xp_syncdb");
  f.Run("INSERT INTO vdata (RespondentSerial,C.N,C.S,O,D,L[{a}].Q,L[{a}].M[{y}].R,L[{b}].Q,K[{C1}].Z,K[{C2}].Z) "
        "VALUES (7,12.0,{12,14},'it''s\\nfine','03/04/2020 10:30:00',1,'r',2,{41},{41,42})");
  f.Run("INSERT INTO vdata (RespondentSerial,C.N,X,K[{C1}].Z,K[{C2}].Z,K[{C3}].Z) VALUES (8,-3,2.5,{42},{},NULL)");
  f.Run("INSERT INTO vdata (RespondentSerial,L[{b}].M[{x}].R) VALUES (9,'deep')");
  struct Row {
    const char* sql;
    const char* expected;
  };
  const Row rows[] = {
      {"SELECT RespondentSerial FROM hdata", "7;8;9"},
      {"SELECT ID FROM vdata", "7;8;9"},
      {"SELECT [C.N] FROM vdata Order by [C.N]", "null;-3;12"},
      {"SELECT LevelId FROM hdata Order By LevelId", "7;8;9"},
      {"SELECT ID,[C.S],O FROM vdata WHERE ((ID >= 7) and (ID <= 7))", "7|{12,14}|it's\nfine"},
      {"SELECT Respondent.Serial,X FROM hdata WHERE (Respondent.Serial >= 8) and (Respondent.Serial <= 9) ",
       "8|d2.500000;9|null"},
      {"SELECT ID,L[{a}].Q,L[{b}].Q,L[{a}].M[{y}].R,L[{b}].M[{x}].R FROM vdata",
       "7|1|2|r|null;8|null|null|null|null;9|null|null|null|deep"},
      {"SELECT ^.RespondentSerial,LevelId,[Q] FROM [hdata.L] WHERE ((^.RespondentSerial >= 1) and "
       "(^.RespondentSerial <= 100))",
       "7|21|1;7|22|2;9|22|null"},
      {"SELECT ^.^.RespondentSerial,^.LevelId,LevelId,R FROM hdata.L.M", "7|21|32|r;9|22|31|deep"},
      {"SELECT ^.RespondentSerial,LevelId FROM hdata.K", "7|1;7|2;8|1;8|2;8|3"},
      {"SELECT Max([Z].AnswerCount()) FROM hdata.K", "2"},
      {"SELECT Max([C.S].AnswerCount()) From vData", "2"},
      {"SELECT Max([K[{C2}].Z].AnswerCount()) From vData", "2"},
  };
  for (const Row& r : rows) EXPECT_EQ(Image(f.Run(r.sql)), r.expected) << r.sql;
  const SRecordset dates = f.Run("SELECT D FROM vdata WHERE (ID >= 7) and (ID <= 7)");
  ASSERT_EQ(dates.rows.size(), 1u);
  EXPECT_EQ(dates.rows[0][0].kind, SProviderValue::Kind::Date);
  EXPECT_NEAR(dates.rows[0][0].number, 43894.4375, 1e-9);  // 4 March 2020 10:30
}

TEST(DimensionsProvider, RefusalsCarrySourceAndDescription) {
  CProviderFixture f;
  struct Row {
    const char* sql;
    const char* needle;
  };
  const Row rows[] = {
      {"SELECT Nope FROM vdata", "unknown column \"Nope\""},
      {"SELECT [C.Nope] FROM hdata", "unknown column \"C.Nope\" in hdata"},
      {"SELECT Q FROM hdata.Nope", "unknown table \"hdata.Nope\""},
      {"SELECT ^.^.LevelId FROM hdata.L", "reaches above"},
      {"SELECT L[{zz}].Q FROM vdata", "unknown iteration \"zz\""},
      {"SELECT W[{a}].Q FROM vdata", "unknown loop \"W\""},
      {"SELECT ^.ID FROM vdata", "no parent columns"},
      {"INSERT INTO vdata (RespondentSerial,C.S) VALUES (1,{99})", "category value 99"},
      {"INSERT INTO vdata (RespondentSerial,C.N) VALUES (1,'x')", "does not fit"},
      {"INSERT INTO vdata (RespondentSerial,C.N) VALUES (1,1.5)", "does not fit"},
      {"INSERT INTO vdata (RespondentSerial,D) VALUES (1,'13/45/2020 00:00:00')", "does not read"},
      {"INSERT INTO vdata (RespondentSerial) VALUES ('a')", "whole number"},
      {"DROP TABLE L0", "unsupported statement"},
  };
  for (const Row& r : rows) {
    SRecordset out;
    SProviderError e;
    EXPECT_FALSE(f.provider.Execute(r.sql, out, e)) << r.sql;
    EXPECT_FALSE(e.source.empty());
    EXPECT_NE(e.description.find(r.needle), std::string::npos) << r.sql << " -> " << e.description;
  }
  // A refused row leaves nothing behind, loop rows included.
  EXPECT_EQ(Image(f.Run("SELECT ID FROM vdata")), "");
  SRecordset out;
  SProviderError e;
  EXPECT_FALSE(f.provider.Execute("INSERT INTO vdata (RespondentSerial,L[{a}].Q,C.S) VALUES (1,5,{99})", out, e));
  EXPECT_EQ(Image(f.Run("SELECT LevelId FROM hdata.L")), "");
  CDimensionsProvider closed;
  EXPECT_FALSE(closed.Execute("exec xp_syncdb", out, e));
  // Only our own data-file component is registered.
  for (const std::string& c : {PkdConnectionString(f.dir + "/s.mdd"),
                               "Initial Catalog=" + f.dir + "/s.mdd;Data Source=mrSavDsc"}) {
    SProviderError refused;
    EXPECT_FALSE(closed.Open(c, refused)) << c;
    EXPECT_EQ(refused.code, -2) << c;
    EXPECT_NE(refused.description.find("cannot be created"), std::string::npos) << refused.description;
  }
  EXPECT_EQ(PkdConnectionString("/d/a.pkd"),
            "Provider=mrOleDB.Provider.2;Persist Security Info=False;Initial Catalog=/d/a.pkd;Mode=ReadWrite;MR Init "
            "MDSC=mrQvDsc;MR Init MDSC Access=2");
  SProviderError plain;
  EXPECT_TRUE(closed.Open("Initial Catalog=" + f.dir + "/s.mdd;Data Source=MRDATAFILEDSC", plain)) << plain.description;
  closed.Close();
  EXPECT_FALSE(closed.Open("Initial Catalog=" + f.dir + "/missing.mdd", e));
  EXPECT_NE(e.description.find("missing.mdd"), std::string::npos);
}

TEST(DimensionsProvider, SeededCasesReadBack) {
  const int seeds = std::getenv("NUV_SEEDS") ? std::atoi(std::getenv("NUV_SEEDS")) : 5;
  for (int seed = 1; seed <= seeds; ++seed) {
    CProviderFixture f;
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* flat[] = {"C.N", "C.S", "O", "L[{a}].Q", "L[{b}].Q", "L[{a}].M[{x}].R", "L[{b}].M[{y}].R",
                          "K[{C1}].Z", "K[{C3}].Z"};
    std::map<int, std::map<std::string, std::string>> expected;
    const int cases = 20 + pick(30);
    for (int c = 1; c <= cases; ++c) {
      std::string cols = "RespondentSerial", vals = std::to_string(c * 3);
      for (const char* name : flat) {
        if (pick(3) == 0) continue;
        std::string n = name, v, image;
        if (n == "C.N" || n.ends_with(".Q")) {
          const int x = pick(2000) - 1000;
          v = std::to_string(x) + (pick(2) ? ".0" : "");
          image = std::to_string(x);
        } else if (n == "C.S" || n.ends_with(".Z")) {
          const std::int32_t base = n == "C.S" ? 11 : 41;
          const int count = n == "C.S" ? 4 : 2;
          v = "{";
          for (int k = 0; k < count; ++k)
            if (pick(2)) v += (v.size() > 1 ? "," : "") + std::to_string(base + k);
          v += "}";
          image = v;
        } else {
          std::string t;
          for (int k = pick(6); k > 0; --k) t += "a'\n\\,{"[pick(6)];
          v = QuoteText(t);
          image = t;
        }
        cols += "," + n;
        vals += "," + v;
        expected[c * 3][n] = image;
      }
      f.Run("INSERT INTO vdata (" + cols + ") VALUES (" + vals + ")");
    }
    std::string select = "SELECT ID";
    for (const char* name : flat) select += std::string(",[") + name + "]";
    const SRecordset r = f.Run(select + " FROM vdata");
    ASSERT_EQ(r.rows.size(), static_cast<std::size_t>(cases)) << "seed " << seed;
    for (const auto& row : r.rows) {
      const auto& want = expected[static_cast<int>(row[0].integer)];
      for (std::size_t k = 0; k < std::size(flat); ++k) {
        auto it = want.find(flat[k]);
        EXPECT_EQ(Image(row[k + 1]), it == want.end() ? "null" : it->second)
            << "seed " << seed << " case " << row[0].integer << " " << flat[k];
      }
    }
  }
}

TEST(DimensionsProvider, KilledWriterLeavesWholeCases) {
  CProviderFixture f;
  f.provider.Close();
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      CDimensionsProvider writer;
      SProviderError e;
      if (!writer.Open(f.connection, e)) _exit(3);
      for (int serial = 1000 * (round + 1);; ++serial) {
        const std::string s = std::to_string(serial);
        SRecordset out;
        if (!writer.Execute("INSERT INTO vdata (RespondentSerial,C.N,L[{a}].Q,L[{b}].M[{x}].R,K[{C2}].Z) VALUES (" + s +
                                "," + s + "," + s + ",'" + s + "',{42})",
                            out, e))
          _exit(4);
        char b = 1;
        if (write(fds[1], &b, 1) != 1) _exit(5);
      }
    }
    close(fds[1]);
    for (int k = 0; k < 3 + 10 * round; ++k) {
      char b;
      ASSERT_EQ(read(fds[0], &b, 1), 1);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    CDimensionsProvider reader;
    SProviderError e;
    ASSERT_TRUE(reader.Open(f.connection, e)) << e.description;
    SRecordset r;
    ASSERT_TRUE(reader.Execute("SELECT ID,C.N,L[{a}].Q,L[{b}].M[{x}].R,K[{C2}].Z FROM vdata", r, e)) << e.description;
    EXPECT_GE(r.rows.size(), static_cast<std::size_t>(3 + 10 * round));
    for (const auto& row : r.rows) {
      const std::string s = std::to_string(row[0].integer);
      EXPECT_EQ(Image(row[1]), s);
      EXPECT_EQ(Image(row[2]), s);
      EXPECT_EQ(Image(row[3]), s);
      EXPECT_EQ(Image(row[4]), "{42}");
    }
    // Level rows only of whole cases: one per case in each loop table.
    SRecordset levels;
    ASSERT_TRUE(reader.Execute("SELECT ^.^.RespondentSerial FROM hdata.L.M", levels, e));
    EXPECT_EQ(levels.rows.size(), r.rows.size());
  }
}

TEST(DimensionsProvider, DamagedCaseDataFailsWithReason) {
  CProviderFixture f;
  f.provider.Close();
  std::string junk(65536, '\0');
  std::mt19937 rng(5);
  for (char& c : junk) c = static_cast<char>(rng());
  junk.replace(0, 16, std::string("SQLite format 3\0", 16));
  ASSERT_TRUE(platform::files::WriteFileAtomic(f.dir + "/s.ddf", junk));
  CDimensionsProvider p;
  SProviderError e;
  SRecordset r;
  const bool opened = p.Open(f.connection, e);
  if (opened) {
    EXPECT_FALSE(p.Execute("SELECT ID FROM vdata", r, e));
  }
  EXPECT_FALSE(e.description.empty());
}

namespace {

// The questionnaire the metadata walk makes of the test document, S and Z allowing 10 answers.
CQuestionnaire WalkedSurvey(CDimensionsCategoryTable& categories) {
  SMdmDocument d = SurveyDocument();
  d.fields[0].fields[1].maxValue = 10;
  d.fields[5].fields[0].maxValue = 10;
  CQuestionnaire q;
  SMdmReadOptions options;
  CMdmReader reader(d, q, categories, options);
  reader.ReadFields(d.fields, 1);
  return q;
}

}  // namespace

TEST(DimensionsMeasure, CounterLoopsAndAnswerCounts) {
  CDimensionsCategoryTable categories;
  CQuestionnaire q = WalkedSurvey(categories);
  const int k = q.FindQuestionByShortcut("K"), z = q.FindQuestionByShortcut("Z"), s = q.FindQuestionByShortcut("S");
  ASSERT_GE(k, 0);
  ASSERT_EQ(q.GetQuestion(k).GetTypeQuestion(), nuv::kLoopCounter);
  EXPECT_EQ(q.GetQuestion(k).GetNbMaxReponse(), 300);
  EXPECT_EQ(q.GetQuestion(s).GetNbMaxReponse(), 10);

  CProviderFixture f;
  // No level rows yet: the counter needs one iteration.
  std::vector<std::string> messages;
  CQuestionnaire empty = q;
  MeasureCounterLoops(empty, f.provider, "RespondentSerial", messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(empty.GetQuestion(k).GetNbMaxReponse(), 1);

  f.Run("INSERT INTO vdata (RespondentSerial,C.S,K[{C1}].Z,K[{C2}].Z,K[{C3}].Z) VALUES (7,{11,12},{41},{41,42},{})");
  f.Run("INSERT INTO vdata (RespondentSerial,K[{C1}].Z,K[{C2}].Z,K[{C3}].Z,K[{C4}].Z,K[{C5}].Z) "
        "VALUES (8,{41},{41},{41},{41},{42})");
  // An empty id variable leaves bare "^." columns, which the provider refuses.
  CQuestionnaire refused = q;
  MeasureCounterLoops(refused, f.provider, "", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Erreur de base de données Nuvra.Dimensions.Provider : "), std::string::npos);
  EXPECT_EQ(refused.GetQuestion(k).GetNbMaxReponse(), 300);

  messages.clear();
  MeasureCounterLoops(q, f.provider, "RespondentSerial", messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(q.GetQuestion(k).GetNbMaxReponse(), 5);
  MeasureAnswerCounts(q, f.provider, true);
  EXPECT_EQ(q.GetQuestion(s).GetNbMaxReponse(), 2);
  EXPECT_EQ(q.GetQuestion(z).GetNbMaxReponse(), 2);

  // A maximum of 0 gives 0; a larger count than the metadata's keeps the metadata's.
  CQuestionnaire none = WalkedSurvey(categories);
  CProviderFixture g;
  g.Run("INSERT INTO vdata (RespondentSerial,C.S) VALUES (1,{})");
  MeasureAnswerCounts(none, g.provider, true);
  EXPECT_EQ(none.GetQuestion(s).GetNbMaxReponse(), 0);
  CQuestionnaire small = WalkedSurvey(categories);
  small.GetAdrQuestion(s)->m_maxResponses = 1;
  MeasureAnswerCounts(small, f.provider, true);
  EXPECT_EQ(small.GetQuestion(s).GetNbMaxReponse(), 1);

  struct Row {
    SProviderValue::Kind kind;
    std::int64_t integer;
    double number;
    const char* text;
    std::int32_t expected;
  };
  const Row rows[] = {{SProviderValue::Kind::Text, 0, 0, "42", 42},   {SProviderValue::Kind::Double, 0, 2.9, "", 2},
                      {SProviderValue::Kind::Double, 0, -2.9, "", -2}, {SProviderValue::Kind::Null, 0, 0, "", 0},
                      {SProviderValue::Kind::Integer, 1LL << 40, 0, "", INT32_MAX}};
  for (const Row& r : rows) {
    SProviderValue v;
    v.kind = r.kind;
    v.integer = r.integer;
    v.number = r.number;
    v.text = r.text;
    EXPECT_EQ(ProviderValueToLong(v), r.expected) << r.text << r.number;
  }
}

TEST(DimensionsCaseIds, TheFallbackChainRunsToItsEnd) {
  CProviderFixture f;
  f.Run("INSERT INTO vdata (RespondentSerial,C.N) VALUES (30,1)");
  f.Run("INSERT INTO vdata (RespondentSerial,C.N) VALUES (10,2)");
  f.Run("INSERT INTO vdata (RespondentSerial) VALUES (20)");
  struct Row {
    const char* id;
    const char* defaultColumn;
    bool ok;
    const char* ids;
    const char* finalId;
    bool hierarchical;
    std::vector<std::string> tried;
  };
  const Row rows[] = {
      {"RespondentSerial", "[C.N]", true, "30,10,20", "RespondentSerial", true, {"SELECT RespondentSerial FROM hdata"}},
      {"LevelId", "[C.N]", true, "10,20,30", "LevelId", true, {"SELECT LevelId FROM hdata Order By LevelId"}},
      {"ID", "[C.N]", true, "10,20,30", "ID", false, {"SELECT ID FROM hdata", "SELECT ID FROM vdata Order by ID"}},
      {"Nix", "[C.N]", true, "10,20,30", "ID", false,
       {"SELECT Nix FROM hdata", "SELECT Nix FROM vdata Order by Nix", "SELECT ID FROM hdata",
        "SELECT ID FROM vdata Order by ID"}},
      {"", "[C.N]", true, "1,2,3", "", true, {"SELECT [C.N] FROM hdata"}},
      {"", "[Nope]", false, "", "", false, {"SELECT [Nope] FROM hdata", "SELECT [Nope] FROM vdata"}},
  };
  for (const Row& r : rows) {
    std::string id = r.id, error;
    std::vector<std::int32_t> ids{99};
    bool hierarchical = true;
    std::vector<std::string> tried;
    EXPECT_EQ(ReadCaseIds(f.provider, id, ids, hierarchical, r.defaultColumn, error, &tried), r.ok) << r.id;
    std::string image;
    for (std::int32_t v : ids) image += (image.empty() ? "" : ",") + std::to_string(v);
    EXPECT_EQ(image, r.ids) << r.id;
    EXPECT_EQ(id, r.finalId) << r.id;
    EXPECT_EQ(hierarchical, r.hierarchical) << r.id;
    EXPECT_EQ(tried, r.tried) << r.id;
    if (!r.ok) {
      EXPECT_NE(error.find("Nope"), std::string::npos) << error;
    }
  }
  // An empty source: the chain stops at vdata's ID with no case.
  std::string id = "Nix", error;
  std::vector<std::int32_t> ids;
  bool hierarchical = true;
  std::vector<std::string> tried;
  CProviderFixture empty;
  EXPECT_TRUE(ReadCaseIds(empty.provider, id, ids, hierarchical, "[C.N]", error, &tried));
  EXPECT_TRUE(ids.empty());
}
