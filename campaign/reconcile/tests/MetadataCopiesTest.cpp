// File > Improve Metadata Speed through the application core: stripped
// copies of the readable sources and of the campaign, the volume's own
// source left whole, an unreadable source skipped.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/MetadataCopies.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

namespace fs = std::filesystem;

// Runs the metadata speed command on a real application core and reads its results back from disk.
// One test pins how copy paths are derived. The other saves a sample questionnaire, points one
// volume at it and a second volume at a file that was never written, then runs the command before
// and after the campaign has a file of its own. Order matters there, because the campaign copy is
// expected only once a campaign path exists.
TEST(MetadataCopies, CopyPathsFollowTheSourceAndTheCampaign) {
  EXPECT_EQ(tide::SourceMetadataCopyPath("/d/w1/cafe.qes"), "/d/w1/cafe-meta.qex");
  // The dot in the folder name a.b is not taken for an extension, so the suffix goes after cafe.
  EXPECT_EQ(tide::SourceMetadataCopyPath("/d/a.b/cafe"), "/d/a.b/cafe-meta.qex");
  // Only the last extension is replaced: x.v2.qes loses .qes and keeps .v2.
  EXPECT_EQ(tide::SourceMetadataCopyPath("/d/x.v2.qes"), "/d/x.v2-meta.qex");
  // A campaign path keeps its own extension in front of the suffix, unlike a source path.
  EXPECT_EQ(tide::CampaignMetadataCopyPath("/d/Sales.vad"), "/d/Sales.vad-meta.qewx");
}

TEST(MetadataCopies, ImproveMetadataSpeedWritesStrippedCopies) {
  tidecore::CTideProfile profile;
  nuvtest::CTempFolder folder;
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  auto survey = nuvsample::MakeCoffeeSurvey();
  const std::string sourcePath = folder.File("cafe.qes");
  ASSERT_TRUE(survey->SaveToQesFormat(sourcePath)) << survey->GetLastError();

  tide::CWaveAppCore app;
  tide::InstallRuleCommands(app.Hooks());
  // This language is the one expected to survive in the copy, where it must also be the default.
  app.SetProgramLanguage(1036);
  ASSERT_TRUE(app.NewCampaign());
  EXPECT_FALSE(app.CanImproveMetadataSpeed()) << "no wave yet";
  nuvra_wave::CCampaign& campaign = *app.GetCampaign();
  auto wave = std::make_unique<nuvra_wave::CWave>();
  wave->WaveID = 1;
  wave->WaveOrder = 1;
  for (std::int32_t id : {1, 2}) {
    auto volume = std::make_unique<nuvra_wave::CVolume>();
    volume->VolumeID = id;
    volume->InheritsFromVolumeID = id;
    volume->WaveID = 1;
    volume->MetaData.SourceString = id == 1 ? sourcePath : folder.File("missing.qes");
    wave->AddVolume(std::move(volume));
  }
  campaign.AddWave(std::move(wave));
  ASSERT_TRUE(app.CanImproveMetadataSpeed());

  // Without a campaign file only the source copy is written.
  app.OnImproveMetadataSpeed();
  const std::string copyPath = folder.File("cafe-meta.qex");
  ASSERT_TRUE(fs::exists(copyPath));
  EXPECT_FALSE(fs::exists(folder.File("missing-meta.qex")));

  CQuestionnaire copy;
  ASSERT_TRUE(copy.ReadFromExchangeFormat(copyPath, "")) << copy.GetLastError();
  // The counts must agree before the loop below, which reads both questionnaires with the same
  // index.
  ASSERT_EQ(copy.GetNbreQuestion(), survey->GetNbreQuestion());
  ASSERT_EQ(copy.GetLanguageCount(), 1);
  EXPECT_EQ(copy.GetLanguage(0).GetId(), 1036u);
  EXPECT_TRUE(copy.GetLanguage(0).m_isDefault);
  EXPECT_EQ(copy.GetVersionCount(), 0);
  EXPECT_EQ(copy.GetQuestionClassCount(), 0);
  EXPECT_EQ(copy.GetNbreEcran(), 0);
  EXPECT_EQ(copy.GetNbreFiltre(), 0);
  int responses = 0;
  for (int i = 0; i < copy.GetNbreQuestion(); ++i) {
    const ::CQuestion& q = copy.GetQuestion(i);
    EXPECT_EQ(q.GetShortcut(), survey->GetQuestion(i).GetShortcut());
    EXPECT_TRUE(q.m_longCaptions.empty() && q.m_shortCaptions.empty()) << q.GetShortcut();
    // Responses are counted across all questions so that the checks in this loop cannot pass
    // merely because there was nothing to visit.
    for (int j = 0; j < q.GetNbreModalite(); ++j, ++responses) {
      EXPECT_TRUE(q.GetModalite(j).m_shortCaptions.empty());
      EXPECT_EQ(q.GetModalite(j).m_afterCaptionsValue, -1);
    }
  }
  EXPECT_GT(responses, 0);
  // The volume keeps its whole source.
  const CQuestionnaire& kept = *campaign.FindVolume(1)->SourceQuestionnaire;
  EXPECT_EQ(kept.GetLanguageCount(), survey->GetLanguageCount());
  EXPECT_EQ(kept.GetQuestion(1).GetLocalisedLongCaption(1036),
            survey->GetQuestion(1).GetLocalisedLongCaption(1036));

  // With a campaign file the archive copy follows it.
  std::string error;
  const std::string campaignPath = folder.File("Sales.qewx");
  ASSERT_TRUE(app.SaveCampaignTo(campaignPath, error)) << error;
  // The first copy is deleted so that finding it again proves the second run wrote it.
  fs::remove(copyPath);
  app.OnImproveMetadataSpeed();
  EXPECT_TRUE(fs::exists(copyPath));
  const std::string campaignCopy = folder.File("Sales.qewx-meta.qewx");
  ASSERT_TRUE(fs::exists(campaignCopy));
  nuvra_wave::CCampaign reread;
  ASSERT_TRUE(reread.LoadArchive(campaignCopy)) << reread.GetLastArchiveError();
  // The volume whose source is missing still counts in the archive copy; only its source copy is
  // skipped.
  EXPECT_EQ(reread.GetVolumeCount(), 2);
}
