/*
 * Checks how a volume finds the question and response matchings that hold at a given volume, first
 * among its own and then along its ancestors, and that its indexes stay in step with the lists
 * that own the matchings. The campaign under test orders its volumes 1, 20, 3, 4, so "before" and
 * "after" follow that order and not the numbers. Volume 3 inherits from 1 and volume 4 from 3,
 * while 20 stands outside that chain. Tests change matchings through one volume and read the
 * effect through another, then compare lists, indexes and groups. The last ones cover detached and
 * copied volumes and the wave that holds them.
 */
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"

namespace nuvra_wave {
namespace {

using namespace fixture;

class VolumeTest : public ::testing::Test {
 protected:
  // The campaign must be declared before the references, since members are initialized in
  // declaration order and the references point at volumes it owns. Each test gets a new fixture,
  // so changes do not carry over.
  std::unique_ptr<CCampaign> campaign = MakeCampaign();
  CVolume& v1 = *campaign->FindVolume(1);
  CVolume& v20 = *campaign->FindVolume(20);
  CVolume& v3 = *campaign->FindVolume(3);
  CVolume& v4 = *campaign->FindVolume(4);
};

// Keeps order and repeats, so the expected lists also check which volume's matchings come first.
std::vector<std::int32_t> Ids(const std::vector<CModalityMatching*>& list) {
  std::vector<std::int32_t> out;
  for (const CModalityMatching* m : list) out.push_back(m->ModalityID);
  return out;
}

using Groups = std::map<std::int32_t, std::vector<CModalityMatching*>>;

// The volume's groups by question as they stand.
Groups Grouped(const CVolume& volume) {
  Groups groups;
  for (const std::int32_t questionID : volume.ModalityMatchingsByQuestion.Questions()) {
    const auto group = volume.ModalityMatchingsByQuestion.Find(questionID);
    // Copies the pointers, so the result can be compared by identity with FromList. A question
    // left in the index with an empty group would show up here as an extra entry.
    groups[questionID].assign(group.begin(), group.end());
  }
  return groups;
}

// The groups its list makes, in its order.
Groups FromList(const CVolume& volume) {
  Groups groups;
  for (const auto& m : volume.ModalityMatchings) groups[m->QuestionID].push_back(m.get());
  return groups;
}

// In the order 1, 20, 3, 4, the span 1..20 holds at 20 but not at 3, although 3 is the smaller
// number, and a span from 20 on holds at 3 but not at 1. An end of -1 holds nowhere tried, not
// even at the start volume, and neither does a volume the campaign lacks, such as 99.
TEST_F(VolumeTest, ValidityRunsFromStartToEndInCampaignOrder) {
  struct Case {
    std::int32_t start, end, v;
    bool valid;
  } cases[] = {{1, kOpenEnd, 4, true},   {1, kOpenEnd, 1, true},  {3, 3, 3, true},
               {3, 3, 4, false},         {3, 3, 1, false},        {1, -1, 1, false},
               {1, -1, 3, false},        {1, 20, 20, true},       {1, 20, 3, false},
               {20, kOpenEnd, 1, false}, {20, kOpenEnd, 3, true}, {3, kOpenEnd, 99, false}};
  for (const auto& c : cases)
    EXPECT_EQ(v1.IsValidAt(c.start, c.end, c.v), c.valid)
        << c.start << ".." << c.end << " @" << c.v;
}

TEST_F(VolumeTest, RootMatchingHoldsAlongTheChainOfInheritors) {
  // Volume 3 has no matching of its own for question 3, so the search climbs to volume 1, whose
  // open span still covers volume 3.
  EXPECT_EQ(v3.FindQuestionMatchingAt(3, 3)->SourceID, "src_age");
  EXPECT_EQ(v4.FindQuestionMatchingAt(3, 4)->SourceID, "src_age");
  EXPECT_EQ(v20.FindQuestionMatchingAt(3, 20), nullptr);  // does not inherit from volume 1
  EXPECT_EQ(v4.FindModalityMatchingAt(12, 4)->ModalitySourceID, "a12");
  EXPECT_EQ(v4.FindModalityMatchingAt(99, 4), nullptr);
}

TEST_F(VolumeTest, NearestVolumeWinsAndSpansAreRespected) {
  // Volume 4 has none of its own for question 4. Climbing meets volume 3's "BRAND2" before volume
  // 1's "src_brand", and the first one that holds is taken.
  EXPECT_EQ(v4.FindQuestionMatchingAt(4, 4)->SourceID, "BRAND2");
  // At volume 1 the matching of volume 3 (from 3 on) does not hold yet.
  EXPECT_EQ(v3.FindQuestionMatchingAt(4, 1)->SourceID, "src_brand");
  std::string source;
  EXPECT_TRUE(v4.GetQuestionSourceIDAt(4, 4, source));
  EXPECT_EQ(source, "BRAND2");
  std::set<std::string> excluded{"BRAND2"};
  // An excluded source does not end the search: "BRAND2" is skipped and the climb goes on to
  // volume 1.
  EXPECT_TRUE(v4.GetQuestionSourceIDAt(4, 4, source, &excluded));
  EXPECT_EQ(source, "src_brand");
  EXPECT_FALSE(v4.GetQuestionSourceIDAt(4, 2, source));
  // A failed lookup also clears the output, so the "src_brand" of the previous call does not
  // linger.
  EXPECT_EQ(source, "");
}

TEST_F(VolumeTest, SourceIdentifierLookups) {
  EXPECT_EQ(v1.FindQuestionIDBySourceIDAt(1, "src_age", false), 3);
  // Question sources are compared with letter case, unlike the response lookup below, where "A11"
  // finds a11.
  EXPECT_EQ(v1.FindQuestionIDBySourceIDAt(1, "SRC_AGE", false), -1);
  // The last argument decides whether ancestors are searched. The matching sits in volume 1, so
  // volume 3 alone gives -1.
  EXPECT_EQ(v3.FindQuestionIDBySourceIDAt(3, "src_age", false), -1);
  EXPECT_EQ(v3.FindQuestionIDBySourceIDAt(3, "src_age", true), 3);
  EXPECT_NE(v1.FindModalityMatchingBySource(11, "A11"), nullptr);
  // Identifier and source must both fit: "a12" exists, but for response 12.
  EXPECT_EQ(v1.FindModalityMatchingBySource(11, "a12"), nullptr);

  std::multimap<std::int32_t, std::string> sources;
  v3.GetQuestionSourceIDs(3, sources);
  // A multimap keeps equal keys in insertion order, so this also checks that the nearer volume's
  // source is added before the ancestor's.
  auto [first, last] = sources.equal_range(4);
  ASSERT_EQ(std::distance(first, last), 2);
  EXPECT_EQ(first->second, "BRAND2");
  EXPECT_EQ(std::next(first)->second, "src_brand");

  std::multimap<std::string, std::int32_t> bySource;
  v3.GetQuestionIDsBySourceID(3, bySource);
  EXPECT_EQ(bySource.count("src_brand"), 1u);
  EXPECT_EQ(bySource.find("-1")->second, 1);  // the Wave question of volume 3

  std::set<std::int32_t> matched;
  v4.GetMatchedQuestionIDsAt(4, matched);
  // Question 4 is matched in both volume 3 and volume 1, and the set holds it once.
  EXPECT_EQ(matched, (std::set<std::int32_t>{1, 3, 4}));
}

TEST_F(VolumeTest, ResponseSourcesKeepTheFirstEntryAndTheLowerIdentifier) {
  v1.FindModalityMatching(14)->ModalitySourceID = "X";
  v1.FindModalityMatching(15)->ModalitySourceID = "x";
  std::map<std::string, std::int32_t> byText;
  v3.GetModalityIDsBySourceID(3, 4, byText, true);
  // Sources that differ only in letter case are separate keys here, so both responses are kept.
  EXPECT_EQ(byText, (std::map<std::string, std::int32_t>{{"X", 14}, {"x", 15}}));
  v1.FindModalityMatching(15)->ModalitySourceID = "X";
  byText.clear();
  v3.GetModalityIDsBySourceID(3, 4, byText, true);
  // Now 14 and 15 share one source, and the entry goes to 14.
  EXPECT_EQ(byText, (std::map<std::string, std::int32_t>{{"X", 14}}));

  v3.AddModalityMatching(MakeModalityMatching(14, 4, 3, "own14", 3, kOpenEnd));
  std::map<std::int32_t, std::string> byID;
  v3.GetModalitySourceIDs(3, 4, byID, true);
  // Volume 3's own matching is entered first, and volume 1's matching for the same response does
  // not replace it.
  EXPECT_EQ(byID.at(14), "own14");
  byID.clear();
  v3.GetModalitySourceIDs(3, 4, byID, false);
  EXPECT_EQ(byID.size(), 1u);
}

TEST_F(VolumeTest, ResponseMatchingsOfAQuestionAlongAncestorsAndInheritors) {
  v3.AddModalityMatching(MakeModalityMatching(14, 4, 3, "own14", 3, kOpenEnd));
  std::vector<CModalityMatching*> list;
  v3.GetQuestionModalityMatchingsAt(3, 4, list, true);
  // Here nothing is merged: volume 3's own 14 comes first, followed by 14 and 15 of volume 1.
  // Callers that want one matching for each response must choose for themselves.
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{14, 14, 15}));
  list.clear();
  v3.GetQuestionModalityMatchingsAt(3, 4, list, false);
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{14}));

  list.clear();
  v1.GetQuestionModalityMatchingsInInheritors(1, kWaveQuestionID, list, true);
  // This walk goes down instead of up: 16 is volume 1's own, while 17 and 18 come from the volumes
  // that inherit from it.
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{16, 17, 18}));
  list.clear();
  v1.GetQuestionModalityMatchingsInInheritors(1, kWaveQuestionID, list, false);
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{16}));

  std::set<CModalityMatching*> collected;
  v4.CollectModalityMatchingsAt(4, collected);
  EXPECT_EQ(collected.size(), 9u);  // 11-18 and volume 3's own 14
  std::set<CQuestionMatching*> questions;
  v4.CollectQuestionMatchingsAt(4, questions);
  EXPECT_EQ(questions.size(), 4u);  // wave question of 4, 3 and 4 of volume 1, 4 of volume 3
}

// The volume itself counts as a candidate, but the given volume does not: before 3 the answer for
// volume 1 is 1 itself, since 20 lies between them but does not inherit. Asked for what comes
// before 20, volume 3 gives -1, because it stands later in the campaign.
TEST_F(VolumeTest, LastInheritorBeforeAVolume) {
  struct Case {
    CVolume* volume;
    std::int32_t v;
    std::int32_t expected;
  } cases[] = {{&v1, 4, 3}, {&v1, kOpenEnd, 4}, {&v1, 1, -1},
               {&v1, 3, 1}, {&v4, 3, -1},       {&v3, 20, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(c.volume->GetLastInheritorBefore(c.v), c.expected)
        << c.volume->VolumeID << " " << c.v;
}

TEST_F(VolumeTest, EndingMatchingsStopsThemAfterTheVolumeAndRecordsTheEnds) {
  QuestionEnds oldEnds, newEnds;
  ModalityEnds oldResponses, newResponses;
  // Question 3 is matched in volume 1, so ending it through volume 3 changes the ancestor's
  // matching. It stays valid at 3 and is gone from 4 on.
  v3.EndQuestionMatchingsAt(3, {3}, oldEnds, newEnds, oldResponses, newResponses);
  CQuestionMatching* age = v1.FindQuestionMatching(3);
  EXPECT_EQ(oldEnds.at(age), kOpenEnd);
  EXPECT_EQ(newEnds.at(age), 3);
  // The question's three responses, 11 to 13, end with it, while response 14 of question 4 is left
  // alone.
  EXPECT_EQ(oldResponses.size(), 3u);
  EXPECT_EQ(v3.FindQuestionMatchingAt(3, 3), age);
  EXPECT_EQ(v4.FindQuestionMatchingAt(3, 4), nullptr);
  EXPECT_EQ(v4.FindModalityMatchingAt(11, 4), nullptr);
  EXPECT_NE(v4.FindModalityMatchingAt(14, 4), nullptr);

  ModalityEnds oldOnes, newOnes;
  // Only the listed response is ended: 15 stops at volume 4, and 14 of the same question stays
  // open.
  v4.EndModalityMatchingsAt(4, 4, {15}, oldOnes, newOnes);
  EXPECT_EQ(newOnes.size(), 1u);
  EXPECT_EQ(v1.FindModalityMatching(15)->EndVolumeID, 4);
  EXPECT_EQ(v1.FindModalityMatching(14)->EndVolumeID, kOpenEnd);
}

TEST_F(VolumeTest, RemovingMatchingsKeepsTheIndexesTrue) {
  // Volume 1's question matchings: 1 (Wave question), 3, 4.
  auto removed = v1.RemoveQuestionMatching(1);
  ASSERT_NE(removed, nullptr);
  // The index maps an identifier to a position in the list. Taking out the first matching moves 3
  // from position 1 to 0 and 4 from 2 to 1, and a stale position would return the wrong matching.
  EXPECT_EQ((std::map<std::int32_t, int>(v1.QuestionMatchingIndex.begin(), v1.QuestionMatchingIndex.end())),
            (std::map<std::int32_t, int>{{3, 0}, {4, 1}}));
  EXPECT_EQ(v1.RemoveQuestionMatching(1), nullptr);
  EXPECT_EQ(v1.RemoveModalityMatching(12)->ModalityID, 12);
  EXPECT_EQ(v1.FindModalityMatching(13)->ModalityID, 13);

  // This matching was never added to the volume. It must be skipped without upsetting the others,
  // so three pointers go in and two matchings come out.
  CModalityMatching stranger;
  stranger.ModalityID = 77;
  auto detached = v1.RemoveModalityMatchings(
      {v1.FindModalityMatching(11), &stranger, v1.FindModalityMatching(15)});
  EXPECT_EQ(detached.size(), 2u);
  EXPECT_EQ(v1.ModalityMatchings.size(), 3u);  // 16, 13, 14
  for (const auto& [id, position] : v1.ModalityMatchingIndex)
    EXPECT_EQ(v1.ModalityMatchings[position]->ModalityID, id);
  // The groups by question hold the list as it stands, in its order, after
  // each way of taking matchings out.
  EXPECT_EQ(Grouped(v1), FromList(v1));
  // Erasing from the list directly bypasses the indexes, which stay stale until the reindex call
  // on the next line.
  v1.ModalityMatchings.erase(v1.ModalityMatchings.begin());
  v1.ReindexModalityMatchings();
  EXPECT_EQ(Grouped(v1), FromList(v1));

  EXPECT_EQ(v1.RemoveInheritor(3), &v3);
  EXPECT_EQ(v1.RemoveInheritor(3), nullptr);
}

// The groups follow the list through adds one at a time in descending and
// in scattered question order, a batch of new highest questions, detaches
// of whole groups and of parts of groups, with and without their keys, and
// the batch added back.
TEST(VolumeGroups, FollowTheListThroughAddsAndDetaches) {
  CVolume volume;
  std::int32_t nextID = 1;
  // Identifiers count up from 1 in creation order, so they show when a matching was added.
  auto make = [&](std::int32_t questionID) {
    return MakeModalityMatching(nextID++, questionID, 1, "r", 1, kOpenEnd);
  };
  // Each question is lower than those already present, so its group must go in front of them.
  // Question 1 comes last and therefore holds identifier 60.
  for (std::int32_t q = 60; q >= 1; --q) volume.AddModalityMatching(make(q));
  ASSERT_EQ(volume.ModalityMatchingsByQuestion.Find(1).size(), 1u);
  EXPECT_EQ(volume.ModalityMatchingsByQuestion.Find(1)[0]->ModalityID, 60);
  EXPECT_TRUE(volume.ModalityMatchingsByQuestion.Find(61).empty());
  // As 37 and 75 share no factor, 150 steps reach each question from 1 to 75 exactly twice.
  // Questions up to 60 then have three matchings, and 61 to 75 are new with two.
  for (int k = 0; k < 150; ++k) volume.AddModalityMatching(make(1 + (k * 37) % 75));
  EXPECT_EQ(Grouped(volume), FromList(volume));

  std::vector<CModalityMatching*> batch;
  for (std::int32_t q = 100; q < 130; ++q)
    for (int r = 0; r < 3; ++r) batch.push_back(make(q).release());
  // One matching for an old question sits at the end of a batch of new ones, so the batch cannot
  // simply be appended as new groups. Question 5 ends up with 1 + 2 + 1 = 4.
  batch.push_back(make(5).release());
  volume.AddModalityMatchings(batch);
  EXPECT_EQ(Grouped(volume), FromList(volume));
  ASSERT_EQ(volume.ModalityMatchingsByQuestion.Find(5).size(), 4u);
  EXPECT_EQ(volume.ModalityMatchingsByQuestion.Find(5).back(), batch.back());

  // Whole groups of the highest questions, then each third of the others'
  // matchings: parts of groups, and whole ones of a single matching.
  batch.pop_back();
  auto gone = volume.DetachModalityMatchings(batch);
  EXPECT_EQ(gone.size(), batch.size());
  EXPECT_EQ(Grouped(volume), FromList(volume));
  EXPECT_TRUE(volume.ModalityMatchingsByQuestion.Find(100).empty());
  std::vector<CModalityMatching*> thirds;
  std::vector<SMatchingKeys> keys;
  // After the 90 batch matchings leave, 211 remain, and every third one makes 71. The keys are
  // read in the same loop, so each stands at the position of its matching.
  for (std::size_t i = 0; i < volume.ModalityMatchings.size(); i += 3) {
    thirds.push_back(volume.ModalityMatchings[i].get());
    keys.push_back({1, thirds.back()->QuestionID, thirds.back()->ModalityID});
  }
  auto parts = volume.DetachModalityMatchings(thirds, keys);
  EXPECT_EQ(Grouped(volume), FromList(volume));

  // Back in, the way a Redo puts them: the groups come back whole.
  std::vector<CModalityMatching*> again;
  // Releasing hands the objects back to the volume and leaves only null pointers in gone, so they
  // are not freed twice.
  for (auto& m : gone) again.push_back(m.release());
  volume.AddModalityMatchings(again);
  EXPECT_EQ(Grouped(volume), FromList(volume));
  EXPECT_EQ(volume.ModalityMatchingsByQuestion.Find(129).size(), 3u);
  // The middle one of three, so its removal has to close a gap inside the group.
  const std::int32_t single = volume.ModalityMatchingsByQuestion.Find(129)[1]->ModalityID;
  EXPECT_NE(volume.RemoveModalityMatching(single), nullptr);
  EXPECT_EQ(Grouped(volume), FromList(volume));
}

TEST_F(VolumeTest, SecondMatchingForAnIdentifierStandsButTheIndexKeepsTheFirst) {
  // The new matching takes position 3, behind the volume's 1, 3 and 4. Adding does not overwrite
  // an existing index entry, but a reindex walks the whole list, so the same lookup can change its
  // answer although the list has not.
  int position = v1.AddQuestionMatching(MakeQuestionMatching(3, 1, "again", 1, kOpenEnd));
  EXPECT_EQ(position, 3);
  EXPECT_EQ(v1.FindQuestionMatching(3)->SourceID, "src_age");
  v1.ReindexQuestionMatchings();  // the last one wins after a reindex
  EXPECT_EQ(v1.FindQuestionMatching(3)->SourceID, "again");
}

TEST_F(VolumeTest, DetachedVolumeFindsNothing) {
  auto volume = campaign->FindWave(3)->DetachVolume(4);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->Wave, nullptr);
  volume->AddQuestionMatching(MakeQuestionMatching(3, 4, "s", 4, kOpenEnd));
  // The matching is the volume's own and its span starts at 4, yet the lookup gives nothing once
  // the volume has left its wave.
  EXPECT_EQ(volume->FindQuestionMatchingAt(3, 4), nullptr);
  // Within the campaign, volume 4 does not come before volume 1. Detached, it still names itself.
  EXPECT_EQ(volume->GetLastInheritorBefore(1), 4);
  std::vector<CModalityMatching*> list;
  volume->GetQuestionModalityMatchingsInInheritors(4, kWaveQuestionID, list, true);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(campaign->FindWave(3)->DetachVolume(4), nullptr);
}

TEST_F(VolumeTest, CopyDuplicatesMatchingsWithoutLinks) {
  CVolume copy(v3);
  EXPECT_EQ(copy.Ancestor, nullptr);
  EXPECT_TRUE(copy.Inheritors.empty());
  // The copy keeps the wave pointer but drops its ancestor and inheritors, and its matchings are
  // new objects with the same contents.
  EXPECT_EQ(copy.Wave, v3.Wave);
  ASSERT_EQ(copy.QuestionMatchings.size(), v3.QuestionMatchings.size());
  EXPECT_NE(copy.FindQuestionMatching(4), v3.FindQuestionMatching(4));
  EXPECT_EQ(copy.FindQuestionMatching(4)->SourceID, "BRAND2");
  EXPECT_EQ(copy.MainVolumeLinkQuestionID, 7);
}

TEST(Wave, VolumesMainVolumeAndCopy) {
  CWave wave;
  EXPECT_EQ(wave.WaveID, -1);
  EXPECT_EQ(wave.GetMainVolumeIndex(), -1);
  EXPECT_EQ(wave.AddVolume(MakeVolume(5, 5, "a")), 0);
  EXPECT_EQ(wave.AddVolume(MakeVolume(2, 2, "b")), 1);
  EXPECT_EQ(wave.MaxVolumeID, 5);
  // With no volume marked as main, the one made with 2 is chosen over the one made with 5,
  // although it was added later. The mark set below overrides that choice.
  EXPECT_EQ(wave.GetMainVolumeIndex(), 1);
  wave.Volumes[0]->IsMainVolume = 1;
  EXPECT_EQ(wave.GetMainVolumeIndex(), 0);
  EXPECT_EQ(wave.FindVolume(2)->Wave, &wave);

  CWave copy(wave);
  ASSERT_EQ(copy.Volumes.size(), 2u);
  // Copying a volume alone keeps the source's wave, so the wave's copy has to point its volumes at
  // itself.
  EXPECT_EQ(copy.Volumes[1]->Wave, &copy);
  EXPECT_EQ(copy.MaxVolumeID, 5);
  auto detached = wave.DetachVolume(5);
  // The maximum is not lowered when volume 5 leaves, so it may exceed the identifiers still
  // present.
  EXPECT_EQ(wave.MaxVolumeID, 5);
  EXPECT_EQ(VolumeStatusText(2), std::string("Reconciled"));
  // An unknown status gives an empty text.
  EXPECT_EQ(VolumeStatusText(7), std::string(""));
}

}  // namespace
}  // namespace nuvra_wave
