/*
 * Tests the campaign model: version texts, the order of waves, volumes and questions, lookups,
 * merging, removal, copying and the linking of ancestors. Tests that depend on exact orders build
 * a small campaign by hand and often run through a table of cases; the others start from
 * MakeCampaign and rely on its fixed identifiers. After a change they look at the lists and also
 * at the Find methods, because objects are found through indexes that must follow each insertion
 * and removal. Several tests also pin down ownership: what is removed comes back to the caller,
 * and plain pointers left in the campaign must not lead to it.
 */
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"

namespace nuvra_wave {
using namespace fixture;

namespace {

// Reads the orders in list sequence without sorting, so one comparison checks both where a
// question stands and which number it carries.
std::vector<std::int32_t> Orders(const CCampaign& c) {
  std::vector<std::int32_t> out;
  for (const auto& q : c.Questions) out.push_back(q->Order);
  return out;
}

// The same for waves: a wave in the wrong place and a wrong WaveOrder both make the comparison
// fail.
std::vector<std::int32_t> WaveOrders(const CCampaign& c) {
  std::vector<std::int32_t> out;
  for (const auto& w : c.Waves) out.push_back(w->WaveOrder);
  return out;
}

// A bare question for the tests about order and lookup; the other fields keep their defaults.
std::unique_ptr<CQuestion> Question(std::int32_t id, std::int32_t order) {
  auto q = std::make_unique<CQuestion>();
  q->QuestionID = id;
  q->Order = order;
  return q;
}

}  // namespace

// An empty campaign gives -1 as its first volume id but 0 as its highest. MaxQuestionID starts at
// 1 although there is no question yet, so id 1 already counts as taken, while responses start from
// 0.
TEST(Campaign, NewCampaignStartsAtProgramVersionWithWaveQuestionReserved) {
  CCampaign campaign;
  EXPECT_EQ(campaign.VersionNumber, "5,4,9,0");
  EXPECT_EQ(campaign.VersionMajor, 5);
  EXPECT_EQ(campaign.VersionMinor, 4);
  EXPECT_EQ(campaign.VersionThird, 9);
  EXPECT_EQ(campaign.VersionFourth, 0);
  EXPECT_EQ(campaign.MaxQuestionID, 1);
  EXPECT_EQ(campaign.MaxModalityID, 0);
  EXPECT_EQ(campaign.GetFirstVolumeID(), -1);
  EXPECT_EQ(campaign.GetMaxVolumeID(), 0);
}

TEST(Campaign, VersionTextsSplitAndCompareNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool older;
  } cases[] = {
      {"5,4,9,0", "5.4.9.0", false},  {"5.4.9.0", "5,4,9,0", false},
      {"5.3", "5.3.0.1", true},       {"5.3.0.1", "5.3", false},
      {"5.1.6.14", "5.1.6.15", true}, {"5.1.6.15", "5.1.6.15", false},
      {"5.10", "5.9", false},         {"", "0.0.0.1", true},
      {"4,9,9,99", "5", true},        {"5.4,1", "5.4.0.9", true},  // "." present: "4,1" reads as 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(CCampaign::IsVersionOlder(c.a, c.b), c.older) << c.a << " " << c.b;

  CCampaign campaign;
  // Parts missing from the new text are reset and not kept: the third number was 9 in a new
  // campaign and must be 0 now.
  campaign.SetVersionNumber("5.3");
  EXPECT_EQ(campaign.VersionMajor, 5);
  EXPECT_EQ(campaign.VersionMinor, 3);
  EXPECT_EQ(campaign.VersionThird, 0);
  EXPECT_EQ(campaign.VersionFourth, 0);
  EXPECT_TRUE(campaign.IsOlderThan5320());
  campaign.SetVersionNumber("5,3,2,0");
  EXPECT_FALSE(campaign.IsOlderThan5320());
}

// A question whose order is already taken pushes the others up by one: order 2 put into 0, 1, 2, 3
// gives 0 to 4. An order above all others is kept, with the gap before it. MaxOrder follows the
// order asked for and not the shifted ones, so in the first case it stays 3 while the last
// question has 4.
TEST(Campaign, AddQuestionTakesThePlaceOfItsOrderOrAppends) {
  struct Case {
    std::vector<std::int32_t> existing;
    std::int32_t order;
    int position;
    std::vector<std::int32_t> after;
    std::int32_t maxOrder;
  } cases[] = {
      {{0, 1, 2, 3}, 2, 2, {0, 1, 2, 3, 4}, 3},
      {{0, 1, 2}, 10, 3, {0, 1, 2, 10}, 10},
      {{0, 1, 2}, 0, 0, {0, 1, 2, 3}, 2},
      {{}, 5, 0, {5}, 5},
  };
  for (const auto& c : cases) {
    CCampaign campaign;
    // Existing questions get ids from 10 on, well below the 99 of the new one, so MaxQuestionID
    // must come from the new question.
    std::int32_t id = 10;
    for (std::int32_t order : c.existing) campaign.AddQuestion(Question(id++, order));
    EXPECT_EQ(campaign.AddQuestion(Question(99, c.order)), c.position);
    EXPECT_EQ(Orders(campaign), c.after);
    EXPECT_EQ(campaign.MaxOrder, c.maxOrder);
    EXPECT_EQ(campaign.MaxQuestionID, 99);
    // An insertion in the middle moves later questions to new positions; a lookup through stale
    // positions would miss them or return a neighbour.
    for (std::int32_t i = 10; i < id; ++i) EXPECT_NE(campaign.FindQuestion(i), nullptr);
    EXPECT_EQ(campaign.FindQuestion(99), campaign.Questions[c.position].get());
  }
}

// Only waves that collide with the new order move. Putting order 2 into 1, 2, 3, 5 turns the old 2
// and 3 into 3 and 4, and 5 stays because the run ends at the gap. A wave that lands before an
// existing one takes the number after its predecessor: order 10 between 3 and 20 becomes 4. At the
// end the order asked for is kept, as 7 after 2.
TEST(Campaign, InsertWaveMakesRoomAndRenumbersOnlyTheCollidingRun) {
  struct Case {
    std::vector<std::int32_t> existing;
    std::int32_t order;
    int position;
    std::vector<std::int32_t> after;
  } cases[] = {
      {{1, 2, 3, 5}, 2, 1, {1, 2, 3, 4, 5}},
      {{1, 2, 3}, 1, 0, {1, 2, 3, 4}},
      {{1, 2, 3, 20}, 10, 3, {1, 2, 3, 4, 20}},
      {{1, 2}, 7, 2, {1, 2, 7}},
  };
  for (const auto& c : cases) {
    CCampaign campaign;
    std::int32_t id = 1;
    for (std::int32_t order : c.existing) campaign.AddWave(MakeWave(id++, order, "w"));
    EXPECT_EQ(campaign.InsertWave(MakeWave(50, c.order, "new")), c.position);
    EXPECT_EQ(WaveOrders(campaign), c.after);
    EXPECT_EQ(campaign.Waves[c.position]->WaveID, 50);
    // The wave must point back to the campaign it was put into, and the highest order must match
    // the last wave after the renumbering.
    EXPECT_EQ(campaign.Waves[c.position]->Campaign, &campaign);
    EXPECT_EQ(campaign.MaxWaveOrder, c.after.back());
    EXPECT_EQ(campaign.MaxWaveID, 50);
  }
}

// AddWave sorts by WaveOrder whatever the sequence of the calls, and returns the position: order 2
// lands between 1 and 3, at position 1.
TEST(Campaign, AddWaveKeepsWavesByOrder) {
  CCampaign campaign;
  campaign.AddWave(MakeWave(1, 3, "c"));
  campaign.AddWave(MakeWave(2, 1, "a"));
  EXPECT_EQ(campaign.AddWave(MakeWave(3, 2, "b")), 1);
  EXPECT_EQ(WaveOrders(campaign), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(campaign.MaxWaveOrder, 3);
  EXPECT_EQ(campaign.MaxWaveID, 3);
}

TEST(Campaign, FindsObjectsByIdentifierAndShortcut) {
  auto campaign = MakeCampaign();
  int position = -1;
  EXPECT_EQ(campaign->FindWave(2, position)->Name, "Summer");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(campaign->FindWave(9, position), nullptr);
  // A failed search still writes the position: it becomes the number of waves, 3 here, and not -1
  // or the earlier value. Callers have to test the returned pointer.
  EXPECT_EQ(position, 3);
  EXPECT_EQ(campaign->FindWaveOfVolume(20)->WaveID, 1);
  EXPECT_EQ(campaign->FindWaveOfVolume(99), nullptr);
  EXPECT_EQ(campaign->FindVolume(4)->Name, "Autumn main");
  EXPECT_EQ(campaign->GetVolumeCount(), 4);
  // The highest id is that of volume 20 in the first wave, not that of the last volume, which is
  // 4.
  EXPECT_EQ(campaign->GetMaxVolumeID(), 20);
  EXPECT_EQ(campaign->GetFirstVolumeID(), 1);
  // The stored shortcut is "AGE"; the lookup ignores case.
  EXPECT_EQ(campaign->FindQuestionByShortcut("age")->QuestionID, 3);
  EXPECT_EQ(campaign->FindQuestionByShortcut("nope"), nullptr);
  EXPECT_TRUE(campaign->HasQuestion(1));
  EXPECT_FALSE(campaign->HasQuestion(42));
  EXPECT_EQ(campaign->FindModality(14)->GetShortCaption(kEnglish), "Brand A");
  EXPECT_TRUE(campaign->HasModality(16));  // the Wave response of the first wave
  EXPECT_EQ(campaign->FindQuestionClass(1)->Caption, "Demographics");
  EXPECT_EQ(campaign->GetQuestionClassCount(), 1);
  EXPECT_EQ(campaign->GetQuestionClassAt(0)->QuestionClassID, 1);
  EXPECT_EQ(campaign->FindQuestionClass(2), nullptr);
  EXPECT_EQ(campaign->GetQuestionClassAt(1), nullptr);
  EXPECT_EQ(campaign->DefaultLanguageID, kFrench);
  // The fixture creates the language from its id alone, so the abbreviation is filled in by
  // CLanguage.
  EXPECT_EQ(campaign->FindLanguage(kEnglish)->Abbreviation, "ENG");
  EXPECT_EQ(campaign->FindVersion(1)->ShortCaption, "A");
}

// Upper and lower case of an accented letter count as the same, but the accent itself matters: "é"
// finds "É", and "e" does not.
TEST(Campaign, ShortcutLookupIgnoresCaseOfAccentedLetters) {
  CCampaign campaign;
  auto q = Question(5, 0);
  q->Shortcut = "Q1_ÉTÉ";
  campaign.AddQuestion(std::move(q));
  EXPECT_NE(campaign.FindQuestionByShortcut("q1_été"), nullptr);
  EXPECT_EQ(campaign.FindQuestionByShortcut("q1_ete"), nullptr);
}

// The sequence in the fixture is 1, 20, 3, 4: by wave first, then by place in the wave, so 20
// comes before 3. kOpenEnd lies after every other id, even the unknown 77, and is not before
// itself. Apart from that, an unknown id is never before or after anything, so a false answer does
// not mean that the reverse is true.
TEST(Campaign, VolumeOrderFollowsWavesThenVolumesNotIdentifiers) {
  auto campaign = MakeCampaign();
  struct Case {
    std::int32_t a, b;
    bool before;
  } cases[] = {
      {1, 20, true},
      {20, 1, false},
      {20, 3, true},
      {3, 20, false},
      {1, 4, true},
      {4, 1, false},
      {3, 3, false},
      {1, kOpenEnd, true},
      {77, kOpenEnd, true},
      {kOpenEnd, 1, false},
      {kOpenEnd, kOpenEnd, false},
      {77, 1, false},
      {1, 77, false},
      {-1, 3, false},
      {3, -1, false},
  };
  // CVolumeOrder answers the same question from an object built once for the campaign; it must
  // agree with IsVolumeBefore in each case, unknown ids included.
  CVolumeOrder order(*campaign);
  for (const auto& c : cases) {
    EXPECT_EQ(campaign->IsVolumeBefore(c.a, c.b), c.before) << c.a << " " << c.b;
    EXPECT_EQ(order.IsBefore(c.a, c.b), c.before) << c.a << " " << c.b;
  }
}

// The same rules as for volumes: kOpenEnd comes after all, even after the unknown wave 5, and an
// unknown wave 9 gives false.
TEST(Campaign, WaveOrderTestUsesWaveOrders) {
  auto campaign = MakeCampaign();
  struct Case {
    std::int32_t a, b;
    bool before;
  } cases[] = {{1, 2, true},        {3, 2, false},        {2, 2, false},
               {5, kOpenEnd, true}, {kOpenEnd, 1, false}, {1, 9, false}};
  for (const auto& c : cases)
    EXPECT_EQ(campaign->IsWaveBefore(c.a, c.b), c.before) << c.a << " " << c.b;
}

// The search goes back from the asked question to the nearest one with an indent exactly one
// lower. For indents 1, 2, 3, 2 the last question needs indent 1, passes the 3 and the 2, and
// finds position 0. Without such a question the answer is the question itself: in 1, 3, 3 the
// first is two levels up and does not count.
TEST(Campaign, ParentQuestionIsTheNearestQuestionOneLevelUp) {
  struct Case {
    std::vector<std::int32_t> indents;  // the last one is asked for
    int expected;                       // position of the answer
  } cases[] = {{{2, 3, 3}, 0}, {{1, 3, 3}, 2}, {{1, 2, 2}, 0}, {{3}, 0}, {{1, 2, 3, 2}, 0}};
  for (const auto& c : cases) {
    CCampaign campaign;
    for (std::size_t i = 0; i < c.indents.size(); ++i) {
      auto q = Question(static_cast<std::int32_t>(10 + i), static_cast<std::int32_t>(i));
      q->Indent = c.indents[i];
      campaign.AddQuestion(std::move(q));
    }
    CQuestion* asked = campaign.Questions.back().get();
    EXPECT_EQ(campaign.GetParentQuestion(asked), campaign.Questions[c.expected].get());
    EXPECT_EQ(campaign.FindParentQuestion(asked), campaign.Questions[c.expected].get());
  }
  CCampaign campaign;
  // A question that is not in the campaign is returned as its own parent, so callers get no null
  // here and should compare the result with what they passed in.
  CQuestion outside;
  outside.QuestionID = 7;
  EXPECT_EQ(campaign.GetParentQuestion(&outside), &outside);
}

// Queries without a volume look at all mergings; those with one need the exact merge volume, and
// GetMergeMaster answers -1 when nothing fits.
TEST(Campaign, MergingQueries) {
  auto campaign = MakeCampaign();
  auto second = std::make_unique<CModalityMerging>();
  second->MasterModalityID = 11;
  second->ChildModalityID = 13;
  second->MergeVolumeID = 3;
  campaign->ModalityMergings.push_back(std::move(second));
  EXPECT_TRUE(campaign->IsMergeMaster(11));
  EXPECT_FALSE(campaign->IsMergeMaster(12));
  EXPECT_TRUE(campaign->IsMergedChild(12));
  EXPECT_TRUE(campaign->IsMergedChildAt(12, 3));
  EXPECT_FALSE(campaign->IsMergedChildAt(12, 4));
  EXPECT_EQ(campaign->GetMergeMaster(12, 3), 11);
  EXPECT_EQ(campaign->GetMergeMaster(12, 1), -1);
  // The vector starts with a stray 99 to show that the call replaces its content and does not
  // append to it.
  std::vector<std::int32_t> children{99};
  campaign->GetMergedChildren(11, 3, children);
  EXPECT_EQ(children, (std::vector<std::int32_t>{12, 13}));
  // Master and child fit but the volume does not, so nothing may be removed; all three numbers
  // have to match.
  EXPECT_EQ(campaign->RemoveMerging(11, 12, 4), nullptr);
  EXPECT_NE(campaign->RemoveMerging(11, 12, 3), nullptr);
  std::vector<std::unique_ptr<CModalityMerging>> detached;
  // One merging of volume 3 is left after the removal above. It moves into the caller's vector,
  // and the campaign's list ends up empty.
  campaign->DetachMergingsOfVolume(3, detached);
  ASSERT_EQ(detached.size(), 1u);
  EXPECT_EQ(detached[0]->ChildModalityID, 13);
  EXPECT_TRUE(campaign->ModalityMergings.empty());
}

// The highest order is worked out again from the waves left, 3 down to 2, while the highest id
// stays at 3. The removed wave comes back to the caller with its campaign pointer cleared, and a
// second removal finds nothing.
TEST(Campaign, RemovingAWaveLowersHighestOrderButNotHighestIdentifier) {
  auto campaign = MakeCampaign();
  auto removed = campaign->RemoveWave(3);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->Campaign, nullptr);
  EXPECT_EQ(campaign->MaxWaveOrder, 2);
  EXPECT_EQ(campaign->MaxWaveID, 3);
  EXPECT_EQ(campaign->RemoveWave(3), nullptr);
}

TEST(Campaign, RemovingAWaveUnlinksItsVolumesFromTheOtherWaves) {
  auto campaign = MakeCampaign();
  // Volume 3 (wave 2) inherits from volume 1 and is the ancestor of volume 4.
  auto removed = campaign->RemoveWave(2);
  ASSERT_NE(removed, nullptr);
  CVolume* first = campaign->FindVolume(1);
  ASSERT_NE(first, nullptr);
  // The ids are read while the removed wave is still alive, so a link left behind would lead to
  // volume 3 and fail the check instead of reading freed memory.
  for (const CVolume* inheritor : first->Inheritors) EXPECT_NE(inheritor->VolumeID, 3);
  EXPECT_EQ(campaign->FindVolume(4)->Ancestor, nullptr);
  removed.reset();  // nothing left in the campaign points into the wave
  for (const CVolume* inheritor : first->Inheritors) EXPECT_NE(inheritor, nullptr);
}

// RemoveModality takes the response out of the campaign's list and index only; the question still
// points to it. DeleteModalitiesOfVolume clears both sides.
TEST(Campaign, RemoveModalityLeavesItInItsQuestionWhileDeleteOfVolumeRemovesBoth) {
  auto campaign = MakeCampaign();
  auto removed = campaign->RemoveModality(12);
  ASSERT_NE(removed, nullptr);
  CQuestion* age = campaign->FindQuestion(3);
  EXPECT_EQ(age->Modalities.size(), 3u);
  EXPECT_EQ(campaign->FindModality(12), nullptr);
  EXPECT_EQ(campaign->FindModality(13)->ModalityID, 13);  // index rebuilt
  // The caller has to finish the removal on the question's side. Here removed still holds the
  // object, so the pointer in the question is valid up to this call.
  age->DetachModality(12);

  // The fixture lets response 14 appear with volume 1; the deletion goes by AppearanceVolumeID, so
  // this makes it a response of volume 3.
  campaign->FindModality(14)->AppearanceVolumeID = 3;
  campaign->DeleteModalitiesOfVolume(3);
  EXPECT_EQ(campaign->FindModality(14), nullptr);
  EXPECT_EQ(campaign->FindQuestion(4)->Modalities.size(), 1u);
  EXPECT_EQ(campaign->FindModality(15)->ModalityID, 15);
}

// Responses the campaign does not hold are left out of the result: three are asked for and two
// come back. DetachModalities differs, as it keeps a null in their place.
TEST(Campaign, RemoveModalitiesDetachesTheGivenOnesAndSkipsUnknown) {
  auto campaign = MakeCampaign();
  CModality stranger;
  stranger.ModalityID = 999;
  std::vector<CModality*> list{campaign->FindModality(13), &stranger, campaign->FindModality(11)};
  auto detached = campaign->RemoveModalities(list);
  EXPECT_EQ(detached.size(), 2u);
  EXPECT_FALSE(campaign->HasModality(11));
  EXPECT_FALSE(campaign->HasModality(13));
  EXPECT_TRUE(campaign->HasModality(12));
  EXPECT_EQ(campaign->FindModality(12)->ModalityID, 12);
}

// Many at once: each list keeps the others in their sequence, each index
// names the objects left, a response leaves its question, and what the
// campaign does not hold (or was named twice) comes back null in its place.
TEST(Campaign, DetachingManyKeepsTheOthersInSequenceAndTheirIndexes) {
  auto campaign = MakeCampaign();
  CModality stranger;
  stranger.ModalityID = 999;
  CModality* refused = campaign->FindModality(13);
  // Response 13 is named twice. The first mention takes it, so the second finds nothing and gives
  // null, and the result still has one entry for each of the five requests.
  auto responses = campaign->DetachModalities(
      {refused, &stranger, campaign->FindModality(11), refused, campaign->FindModality(15)});
  ASSERT_EQ(responses.size(), 5u);
  EXPECT_EQ(responses[0].get(), refused);
  EXPECT_EQ(responses[1], nullptr);
  EXPECT_EQ(responses[2]->ModalityID, 11);
  EXPECT_EQ(responses[3], nullptr);
  EXPECT_EQ(responses[4]->ModalityID, 15);
  std::vector<std::int32_t> left;
  for (const auto& m : campaign->Modalities) left.push_back(m->ModalityID);
  // The Wave question's three responses came last.
  EXPECT_EQ(left, (std::vector<std::int32_t>{12, 14, 16, 17, 18}));
  // Compares addresses, since an index that was not adjusted could lead to a different response or
  // to none.
  for (const auto& m : campaign->Modalities) EXPECT_EQ(campaign->FindModality(m->ModalityID), m.get());
  // Unlike RemoveModality, this call also takes the responses out of their questions: AGE keeps
  // only 12, and BRAND keeps only 14.
  ASSERT_EQ(campaign->FindQuestion(3)->Modalities.size(), 1u);
  EXPECT_EQ(campaign->FindQuestion(3)->Modalities.front()->ModalityID, 12);
  ASSERT_EQ(campaign->FindQuestion(4)->Modalities.size(), 1u);

  auto questions = campaign->DetachQuestions({campaign->FindQuestion(2), campaign->FindQuestion(4)});
  EXPECT_EQ(questions[0]->Shortcut, "CHAP");
  EXPECT_EQ(questions[1]->Shortcut, "BRAND");
  EXPECT_FALSE(campaign->HasQuestion(2));
  // AGE moved from position 2 to 1 when CHAP left, so this lookup works only with an index that
  // was updated.
  EXPECT_EQ(campaign->FindQuestion(3)->Shortcut, "AGE");
  EXPECT_TRUE(campaign->DetachQuestions({}).empty());

  // Matchings leave the volume their VolumeID names, by identity.
  CVolume& volume1 = *campaign->FindVolume(1);
  // The pointers are collected first, so that the returned objects can be compared by address
  // after they have left their volumes.
  CQuestionMatching* age = volume1.FindQuestionMatching(3);
  CModalityMatching* under30 = volume1.FindModalityMatching(11);
  CModalityMatching* brandB = volume1.FindModalityMatching(15);
  CQuestionMatching* brand2 = campaign->FindVolume(3)->FindQuestionMatching(4);
  // The two matchings belong to different volumes, and the results follow the sequence of the
  // request. Question 4 is matched in volumes 1 and 3; only the matching of volume 3 was passed,
  // so the one in volume 1 must stay.
  auto qm = campaign->DetachQuestionMatchings({brand2, age});
  EXPECT_EQ(qm[0].get(), brand2);
  EXPECT_EQ(qm[1].get(), age);
  EXPECT_EQ(campaign->FindVolume(3)->FindQuestionMatching(4), nullptr);
  EXPECT_EQ(volume1.FindQuestionMatching(3), nullptr);
  EXPECT_EQ(volume1.FindQuestionMatching(4)->SourceID, "src_brand");
  auto rm = campaign->DetachModalityMatchings({brandB, under30});
  EXPECT_EQ(rm[0].get(), brandB);
  EXPECT_EQ(rm[1].get(), under30);
  std::vector<std::string> sources;
  for (const auto& m : volume1.ModalityMatchings) sources.push_back(m->ModalitySourceID);
  // The first matching of volume 1 belongs to the Wave question and has no "a" or "b" identifier,
  // so its own text is used as the expected first entry. The rest must keep their sequence without
  // "a11" and "b15".
  EXPECT_EQ(sources, (std::vector<std::string>{volume1.ModalityMatchings.front()->ModalitySourceID, "a12", "a13", "b14"}));
  EXPECT_EQ(volume1.FindModalityMatching(13)->ModalitySourceID, "a13");
  // The grouping by question has to shrink together with the list: question 3 had three response
  // matchings and keeps two, question 4 had two and keeps one.
  EXPECT_EQ(volume1.ModalityMatchingsByQuestion.Find(3).size(), 2u);
  EXPECT_EQ(volume1.ModalityMatchingsByQuestion.Find(4).size(), 1u);
}

// Removal does not spread to related objects: the responses of AGE stay in the campaign, and
// DefaultLanguageID still names French after that language is gone. Code that removes a question
// or language must deal with these itself.
TEST(Campaign, RemovingQuestionsClassesVersionsAndLanguages) {
  auto campaign = MakeCampaign();
  auto age = campaign->RemoveQuestion(3);
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(campaign->FindQuestion(4)->Shortcut, "BRAND");
  EXPECT_TRUE(campaign->HasModality(11));  // responses stay in the campaign
  EXPECT_EQ(campaign->RemoveQuestion(3), nullptr);
  EXPECT_NE(campaign->RemoveQuestionClass(1), nullptr);
  EXPECT_EQ(campaign->FindQuestionClass(1), nullptr);
  EXPECT_NE(campaign->RemoveVersion(1), nullptr);
  EXPECT_EQ(campaign->FindVersion(1), nullptr);
  EXPECT_NE(campaign->RemoveLanguage(kFrench), nullptr);
  EXPECT_EQ(campaign->DefaultLanguageID, kFrench);
  EXPECT_EQ(campaign->FindLanguage(kEnglish)->LanguageID, kEnglish);

  // Questions of the fixture appear with volume 1. After this change the deletion for volume 3
  // takes question 4 and leaves question 2.
  campaign->FindQuestion(4)->AppearanceVolumeID = 3;
  campaign->DeleteQuestionsOfVolume(3);
  EXPECT_FALSE(campaign->HasQuestion(4));
  EXPECT_TRUE(campaign->HasQuestion(2));
}

// Both sorts follow orders that were written directly into the objects. Questions are numbered
// anew from 0, so 20 and 30 become 0 and 1; waves keep their numbers, so 9 and 8 become 8 and 9.
// The question index is checked as well, since question 5 has moved to position 1.
TEST(Campaign, SortsRenumberQuestionsButNotWaves) {
  CCampaign campaign;
  campaign.AddQuestion(Question(5, 10));
  campaign.AddQuestion(Question(6, 20));
  campaign.Questions[0]->Order = 30;
  campaign.SortQuestionsByOrder();
  EXPECT_EQ(campaign.Questions[0]->QuestionID, 6);
  EXPECT_EQ(Orders(campaign), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(campaign.FindQuestion(5), campaign.Questions[1].get());

  campaign.AddWave(MakeWave(1, 4, "a"));
  campaign.AddWave(MakeWave(2, 8, "b"));
  campaign.Waves[0]->WaveOrder = 9;
  campaign.SortWavesByOrder();
  EXPECT_EQ(WaveOrders(campaign), (std::vector<std::int32_t>{8, 9}));
}

// Wave question items depend on each other: matching and response need the question, and a
// response matching needs a response. Each call returns null when what it needs is missing, and
// creating the question a second time also gives null.
TEST(Campaign, WaveQuestionOperations) {
  CCampaign campaign;
  auto wave = MakeWave(1, 1, "Spring");
  wave->AddVolume(MakeVolume(1, 1, "main"));
  campaign.AddWave(std::move(wave));
  CVolume& volume = *campaign.FindVolume(1);
  EXPECT_EQ(campaign.AddWaveQuestionMatching(volume), nullptr);
  EXPECT_EQ(campaign.AddWaveModality(volume, "Spring", kFrench), nullptr);

  CQuestion* question = campaign.CreateWaveQuestion(1, "Wave", kFrench);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(campaign.CreateWaveQuestion(1, "Wave", kFrench), nullptr);
  EXPECT_EQ(campaign.AddWaveModalityMatching(volume), nullptr);  // no response yet
  EXPECT_EQ(question->Indent, 1);
  EXPECT_EQ(question->MaxResponseCount, 1);
  EXPECT_EQ(question->DeletionWaveID, kOpenEnd);
  EXPECT_EQ(question->GetLongCaption(kFrench), "Wave");
  EXPECT_EQ(question->GetShortCaption(kFrench), "Wave");

  CQuestionMatching* qm = campaign.AddWaveQuestionMatching(volume);
  EXPECT_EQ(qm->SourceID, "-1");
  EXPECT_EQ(qm->StartVolumeID, 1);
  // The question matching ends with its own volume, while the response matching below is
  // open-ended.
  EXPECT_EQ(qm->EndVolumeID, 1);
  CModality* response = campaign.AddWaveModality(volume, "Spring", kFrench);
  // The first response in an empty campaign gets id 1. Its order also starts at 1, unlike the
  // responses the fixture adds by hand, which count from 0.
  EXPECT_EQ(response->ModalityID, 1);
  EXPECT_EQ(response->ModalityOrder, 1);
  EXPECT_EQ(response->GetShortCaption(kFrench), "Spring");
  EXPECT_EQ(question->Modalities.size(), 1u);
  CModalityMatching* rm = campaign.AddWaveModalityMatching(volume);
  EXPECT_EQ(rm->ModalityID, 1);
  EXPECT_EQ(rm->ModalitySourceID, "-1");
  EXPECT_EQ(rm->EndVolumeID, kOpenEnd);
}

// A copy needs new objects and new links between them: ancestors, inheritors, the way from volume
// to wave to campaign, and the responses in each question must all lead to objects of the copy.
// Hence the comparisons with the copy's own Find results and not just with ids.
TEST(Campaign, DeepCopyOwnsEverythingAndRelinksAncestorsAndResponses) {
  auto source = MakeCampaign();
  // Names question 77, which does not exist. The copy has no question to link it to, but must not
  // drop it.
  auto orphan = std::make_unique<CModality>();
  orphan->ModalityID = 50;
  orphan->QuestionID = 77;
  source->AddModality(std::move(orphan));
  source->SpareValue = 42;

  CCampaign copy(*source);
  EXPECT_EQ(copy.SpareValue, 42);
  EXPECT_EQ(copy.Waves.size(), 3u);
  CVolume* v4 = copy.FindVolume(4);
  ASSERT_NE(v4->Ancestor, nullptr);
  EXPECT_EQ(v4->Ancestor, copy.FindVolume(3));
  EXPECT_EQ(v4->Ancestor->Ancestor, copy.FindVolume(1));
  EXPECT_EQ(copy.FindVolume(1)->Inheritors, (std::vector<CVolume*>{copy.FindVolume(3)}));
  EXPECT_EQ(copy.FindVolume(3)->Wave->Campaign, &copy);
  CQuestion* age = copy.FindQuestion(3);
  ASSERT_EQ(age->Modalities.size(), 3u);
  for (CModality* m : age->Modalities) EXPECT_EQ(m, copy.FindModality(m->ModalityID));
  EXPECT_NE(copy.FindModality(50), nullptr);  // kept, but in no question
  EXPECT_NE(copy.FindModality(11), source->FindModality(11));
  EXPECT_EQ(copy.FindModality(11)->GetShortCaption(kEnglish), "Under 30");
  EXPECT_EQ(copy.DefaultLanguageID, kFrench);
  EXPECT_EQ(copy.ModalityMergings.size(), 1u);
  EXPECT_EQ(copy.MaxModalityID, source->MaxModalityID);

  source.reset();  // nothing of the copy points into the source
  // Volume 4 has no matching of its own for question 4, so the answer comes from its ancestor,
  // volume 3. With the source destroyed, this works only if the copy's ancestor pointers stay
  // inside the copy.
  EXPECT_EQ(copy.FindVolume(4)->FindQuestionMatchingAt(4, 4)->SourceID, "BRAND2");
}

// Clear drops the objects and their index entries but not the campaign's own fields. Because
// MaxModalityID is kept, it no longer describes the emptied list.
TEST(Campaign, ClearEmptiesListsAndIndexesButKeepsCounters) {
  auto campaign = MakeCampaign();
  std::int32_t maxModality = campaign->MaxModalityID;
  campaign->Clear();
  EXPECT_TRUE(campaign->Waves.empty());
  EXPECT_TRUE(campaign->Modalities.empty());
  EXPECT_EQ(campaign->FindQuestion(3), nullptr);
  EXPECT_EQ(campaign->FindModality(11), nullptr);
  EXPECT_EQ(campaign->MaxModalityID, maxModality);
  EXPECT_EQ(campaign->Name, "Tracking");
}

// Volume 1 naming itself is accepted as a root; volume 2 naming the absent volume 9 is not. The
// call returns false, describes the volume in the error text, and leaves its ancestor null.
TEST(Campaign, LinkAncestorsRefusesMissingAndCircularAncestors) {
  CCampaign missing;
  auto wave = MakeWave(1, 1, "w");
  wave->AddVolume(MakeVolume(1, 1, "root"));
  wave->AddVolume(MakeVolume(2, 9, "lost"));
  missing.AddWave(std::move(wave));
  std::string error;
  EXPECT_FALSE(missing.LinkAncestors(&error));
  EXPECT_NE(error.find("Volume 2 \"lost\""), std::string::npos);
  EXPECT_EQ(missing.FindVolume(2)->Ancestor, nullptr);

  CCampaign circle;
  auto w = MakeWave(1, 1, "w");
  // Each volume names the other, so following the ancestors would never reach a root. The linking
  // has to fail without leaving half of the links behind, or a later walk up the chain would not
  // end.
  w->AddVolume(MakeVolume(1, 2, "a"));
  w->AddVolume(MakeVolume(2, 1, "b"));
  circle.AddWave(std::move(w));
  EXPECT_FALSE(circle.LinkAncestors(&error));
  EXPECT_NE(error.find("circle"), std::string::npos);
  EXPECT_TRUE(circle.FindVolume(1)->Inheritors.empty());
}


// Inheriting volumes are plain pointers: adding and removing them changes the link but not who
// owns the volume. RemoveVolume is the call that takes the volume out of its wave and gives it to
// the caller.
TEST(Campaign, InheritingVolumesAndRemovedVolumes) {
  CCampaign campaign;
  auto wave = std::make_unique<CWave>();
  wave->WaveID = 1;
  // Taken before the move; volumes are added through it although the wave already belongs to the
  // campaign.
  CWave* w = wave.get();
  campaign.AddWave(std::move(wave));
  for (std::int32_t id : {1, 2}) {
    auto v = std::make_unique<CVolume>();
    v->VolumeID = id;
    w->AddVolume(std::move(v));
  }
  CVolume* root = w->FindVolume(1);
  CVolume* child = w->FindVolume(2);
  root->AddInheritingVolume(child);
  ASSERT_EQ(root->Inheritors.size(), 1u);
  // Inheritors are removed by volume id, and an id that is not in the list gives null and changes
  // nothing.
  EXPECT_EQ(root->RemoveInheritingVolume(3), nullptr);
  EXPECT_EQ(root->RemoveInheritingVolume(2), child);
  EXPECT_TRUE(root->Inheritors.empty());
  // The link from root was removed first, so root holds no pointer to a volume that now ends with
  // this test's local variable.
  std::unique_ptr<CVolume> taken = w->RemoveVolume(2);
  EXPECT_EQ(taken.get(), child);
  EXPECT_EQ(taken->Wave, nullptr);
  EXPECT_EQ(w->RemoveVolume(2), nullptr);
  // The Wave question's items under their command names.
  EXPECT_EQ(campaign.CreateWaveQuestionMatching(*root), nullptr);  // no Wave question yet
  // As with the Add methods, the question has to come first, then the response, then its matching,
  // which must carry the id the campaign gave to that response.
  campaign.CreateWaveQuestion(1, "Wave", 1033);
  EXPECT_EQ(campaign.CreateWaveQuestionMatching(*root)->SourceID, "-1");
  CModality* response = campaign.CreateWaveModality(*root, "W1", 1033);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->ModalityOrder, 1);
  EXPECT_EQ(campaign.CreateWaveModalityMatching(*root)->ModalityID, response->ModalityID);
}

}  // namespace nuvra_wave
