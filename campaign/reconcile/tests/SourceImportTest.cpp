// Reading a source questionnaire from a path with awkward characters, and
// bringing its languages, classes and versions into a campaign.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

namespace {

class SourceImport : public ::testing::Test {
 protected:
  void SetUp() override { CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat); }

  // The sample survey written as a .qes into `folderName` of the temporary folder.
  std::string WriteSample(const std::string& folderName) {
    const std::string dir = m_folder.File(folderName);
    EXPECT_TRUE(platform::files::CreateFolders(dir));
    const std::string path = dir + "/cafe.qes";
    auto survey = nuvsample::MakeCoffeeSurvey();
    EXPECT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    return path;
  }

  nuvtest::CTempFolder m_folder;
};

}  // namespace

TEST_F(SourceImport, AVolumePathReachesTheReaderAsAPath) {
  const std::string path = WriteSample("wave;data source=elsewhere.qes;x");
  const int expected = nuvsample::MakeCoffeeSurvey()->GetNbreQuestion();
  for (int databaseType : {1, 3}) {
    CQuestionnaire source;
    ASSERT_TRUE(tide::ReadQuestionnaireFile(source, path, 0, databaseType, 1036))
        << "type " << databaseType << ": " << source.GetLastError();
    EXPECT_EQ(source.GetNbreQuestion(), expected);
  }
  nuvra_wave::VolumeSourceInfo info;
  info.SourceString = path;
  CQuestionnaire viaVolume;
  EXPECT_TRUE(tide::ReadVolumeSource(viaVolume, info, 0, 3, 1036));
  // Not a questionnaire file: nothing is read.
  CQuestionnaire none;
  EXPECT_FALSE(tide::ReadQuestionnaireFile(none, path, 1, 1, 1036));
  EXPECT_FALSE(tide::ReadVolumeSource(none, info, 2, 1, 1036));
  EXPECT_EQ(none.GetNbreQuestion(), 0);
  EXPECT_TRUE(tide::ReadQuestionnaireIfEmpty(viaVolume, "/nowhere.qes", 0, 1, 1036));
}

TEST_F(SourceImport, LanguagesClassesAndVersionsComeIntoTheCampaign) {
  const std::string path = WriteSample("plain");
  CQuestionnaire source;
  ASSERT_TRUE(tide::ReadQuestionnaireFile(source, path, 0, 1, 1036)) << source.GetLastError();
  ASSERT_GT(source.GetLanguageCount(), 1);
  ASSERT_GT(source.GetVersionCount(), 0);

  nuvra_wave::CCampaign campaign;
  tide::SSourceImportRecord record;
  tide::ImportSourceLanguages(campaign, source, &record);
  tide::ImportSourceQuestionClasses(campaign, source, &record);
  tide::ImportSourceVersions(campaign, source, &record);
  EXPECT_EQ(record.addedLanguages.size(), static_cast<std::size_t>(source.GetLanguageCount()));
  EXPECT_EQ(record.addedVersions.size(), static_cast<std::size_t>(source.GetVersionCount()));
  EXPECT_EQ(record.addedQuestionClasses.size(),
            static_cast<std::size_t>(source.GetQuestionClassCount()));
  for (int i = 0; i < source.GetLanguageCount(); ++i) {
    const nuvra_wave::CLanguage* l = campaign.FindLanguage(source.GetLanguage(i).GetId());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->IsDefault, 0);
    EXPECT_EQ(l->LanguageName, source.GetLanguage(i).GetName());
  }
  const ::CVersion& v = source.GetVersion(0);
  EXPECT_EQ(campaign.FindVersion(v.GetId())->ShortCaption, v.GetShortCaption());

  // A second volume: nothing added, replaced captions keep their first old value.
  campaign.FindVersion(v.GetId())->ShortCaption = "changed once";
  tide::SSourceImportRecord second;
  tide::ImportSourceLanguages(campaign, source, &second);
  tide::ImportSourceVersions(campaign, source, &second);
  campaign.FindVersion(v.GetId())->ShortCaption = "changed twice";
  tide::ImportSourceVersions(campaign, source, &second);
  EXPECT_TRUE(second.addedLanguages.empty());
  EXPECT_TRUE(second.addedVersions.empty());
  EXPECT_EQ(second.oldVersionShortCaptions.at(v.GetId()), "changed once");
  EXPECT_EQ(campaign.FindVersion(v.GetId())->ShortCaption, v.GetShortCaption());
  tide::ImportSourceVersions(campaign, source, nullptr);  // no record: no harm
}

TEST(SourceImportRules, IdentifiersOnClashes) {
  nuvra_wave::CCampaign campaign;
  for (std::int32_t id : {5, 10000, 7}) {
    auto q = std::make_unique<nuvra_wave::CQuestion>();
    q->QuestionID = id;
    campaign.AddQuestion(std::move(q));
  }
  for (std::int32_t id : {3, 100000}) {
    auto m = std::make_unique<nuvra_wave::CModality>();
    m->ModalityID = id;
    campaign.AddModality(std::move(m));
  }
  campaign.MaxQuestionID = 10000;
  campaign.MaxModalityID = 100000;
  struct Case {
    std::int32_t source;
    bool keep;
    std::int32_t question, modality;
  } cases[] = {{6, true, 6, 6},           {5, true, 10001, 5},
               {1, true, 10001, 1},       {3, true, 3, 100001},
               {6, false, 10001, 100001}, {10000, true, 10001, 10000}};
  for (const Case& c : cases) {
    EXPECT_EQ(tide::SourceQuestionID(campaign, c.source, c.keep), c.question) << c.source;
    EXPECT_EQ(tide::SourceModalityID(campaign, c.source, c.keep), c.modality) << c.source;
  }
}

TEST(SourceImportRules, EntryCodesAreRegeneratedOnClashes) {
  struct Case {
    std::vector<std::string> codes;
    int dontKnow, semiOpen;
    std::string source, expected;
  } cases[] = {
      {{}, 0, 0, "", ""},
      {{}, 0, 0, "A", "A"},
      {{"1", "2"}, 0, 0, "3", "3"},
      {{"1", "2"}, 0, 0, "2", "4"},
      {{"a", "B"}, 0, 0, "b", "4"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0, 0, "9", "11"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "12"}, 0, 0, "9", "13"},
      {{"01", "02", "03", "04", "05", "06", "07", "08", "9"}, 1, 0, "9", "11"},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, 1, 1, "8", "10"},
      {{"1", "2"}, 1, 0, "1", "4"},
      {{"1", "2", "3"}, 0, 0, "2", "5"},
      {{"x"}, 1, 1, "x", "3"},
  };
  for (const Case& c : cases) {
    nuvra_wave::CQuestion question;
    question.IsDontKnow = c.dontKnow;
    question.IsSemiOpen = c.semiOpen;
    std::vector<std::unique_ptr<nuvra_wave::CModality>> owned;
    for (const std::string& code : c.codes) {
      owned.push_back(std::make_unique<nuvra_wave::CModality>());
      owned.back()->EntryCode = code;
      question.Modalities.push_back(owned.back().get());
    }
    EXPECT_EQ(tide::SourceEntryCode(question, c.source), c.expected) << c.source;
  }
  EXPECT_EQ(tide::VersionListText({}), "");
  EXPECT_EQ(tide::VersionListText({1, 2, 5}), "1;2;5");
}
