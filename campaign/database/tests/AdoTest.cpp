// The read-only back end: the same campaign from the same file, nothing
// written.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/database/DBAccessADO.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using platform::jet::Database;

// Gives each test its own campaign file, saved through the read-write back end, and an m_ado that
// has the path but isn't opened yet. If CreateCampaignFile fails an assertion during SetUp, gtest
// skips the test body.
class ReadOnlyBackEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.File("campaign.vad");
    m_campaign = vadtest::MakeCampaign(m_path);
    vadtest::CreateCampaignFile(m_path, *m_campaign);
    m_ado.SetDatabasePath(m_path);
  }

  nuvtest::CTempFolder m_folder;
  std::string m_path;
  std::unique_ptr<CCampaign> m_campaign;
  tide::CDBAccessADO m_ado;
};

TEST_F(ReadOnlyBackEnd, ReadsTheCampaignTheReadWriteBackEndSaved) {
  CCampaign read;
  ASSERT_TRUE(m_ado.ReadAll(read)) << m_ado.GetLastErrorText();
  vadtest::ExpectSameCampaign(*m_campaign, read, false);
  // The campaign was saved with 1036 as its current language, so 0 shows that ReadAll didn't set
  // this field.
  EXPECT_EQ(read.CurrentLanguageID, 0);  // left as it was
  EXPECT_EQ(read.FindVolume(1)->CaseData.SourceFilePathFormat, VolumeSourceInfo::kPathRelative);

  CCampaign questionsOnly;
  ASSERT_TRUE(m_ado.ReadQuestionsOnly(questionsOnly));
  // Questions and responses arrive in full, 4 and 7 here, while the waves, which hold the volumes,
  // stay out.
  EXPECT_TRUE(questionsOnly.Waves.empty());
  EXPECT_EQ(questionsOnly.Questions.size(), m_campaign->Questions.size());
  EXPECT_EQ(questionsOnly.Modalities.size(), m_campaign->Modalities.size());
}

TEST_F(ReadOnlyBackEnd, BothBackEndsKeepUniqueStoredOrders) {
  {
    Database db = Database::Open(m_path);
    // The fixture stores orders 0 to 3, which become 10 to 40: unique, but with gaps. The inner
    // block destroys db before either back end reads the file.
    db.Execute("UPDATE Questions SET [Order] = ([Order] + 1) * 10");
    db.Execute("UPDATE Modalities SET ModalityOrder = 9 WHERE ModalityID = 50");
    // Response 51 now sorts before 50, so the checks below can tell sorting by order from sorting
    // by ID.
    db.Execute("UPDATE Modalities SET ModalityOrder = 5 WHERE ModalityID = 51");
  }
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  CCampaign byDao, byAdo;
  ASSERT_TRUE(dao.ReadAll(byDao));
  ASSERT_TRUE(m_ado.ReadAll(byAdo));
  for (CCampaign* read : {&byDao, &byAdo}) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read->Questions[i]->Order, (i + 1) * 10);
    const CQuestion* q5 = read->FindQuestion(5);
    ASSERT_EQ(q5->Modalities.size(), 2u);
    EXPECT_EQ(q5->Modalities[0]->ModalityID, 51);
    EXPECT_EQ(q5->Modalities[0]->ModalityOrder, 5);
    EXPECT_EQ(q5->Modalities[1]->ModalityOrder, 9);
  }
}

TEST_F(ReadOnlyBackEnd, WritesNothingAndRefusesEveryWrite) {
  std::string before = vadtest::DumpFile(m_path);
  m_ado.SetLastErrorText("kept");
  EXPECT_FALSE(m_ado.CreateDatabase());
  EXPECT_FALSE(m_ado.ClearCampaignTables());
  EXPECT_FALSE(m_ado.SaveAll(*m_campaign));
  EXPECT_FALSE(m_ado.SaveCampaign(*m_campaign));
  // The upgrade reports success where the calls above report failure, yet the dump at the end must
  // still equal the first one.
  EXPECT_TRUE(m_ado.UpgradeDatabase(*m_campaign));
  EXPECT_EQ(m_ado.GetLastErrorText(), "kept");
  m_ado.Close();
  EXPECT_EQ(vadtest::DumpFile(m_path), before);
}

TEST_F(ReadOnlyBackEnd, OpensOnceAndClosesAlways) {
  tide::CDBAccessADO unnamed;
  CCampaign campaign;
  EXPECT_FALSE(unnamed.Open());
  EXPECT_FALSE(unnamed.ReadCampaign(campaign));
  // With no path set, the failure leaves the error text empty; a path to a missing file, tried
  // below, does leave a message.
  EXPECT_EQ(unnamed.GetLastErrorText(), "");
  EXPECT_TRUE(unnamed.Close());

  EXPECT_TRUE(m_ado.Open());
  EXPECT_TRUE(m_ado.Open());
  EXPECT_TRUE(m_ado.Close());
  EXPECT_TRUE(m_ado.Close());

  tide::CDBAccessADO missing;
  missing.SetDatabasePath(m_folder.File("none.vad"));
  EXPECT_FALSE(missing.Open());
  EXPECT_NE(missing.GetLastErrorText().find("CDBAccessADO::Open\n Error in SSS."), std::string::npos)
      << missing.GetLastErrorText();
}

TEST_F(ReadOnlyBackEnd, AnOlderFileIsReadWithItsOwnColumns) {
  // Lowers the version number alone: the newer columns and their values stay in the file. The
  // temporary Database is destroyed at the end of this statement, before the read.
  Database::Open(m_path).Execute("UPDATE Campaigns SET VersionNumber = '5.1.9.0'");
  CCampaign read;
  ASSERT_TRUE(m_ado.ReadAll(read));
  // Volume 1 was saved with 1 and must read as 0, so the file's version decides and not the stored
  // value. Likewise question 3 was saved with 0 and reads 1, and response 21 was saved with 1 and
  // reads 0.
  EXPECT_EQ(read.FindVolume(1)->CaseSensitiveMatching, 0);
  EXPECT_EQ(read.FindVolume(3)->MatchUsingAncestorValues, 1);
  EXPECT_TRUE(read.FindVolume(1)->ReconciliationSourceQuestionIDs.empty());
  EXPECT_EQ(read.FindQuestion(3)->IsVisibleInAnalyse, 1);  // a new question's value
  EXPECT_EQ(read.FindModality(21)->BaseType, 0);
}

}  // namespace
