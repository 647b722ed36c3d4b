/*
 * Checks the functions that bring child records up to their upper level and those that turn
 * numbers into class positions. Inputs are small matrices and vectors built by hand; a list of
 * counts tells how many consecutive child rows belong to each upper row, and the result has one
 * row per count. Numbers, closed answers and open texts are gathered this way, and the cases
 * include don't know, no answer and upper rows without children.
 */
#include <gtest/gtest.h>

#include "analysis/data/LectureRecodages.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Recodages.h"

using namespace zizuzoz;

namespace {

class LectureRecodagesTest : public zizuzoz::test::SmallStudyTest {
 protected:
  // Q1 (Yes, No, Maybe) with the analysis's don't-know (-1) and no-answer (-2) responses.
  CQuestionAna& WithSpecials(CQuestionAna& q) {
    // Responses are appended, so on the three-response Q1 code -1 lands at position 3 and code -2
    // at position 4.
    for (std::int32_t code : {-1, -2}) {
      auto r = std::make_unique<CModaliteAna>(&m_study);
      r->SetCode(code);
      q.AddResponse(std::move(r));
    }
    return q;
  }
};

CVecteur Values(std::vector<double> v) {
  CVecteur out(static_cast<std::int32_t>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) out.SetAt(static_cast<std::int32_t>(i), v[i]);
  return out;
}

// Rows shorter than columns are filled up with kEmptyCell, so {} becomes a child record without an
// answer; cells beyond columns are dropped.
CMatriceReponses Rows(std::vector<std::vector<std::int16_t>> rows, std::int16_t columns) {
  CMatriceReponses m(columns);
  m.SetRowCount(static_cast<std::int32_t>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < columns; ++c)
      m.SetAt(static_cast<std::int32_t>(r), c,
              c < static_cast<int>(rows[r].size()) ? rows[r][static_cast<std::size_t>(c)] : kEmptyCell);
  return m;
}

}  // namespace

TEST_F(LectureRecodagesTest, NumericLevelRecodesAsOneTable) {
  const double M = kMissingValue, D = kDontKnowValue;
  // Don't know and missing values are left out when a number is present: sub-type 0 sums {1, D, 2}
  // to 3 and sub-type 3 counts 2 in {4, M, 9}. Without a number, a don't know wins over a missing
  // value, as {0, {D, M}, D} shows. Sub-type 9 gives missing even for {1}.
  struct Case {
    std::int16_t subType;
    std::vector<double> values;
    double expected;
  } cases[] = {
      {5, {1, 2, 3, 4}, 3}, {7, {2, 4}, 1}, {6, {2, 4}, 1}, {0, {M}, M},   {0, {D, M}, D}, {0, {1, D, 2}, 3},
      {1, {4, 2, 9}, 2},    {2, {4, 2, 9}, 9}, {3, {4, M, 9}, 2}, {4, {1, 2}, 1.5}, {9, {1}, M},
  };
  for (const auto& c : cases) {
    CVecteur out;
    AggregateNumeric(Values(c.values), {static_cast<std::int32_t>(c.values.size())}, c.subType, out);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_DOUBLE_EQ(out.GetAt(0), c.expected) << "sub-type " << c.subType;
  }
  CVecteur out;
  AggregateNumeric(Values({5}), {0, 1}, 0, out);  // an upper row without child rows
  EXPECT_EQ(out.GetAt(0), kMissingValue);
  EXPECT_EQ(out.GetAt(1), 5);
}

TEST_F(LectureRecodagesTest, ClosedLevelRecodesBySubType) {
  CQuestionAna& source = WithSpecials(*m_q1);  // positions 0..2, don't know 3, no answer 4
  CQuestionAna derived(&m_study, source);
  derived.m_maxResponses = 1;
  // Upper row 0: children {1}, {0,1}; row 1: a don't-know child; row 2: no child; row 3: empty children.
  const auto answers = Rows({{1}, {0, 1}, {3}, {}, {}}, 2);
  // The counts add up to the five rows of answers; the 0 gives upper row 2 no child, which must
  // read as no answer (4) just like the two empty children of row 3.
  const std::vector<std::int32_t> counts = {2, 1, 0, 2};
  struct Case {
    std::int16_t subType;
    std::vector<std::vector<std::int16_t>> rows;
  } cases[] = {
      {0, {{1, 0, 1}, {3}, {4}, {4}}},
      {1, {{1, 0}, {3}, {4}, {4}}},
      {2, {{0}, {3}, {4}, {4}}},
      {3, {{1}, {3}, {4}, {4}}},  // only a don't know: its position
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subType);
    CQuestionAna q(&m_study, source);
    q.m_maxResponses = 1;
    CMatriceReponses out;
    AggregateClosed(q, source, answers, counts, c.subType, out);
    ASSERT_EQ(out.GetRowCount(), 4);
    std::size_t widest = 0;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      widest = std::max(widest, c.rows[r].size());
      for (int col = 0; col < out.GetColumnCount(); ++col)
        EXPECT_EQ(out.GetAt(static_cast<std::int32_t>(r), col),
                  col < static_cast<int>(c.rows[r].size()) ? c.rows[r][static_cast<std::size_t>(col)] : kEmptyCell)
            << "row " << r << " column " << col;
    }
    // The question starts at one response and is widened to the longest row: 3 for sub-type 0,
    // where {1} and {0, 1} are joined with the repeat kept, 2 for sub-type 1, which drops it.
    EXPECT_EQ(q.GetNbMaxReponse(), static_cast<std::int16_t>(widest));
  }
}

TEST_F(LectureRecodagesTest, ClassesOfNumbersAndOpenTextsGathered) {
  CRecodageIntervalle i;
  i.m_bounds = {0, 10, 20};
  CMatriceReponses out;
  const auto values = Values({5, 15, 25, kMissingValue, kDontKnowValue});
  ReadIntervalClasses(i, true, values, out);
  const int classes = i.GetClassCount();
  std::vector<std::int16_t> got;
  for (std::int32_t r = 0; r < out.GetRowCount(); ++r) got.push_back(out.GetAt(r, 0));
  EXPECT_EQ(got[0], i.Classify(5));
  EXPECT_EQ(got[1], i.Classify(15));
  EXPECT_EQ(got[3], classes + 1);  // no answer after don't know
  EXPECT_EQ(got[4], classes);
  ReadIntervalClasses(i, false, values, out);
  EXPECT_EQ(out.GetAt(3, 0), classes);  // no don't know: both at the class count
  EXPECT_EQ(out.GetAt(4, 0), classes);
  CRecodageDiscrete d;
  d.m_values = {1, 2, 5};
  ReadDiscreteClasses(d, false, Values({2, 7, kMissingValue}), out);
  EXPECT_EQ(out.GetAt(0, 0), d.Classify(2));
  EXPECT_EQ(out.GetAt(1, 0), d.Classify(7) < 0 ? 3 : d.Classify(7));
  EXPECT_EQ(out.GetAt(2, 0), 3);
  std::vector<std::string> texts;
  // A non-empty text is followed by a space: the first three give "a b ", the empty one adding
  // nothing.
  AggregateOpen({"a", "", "b", "c"}, {3, 0, 1}, texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a b ", "", "c "}));
}
