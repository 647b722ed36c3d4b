// GUID texts and the wave and volume ordering predicates.
#include <gtest/gtest.h>

#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/shell/TideGuid.h"

// Round-trips a fresh GUID through its text form, then runs the ordering predicates over a small
// fixture campaign. The two tests share no state; the second is driven by a table of ID pairs, so
// a new ordering rule is one more row.
TEST(TideGuid, TextFormsAsOneTable) {
  nuvra_wave::SGuid guid;
  ASSERT_TRUE(tide::CreateGuid(guid));
  std::string text;
  ASSERT_TRUE(tide::GuidToString(guid, text));
  // 32 hex digits, 4 hyphens and 2 braces make 38.
  EXPECT_EQ(text.size(), 38u);
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
  nuvra_wave::SGuid read;
  EXPECT_FALSE(tide::GuidFromString(text, read)) << "braces are refused";
  // Dropping the braces leaves the 36 characters the parser takes; one fewer, as tried below, is
  // refused.
  ASSERT_TRUE(tide::GuidFromString(text.substr(1, 36), read));
  EXPECT_TRUE(read == guid);
  EXPECT_TRUE(tide::CGuid(read) == guid);
  EXPECT_FALSE(tide::GuidFromString(text.substr(1, 35), read));
  EXPECT_FALSE(tide::GuidFromString("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz", read));
  // Lower case is accepted on reading, though the writer emits none.
  EXPECT_TRUE(tide::GuidFromString("6b29fc40-ca47-1067-b31d-00dd010662da", read));
  tide::CGuid nil;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(nil.GetData()[i], 0);
}

TEST(TideOrder, WaveAndVolumePredicatesAsOneTable) {
  auto campaign =
      vadtest::MakeCampaign("/tmp/x.vad");  // waves 1, 2; volumes 1, 2 in wave 1, 3 in wave 2
  const auto& c = *campaign;
  // Sorts after any real ID: 7 comes before it although the campaign has no wave 7.
  constexpr int E = tide::kOpenEnd;
  struct Case {
    // WaveHasVolume fits the same signature, with a as the wave and b as the volume.
    bool (*predicate)(const nuvra_wave::CCampaign&, std::int32_t, std::int32_t);
    const char* name;
    int a, b;
    bool expected;
  } cases[] = {
      {tide::IsWaveBefore, "wave 1 < 2", 1, 2, true},
      {tide::IsWaveBefore, "wave 2 < 1", 2, 1, false},
      {tide::IsWaveBefore, "wave 1 < 1", 1, 1, false},
      {tide::IsWaveBefore, "wave 7 < E", 7, E, true},
      {tide::IsWaveBefore, "E < wave 1", E, 1, false},
      {tide::IsWaveBefore, "unknown", 1, 9, false},
      {tide::IsWaveAfter, "unknown both", 8, 9, true},
      {tide::IsWaveAfter, "wave 1 after 1", 1, 1, false},
      {tide::IsWaveAfter, "wave 2 after 1", 2, 1, true},
      {tide::IsVolumeBefore, "vol 1 < 2 (same wave)", 1, 2, true},
      {tide::IsVolumeBefore, "vol 2 < 1", 2, 1, false},
      {tide::IsVolumeBefore, "vol 2 < 3 (later wave)", 2, 3, true},
      {tide::IsVolumeBefore, "vol 3 < E", 3, E, true},
      {tide::IsVolumeBefore, "E < vol 3", E, 3, false},
      {tide::IsVolumeBefore, "unknown", 1, 42, false},
      {tide::IsVolumeAfter, "vol 3 after 1", 3, 1, true},
      {tide::IsVolumeAfter, "unknown a", 42, 1, true},
      {tide::WaveHasVolume, "wave 2 holds 3", 2, 3, true},
      {tide::WaveHasVolume, "wave 1 holds 3", 1, 3, false},
  };
  // "After" is not "before" negated: wave 1 against itself is false for both, while unknown IDs
  // give false for before and true for after.
  for (const Case& k : cases) EXPECT_EQ(k.predicate(c, k.a, k.b), k.expected) << k.name;
  EXPECT_EQ(tide::GetNextWave(*c.Waves[0]), c.Waves[1].get());
  EXPECT_EQ(tide::GetNextWave(*c.Waves[1]), nullptr);
  // Belongs to no campaign, so it has no successor.
  nuvra_wave::CWave stray;
  EXPECT_EQ(tide::GetNextWave(stray), nullptr);
}
