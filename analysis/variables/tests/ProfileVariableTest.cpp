// The variable by profile on the small study: the selected responses of the
// items numbered item after item, an interview taking each one it answered.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/ProfileVariable.h"

namespace zizuzoz {
namespace {

class ProfileVariable : public test::SmallStudyTest {};

Responses Chosen(const CQuestionAna& q, std::vector<int> positions) {
  Responses out;
  for (int p : positions) out.push_back(std::make_unique<CModaliteAna>(q.ResponseAt(p)));
  return out;
}

TEST_F(ProfileVariable, TwoThenThreeResponsesGiveCategoriesZeroToFour) {
  CProfil profile;
  profile.AddItem(m_q1, Chosen(*m_q1, {0, 2}));     // Yes, Maybe: categories 0, 1
  profile.AddItem(m_q2, Chosen(*m_q2, {1, 2, 3}));  // Coffee, Water, Milk: 2, 3, 4
  EXPECT_EQ(ProfileCaptions(profile), "Yes|Maybe|Coffee|Water|Milk|");
  // Three interviews: Q1 by position (Q2 a multiple answer of two cells).
  CMatriceReponses q1(1), q2(2);
  q1.SetRowCount(3);
  q2.SetRowCount(3);
  const std::int16_t a1[] = {0, 1, kEmptyCell};
  const std::int16_t a2[][2] = {{3, 1}, {0, kEmptyCell}, {2, 3}};
  for (std::int32_t r = 0; r < 3; ++r) {
    q1.SetAt(r, 0, a1[r]);
    q2.SetAt(r, 0, a2[r][0]);
    q2.SetAt(r, 1, a2[r][1]);
  }
  std::vector<CMatriceReponses> answers;
  answers.push_back(q1);
  answers.push_back(q2);
  int width = 0;
  const std::vector<std::int16_t> block = ProfileData(profile, answers, width);
  EXPECT_EQ(width, 3);
  // Interview 0: Yes, Milk, Coffee; 1: "No" and "Tea" are not chosen; 2: Water, Milk.
  EXPECT_EQ(block, (std::vector<std::int16_t>{0, 4, 2, -2, -2, -2, 3, 4, -2}));
}

}  // namespace
}  // namespace zizuzoz
