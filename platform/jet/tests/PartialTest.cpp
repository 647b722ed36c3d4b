// Execute with and without dbFailOnError: all-or-nothing, or Jet's partial
// form (rows breaking a rule are passed over, the rest written and counted),
// checked against a small model with seeded random statements.
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

using namespace platform::jet;
using namespace jettest;

namespace {

// Parent P (Id key, K unique text of 5, N 16-bit) and child C (Id key, P
// referring to P.Id without cascades).
void MakeTables(Database& db) {
  // Model::Fits repeats the two limits set here, five characters for K and the 16-bit range for N,
  // so a change to either column has to be made there too.
  db.Execute("CREATE TABLE P (Id LONG CONSTRAINT PK PRIMARY KEY, K TEXT(5) NOT NULL, N SHORT)",
             dbFailOnError);
  db.Execute("CREATE UNIQUE INDEX KU ON P (K)", dbFailOnError);
  db.Execute("CREATE TABLE C (Id LONG CONSTRAINT PK PRIMARY KEY, P LONG)", dbFailOnError);
  RelationDef r;
  r.name = "PC";
  r.table = "P";
  r.foreignTable = "C";
  // The pair names the parent's field first and the child's second: P.Id is matched with C.P.
  r.fields = {{"Id", "P"}};
  db.CreateRelation(r);
}

struct Row {
  std::string k;
  // Wider than the column on purpose: 40000 or a product such as 199 * 400 = 79600 must be held
  // intact until Fits refuses it.
  long n = 0;
  bool operator==(const Row&) const = default;
};

struct Model {
  // Ordered maps walk the ids upwards, which gives the model the same row order as ORDER BY Id.
  std::map<long, Row> p;
  std::map<long, long> c;  // child id -> parent id

  // Stands in for the unique index KU. An update passes its own id as `except`, so a row that
  // already holds the key may be given it again; with no `except` the comparison is true for every
  // id and all rows count.
  bool KTaken(const std::string& k, std::optional<long> except = {}) const {
    for (auto& [id, r] : p)
      if (r.k == k && id != except) return true;
    return false;
  }
  static bool Fits(const Row& r) { return r.k.size() <= 5 && r.n >= -32768 && r.n <= 32767; }
  bool HasChildren(long id) const {
    for (auto& [cid, pid] : c)
      if (pid == id) return true;
    return false;
  }
};

// One statement, and how it changes the model row by row (false: the row breaks a rule).
struct Stmt {
  std::string sql;
  // Returns the count Execute should report. It sets `failed` when a flagged statement breaks a
  // rule but does not clear it, so the caller must pass in false.
  std::function<long(Model&, bool failOnError, bool& failed)> apply;
};

// Applies a row-by-row change to a copy; all-or-nothing with the flag.
template <class Rows, class Step>
long Run(Model& m, bool failOnError, bool& failed, const Rows& rows, Step step) {
  // Steps see what earlier rows of the same statement wrote, while `m` stays as it was until the
  // end. If the second of three rows breaks a rule, the flag gives 0 and an unchanged model;
  // without it the other two are kept and the result is 2.
  Model work = m;
  long done = 0;
  for (const auto& r : rows) {
    if (step(work, r))
      ++done;
    else if (failOnError) {
      failed = true;
      return 0;
    }
  }
  m = std::move(work);
  return done;
}

// The ids are gathered before anything changes, so a step may erase its row without disturbing the
// walk. Both ends are included, as with BETWEEN.
std::vector<long> IdsBetween(const std::map<long, Row>& p, long a, long b) {
  std::vector<long> ids;
  for (auto& [id, r] : p)
    if (id >= a && id <= b) ids.push_back(id);
  return ids;
}

// Every draw advances the shared generator, so adding, dropping or reordering one changes all
// later statements of that seed. The range is drawn even for the cases that do not use it.
Stmt RandomStatement(std::mt19937& g) {
  auto pick = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  static const char* kKeys[] = {"a", "b", "c", "dd", "eee", "ffff", "ggggg", "toolong"};
  // `a` lies in 1 to 24 and `b` is at most 7 above it, so a range covers one to eight ids, some of
  // which may not exist.
  const long a = 1 + pick(24), b = a + pick(8);
  const std::string range = " WHERE Id BETWEEN " + std::to_string(a) + " AND " + std::to_string(b);
  switch (pick(7)) {
    case 0: {  // one parent row
      long id = 1 + pick(30);
      std::string k = kKeys[pick(8)];
      // About one row in five gets 40000, past the 16-bit limit of 32767; the others get -200 to
      // 199.
      long n = pick(5) == 0 ? 40000 : pick(400) - 200;
      // The closures capture by value because they run after this function has returned and its
      // locals are gone.
      return {"INSERT INTO P (Id, K, N) VALUES (" + std::to_string(id) + ", '" + k + "', " +
                  std::to_string(n) + ")",
              [=](Model& m, bool f, bool& failed) {
                // The one-element list makes Run call the step exactly once, for the single row of
                // VALUES.
                return Run(m, f, failed, std::vector<int>{0}, [&](Model& w, int) {
                  Row r{k, n};
                  if (w.p.count(id) || w.KTaken(k) || !Model::Fits(r)) return false;
                  w.p[id] = r;
                  return true;
                });
              }};
    }
    case 1: {  // copies of a range of parents, shifted, with a longer key
      long shift = 1 + pick(12);
      return {"INSERT INTO P (Id, K, N) SELECT Id + " + std::to_string(shift) +
                  ", K & 'x', N FROM P" + range + " ORDER BY Id",
              [=](Model& m, bool f, bool& failed) {
                // The source is fixed before the first copy is written. With only Id 1 in a range
                // 1 to 3 and a shift of 1, the new row 2 is not read again to make a row 3.
                std::vector<std::pair<long, Row>> src;
                // The added letter decides the length rule: 'ffff' becomes five characters and
                // fits, 'ggggg' becomes six and is refused.
                for (long id : IdsBetween(m.p, a, b))
                  src.push_back({id + shift, Row{m.p[id].k + "x", m.p[id].n}});
                return Run(m, f, failed, src, [&](Model& w, const std::pair<long, Row>& s) {
                  if (w.p.count(s.first) || w.KTaken(s.second.k) || !Model::Fits(s.second))
                    return false;
                  w.p[s.first] = s.second;
                  return true;
                });
              }};
    }
    case 2: {  // a product that may leave the 16-bit range
      // With 400 the limit falls between 81 (32400, kept) and 82 (32800, refused); tripling gets
      // there when the same row is hit repeatedly.
      long factor = pick(2) ? 3 : 400;
      return {"UPDATE P SET N = N * " + std::to_string(factor) + range,
              [=](Model& m, bool f, bool& failed) {
                return Run(m, f, failed, IdsBetween(m.p, a, b), [&](Model& w, long id) {
                  Row r = w.p[id];
                  r.n *= factor;
                  if (!Model::Fits(r)) return false;
                  w.p[id] = r;
                  return true;
                });
              }};
    }
    case 3: {  // one key for several rows: the first takes it
      std::string k = kKeys[pick(8)];
      return {"UPDATE P SET K = '" + k + "'" + range, [=](Model& m, bool f, bool& failed) {
                return Run(m, f, failed, IdsBetween(m.p, a, b), [&](Model& w, long id) {
                  Row r = w.p[id];
                  r.k = k;
                  // If rows 4, 5 and 6 are in range and 5 already holds the key, 4 is refused, 5
                  // passes because its own id is excepted, and 6 is refused: the count is 1.
                  if (w.KTaken(k, id) || !Model::Fits(r)) return false;
                  w.p[id] = r;
                  return true;
                });
              }};
    }
    case 4:  // parents with children stay
      return {"DELETE FROM P" + range, [=](Model& m, bool f, bool& failed) {
                return Run(m, f, failed, IdsBetween(m.p, a, b), [&](Model& w, long id) {
                  if (w.HasChildren(id)) return false;
                  w.p.erase(id);
                  return true;
                });
              }};
    case 5: {  // children of existing and missing parents
      long id = 1 + pick(30), parent = 1 + pick(32);
      return {"INSERT INTO C (Id, P) VALUES (" + std::to_string(id) + ", " +
                  std::to_string(parent) + ")",
              [=](Model& m, bool f, bool& failed) {
                return Run(m, f, failed, std::vector<int>{0}, [&](Model& w, int) {
                  if (w.c.count(id) || !w.p.count(parent)) return false;
                  w.c[id] = parent;
                  return true;
                });
              }};
    }
    default: {  // children copied under other parents: some exist, some not
      long shift = 1 + pick(6), to = 1 + pick(32);
      // The parent moves by `to % 3`, so by 0, 1 or 2; with 0 the copy stays under the same
      // parent, which exists.
      return {"INSERT INTO C (Id, P) SELECT Id + " + std::to_string(shift) + ", P + " +
                  std::to_string(to % 3) + " FROM C WHERE Id BETWEEN " + std::to_string(a) +
                  " AND " + std::to_string(b) + " ORDER BY Id",
              [=](Model& m, bool f, bool& failed) {
                std::vector<std::pair<long, long>> src;
                for (auto& [cid, pid] : m.c)
                  if (cid >= a && cid <= b) src.push_back({cid + shift, pid + to % 3});
                return Run(m, f, failed, src, [&](Model& w, const std::pair<long, long>& s) {
                  if (w.c.count(s.first) || !w.p.count(s.second)) return false;
                  w.c[s.first] = s.second;
                  return true;
                });
              }};
    }
  }
}

// Reads through the handle that wrote, so the comparison also works in the middle of an open
// transaction.
Model Read(Database& db) {
  Model m;
  for (Recordset rs = db.OpenRecordset("SELECT Id, K, N FROM P ORDER BY Id", dbOpenSnapshot);
       !rs.IsEOF(); rs.MoveNext())
    m.p[rs.GetField(0).AsLong()] = Row{rs.GetField(1).ToText(), rs.GetField(2).ToLong(0)};
  for (Recordset rs = db.OpenRecordset("SELECT Id, P FROM C ORDER BY Id", dbOpenSnapshot);
       !rs.IsEOF(); rs.MoveNext())
    m.c[rs.GetField(0).AsLong()] = rs.GetField(1).AsLong();
  return m;
}

// Parent 3 with key a and N 12, and its child 7, come out as "P: 3/a/12 C: 7>3".
std::string Dump(const Model& m) {
  std::string s = "P:";
  for (auto& [id, r] : m.p) s += " " + std::to_string(id) + "/" + r.k + "/" + std::to_string(r.n);
  s += " C:";
  for (auto& [id, p] : m.c) s += " " + std::to_string(id) + ">" + std::to_string(p);
  return s;
}

}  // namespace

TEST(JetPartial, RandomStatementsWithAndWithoutFailOnErrorAgreeWithTheModel) {
  const char* env = std::getenv("NUV_SEEDS");
  // Unset means 4 seeds; text that is not a number counts as 0 and is raised to 1.
  int seeds = env ? std::max(1, std::atoi(env)) : 4;
  for (int seed = 1; seed <= seeds; ++seed) {
    nuvtest::CTempFolder dir;
    Database db = Database::Create(dir.File("partial.qes"));
    MakeTables(db);
    Model model;
    std::mt19937 g(static_cast<std::uint32_t>(seed));
    bool inTrans = false;
    for (int i = 0; i < 160; ++i) {
      // Some statements run inside a transaction, some alone.
      if (!inTrans && g() % 8 == 0) {
        // The model has no transaction of its own: this loop commits and does not roll back, so a
        // refused flagged statement must leave the transaction's earlier changes in place.
        db.BeginTrans();
        inTrans = true;
      } else if (inTrans && g() % 4 == 0) {
        db.CommitTrans();
        inTrans = false;
      }
      Stmt st = RandomStatement(g);
      const bool flag = g() % 2 == 0;
      bool failed = false;
      // The model goes first, because the catch below needs `failed` to tell an expected error
      // from a wrong one.
      long want = st.apply(model, flag, failed);
      long got = -1;
      bool threw = false;
      try {
        got = db.Execute(st.sql, flag ? dbFailOnError : 0);
      } catch (const JetError& e) {
        threw = true;
        if (!failed)
          ADD_FAILURE() << "seed " << seed << " #" << i << ": " << st.sql << " gave " << e.Number()
                        << " " << e.Description();
      }
      if (failed) {
        EXPECT_TRUE(threw) << "seed " << seed << " #" << i << ": " << st.sql << " did not fail";
      } else if (!threw) {
        EXPECT_EQ(got, want) << "seed " << seed << " #" << i << ": " << st.sql;
      }
      Model now = Read(db);
      // Checked after failed statements too. The assertion ends the test at the first difference,
      // since later statements would start from unequal states.
      ASSERT_TRUE(now.p == model.p && now.c == model.c)
          << "seed " << seed << " #" << i << " (" << (flag ? "dbFailOnError" : "partial")
          << "): " << st.sql << "\n got  " << Dump(now) << "\n want " << Dump(model);
    }
    if (inTrans) db.CommitTrans();
  }
}

TEST(JetPartial, AStatementThatCannotRunRaisesWithoutTheFlag) {
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("raise.qes"));
  MakeTables(db);
  db.Execute("INSERT INTO P (Id, K, N) VALUES (1, 'a', 1)");
  // These three fail as statements, before any row is judged, so they raise even without the flag.
  EXPECT_JET_ERROR(db.Execute("UPDATE Nowhere SET N = 1"), err::InputTableNotFound);
  EXPECT_JET_ERROR(db.Execute("UPDATE P SET Missing = 1"), err::TooFewParameters);
  EXPECT_JET_ERROR(db.Execute("DELETE FROM P WHERE"), err::SyntaxErrorExpr);
  // A single row that breaks a rule is passed over: nothing written, no error.
  EXPECT_EQ(db.Execute("INSERT INTO P (Id, K, N) VALUES (1, 'b', 1)"), 0);
  // Parent 9 does not exist. The same insert is passed over here and raises with the flag below.
  EXPECT_EQ(db.Execute("INSERT INTO C (Id, P) VALUES (1, 9)"), 0);
  EXPECT_JET_ERROR(db.Execute("INSERT INTO C (Id, P) VALUES (1, 9)", dbFailOnError),
                   err::RelatedRecordRequired);
  // Counter numbers of rows passed over are not given again.
  db.Execute("CREATE TABLE A (N COUNTER CONSTRAINT PK PRIMARY KEY, P LONG)", dbFailOnError);
  RelationDef r;
  r.name = "PA";
  r.table = "P";
  r.foreignTable = "A";
  r.fields = {{"Id", "P"}};
  db.CreateRelation(r);
  // Parent 7 is missing, so the row is passed over; the next insert refers to parent 1, added
  // above, and is written.
  EXPECT_EQ(db.Execute("INSERT INTO A (P) VALUES (7)"), 0);
  EXPECT_EQ(db.Execute("INSERT INTO A (P) VALUES (1)"), 1);
  Recordset rs = db.OpenRecordset("SELECT N FROM A", dbOpenSnapshot);
  EXPECT_EQ(rs.RecordCount(), 1);
}
