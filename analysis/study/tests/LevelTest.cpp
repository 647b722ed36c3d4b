/*
 * Checks how answers given at one level of nested loops are spread over the records of a deeper
 * level. A test lays out the levels by depth, puts raw keys in m_study.levelKeys, loads a level
 * and converts a vector, matrix or list of texts from an ancestor level to it. Each source row is
 * repeated once per child record, and records without an ancestor get an empty value. The keys
 * must be in place before the level is loaded, because a loaded level does not read them again.
 */
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/StudyFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class LevelTest : public StudyTest {
 protected:
  // Levels by depth; level n > 0 gets the code 10 * n.
  void Levels(std::initializer_list<int> depths) {
    // The position in the list becomes the level's index and the value its depth: {0, 1, 1} gives
    // two loops side by side, with codes 10 and 20. Levels are appended, so a test that builds
    // them twice must clear m_levels first.
    int n = 0;
    for (int depth : depths) {
      auto level = std::make_unique<CNiveau>(&m_study);
      level->m_level = static_cast<std::int16_t>(depth);
      if (n > 0) level->SetCodeQuestion(10 * n);
      m_study.m_levels.push_back(std::move(level));
      ++n;
    }
  }
  CNiveau& Level(int n) {
    SMessage error;
    // A function that returns a value cannot use ASSERT, so a failed load is reported here and the
    // test goes on.
    EXPECT_TRUE(m_study.GetNiveau(n).Load(m_study, n, error)) << error;
    return m_study.GetNiveau(n);
  }
  static CVecteur Vector(std::initializer_list<double> values) {
    CVecteur v(static_cast<std::int32_t>(values.size()));
    std::int32_t i = 0;
    for (double x : values) v.SetAt(i++, x);
    return v;
  }
  // Reads up to the size and not the capacity, so reserved but unused places never show up in a
  // comparison.
  static std::vector<double> Values(const CVecteur& v) { return {v.Data(), v.Data() + v.GetSize()}; }
  static CMatriceReponses Matrix(std::initializer_list<std::pair<std::int16_t, std::int16_t>> rows) {
    CMatriceReponses m(2);
    for (auto [a, b] : rows) {
      std::int32_t r = m.AddRow();
      m.SetAt(r, 0, a);
      m.SetAt(r, 1, b);
    }
    return m;
  }
  static std::vector<std::int16_t> Cells(const CMatriceReponses& m) {
    // Cells are listed row by row, so a two-column matrix gives pairs: rows {0, 1} and {3, 4} come
    // out as 0, 1, 3, 4.
    std::vector<std::int16_t> cells;
    for (std::int32_t r = 0; r < m.GetRowCount(); ++r)
      for (std::int32_t c = 0; c < m.GetColumnCount(); ++c) cells.push_back(m.GetAt(r, c));
    return cells;
  }
};

constexpr double kM = kMissingValue;

}  // namespace

TEST_F(LevelTest, WithoutLoopsConversionCopies) {
  Levels({0});
  m_study.levelKeys[0] = {{1}, {2}};
  CVecteur out;
  EXPECT_TRUE(Level(0).ConvertNumeric(Vector({4, 5}), out, 0, 0));
  EXPECT_EQ(Values(out), (std::vector<double>{4, 5}));
  std::vector<std::string> texts;
  EXPECT_TRUE(Level(0).ConvertOpen({"a", "b"}, texts, 0, 0));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
}

TEST_F(LevelTest, RecordsRepeatTheirInterviewsAnswers) {
  Levels({0, 1});
  // Both key lists are out of order. Loading sorts them, so the source rows stand for interviews
  // 7, 8 and 9 and the records for 7/1, 7/2 and 9/1, which gives the child counts 2, 0 and 1.
  m_study.levelKeys[0] = {{9}, {7}, {8}};
  m_study.levelKeys[1] = {{7, 2}, {9, 1}, {7, 1}};
  CNiveau& loop = Level(1);
  EXPECT_EQ(loop.GetRecordCount(), 3);
  std::vector<std::int32_t> counts;
  ASSERT_TRUE(loop.GetChildCounts(0, counts));
  EXPECT_EQ(counts, (std::vector<std::int32_t>{2, 0, 1}));
  CVecteur out;
  ASSERT_TRUE(loop.ConvertNumeric(Vector({1, 2, 3}), out, 0, 1));
  // Interview 7 has two records and takes the 1 twice, 8 has none and its 2 disappears, and 9
  // keeps its 3.
  EXPECT_EQ(Values(out), (std::vector<double>{1, 1, 3}));
  CMatriceReponses m(2);
  ASSERT_TRUE(loop.ConvertClosed(Matrix({{0, 1}, {2, -5}, {3, 4}}), m, 0, 1));
  EXPECT_EQ(Cells(m), (std::vector<std::int16_t>{0, 1, 0, 1, 3, 4}));
  // The output starts with a text in it: the conversion must replace the content, not append to
  // it.
  std::vector<std::string> texts{"stale"};
  ASSERT_TRUE(loop.ConvertOpen({"a", "b", "c"}, texts, 0, 1));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "a", "c"}));
}

// A record without its interview gets the empty value in its own row and
// the records after it keep their own interviews' answers, wherever it stands.
TEST_F(LevelTest, OrphanRecordsGetEmptyRowsWithoutShiftingTheOthers) {
  // All cases convert the same three source rows and differ in where the orphans fall. In
  // "middle", the two records of 8 lie between those of 7 and 9, so the rows after them would
  // shift if they were skipped. The source row {2, -5} contains a -5 of its own, so a single -5 in
  // the expected cells does not mark an orphan; a pair does.
  struct Case {
    const char* where;
    std::vector<CCleReponse> interviews;
    std::vector<CCleReponse> records;
    std::vector<double> numbers;
    std::vector<std::int16_t> cells;
    std::vector<std::string> texts;
  } cases[] = {
      {"first", {{7}, {8}, {9}}, {{6, 1}, {7, 1}, {9, 1}}, {kM, 1, 3}, {-5, -5, 0, 1, 3, 4}, {"", "a", "c"}},
      {"middle", {{7}, {9}, {11}}, {{7, 1}, {8, 1}, {8, 2}, {9, 1}, {11, 1}}, {1, kM, kM, 2, 3},
       {0, 1, -5, -5, -5, -5, 2, -5, 3, 4}, {"a", "", "", "b", "c"}},
      {"last", {{7}, {8}, {9}}, {{7, 1}, {9, 1}, {10, 1}}, {1, 3, kM}, {0, 1, 3, 4, -5, -5}, {"a", "c", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Starts from new levels, as a level that is already loaded would keep the keys of the case
    // before.
    m_study.m_levels.clear();
    Levels({0, 1});
    m_study.levelKeys[0] = c.interviews;
    m_study.levelKeys[1] = c.records;
    CNiveau& loop = Level(1);
    std::vector<std::int32_t> counts;
    ASSERT_TRUE(loop.GetChildCounts(0, counts));
    int counted = 0;
    for (int n : counts) counted += n;
    // The counts cover only records that have an interview. In "first" they are 1, 0 and 1, so 2
    // of 3 records, and the counts alone cannot say where the orphan's row belongs.
    EXPECT_LT(counted, loop.GetRecordCount());
    CVecteur out;
    ASSERT_TRUE(loop.ConvertNumeric(Vector({1, 2, 3}), out, 0, 1));
    EXPECT_EQ(Values(out), c.numbers);
    CMatriceReponses m(2);
    ASSERT_TRUE(loop.ConvertClosed(Matrix({{0, 1}, {2, -5}, {3, 4}}), m, 0, 1));
    EXPECT_EQ(Cells(m), c.cells);
    std::vector<std::string> texts;
    ASSERT_TRUE(loop.ConvertOpen({"a", "b", "c"}, texts, 0, 1));
    EXPECT_EQ(texts, c.texts);
  }
}

TEST_F(LevelTest, SeededLevelsAgainstALookupOracle) {
  const char* env = std::getenv("NUV_SEEDS");
  // Without NUV_SEEDS there are 20 rounds. A text that is not a number reads as 0 and is raised to
  // 1, so at least one round runs.
  int seeds = env ? std::max(1, std::atoi(env)) : 20;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The standard fixes the sequence of mt19937, and the draws below use a plain modulo, so a
    // seed gives the same data on every platform and a failing one can be run again.
    std::mt19937 random(static_cast<unsigned>(seed));
    m_study.m_levels.clear();
    m_study.levelKeys.clear();
    Levels({0, 1});
    std::map<std::int32_t, double> interviews;
    std::vector<CCleReponse> keys;
    for (std::int32_t id = 1; id <= 40; ++id)
      if (random() % 4 != 0) {
        keys.push_back({id});
        interviews[id] = static_cast<double>(id) * 1.5;
      }
    m_study.levelKeys[0] = keys;
    std::vector<CCleReponse> records;
    // Each id gets 0 to 3 records. Ids 0, 41 and 42 are never interviews, and neither are those
    // skipped above, so their records are orphans.
    for (std::int32_t id = 0; id <= 42; ++id)
      for (std::int32_t it = 1, n = static_cast<std::int32_t>(random() % 4); it <= n; ++it) records.push_back({id, it});
    m_study.levelKeys[1] = records;
    CVecteur source(static_cast<std::int32_t>(interviews.size()));
    std::int32_t i = 0;
    // The map runs in id order, which is also the order of the loaded interviews, so value i
    // belongs to interview i.
    for (const auto& [id, value] : interviews) source.SetAt(i++, value);
    CVecteur out;
    ASSERT_TRUE(Level(1).ConvertNumeric(source, out, 0, 1));
    // The output follows the sorted keys, so the records are sorted before comparing. Each one's
    // interview is then looked up by the first part of its key, a way to the answer that uses no
    // child counts.
    std::sort(records.begin(), records.end());
    ASSERT_EQ(out.GetSize(), static_cast<std::int32_t>(records.size()));
    for (std::size_t r = 0; r < records.size(); ++r) {
      auto it = interviews.find(records[r].GetAt(0));
      EXPECT_EQ(out.GetAt(static_cast<std::int32_t>(r)), it == interviews.end() ? kM : it->second) << r;
    }
  }
}

TEST_F(LevelTest, ALoopInsideALoopCountsUnderEveryAncestor) {
  Levels({0, 1, 2});
  m_study.levelKeys[0] = {{7}, {8}, {9}};
  m_study.levelKeys[1] = {{7, 1}, {7, 2}, {9, 1}};
  m_study.levelKeys[2] = {{7, 1, 1}, {7, 1, 2}, {7, 2, 1}, {9, 1, 1}};
  CNiveau& inner = Level(2);
  // Only level 2 was asked for: loading it also loads the loop it stands in.
  EXPECT_TRUE(m_study.GetNiveau(1).IsLoaded());
  std::vector<std::int32_t> counts;
  ASSERT_TRUE(inner.GetChildCounts(1, counts));
  EXPECT_EQ(counts, (std::vector<std::int32_t>{2, 1, 1}));
  ASSERT_TRUE(inner.GetChildCounts(0, counts));
  // Counts under an outer level include all the records below it: interview 7 has 2 from 7/1 and 1
  // from 7/2, so 3.
  EXPECT_EQ(counts, (std::vector<std::int32_t>{3, 0, 1}));
  CVecteur out;
  ASSERT_TRUE(inner.ConvertNumeric(Vector({10, 20, 30}), out, 1, 2));
  EXPECT_EQ(Values(out), (std::vector<double>{10, 10, 20, 30}));
  ASSERT_TRUE(inner.ConvertNumeric(Vector({1, 2, 3}), out, 0, 2));
  EXPECT_EQ(Values(out), (std::vector<double>{1, 1, 1, 3}));
  // Loading again reads nothing more.
  int reads = m_study.keyReads;
  Level(2);
  EXPECT_EQ(m_study.keyReads, reads);
}

TEST_F(LevelTest, TwoLoopLevelsAndCountsGivenFromOutside) {
  Levels({0, 1, 1});
  m_study.levelKeys[0] = {{1}, {2}};
  m_study.levelKeys[1] = {{1, 1}, {2, 1}};
  m_study.levelKeys[2] = {{1, 5}, {1, 6}, {2, 5}};
  // Level 1 has the same depth as level 2, so it is passed over and the parent is level 0.
  EXPECT_EQ(GetParentLevelIndex(2, m_study), 0);
  CVecteur out;
  // Level 1 is no ancestor of level 2.
  EXPECT_FALSE(Level(2).ConvertNumeric(Vector({1, 2}), out, 1, 2));
  ASSERT_TRUE(Level(2).ConvertNumeric(Vector({1, 2}), out, 0, 2));
  EXPECT_EQ(Values(out), (std::vector<double>{1, 1, 2}));
  // Counts given from outside take the place of those worked out from the keys, which are 2 and 1.
  // The same input now gives 1, 2, 2 where it gave 1, 1, 2. Level loads again at every call, and
  // that must leave the given counts alone.
  Level(2).SetChildCounts(0, {1, 2});
  std::vector<std::int32_t> counts;
  ASSERT_TRUE(Level(2).GetChildCounts(0, counts));
  EXPECT_EQ(counts, (std::vector<std::int32_t>{1, 2}));
  ASSERT_TRUE(Level(2).ConvertNumeric(Vector({1, 2}), out, 0, 2));
  EXPECT_EQ(Values(out), (std::vector<double>{1, 2, 2}));
  // An empty source has no row for either interview. The conversion still succeeds and gives all
  // three records the missing value.
  ASSERT_TRUE(Level(2).ConvertNumeric(CVecteur(), out, 0, 2));
  EXPECT_EQ(Values(out), (std::vector<double>{kM, kM, kM}));
}

TEST_F(LevelTest, AKeyReadFailureGivesTheReadersReason) {
  Levels({0, 1});
  m_study.levelKeys[1] = {{1, 1}};
  m_study.levelErrors[0] = "table NUV Reponse1 is missing";
  SMessage error;
  // Level 1 has keys of its own, but loading it needs its ancestor's too, so the failure at level
  // 0 comes out here with its text.
  EXPECT_FALSE(m_study.GetNiveau(1).Load(m_study, 1, error));
  EXPECT_EQ(Tx(error), "table NUV Reponse1 is missing");
  m_study.levelErrors[1] = "no keys";
  // Both levels now fail to read, and the reason reported is that of the level being loaded, not
  // its parent's.
  CNiveau fresh(&m_study);
  EXPECT_FALSE(fresh.Load(m_study, 1, error));
  EXPECT_EQ(Tx(error), "no keys");
  EXPECT_FALSE(fresh.IsLoaded());
}

TEST_F(LevelTest, ParentsAndQuestionsAtALevel) {
  Levels({0, 1, 2, 2, 3, 4});
  // Level 0 counts as its own parent, so a walk up the parents must stop at 0 and not wait for an
  // invalid index.
  EXPECT_EQ(GetParentLevelIndex(0, m_study), 0);
  EXPECT_EQ(GetParentLevelIndex(5, m_study), 4);
  // The parent is the nearest earlier level of smaller depth. Level 4 has depth 3 and takes level
  // 3, although level 2 is as deep; levels 2 and 3, both of depth 2, share level 1.
  EXPECT_EQ(GetParentLevelIndex(4, m_study), 3);
  EXPECT_EQ(GetParentLevelIndex(3, m_study), 1);
  EXPECT_EQ(GetParentLevelIndex(2, m_study), 1);
  CQuestionAna q(&m_study);
  q.m_levelCode = 30;  // level 3
  // A question also counts at the levels nested inside its own: from 5 the parents run 4, 3, so
  // level 3 is met. Level 2 is beside it and level 0 above it, so both are refused.
  EXPECT_TRUE(IsQuestionAtLevel(q, 5, m_study));
  EXPECT_TRUE(IsQuestionAtLevel(q, 3, m_study));
  EXPECT_FALSE(IsQuestionAtLevel(q, 2, m_study));
  EXPECT_FALSE(IsQuestionAtLevel(q, 0, m_study));
  q.m_levelCode = 0;
  EXPECT_TRUE(IsQuestionAtLevel(q, 2, m_study));
  m_study.m_currentLevel = 2;
  EXPECT_TRUE(IsQuestionAtCurrentLevel(q, m_study));
  int index = 0;
  EXPECT_TRUE(FindLevelByCode(40, index, m_study));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(FindLevelByCode(99, index, m_study));
  // When no code matches, the index ends at the number of levels, 6, which is past the last one;
  // check the result before using it.
  EXPECT_EQ(index, 6);
}
