/*
 * Checks a single answer on its own, without an engine or questionnaire: how its state classifies
 * it, how codes and text are stored and compared, and that saving and loading gives back an equal
 * answer. Equality carries the round trip, so a field it ignores would not be checked there.
 */
#include <gtest/gtest.h>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/interview/Reponse.h"

// The three properties are independent: a slot not reached is neither readable nor skipped yet can
// be modified, and a read-only one is readable but cannot.
TEST(Reponse, StatesClassifyAsCallersTestThem) {
  struct Case {
    std::int16_t state;
    bool readable, skipped, modifiable;
  } cases[] = {
      {CReponse::kNotReached, false, false, true}, {CReponse::kSkipped, false, true, false},
      {CReponse::kNotAsked, false, true, false},   {CReponse::kHidden, false, true, false},
      {CReponse::kAnswered, true, false, true},    {CReponse::kStored, true, false, true},
      {CReponse::kReadOnly, true, false, false},
  };
  for (const auto& c : cases) {
    CReponse r;
    r.SetState(c.state);
    EXPECT_EQ(r.EstTypeReponseLisible(), c.readable) << c.state;
    EXPECT_EQ(r.EstTypeReponseSautee(), c.skipped) << c.state;
    EXPECT_EQ(r.EstTypeReponseModifiable(), c.modifiable) << c.state;
  }
}

TEST(Reponse, CodesAndTextAndTheirComparison) {
  CReponse a(3, 1);
  EXPECT_EQ(a.GetReponseAModalite(), -2);  // no codes reads as the empty-slot code
  a.SetReponseAModalite(7);
  // With true the code is added after those present, giving {7, 9}.
  a.SetReponseAModalite(9, true);
  EXPECT_EQ(a.GetCodes(), (std::vector<std::int32_t>{7, 9}));
  bool changed = false;
  a.SetReponse("x", changed);
  EXPECT_TRUE(changed);
  // The flag is written on both outcomes, so the true left by the first call is cleared.
  a.SetReponse("x", changed);
  EXPECT_FALSE(changed);
  CReponse b = a;
  EXPECT_EQ(a, b);
  b.SetDuration(4);
  EXPECT_NE(a, b);
}

TEST(Reponse, ArchiveRoundTrip) {
  CReponse a(5, 2);
  a.m_state = CReponse::kStored;
  a.m_codes = {-3, -12, 4};
  a.m_text = "éà";
  a.m_isIteration = true;
  a.m_iterationCode = 17;
  a.m_iterationOrder = 2;
  a.m_duration = 12;
  CMemoryArchiveStream mem;
  {
    // The inner block ends the storing archive before the stream is rewound and read.
    CArchiveVersion ar(&mem, CArchiveVersion::store);
    a.Serialize(ar);
  }
  mem.Rewind();
  CReponse b;
  CArchiveVersion ar(&mem, CArchiveVersion::load);
  b.Serialize(ar);
  EXPECT_EQ(a, b);
}
