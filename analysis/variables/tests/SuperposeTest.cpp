// Superposed questions: the items a question adds, the stored texts, and
// each interview's items with and without cumulating.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Superpose.h"

using namespace zizuzoz;

namespace {

class SuperposeTest : public test::SmallStudyTest {};

// Builds an answer matrix with one row per interview. A row listing fewer answers than the width
// is filled up with kEmptyCell, so {0} at width 2 becomes one answer and one empty cell.
CMatriceReponses Matrix(const std::vector<std::vector<int>>& rows, int width) {
  CMatriceReponses m(static_cast<std::int16_t>(width));
  m.SetRowCount(static_cast<std::int32_t>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < width; ++c)
      m.SetAt(static_cast<std::int32_t>(r), c,
              static_cast<std::int16_t>(static_cast<std::size_t>(c) < rows[r].size() ? rows[r][static_cast<std::size_t>(c)] : kEmptyCell));
  return m;
}

TEST_F(SuperposeTest, ItemsOfMissingPositionsAndTextsRoundTrip) {
  std::vector<SSuperposeItem> items;
  AddSuperposedItems(items, *m_q3);  // A, B
  // The first two positions are in the list by now and keep the captions they got from m_q3.
  AddSuperposedItems(items, *m_q1);  // adds only the third position
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].caption, "Maybe");
  EXPECT_EQ(items[2].position, 3);
  const std::string text = SuperposeItemsText(items);
  EXPECT_EQ(text, "A@1|B@2|Maybe@3|");
  // "bad" has no @ and "x@y" has no number for a position, so both are dropped and three items
  // come back.
  const std::vector<SSuperposeItem> back = ReadSuperposeItems(text + "bad|x@y|");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].caption, "B");
  const std::string questions = SuperposeQuestionsText({m_q1, m_q2});
  EXPECT_EQ(ReadSuperposeQuestions(m_study, questions), (std::vector<CQuestionAna*>{m_q1, m_q2}));
  // The older form without keys, and a numeric question left out.
  EXPECT_EQ(ReadSuperposeQuestions(m_study, "12@0|20@@0|"), (std::vector<CQuestionAna*>{m_q1}));
}

TEST_F(SuperposeTest, EachAnswerTakesItsItemOnceUnlessCumulated) {
  // Items for positions 1 and 3 only (indexes 0 and 1).
  const std::vector<SSuperposeItem> items = {{"first", 1}, {"third", 3}};
  // Cells count from 0 and item positions from 1: cell 0 is position 1, cell 2 is position 3, and
  // cell 1 is position 2, which has no item here.
  const CMatriceReponses a = Matrix({{0}, {2}, {1}, {kEmptyCell}}, 1);
  const CMatriceReponses b = Matrix({{0, 2}, {kEmptyCell}, {1}, {2}}, 2);
  int width = 0;
  // Two values per interview. The first answers position 1 in both matrices and takes item 0 once,
  // then item 1 from b; unused places hold -2.
  EXPECT_EQ(SuperposeData(items, {&a, &b}, false, width), (std::vector<std::int16_t>{0, 1, 1, -2, -2, -2, 1, -2}));
  EXPECT_EQ(width, 2);
  // Cumulated, the first interview keeps item 0 twice, 0, 0, 1, which widens the rows to three.
  EXPECT_EQ(SuperposeData(items, {&a, &b}, true, width),
            (std::vector<std::int16_t>{0, 0, 1, 1, -2, -2, -2, -2, -2, 1, -2, -2}));
  EXPECT_EQ(width, 3);
}

}  // namespace
