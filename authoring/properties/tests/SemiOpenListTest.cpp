/*
 * Checks how a question's semi-open answers turn into recode targets and how an editing list over
 * them behaves. WithAnswers builds a question with two closed answers and two semi-open ones,
 * which the tests either read directly or open in a CSemiOpenList, edit and collect through
 * Result. The list addresses answers by row position, while identifiers stay with the answers
 * themselves.
 */
#include "authoring/properties/SemiOpenList.h"

#include <gtest/gtest.h>

#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"

using namespace duvodi;

namespace {

constexpr std::uint32_t kLanguage = 0x40C;

// The semi-open answers differ in state: 3 is put in state 2, while 5 keeps the initial state 0.
// Tests reach them as rows 0 and 1, in the order added here.
CQuestion WithAnswers(bool allowDK, bool semiOpen) {
  CQuestion q(nuv::kElementQuestion, nuv::kTypeClosed, "Q1");
  q.m_allowDK = allowDK;
  q.m_semiOpen = semiOpen;
  q.AddModalite(std::make_unique<CModalite>(11, "Café"));
  q.AddModalite(std::make_unique<CModalite>(12, "Thé"));
  auto validated = std::make_unique<CSemiOpen>(3, "");
  validated->SetLocalisedShortCaption(kLanguage, "Maté");
  validated->SetState(2);
  q.AddSemiOpen(std::move(validated));
  auto raw = std::make_unique<CSemiOpen>(5, "");
  raw->SetLocalisedShortCaption(kLanguage, "Chicorée");
  q.AddSemiOpen(std::move(raw));
  return q;
}

std::string Codes(const CQuestion& q) {
  std::string out;
  for (const auto& [code, caption] : RecodeTargets(q)) out += std::to_string(code) + " ";
  return out;
}

}  // namespace

TEST(SemiOpenList, RecodeTargetsFollowTheQuestionsFlags) {
  EXPECT_EQ(Codes(WithAnswers(false, false)), "11 12 ");
  EXPECT_EQ(Codes(WithAnswers(true, false)), "11 12 -1 ");
  EXPECT_EQ(Codes(WithAnswers(true, true)), "11 12 -1 -3 -3 ");  // the validated answer 3 as -3
  EXPECT_EQ(Codes(WithAnswers(false, true)), "11 12 -3 -3 ");
}

TEST(SemiOpenList, EditsWorkOnCopiesAndNewAnswersTakeAnUnusedIdentifier) {
  const CQuestion q = WithAnswers(true, true);
  CSemiOpenList list(q, kLanguage);
  EXPECT_FALSE(list.IsChanged());
  const int row = list.Add();
  // Identifiers 3 and 5 are taken, so the new answer gets 6, one past the highest, and not the gap
  // at 4.
  EXPECT_EQ(list.Row(row).GetId(), 6);
  EXPECT_EQ(list.Row(row).GetState(), 2);
  EXPECT_EQ(list.FirstEmptyRow(), row);
  std::string message;
  EXPECT_FALSE(list.Rename(row, "", message));
  EXPECT_EQ(message, "Entrez un libellé");
  EXPECT_TRUE(list.Rename(row, "Rooibos", message));
  EXPECT_EQ(list.FirstEmptyRow(), -1);
  list.Recode(1, 12);
  EXPECT_EQ(list.Row(1).GetState(), 1);
  EXPECT_EQ(list.Row(1).m_recodeTarget, 12);
  // Row 0 is answer 3, so answer 5 moves up to the front and the added answer follows it.
  list.Delete(0);
  const ObArray<CSemiOpen> result = list.Result();
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(result[0]->GetId(), 5);
  EXPECT_EQ(result[1]->GetLocalisedShortCaption(kLanguage), "Rooibos");
  // The question itself is untouched until the caller stores the result.
  EXPECT_EQ(q.GetSemiOpenCount(), 2);
  EXPECT_EQ(q.GetSemiOpen(1).GetState(), 0);
}

TEST(SemiOpenList, RecodingIntoTheSameCodeAndValidatingTwiceChangeNothing) {
  CQuestion q = WithAnswers(false, true);
  auto recoded = std::make_unique<CSemiOpen>(7, "x");
  recoded->SetState(1);
  recoded->m_recodeTarget = 11;
  q.AddSemiOpen(std::move(recoded));
  CSemiOpenList list(q, kLanguage);
  // Row 2 already recodes to 11 and row 0 is already in state 2. Row 1 is still in state 0, so
  // validating it is the first real change.
  list.Recode(2, 11);
  list.Validate(0);
  EXPECT_FALSE(list.IsChanged());
  list.Validate(1);
  EXPECT_TRUE(list.IsChanged());
}
