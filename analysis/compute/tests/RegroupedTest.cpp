/*
 * Runs tables through CMoteurTraitement and compares them with counts made directly from the same
 * answers. SetUp draws random answers, stores them in m_loaderStudy for the engine, and keeps a
 * plain copy in the fixture for the direct counts. A test builds a definition, moves it into Run
 * and reads the results by index. Three tests compare values, for regrouped lines alone, regrouped
 * lines crossed with a second question, and mention rates; the fourth covers a failed load.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "analysis/compute/tests/LoaderFixture.h"
#include "analysis/variables/Recodages.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

// A(100) > B(101) > 1, 2;  A > 3;  D(103) > E(104) > 4, 5. Code 3 stands at
// depth 1 only, so depth 2 counts less than depth 1.
const struct {
  // Codes below 100 are responses of the source question, and those from 100 up are groups. SetUp
  // relies on this split to collect the leaves.
  std::int32_t code;
  // Depth in the tree. Entries are listed parent first, so the descendants of an item are the
  // entries right after it with a greater level.
  std::int16_t level;
} kTree[] = {{100, 0}, {101, 1}, {1, 2}, {2, 2}, {3, 1}, {103, 0}, {104, 1}, {4, 2}, {5, 2}};

// Holds the random answers twice, as response matrices for the engine and as sets and integers for
// the checks. The position of an item in kTree, m_items and m_leaves is the same, and the tests
// also use it as the table line.
class RegroupedTables : public LoaderReading {
 protected:
  void SetUp() override {
    LoaderReading::SetUp();
    // The fixed seed makes the data repeatable. Each row takes two draws for the multiple question
    // and then one for the column question, so an added draw shifts the answers that follow.
    std::mt19937 random(m_seed);
    m_loaderStudy.levelKeys[0].clear();
    for (int i = 0; i < kRows; ++i) m_loaderStudy.levelKeys[0].push_back({i + 1});
    Closed(m_multi, "MULTI", 5);
    Closed(m_column, "COLUMN", 3);
    CMatriceReponses multi(2), column(1);
    for (int i = 0; i < kRows; ++i) {
      const std::int32_t r = multi.AddRow();
      std::set<int> codes;
      for (int j = 0; j < 2; ++j) {
        // The cast comes before the subtraction so that a draw of 0 gives a signed -1. The range
        // is -1 to 4; the matrix stores this zero-based position, while the set stores the
        // response code, one higher.
        int p = static_cast<int>(random() % 6) - 1;  // -1: no answer in that column
        if (codes.count(p + 1)) p = -1;              // a response is named once
        multi.SetAt(r, j, p < 0 ? kEmptyCell : static_cast<std::int16_t>(p));
        if (p >= 0) codes.insert(p + 1);
      }
      m_given.push_back(codes);
      // Here the kept copy is zero-based as well, from -1 for no answer to 2, and serves directly
      // as a column index in the checks.
      const int b = static_cast<int>(random() % 4) - 1;
      column.SetAt(column.AddRow(), 0, b < 0 ? kEmptyCell : static_cast<std::int16_t>(b));
      m_columnGiven.push_back(b);
    }
    m_loaderStudy.answers.closed["MULTI"] = multi;
    m_loaderStudy.answers.closed["COLUMN"] = column;
    for (const auto& item : kTree)
      m_items.push_back(std::make_unique<CModaliteGroupe>(
          &m_loaderStudy, item.code, "g" + std::to_string(item.code), item.level));
    // The source codes under each item.
    const auto n = static_cast<int>(std::size(kTree));
    // For item 0 the scan passes entries 1 to 4, collects 1, 2 and 3, and stops at entry 5, whose
    // level is 0 again. Item 5 gets 4 and 5 in the same way.
    for (int i = 0; i < n; ++i) {
      std::set<int> leaves;
      int j = i + 1;
      for (; j < n && kTree[j].level > kTree[i].level; ++j)
        if (kTree[j].code < 100) leaves.insert(kTree[j].code);
      // The scan did not move, so the item has no descendants and stands for its own code.
      if (j == i + 1) leaves.insert(kTree[i].code);
      m_leaves.push_back(leaves);
    }
  }
  // Must agree with the weights the loader gives for weighting 7. Over the 80 rows they add up to
  // 40 * 1 + 40 * 2 = 120.
  double Weight(int i) const { return i % 2 == 1 ? 2.0 : 1.0; }  // weighting 7
  // A row counts once in a group however many of its codes lie there. A row with codes 1 and 2
  // adds one to item 0, and also one to each of items 2 and 3.
  bool InGroup(int row, int item) const {
    for (int code : m_given[static_cast<std::size_t>(row)])
      if (m_leaves[static_cast<std::size_t>(item)].count(code)) return true;
    return false;
  }

  static constexpr int kRows = 80;
  unsigned m_seed = 11;
  CQuestionAna m_multi{&m_loaderStudy}, m_column{&m_loaderStudy};
  // Passed to SetRecode as the lines of the table, one per kTree entry.
  GroupItems m_items;
  std::vector<std::set<int>> m_given, m_leaves;
  std::vector<int> m_columnGiven;
};

TEST_F(RegroupedTables, CountsAgainstDirectCounting) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  // The six calculations requested become the six columns checked below, in the same order: count,
  // percent of those answering, running percent, percent of the depth total, percent of those
  // asked, and a constant 100.
  auto d = Definition(m_loaderStudy, nullptr, 1, 4, 9, {}, {0, 1, 2, 4, 5, 9});
  d->SetRecode(&m_multi, m_items, 0);
  d->m_weightingId = 7;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 9);
  ASSERT_EQ(t.m_columns, 6);
  ASSERT_EQ(t.m_lineHeaderLevels, 3);
  // Both bases are weighted. A row without a code for the multiple question adds to asked but not
  // to answering.
  double answering = 0, asked = 0;
  for (int i = 0; i < kRows; ++i) {
    asked += Weight(i);
    if (!m_given[static_cast<std::size_t>(i)].empty()) answering += Weight(i);
  }
  double carried = 0;
  for (std::int16_t depth = 0; depth < 3; ++depth) {
    std::vector<int> items;
    double sum = 0;
    for (int item = 0; item < 9; ++item)
      if (kTree[item].level == depth) items.push_back(item);
    std::vector<double> counts;
    for (int item : items) {
      double n = 0;
      for (int i = 0; i < kRows; ++i)
        if (InGroup(i, item)) n += Weight(i);
      counts.push_back(n);
      sum += n;
    }
    // The base of a depth is the largest sum met so far. A row with codes 1 and 3 counts once at
    // depth 0 but twice at depth 1, so the sum does not shrink there. Depth 2 leaves out code 3,
    // and its percentages use the total of depth 1.
    const double total = std::max(sum, carried);
    if (depth == 2) {  // the deeper level keeps the previous total
      EXPECT_LT(sum, carried);
    }
    carried = total;
    // The running percentage starts again at each depth, since the items of one depth already
    // contain those below.
    double running = 0;
    for (std::size_t g = 0; g < items.size(); ++g) {
      const int r = items[g];
      SCOPED_TRACE("seed " + std::to_string(m_seed) + " item " + std::to_string(r));
      running += counts[g] / total * 100;
      // Exact equality is possible because the weights are whole numbers, which doubles add
      // without rounding.
      EXPECT_EQ(t.GetValue(r, 0), counts[g]);
      EXPECT_NEAR(t.GetValue(r, 1), counts[g] / answering * 100, 1e-9);
      EXPECT_NEAR(t.GetValue(r, 2), running, 1e-9);
      EXPECT_NEAR(t.GetValue(r, 3), counts[g] / total * 100, 1e-9);
      EXPECT_NEAR(t.GetValue(r, 4), counts[g] / asked * 100, 1e-9);
      EXPECT_EQ(t.GetValue(r, 5), 100);
    }
  }
  EXPECT_EQ(t.GetCode(0, 0), 0);
  EXPECT_EQ(t.GetCode(0, 1), 1);
  // Each item stands at its depth's column, spanning the deeper columns and its descendants.
  EXPECT_EQ(t.GetLineHeader(0, 0)->m_code, 100);
  EXPECT_EQ(t.GetLineHeader(1, 1)->m_code, 101);
  EXPECT_EQ(t.GetLineHeader(2, 2)->m_code, 1);
  EXPECT_EQ(t.GetLineHeader(1, 4)->m_code, 3);
  // Spans count the cells beyond the item's own. Item 0 at depth 0 takes two more header columns
  // and four more rows for its descendants; item 4 at depth 1 takes one more column and no row.
  EXPECT_EQ(t.m_columnSpans->Get(1 + 0, 0), 2);
  EXPECT_EQ(t.m_rowSpans->Get(1 + 0, 0), 4);
  EXPECT_EQ(t.m_columnSpans->Get(1 + 4, 1), 1);
  EXPECT_EQ(t.m_rowSpans->Get(1 + 4, 1), 0);
  // The base is rounded to a whole number by adding 0.5 and cutting the fraction.
  EXPECT_EQ(t.m_baseTotal, static_cast<double>(static_cast<long long>(answering + 0.5)));
}

TEST_F(RegroupedTables, CrossCountsAgainstDirectCounting) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  // No weighting is set here, so the direct counts add 1 per row.
  auto d = Definition(m_loaderStudy, nullptr, 1, 0, 12, {}, {0, 1, 2, 5});
  d->SetRecode(&m_multi, m_items, 0);
  d->m_dims[1].question = &m_column;
  // Codes 1 to 3 are the responses, and -4 gives the Total column checked at index 3.
  for (std::int32_t code : {1, 2, 3, -4}) {
    auto line = std::make_unique<CLigne>("column " + std::to_string(code));
    line->m_code = code;
    d->m_dims[1].lines.push_back(std::move(line));
  }
  d->m_mergeOptions.m_mergeType = 0;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  // With this merge type the four calculations come back as four separate tables, in the order
  // requested.
  ASSERT_EQ(engine.GetResultCount(), 4);
  const CTableau& counts = *engine.GetResult(0);
  const CTableau& across = *engine.GetResult(1);
  const CTableau& down = *engine.GetResult(2);
  ASSERT_EQ(counts.m_rows, 9);
  ASSERT_EQ(counts.m_columns, 4);
  EXPECT_EQ(counts.m_lineHeaderLevels, 3);
  // The column totals come from the first depth: rows in some group with that column answer.
  std::vector<double> columnTotals(3, 0.0);
  // The two top groups cover all five codes, so a non-empty answer means the row is in some group.
  // A row in both groups still adds only one here.
  for (int i = 0; i < kRows; ++i)
    if (m_columnGiven[static_cast<std::size_t>(i)] >= 0 &&
        !m_given[static_cast<std::size_t>(i)].empty())
      columnTotals[static_cast<std::size_t>(m_columnGiven[static_cast<std::size_t>(i)])] += 1;
  for (int item = 0; item < 9; ++item) {
    SCOPED_TRACE("seed " + std::to_string(m_seed) + " item " + std::to_string(item));
    double rowTotal = 0;
    std::vector<double> cells(3, 0.0);
    for (int i = 0; i < kRows; ++i) {
      const int b = m_columnGiven[static_cast<std::size_t>(i)];
      if (b < 0 || !InGroup(i, item)) continue;
      cells[static_cast<std::size_t>(b)] += 1;
      rowTotal += 1;
    }
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(counts.GetValue(item, b), cells[static_cast<std::size_t>(b)]);
      // Percentages are compared only where their base is above zero.
      if (rowTotal > 0) {
        EXPECT_NEAR(across.GetValue(item, b), cells[static_cast<std::size_t>(b)] / rowTotal * 100,
                    1e-9);
      }
      if (columnTotals[static_cast<std::size_t>(b)] > 0) {
        EXPECT_NEAR(
            down.GetValue(item, b),
            cells[static_cast<std::size_t>(b)] / columnTotals[static_cast<std::size_t>(b)] * 100,
            1e-9);
      }
    }
    EXPECT_EQ(counts.GetValue(item, 3), rowTotal);  // the Total column
    if (rowTotal > 0) {
      EXPECT_EQ(across.GetValue(item, 3), 100);
    }
  }
  // Expected counts from the counted totals of one depth (depth 0: items 0 and 5).
  const CTableau& expected = *engine.GetResult(3);
  double grand = 0;
  // These margins are summed from the cells, so a row in both top groups counts twice, unlike in
  // columnTotals. With a row sum of 30, a column sum of 10 and a grand total of 50, the expected
  // count is 30 * 10 / 50 = 6.
  std::vector<double> rowSums(2, 0.0), columnSums(3, 0.0);
  const int depth0[2] = {0, 5};
  for (int g = 0; g < 2; ++g)
    for (int b = 0; b < 3; ++b) {
      const double n = counts.GetValue(depth0[g], b);
      rowSums[static_cast<std::size_t>(g)] += n;
      columnSums[static_cast<std::size_t>(b)] += n;
      grand += n;
    }
  for (int g = 0; g < 2; ++g)
    for (int b = 0; b < 3; ++b)
      EXPECT_NEAR(
          expected.GetValue(depth0[g], b),
          rowSums[static_cast<std::size_t>(g)] * columnSums[static_cast<std::size_t>(b)] / grand,
          1e-9);
  EXPECT_EQ(counts.GetCode(0, 0), 0);
  EXPECT_EQ(across.GetCode(0, 0), 1);
  EXPECT_EQ(counts.m_columnSpans->Get(0, 0), 2);  // the corner spans the header columns
}

// Mention rates: a multiple question in columns, its percentages over the mentions shown.
TEST_F(RegroupedTables, CrossMentionRatesAgainstDirectCounting) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Definition(m_loaderStudy, &m_column, 0, 0, 16, {1, 2, 3, -4}, {0, 1, 2});
  d->m_dims[1].question = &m_multi;
  for (std::int32_t code : {1, 2, 3, 4, -4}) {  // response 5 is not shown
    auto line = std::make_unique<CLigne>("multi " + std::to_string(code));
    line->m_code = code;
    d->m_dims[1].lines.push_back(std::move(line));
  }
  d->m_mergeOptions.m_mergeType = 0;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 3);
  const CTableau& counts = *engine.GetResult(0);
  const CTableau& across = *engine.GetResult(1);
  const CTableau& down = *engine.GetResult(2);
  double cells[3][4] = {};
  for (int i = 0; i < kRows; ++i) {
    const int a = m_columnGiven[static_cast<std::size_t>(i)];
    if (a < 0) continue;
    // Response 5 is left out of the cells and so of the sums built from them. A row with codes 1
    // and 5 adds one mention, and a row with 1 and 2 adds two.
    for (int code : m_given[static_cast<std::size_t>(i)])
      if (code <= 4) cells[a][code - 1] += 1;
  }
  double lineSums[3] = {}, columnSums[4] = {}, all = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 4; ++b) {
      lineSums[a] += cells[a][b];
      columnSums[b] += cells[a][b];
      all += cells[a][b];
    }
  for (int a = 0; a < 3; ++a) {
    SCOPED_TRACE("seed " + std::to_string(m_seed) + " line " + std::to_string(a));
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(counts.GetValue(a, b), cells[a][b]);
      if (lineSums[a] > 0) {
        EXPECT_NEAR(across.GetValue(a, b), cells[a][b] / lineSums[a] * 100, 1e-9);
      }
      if (columnSums[b] > 0) {
        EXPECT_NEAR(down.GetValue(a, b), cells[a][b] / columnSums[b] * 100, 1e-9);
      }
    }
    EXPECT_EQ(counts.GetValue(a, 4), lineSums[a]);  // the Total column sums the mentions shown
  }
  EXPECT_EQ(counts.GetValue(3, 4), all);
  EXPECT_EQ(counts.GetCode(0, 0), 0);
  EXPECT_EQ(across.GetCode(0, 0), 1);
}

TEST_F(RegroupedTables, LoadingFailureShowsTheMessageAndGivesNoTable) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Definition(m_loaderStudy, nullptr, 1, 4, 9, {}, {0});
  d->SetRecode(&m_multi, m_items, 0);
  // The load is expected to fail on this identifier.
  d->m_subPopulationId = 9;
  // Emptied so that the comparison below also proves that no other message was shown.
  m_loaderStudy.messages.clear();
  // Run returns 1 here too, as in the tests that succeed. The empty result list is what tells the
  // failure apart.
  EXPECT_EQ(engine.Run(std::move(d)), 1);
  EXPECT_EQ(engine.GetResultCount(), 0);
  EXPECT_EQ(m_loaderStudy.messages, std::vector<std::string>{"unknown sub-population"});
}

}  // namespace
