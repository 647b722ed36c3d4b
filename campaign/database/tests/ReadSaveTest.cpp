// Saving a campaign into its file and reading it back.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/database/DBAccessADO.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using platform::jet::Database;
using platform::jet::Value;

// Starts each test from a freshly saved campaign in its own folder. Tests change the file by SQL,
// or change a copy read from it and call Save; m_campaign stays as the record of what was first
// stored.
class CampaignFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.File("campaign.vad");
    m_campaign = vadtest::MakeCampaign(m_path);
    vadtest::CreateCampaignFile(m_path, *m_campaign);
  }

  // Opens the file, saves the campaign and closes it.
  void Save(const CCampaign& campaign) {
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(m_path);
    // A failed assertion here ends Save, not the test that called it.
    ASSERT_TRUE(dao.Open());
    ASSERT_TRUE(dao.SaveAll(campaign)) << dao.GetLastErrorText();
  }

  // Returns the first field of the first row. Null means either no row or a stored Null, so to
  // show that a row is gone the tests select its ID, and to show an unfilled column they select
  // that column from a row known to exist.
  Value Cell(const std::string& sql) {
    Database db = Database::Open(m_path, true);
    auto rs = db.OpenRecordset(sql, platform::jet::dbOpenSnapshot);
    return rs.IsEOF() ? Value::Null() : rs.GetField(0);
  }

  nuvtest::CTempFolder m_folder;
  std::string m_path;
  std::unique_ptr<CCampaign> m_campaign;
};

TEST_F(CampaignFile, ACampaignReadsBackEqualAndASecondSaveChangesNothing) {
  auto read = vadtest::ReadCampaignFile(m_path);
  vadtest::ExpectSameCampaign(*m_campaign, *read);
  EXPECT_EQ(read->FindVolume(1)->CaseData.SourceFilePathFormat, VolumeSourceInfo::kPathRelative);

  // Saving what was just read must give the same dump, so neither reading nor saving may tidy up
  // any stored value.
  std::string before = vadtest::DumpFile(m_path);
  Save(*read);
  EXPECT_EQ(vadtest::DumpFile(m_path), before);
  vadtest::ExpectSameCampaign(*m_campaign, *vadtest::ReadCampaignFile(m_path));

  tide::CDBAccessADO ado;
  ado.SetDatabasePath(m_path);
  CCampaign readOnly;
  ASSERT_TRUE(ado.ReadAll(readOnly)) << ado.GetLastErrorText();
  vadtest::ExpectSameCampaign(*m_campaign, readOnly, false);
}

// Orders unique within their list are kept as stored, gaps and all, and a
// save writes them back unchanged.
TEST_F(CampaignFile, UniqueStoredOrdersAreKeptAndWrittenBack) {
  {
    Database db = Database::Open(m_path);
    // Turns the stored orders 0 to 3 into 10 to 40. The dump is taken after these updates, so it
    // is the edited file that the save must reproduce.
    db.Execute("UPDATE Questions SET [Order] = ([Order] + 1) * 10");
    db.Execute("UPDATE Modalities SET ModalityOrder = 5 WHERE ModalityID = 50");
    db.Execute("UPDATE Modalities SET ModalityOrder = 9 WHERE ModalityID = 51");
  }
  const std::string before = vadtest::DumpFile(m_path);
  auto read = vadtest::ReadCampaignFile(m_path);
  ASSERT_EQ(read->Questions.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read->Questions[i]->Order, (i + 1) * 10);
  CQuestion* q5 = read->FindQuestion(5);
  ASSERT_EQ(q5->Modalities.size(), 2u);
  EXPECT_EQ(q5->Modalities[0]->ModalityOrder, 5);
  EXPECT_EQ(q5->Modalities[1]->ModalityOrder, 9);
  Save(*read);
  EXPECT_EQ(vadtest::DumpFile(m_path), before);
}

// A file whose items share orders opens with orders of their own, in the
// list's order; saved and reopened, the list stays as it was shown.
TEST_F(CampaignFile, SharedOrdersAreNumberedAfreshOnceOnOpening) {
  {
    Database db = Database::Open(m_path);
    // All four questions now share order 7, and both responses of question 5 share 3. They must
    // open as 1 to 4 and as 1 and 2.
    db.Execute("UPDATE Questions SET [Order] = 7");
    db.Execute("UPDATE Modalities SET ModalityOrder = 3 WHERE QuestionID = 5");
  }
  // Flattens questions and their responses into one list of IDs. Response IDs are negated so that
  // they can't be taken for question IDs: question 5 with responses 50 and 51, in that order,
  // gives 5, -50, -51.
  const auto sequence = [](const CCampaign& c) {
    std::vector<std::int32_t> ids;
    for (const auto& q : c.Questions) {
      ids.push_back(q->QuestionID);
      for (const CModality* r : q->Modalities) ids.push_back(-r->ModalityID);
    }
    return ids;
  };
  auto read = vadtest::ReadCampaignFile(m_path);
  ASSERT_EQ(read->Questions.size(), 4u);
  // Numbered from 1, the base of every new item.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read->Questions[i]->Order, i + 1);
  CQuestion* q5 = read->FindQuestion(5);
  ASSERT_EQ(q5->Modalities.size(), 2u);
  EXPECT_EQ(q5->Modalities[0]->ModalityOrder, 1);
  EXPECT_EQ(q5->Modalities[1]->ModalityOrder, 2);
  Save(*read);
  // Taken after the first save, which did write new orders. These are unique, so the second
  // opening has to keep them and the second save has to change nothing.
  const std::string once = vadtest::DumpFile(m_path);
  auto reopened = vadtest::ReadCampaignFile(m_path);
  EXPECT_EQ(sequence(*reopened), sequence(*read));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reopened->Questions[i]->Order, i + 1);
  Save(*reopened);
  EXPECT_EQ(vadtest::DumpFile(m_path), once) << "numbered once, then kept";
}

TEST_F(CampaignFile, NullVolumeReferencesReadAsTheirDefaults) {
  {
    Database db = Database::Open(m_path);
    // Question 4 was saved with appearance volume 2, so reading 1 below can't be a leftover of the
    // old value.
    db.Execute("UPDATE Questions SET DeletionWaveID = Null, AppearanceVolumeID = Null WHERE QuestionID = 4");
    db.Execute("UPDATE Modalities SET DeletionWaveID = Null WHERE ModalityID = 50");
  }
  auto read = vadtest::ReadCampaignFile(m_path);
  EXPECT_EQ(read->FindQuestion(4)->DeletionWaveID, kOpenEnd);
  EXPECT_EQ(read->FindQuestion(4)->AppearanceVolumeID, 1);  // the first volume
  // A response without a deletion wave is expected to have the same one as its question, which is
  // still the open end here.
  EXPECT_EQ(read->FindModality(50)->DeletionWaveID, read->FindQuestion(5)->DeletionWaveID);
}

TEST(CampaignWithoutVolumes, QuestionsSaveAndReadWithoutAVolume) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("novolume.vad");
  CCampaign campaign;
  auto q = std::make_unique<CQuestion>();
  q->QuestionID = 2;
  q->Shortcut = "Q2";
  // The campaign has no volume to name, and the test expects -1 to come back from the file.
  q->AppearanceVolumeID = campaign.GetFirstVolumeID();
  q->DeletionWaveID = kOpenEnd;
  campaign.AddQuestion(std::move(q));
  vadtest::CreateCampaignFile(path, campaign);
  auto read = vadtest::ReadCampaignFile(path);
  ASSERT_EQ(read->Questions.size(), 1u);
  EXPECT_EQ(read->Questions[0]->AppearanceVolumeID, -1);
}

TEST_F(CampaignFile, AnOlderFileSavedWithoutUpgradeKeepsItsVersionAndColumns) {
  {
    Database db = Database::Open(m_path);
    // The fixture stored 1 in this column for its volumes. With Null in it and an older version
    // number, the file looks as if these columns were never filled.
    db.Execute("UPDATE Volumes SET AddNoNewQuestions = Null");
    db.Execute("UPDATE Modalities SET BaseType = Null");
    db.Execute("UPDATE Campaigns SET VersionNumber = '5.2.3.0'");
  }
  auto read = vadtest::ReadCampaignFile(m_path);
  EXPECT_EQ(read->VersionNumber, "5.2.3.0");
  EXPECT_EQ(read->FindVolume(1)->AddNoNewQuestions, 0);
  read->FindVolume(1)->AddNoNewQuestions = 1;
  read->FindModality(21)->BaseType = 1;
  Save(*read);
  EXPECT_EQ(Cell("SELECT VersionNumber FROM Campaigns").ToText(), "5.2.3.0");
  EXPECT_TRUE(Cell("SELECT AddNoNewQuestions FROM Volumes WHERE VolumeID = 1").IsNull());
  EXPECT_TRUE(Cell("SELECT BaseType FROM Modalities WHERE ModalityID = 21").IsNull());
}

TEST_F(CampaignFile, ARemovedWaveLeavesWithItsVolumesQuestionsAndResponses) {
  auto read = vadtest::ReadCampaignFile(m_path);
  read->RemoveWave(2);
  // Wave 2 takes volume 3 with it, but question 5, which appears in that volume, its responses 50
  // and 51 and the merging at volume 3 are removed one by one here.
  auto q5 = read->RemoveQuestion(5);
  read->RemoveModality(50);
  read->RemoveModality(51);
  read->ModalityMergings.clear();
  Save(*read);
  EXPECT_EQ(vadtest::RowCount(m_path, "Waves"), 1);
  EXPECT_EQ(vadtest::RowCount(m_path, "Volumes"), 2);
  EXPECT_TRUE(Cell("SELECT QuestionID FROM Questions WHERE QuestionID = 5").IsNull());
  EXPECT_TRUE(Cell("SELECT ModalityID FROM Modalities WHERE QuestionID = 5").IsNull());
  // Response 50 had a matching in volume 3; nobody removed it explicitly, so its row must go
  // because the volume went.
  EXPECT_TRUE(Cell("SELECT ModalityID FROM ModalityMatchings WHERE VolumeID = 3").IsNull());
  auto again = vadtest::ReadCampaignFile(m_path);
  EXPECT_EQ(again->GetVolumeCount(), 2);
  EXPECT_EQ(again->Questions.size(), 3u);
}

TEST_F(CampaignFile, AMatchingEndedAtMinusOneRemovesItsRow) {
  auto read = vadtest::ReadCampaignFile(m_path);
  // The matching stays in the model with an end of -1, and it is the save that deletes its row.
  // Question 2's matching, left alone, shows that the others survive.
  read->FindVolume(1)->FindQuestionMatching(3)->EndVolumeID = -1;
  read->FindVolume(1)->FindModalityMatching(21)->EndVolumeID = -1;
  Save(*read);
  EXPECT_TRUE(Cell("SELECT QuestionID FROM QuestionMatchings WHERE QuestionID = 3").IsNull());
  EXPECT_TRUE(Cell("SELECT ModalityID FROM ModalityMatchings WHERE ModalityID = 21").IsNull());
  EXPECT_FALSE(Cell("SELECT QuestionID FROM QuestionMatchings WHERE QuestionID = 2").IsNull());
}

TEST_F(CampaignFile, ALanguageRemovedFromTheModelStaysInTheFile) {
  auto read = vadtest::ReadCampaignFile(m_path);
  read->RemoveLanguage(1033);
  Save(*read);
  // Unlike waves and questions, a language missing from the model is not deleted by a save: both
  // rows remain.
  EXPECT_EQ(vadtest::RowCount(m_path, "Languages"), 2);
}

TEST_F(CampaignFile, MovedWavesSaveDespiteTheUniqueWaveOrder) {
  auto read = vadtest::ReadCampaignFile(m_path);
  // Written one row at a time, wave 1 would take order 2 while wave 2 still has it, which the
  // unique order forbids; the save has to get round that. The list is swapped as well, so that
  // position and order agree.
  read->Waves[0]->WaveOrder = 2;
  read->Waves[1]->WaveOrder = 1;
  std::swap(read->Waves[0], read->Waves[1]);
  Save(*read);
  auto again = vadtest::ReadCampaignFile(m_path);
  ASSERT_EQ(again->Waves.size(), 2u);
  EXPECT_EQ(again->Waves[0]->WaveID, 2);
  EXPECT_EQ(again->Waves[1]->WaveOrder, 2);
}

TEST_F(CampaignFile, ClearedTablesAreEmptyAndFilledAnewBySaveAll) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  ASSERT_TRUE(dao.ClearCampaignTables()) << dao.GetLastErrorText();
  for (const char* table : {"Campaigns", "Waves", "Volumes", "Questions", "Modalities", "ModalityMergings",
                            "Languages", "Versions", "QuestionCaptions"})
    EXPECT_EQ(vadtest::RowCount(m_path, table), 0) << table;
  // The same open back end fills the emptied tables, so clearing removes the rows but leaves the
  // tables usable.
  ASSERT_TRUE(dao.SaveAll(*m_campaign)) << dao.GetLastErrorText();
  dao.Close();
  vadtest::ExpectSameCampaign(*m_campaign, *vadtest::ReadCampaignFile(m_path));
}

TEST_F(CampaignFile, DeletingQuestionsAndResponsesSetsTheirFlag) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  // No question has ID 77, and the call must still succeed. Deleting sets a flag: the row stays,
  // so the question is found again after reading.
  ASSERT_TRUE(dao.DeleteQuestions(*m_campaign, {2, 77}));
  ASSERT_TRUE(dao.DeleteModalities(*m_campaign, {21}));
  dao.Close();
  auto read = vadtest::ReadCampaignFile(m_path);
  EXPECT_EQ(read->FindQuestion(2)->IsDeleted, 1);
  EXPECT_EQ(read->FindQuestion(4)->IsDeleted, 0);
  EXPECT_EQ(read->FindModality(21)->IsDeleted, 1);
  EXPECT_EQ(read->FindModality(20)->IsDeleted, 0);
}

TEST(CampaignFileOpening, EmptyPathRepeatedOpenAndClose) {
  nuvtest::CTempFolder folder;
  tide::CDBAccessDAO dao;
  dao.SetLastErrorText("before");
  EXPECT_FALSE(dao.Open());
  // Without a path, Open fails and leaves the earlier error text alone.
  EXPECT_EQ(dao.GetLastErrorText(), "before");
  CCampaign campaign;
  EXPECT_FALSE(dao.ReadCampaign(campaign));
  EXPECT_TRUE(dao.Close());

  dao.SetDatabasePath(folder.File("missing.vad"));
  EXPECT_FALSE(dao.Open());
  // With a path to a missing file, the failure has its own case, and the message names the file
  // but not the class, unlike the read-only back end's message.
  EXPECT_EQ(dao.GetLastCase(), platform::jet::FailCase::kMissing);
  EXPECT_NE(dao.GetLastErrorText().find(folder.File("missing.vad")), std::string::npos) << dao.GetLastErrorText();
  EXPECT_EQ(dao.GetLastErrorText().find("CDBAccessDAO"), std::string::npos) << dao.GetLastErrorText();

  std::string path = folder.File("c.vad");
  vadtest::CreateCampaignFile(path, campaign);
  dao.SetDatabasePath(path);
  EXPECT_TRUE(dao.Open());
  // Opening an open file and closing a closed one both count as success.
  EXPECT_TRUE(dao.Open());
  EXPECT_TRUE(dao.Close());
  EXPECT_TRUE(dao.Close());
}

}  // namespace
