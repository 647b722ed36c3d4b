// The checks of the Stocker* calls at each bound: minimum and maximum of
// responses, exclusive responses, decimals and the length of an open text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

struct EntryChecksTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  CQuestion* multi = nullptr;
  CQuestion* open = nullptr;

  void SetUp() override {
    q->FindQuestionById(SurveyIds::kMulti, multi);
    q->FindQuestionById(SurveyIds::kOpen, open);
    multi->m_minResponses = 2;
    multi->GetAdrModalite(3)->SetExclusive(true);
    open->m_length = 5;
    ASSERT_TRUE(m.Creer(1));
  }
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  std::int32_t Code(int k) { return multi->GetModalite(k).GetCode(); }
};

TEST_F(EntryChecksTest, ClosedAnswersMeetTheirCountsAndExclusiveResponses) {
  struct SCase {
    std::vector<int> responses;  // indexes of M's responses
    int kind;                    // 0: accepted
  } cases[] = {
      {{}, 0},            // no answer: the mandatory check's business
      {{0}, 7},           // one below the minimum
      {{0, 1}, 0},        // at the minimum
      {{0, 1, 2}, 0},     // at the maximum
      {{0, 1, 2, 3}, 6},  // past the maximum
      {{3}, 7},           // exclusive alone is still below the minimum
      {{0, 3}, 8},        // exclusive with another
  };
  for (const SCase& c : cases) {
    std::vector<std::int32_t> codes;
    for (int k : c.responses) codes.push_back(Code(k));
    Err e1, e2;
    const int s = Slot(SurveyIds::kMulti);
    EXPECT_EQ(m.EstReponseModaliteOk(s, codes, true, e1), c.kind == 0) << codes.size();
    EXPECT_EQ(m.StockerReponseModalite(s, true, codes, e2), c.kind == 0) << codes.size();
    if (c.kind != 0) {
      ASSERT_TRUE(e1 && e2);
      EXPECT_EQ(e1->m_kind, c.kind);
      EXPECT_EQ(e2->m_kind, c.kind);
    }
  }
  // Without the check a refused answer is kept unchecked.
  Err e;
  EXPECT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kMulti), false, {Code(0), Code(3)}, e));
}

TEST_F(EntryChecksTest, NumbersMeetTheirDecimals) {
  // N runs from 0 to 1000; its decimals are the question's length, 0 taking
  // whole numbers only.
  struct SCase {
    const char* text;
    int kind;
    int decimals = 2;
  } cases[] = {{"12", 0},          {"12.5", 0},        {"12,25", 0},       {"12.250", 0},
               {"12.251", 13},     {"0.001", 13},      {"1001", 5},        {"-1", 4},
               {"1e-3", 13},       {"125e-2", 0},      {"12", 0, 0},       {"12.0", 0, 0},
               {"012", 0, 0},      {"1.23456789", 13, 0}, {"12,5", 13, 0}, {"0.5", 13, 0},
               {"1.5e1", 0, 0},    {"150e-1", 0, 0},   {"1e-1", 13, 0},    {"12.5", 0, 1},
               {"12.55", 13, 1},   {"1001", 5, 0}};
  CQuestion* number = nullptr;
  q->FindQuestionById(SurveyIds::kNumber, number);
  for (const SCase& c : cases) {
    number->m_length = static_cast<std::int16_t>(c.decimals);
    Err e1, e2;
    const int s = Slot(SurveyIds::kNumber);
    EXPECT_EQ(m.EstReponseNumeriqueOk(s, c.text, true, e1), c.kind == 0) << c.text << ", " << c.decimals;
    EXPECT_EQ(m.StockerReponseNumerique(s, c.text, true, e2), c.kind == 0) << c.text << ", " << c.decimals;
    if (c.kind != 0) {
      ASSERT_TRUE(e2) << c.text;
      EXPECT_EQ(e2->m_kind, c.kind) << c.text << ", " << c.decimals;
    }
  }
}

TEST_F(EntryChecksTest, OpenTextsMeetTheirLengthInCharacters) {
  struct SCase {
    const char* text;
    int kind;
  } cases[] = {{"", 0}, {"abcde", 0}, {"éèàùç", 0}, {"abcdef", 11}, {"éèàùçö", 11}};
  for (const SCase& c : cases) {
    Err e1, e2;
    const int s = Slot(SurveyIds::kOpen);
    EXPECT_EQ(m.EstReponseOuverteOk(s, c.text, true, e1), c.kind == 0) << c.text;
    EXPECT_EQ(m.StockerReponseOuverte(s, c.text, true, e2), c.kind == 0) << c.text;
    if (c.kind != 0) {
      ASSERT_TRUE(e2) << c.text;
      EXPECT_EQ(e2->m_kind, c.kind) << c.text;
      EXPECT_NE(m.GetReponse(s).GetReponse(), c.text) << c.text;  // the refused text is not stored
    }
  }
}

TEST_F(EntryChecksTest, NumbersAreStoredInTheirOneWrittenForm) {
  // Whole numbers written plainly and every other form read as a real and
  // written back: seeded texts of digits, leading zeros, signs, decimals
  // and exponents, stored unchecked.
  std::uint32_t state = 2024;
  auto next = [&](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  const int s = Slot(SurveyIds::kNumber);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    if (next(5) == 0) text += next(2) ? "-" : "+";
    const std::uint32_t digits = 1 + next(18);
    for (std::uint32_t k = 0; k < digits; ++k) text += static_cast<char>('0' + next(10));
    if (next(6) == 0) text += next(2) ? ".5" : ",25";
    if (next(10) == 0) text += "e3";
    if (next(10) == 0) text = " " + text + " ";
    Err error;
    double value = 0;
    std::string trimmed = CStaticTools::Trim(text);
    std::replace(trimmed.begin(), trimmed.end(), ',', '.');
    const bool reads = CStaticTools::EstDouble(trimmed, value, true);
    ASSERT_EQ(m.StockerReponseNumerique(s, text, false, error), reads) << "round " << round << " text " << text;
    if (reads) {
      EXPECT_EQ(m.GetReponse(s).GetReponse(), value == nuv::kNotSet ? std::string() : CStaticTools::ToString(value))
          << "round " << round << " text " << text;
    }
  }
}

}  // namespace
