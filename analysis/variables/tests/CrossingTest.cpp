// The crossing of two closed questions: its groups with and without the
// don't-know group, the stored texts read back against changed questions,
// and each interview's groups from the response matrices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Crossing.h"

using namespace zizuzoz;

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Adds to the small study's questions the two things these tests need: special responses, and
// answer matrices written as plain lists. The expected values rely on the first question having
// three responses, the second four and the third two.
class CrossingTest : public test::SmallStudyTest {
 protected:
  // The response goes at the end, so its position is the former response count: on a question with
  // A and B it becomes position 2. Any code other than -1 is captioned "NA".
  void AddSpecial(CQuestionAna& q, std::int32_t code) {
    auto r = std::make_unique<CModaliteAna>(&m_study);
    r->SetCode(code);
    r->SetLocalisedShortCaption(test::kEnglish, code == -1 ? "DK" : "NA");
    q.AddResponse(std::move(r));
  }
  // Rows may have different lengths: the widest sets the column count and shorter ones are padded
  // with kEmptyCell. The width starts at 1, so a matrix of empty rows still has a column.
  static CMatriceReponses Matrix(const std::vector<std::vector<int>>& rows) {
    std::size_t width = 1;
    for (const auto& row : rows) width = std::max(width, row.size());
    CMatriceReponses m(static_cast<std::int16_t>(width));
    m.SetRowCount(static_cast<std::int32_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < width; ++c)
        m.SetAt(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c),
                static_cast<std::int16_t>(c < rows[r].size() ? rows[r][c] : kEmptyCell));
    return m;
  }
};

TEST_F(CrossingTest, EveryPairIsAGroupInOrderAndTheTextsRoundTrip) {
  const std::vector<SCrossingGroup> groups = CrossingGroups(*m_q1, *m_q3, false);
  ASSERT_EQ(groups.size(), 6u);
  const Cells order = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  // Each group holds exactly one pair, and the second question's position varies fastest.
  for (std::size_t g = 0; g < 6; ++g) EXPECT_EQ(groups[g].cells, Cells{order[g]});
  EXPECT_EQ(groups[0].caption, "Yes x A");
  EXPECT_EQ(groups[5].caption, "Maybe x B");
  std::string captions, cells;
  CrossingTexts(groups, captions, cells);
  EXPECT_EQ(captions, "Yes x A|Yes x B|No x A|No x B|Maybe x A|Maybe x B|");
  EXPECT_EQ(cells.rfind("0;0@|0;1@|", 0), 0u) << cells;
  // 3 and 2 are the response counts of the two questions, the bounds that the stored cells are
  // checked against.
  const std::vector<SCrossingGroup> back = ReadCrossingTexts(captions, cells, 3, 2);
  ASSERT_EQ(back.size(), 6u);
  for (std::size_t g = 0; g < 6; ++g) EXPECT_EQ(back[g].cells, groups[g].cells);
}

TEST_F(CrossingTest, DontKnowResponsesGoTogether) {
  AddSpecial(*m_q3, -1);  // A, B, DK
  const std::vector<SCrossingGroup> groups = CrossingGroups(*m_q1, *m_q3, true);
  ASSERT_EQ(groups.size(), 7u);  // 3 x 2 pairs and the don't-know group
  EXPECT_EQ(groups.back().caption, "Don't Know");
  EXPECT_EQ(groups.back().cells, (Cells{{0, 2}, {1, 2}, {2, 2}}));
  // Without grouping the don't-know pairs stand alone; no don't-know, no group.
  EXPECT_EQ(CrossingGroups(*m_q1, *m_q3, false).size(), 9u);
  EXPECT_EQ(CrossingGroups(*m_q1, *m_q2, true).size(), 12u);
  // A not-asked first response: its pairs only in "Not asked".
  AddSpecial(*m_q1, -2);  // Yes, No, Maybe, NA
  // Of the 4 x 3 = 12 pairs, six stand alone and two groups take three each, hence eight groups.
  // The pair {3, 2} is both not asked and don't-know, and it is expected under "Not asked" only.
  const std::vector<SCrossingGroup> four = CrossingGroups(*m_q1, *m_q3, true);
  ASSERT_EQ(four.size(), 8u);
  EXPECT_EQ(four[6].cells, (Cells{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(four[7].caption, "Not asked");
  EXPECT_EQ(four[7].cells, (Cells{{3, 0}, {3, 1}, {3, 2}}));
}

TEST_F(CrossingTest, StoredTextsDropCellsOutOfRangeAndKeepTheirGroups) {
  // `n` and `m` are the response counts at reading time. With n = 1 the cell 1;0 is out of range,
  // yet group B must survive empty so that the later groups keep their places. Cells with three
  // numbers or a letter are dropped one by one, whereas two captions against one cell entry give
  // no group at all.
  struct SCase {
    const char *name, *captions, *cells;
    int n, m;
    std::vector<Cells> groups;
  } cases[] = {
      {"as stored", "A|B|", "0;0@0;1@|1;0@|", 2, 2, {{{0, 0}, {0, 1}}, {{1, 0}}}},
      {"first lost a response", "A|B|", "0;0@0;1@|1;0@|", 1, 2, {{{0, 0}, {0, 1}}, {}}},
      {"malformed cells dropped", "A|", "0;0;1@x;1@0;1@|", 2, 2, {{{0, 1}}}},
      {"counts differ", "A|B|", "0;0@|", 2, 2, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SCrossingGroup> groups = ReadCrossingTexts(c.captions, c.cells, c.n, c.m);
    ASSERT_EQ(groups.size(), c.groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) EXPECT_EQ(groups[g].cells, c.groups[g]);
  }
}

TEST_F(CrossingTest, MovesStayAtTheTopLevelAndCrossIntoNeighbours) {
  // A `cell` of -1 designates the group itself; otherwise it is the cell's index within the group.
  // `at` is where the moved item must be found afterwards, so a caller can keep it selected.
  struct SCase {
    const char* name;
    SCrossingItem item;
    bool up;
    SCrossingItem at;
    std::vector<Cells> groups;
  } cases[] = {
      {"group down", {0, -1}, false, {1, -1}, {{{2, 2}}, {{0, 0}, {0, 1}}, {}}},
      {"first group up stays", {0, -1}, true, {0, -1}, {{{0, 0}, {0, 1}}, {{2, 2}}, {}}},
      {"cell within its group", {0, 1}, true, {0, 0}, {{{0, 1}, {0, 0}}, {{2, 2}}, {}}},
      {"last cell down to the next group's start", {0, 1}, false, {1, 0}, {{{0, 0}}, {{0, 1}, {2, 2}}, {}}},
      {"first cell up to the previous group's end", {1, 0}, true, {0, 2}, {{{0, 0}, {0, 1}, {2, 2}}, {}, {}}},
      {"into an empty group", {1, 0}, false, {2, 0}, {{{0, 0}, {0, 1}}, {}, {{2, 2}}}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, since the move changes the groups in place. C is empty to show
    // that a cell can enter a group without cells.
    std::vector<SCrossingGroup> groups = {{"A", {{0, 0}, {0, 1}}}, {"B", {{2, 2}}}, {"C", {}}};
    const SCrossingItem at = MoveCrossingItem(groups, c.item, c.up);
    EXPECT_EQ(at.group, c.at.group);
    EXPECT_EQ(at.cell, c.at.cell);
    for (std::size_t g = 0; g < 3; ++g) EXPECT_EQ(groups[g].cells, c.groups[g]);
  }
}

TEST_F(CrossingTest, InterviewsTakeEachGroupOfOneOfItsCells) {
  const std::vector<SCrossingGroup> groups = {
      {"A", {{0, 0}, {1, 1}}}, {"B", {{1, 0}}}, {"C", {{0, 1}}}};
  // Second question multiple: an interview can be in several groups.
  const CMatriceReponses first = Matrix({{0}, {1}, {kEmptyCell}, {0}, {1}});
  const CMatriceReponses second = Matrix({{0}, {0, 1}, {0}, {1, 0}, {kEmptyCell}});
  int width = 0;
  const std::vector<std::int16_t> block = CrossingData(first, second, groups, width);
  ASSERT_EQ(width, 2);
  // The fourth interview answers 1 then 0 to the second question, which gives the cells {0, 1} in
  // C and {0, 0} in A; the result is 0, 2, in group order rather than answer order. The third and
  // fifth lack an answer to one question, form no pair and keep -2 in both slots.
  EXPECT_EQ(block, (std::vector<std::int16_t>{0, -2, 0, 1, -2, -2, 0, 2, -2, -2}));
}

}  // namespace
