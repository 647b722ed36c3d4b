// Repairs of campaigns written by older program versions.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/model/Campaign.h"

namespace nuvra_wave {
namespace {

using namespace fixture;

// A campaign showing one symptom for each repair step.
std::unique_ptr<CCampaign> Damaged(const std::string& version) {
  auto campaign = MakeCampaign();
  campaign->SetVersionNumber(version);
  // Step 1 negates volume 20's link only while volume 1 is not reconciled, so without this status
  // the 7 set next would stay 7 and linkNegated could not become true.
  campaign->FindVolume(1)->Status = CVolume::kStatusUnreconciled;
  campaign->FindVolume(20)->MainVolumeLinkQuestionID = 7;  // step 1
  // An end of -1 marks a matching as broken. Step 1 deletes it, along with repairing the links.
  campaign->FindVolume(1)->FindModalityMatching(13)->EndVolumeID = -1;
  // The question now ends at volume 3 while its responses still run on. Step 2 has to pull their
  // ends back to 3, which Observe checks on response 11.
  campaign->FindVolume(1)->FindQuestionMatching(3)->EndVolumeID = 3;              // step 2
  for (CModality* m : campaign->FindQuestion(3)->Modalities) m->EntryCode = "X";  // step 3
  // Response 16 has the caption "Spring" in the fixture, so finding "Printemps" there proves that
  // step 4 copied the wave's name.
  campaign->Waves[0]->Name = "Printemps";                                         // step 4
  return campaign;
}

// One flag for each symptom planted by Damaged, true when its repair took place, plus one for the
// version stamp.
struct SEffects {
  bool linkNegated, brokenDeleted, endCut, codesRenumbered, waveNamed, stamped;
};

SEffects Observe(const CCampaign& c) {
  return {c.FindVolume(20)->MainVolumeLinkQuestionID == -7,
          c.FindVolume(1)->FindModalityMatching(13) == nullptr,
          c.FindVolume(1)->FindModalityMatching(11)->EndVolumeID == 3,
          c.FindModality(11)->EntryCode == "1",
          c.FindModality(16)->GetShortCaption(kFrench) == "Printemps",
          c.VersionNumber == "5,4,9,0"};
}

TEST(Upgrade, StepsRunByTheVersionTheCampaignWasWrittenWith) {
  struct Case {
    const char* version;
    SEffects effects;
  } cases[] = {
      {"5.1.6.14", {true, true, true, true, true, true}},
      {"5.1.6.15", {false, false, true, true, true, true}},
      {"5.1.9.4", {false, false, false, true, true, true}},
      {"5.2.3.6", {false, false, false, false, true, true}},
      {"5.3.2.0", {false, false, false, false, false, true}},
      {"5,4,9,0", {false, false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    auto campaign = Damaged(c.version);
    // The upgrade reports success even for the last row, where there is nothing to repair.
    EXPECT_TRUE(campaign->UpgradeToCurrentVersion());
    SEffects seen = Observe(*campaign);
    EXPECT_EQ(seen.linkNegated, c.effects.linkNegated) << c.version;
    EXPECT_EQ(seen.brokenDeleted, c.effects.brokenDeleted) << c.version;
    EXPECT_EQ(seen.endCut, c.effects.endCut) << c.version;
    EXPECT_EQ(seen.codesRenumbered, c.effects.codesRenumbered) << c.version;
    EXPECT_EQ(seen.waveNamed, c.effects.waveNamed) << c.version;
    EXPECT_EQ(seen.stamped, c.effects.stamped) << c.version;
  }
}

TEST(Upgrade, SecondRunChangesNothing) {
  auto campaign = Damaged("5.1.6.14");
  campaign->UpgradeToCurrentVersion();
  // The first run has stamped the campaign with the current version, so the second run must skip
  // the steps. Otherwise a link already turned from 7 to -7 could be negated again.
  std::string once = Describe(*campaign);
  campaign->UpgradeToCurrentVersion();
  EXPECT_EQ(Describe(*campaign), once);
}

TEST(Upgrade, BrokenMatchingsGoButASoundOneSharingTheirIdentifierStays) {
  auto campaign = MakeCampaign();
  campaign->SetVersionNumber("5.1.6.0");
  CVolume& volume = *campaign->FindVolume(1);
  // The broken matching is added after the sound one with identifier 13, so a lookup by identifier
  // still gives the sound one. The repair therefore has to pick the matching itself, not whatever
  // its identifier finds.
  volume.AddModalityMatching(MakeModalityMatching(13, 3, 1, "broken", 1, -1));
  volume.AddQuestionMatching(MakeQuestionMatching(3, 1, "broken", 1, -1));
  volume.FindQuestionMatching(4)->EndVolumeID = -1;
  campaign->UpgradeToCurrentVersion();
  EXPECT_EQ(volume.FindModalityMatching(13)->ModalitySourceID, "a13");
  EXPECT_EQ(volume.FindQuestionMatching(3)->SourceID, "src_age");
  EXPECT_EQ(volume.FindQuestionMatching(4), nullptr);
  // Volume 1 starts with six response matchings and gains and loses one. Its three question
  // matchings become four, then lose the broken 3 and the broken 4, which leaves two.
  EXPECT_EQ(volume.ModalityMatchings.size(), 6u);
  EXPECT_EQ(volume.QuestionMatchings.size(), 2u);
}

// With volume 1 at status 2 a link of 7 stays 7, and with 0 or 1 it becomes -7. A link of -1
// becomes 0 under either status tried.
TEST(Upgrade, MainVolumeLinksDependOnTheFirstVolumeStatus) {
  struct Case {
    std::int32_t firstStatus, link, expected;
  } cases[] = {{2, 7, 7}, {0, 7, -7}, {1, 7, -7}, {2, -1, 0}, {0, -1, 0}};
  for (const auto& c : cases) {
    auto campaign = MakeCampaign();
    campaign->SetVersionNumber("5.0");
    campaign->FindVolume(1)->Status = c.firstStatus;
    // Volume 1's own link starts at 5 so that the 0 expected below shows it was cleared, not
    // negated and not merely left alone.
    campaign->FindVolume(1)->MainVolumeLinkQuestionID = 5;
    campaign->FindVolume(20)->MainVolumeLinkQuestionID = c.link;
    campaign->UpgradeToCurrentVersion();
    EXPECT_EQ(campaign->FindVolume(20)->MainVolumeLinkQuestionID, c.expected);
    EXPECT_EQ(campaign->FindVolume(1)->MainVolumeLinkQuestionID, 0);
  }
}

// The width comes from the number of responses: 11 of them need two digits, so the codes run from
// "01" to "11", while 9 run from "1" to "9".
TEST(Upgrade, CollidingEntryCodesAreNumberedToTheWidthOfTheCount) {
  struct Case {
    int count;
    const char* first;
    const char* last;
  } cases[] = {{9, "1", "9"}, {11, "01", "11"}, {2, "1", "2"}};
  for (const auto& c : cases) {
    CCampaign campaign;
    campaign.SetVersionNumber("5.2");
    auto question = std::make_unique<CQuestion>();
    question->QuestionID = 2;
    CQuestion* q = question.get();
    campaign.AddQuestion(std::move(question));
    for (int i = 0; i < c.count; ++i) {
      auto m = std::make_unique<CModality>();
      m->ModalityID = 100 + i;
      m->QuestionID = 2;
      // With 11 responses, identifier 100 gets order 11 and identifier 110 gets order 1. Codes
      // handed out in storage order would give 100 the first code and fail the checks below.
      m->ModalityOrder = c.count - i;  // stored in reverse order
      m->EntryCode = "same";
      // The question keeps a plain pointer while the campaign takes ownership, so this must come
      // before the move, which leaves m null.
      q->Modalities.push_back(m.get());
      campaign.AddModality(std::move(m));
    }
    campaign.UpgradeToCurrentVersion();
    EXPECT_EQ(campaign.FindModality(100 + c.count - 1)->EntryCode, c.first);
    EXPECT_EQ(campaign.FindModality(100)->EntryCode, c.last);
  }
}

TEST(Upgrade, ResponseMatchingIsCutBackToItsQuestionMatchingOnly) {
  auto campaign = MakeCampaign();
  campaign->SetVersionNumber("5.1.9.0");
  campaign->FindVolume(1)->FindQuestionMatching(3)->EndVolumeID = 3;
  // This response already ends before its question does. Step 2 may shorten a span but must not
  // stretch this one from 1 to 3.
  campaign->FindVolume(1)->FindModalityMatching(12)->EndVolumeID = 1;
  campaign->UpgradeToCurrentVersion();
  EXPECT_EQ(campaign->FindVolume(1)->FindModalityMatching(11)->EndVolumeID, 3);
  EXPECT_EQ(campaign->FindVolume(1)->FindModalityMatching(12)->EndVolumeID, 1);
  EXPECT_EQ(campaign->FindVolume(1)->FindModalityMatching(16)->EndVolumeID, kOpenEnd);  // Wave
}

TEST(Upgrade, WaveWithTwoWaveResponsesKeepsItsCaptions) {
  auto campaign = MakeCampaign();
  campaign->SetVersionNumber("5.3.1.0");
  campaign->Waves[0]->Name = "Printemps";
  // Volume 1 now has two responses for the Wave question, 16 and 17, so the first wave's name has
  // no single response to go to. Only that wave is passed over: response 17 still receives the
  // second wave's name.
  campaign->FindVolume(1)->AddModalityMatching(MakeModalityMatching(17, 1, 1, "-1", 1, kOpenEnd));
  campaign->Waves[1]->Name = "Été";
  campaign->UpgradeToCurrentVersion();
  EXPECT_EQ(campaign->FindModality(16)->GetShortCaption(kFrench), "Spring");
  EXPECT_EQ(campaign->FindModality(17)->GetShortCaption(kFrench), "Été");
}

}  // namespace
}  // namespace nuvra_wave
