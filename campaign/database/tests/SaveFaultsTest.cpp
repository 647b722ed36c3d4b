// The faults a save must not have: half-written files, lost history, stale
// or empty error texts, texts cut without a word.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "platform/ui/FileCases.h"
#include "campaign/database/CampaignSchema.h"
#include "campaign/database/DBAccessADO.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using platform::jet::Database;
using platform::jet::JetError;

// Records the steps of a save, or fails the one it is told to.
class CStepProbe : public tide::CDBAccessDAO {
 public:
  // Names of the steps reported so far, in the order the save reported them. The failing step is
  // included, since it is stored before the throw.
  std::vector<std::string> steps;
  // Name of the step that is to fail. Left unset, it matches no step and the probe just records.
  std::string failAt;

 protected:
  // The hook runs inside the save, so a throw from here reaches the save as an error of the engine
  // would. SaveAll and SaveQuestionsOnly catch it, roll back and return false, which the tests
  // rely on to interrupt a save at a chosen point.
  void OnStepWritten(const char* step) override {
    steps.push_back(step);
    if (failAt == step) throw JetError(3026, "Not enough space on disk.");
  }
};

// The campaign changed in every table a save writes.
void ChangeEverything(CCampaign& c) {
  // The ids and positions below belong to the campaign that MakeCampaign builds, and the Find
  // results are used without a null check, so a change to that fixture must be followed here.
  // Edits and removals are mixed on purpose: the DeleteRemoved steps need something missing from
  // the model, the Save steps something changed.
  c.Name = "Renamed";
  c.Languages[1]->LanguageName = "English (changed)";
  c.QuestionClasses[0]->Caption = "Other";
  c.Waves[0]->Name = "Changed";
  c.RemoveWave(2);
  c.FindVolume(1)->Inheritors.clear();
  c.FindVolume(1)->RemoveQuestionMatching(3);
  c.FindVolume(1)->RemoveModalityMatching(21);
  c.RemoveQuestion(5);
  c.RemoveModality(50);
  c.RemoveModality(51);
  c.FindQuestion(2)->Shortcut = "Q2bis";
  c.FindModality(20)->UserData = "changed";
  c.ModalityMergings[0]->MergeVolumeID = 1;
  c.Versions[0]->ShortCaption = "V1bis";
}

// Gives each test its own campaign file in its own temporary folder. The tests read the model back
// from that file before changing it, so m_campaign stays the untouched source the file was written
// from.
class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.File("campaign.vad");
    m_campaign = vadtest::MakeCampaign(m_path);
    vadtest::CreateCampaignFile(m_path, *m_campaign);
  }

  // Declared first and therefore destroyed last, after the other members.
  nuvtest::CTempFolder m_folder;
  std::string m_path;
  std::unique_ptr<CCampaign> m_campaign;
};

// Works in two passes. The first saves a copy and records the step names; the second repeats the
// save on the real file once per name, failing at that step, and compares the dump with the one
// taken before. As no pass may alter m_path, each starts from the same content.
TEST_F(SaveFaults, AFailureAtAnyStepLeavesThePreviousFileIntact) {
  std::string reference = m_folder.File("reference.vad");
  std::filesystem::copy_file(m_path, reference);
  std::string before = vadtest::DumpFile(m_path);

  std::vector<std::string> steps;
  {
    // The inner scope destroys the probe, and with it its hold on the reference file, before that
    // file is dumped further down.
    CStepProbe probe;
    probe.SetDatabasePath(reference);
    auto changed = vadtest::ReadCampaignFile(reference);
    ChangeEverything(*changed);
    ASSERT_TRUE(probe.Open());
    ASSERT_TRUE(probe.SaveAll(*changed)) << probe.GetLastErrorText();
    steps = probe.steps;
  }
  // The second pass can test no more than what was recorded here, so a step that stopped reporting
  // itself would go untested without notice. CDBAccessDAO::SaveAll is a step too: failing there
  // must still undo everything, so it has to be reported before the changes become permanent.
  for (const char* step : {"CDBAccessDAO::SaveCampaign", "CDBAccessDAO::SaveLanguages",
                           "CDBAccessDAO::SaveQuestionClasses", "CDBAccessDAO::DeleteRemovedWaves",
                           "CDBAccessDAO::DeleteRemovedVolumes", "CDBAccessDAO::DeleteRemovedModalityMatchings",
                           "CDBAccessDAO::DeleteRemovedQuestionMatchings", "CDBAccessDAO::SaveWaves",
                           "CDBAccessDAO::DeleteRemovedQuestions", "CDBAccessDAO::SaveQuestions",
                           "CDBAccessDAO::DeleteRemovedModalities", "CDBAccessDAO::SaveModalities",
                           "CDBAccessDAO::SaveModalityMergings", "CDBAccessDAO::SaveVersions", "CDBAccessDAO::SaveAll"})
    EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
  // Proves that the changes do show in a dump. Without this, the comparisons below would also hold
  // for a save that writes nothing.
  ASSERT_NE(vadtest::DumpFile(reference), before);

  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    // Read afresh for each step, because ChangeEverything removes objects that it looks up again
    // on the next call.
    auto changed = vadtest::ReadCampaignFile(m_path);
    ChangeEverything(*changed);
    CStepProbe probe;
    probe.SetDatabasePath(m_path);
    probe.failAt = step;
    ASSERT_TRUE(probe.Open());
    EXPECT_FALSE(probe.SaveAll(*changed));
    // The case in the user's words, the engine's text as its detail, no step's name.
    EXPECT_EQ(probe.GetLastCase(), platform::jet::FailCase::kDiskFull);
    // The probe throws English text, yet a French program is expected to show the detail in
    // French. The expected message is therefore built for the language the program runs in, and
    // the test passes in both.
    const bool french = platform::ui::ProgramSpeaksFrench();
    EXPECT_EQ(probe.GetLastErrorText(),
              platform::ui::FileFailureMessage(french, platform::jet::FailCase::kDiskFull, m_path, "",
                                               french ? "Espace disque insuffisant." : "Not enough space on disk."));
    // Closed before the dump, so that what is compared is the file as the next program would find
    // it.
    probe.Close();
    EXPECT_EQ(vadtest::DumpFile(m_path), before);
  }
}

// The same two passes for SaveQuestionsOnly, which writes a smaller set of tables and so needs its
// own list of steps.
TEST_F(SaveFaults, AFailureAtAnyStepOfTheQuestionnaireSaveLeavesTheFileIntact) {
  std::string before = vadtest::DumpFile(m_path);
  // Keeps to what the questionnaire save writes: the campaign, a question, a caption, a response
  // and a version. Waves and volumes are left alone.
  auto change = [](CCampaign& c) {
    c.Name = "Renamed";
    c.FindQuestion(2)->Shortcut = "Q2bis";
    c.FindQuestion(2)->SetShortCaption(1033, "new caption");
    c.FindModality(20)->UserData = "changed";
    c.Versions[0]->ShortCaption = "V1bis";
  };
  std::vector<std::string> steps;
  {
    std::string reference = m_folder.File("reference.vad");
    std::filesystem::copy_file(m_path, reference);
    CStepProbe probe;
    probe.SetDatabasePath(reference);
    auto changed = vadtest::ReadCampaignFile(reference);
    change(*changed);
    ASSERT_TRUE(probe.Open());
    ASSERT_TRUE(probe.SaveQuestionsOnly(*changed)) << probe.GetLastErrorText();
    steps = probe.steps;
  }
  // A fixed count makes a step that is added or lost show up here. It is an EXPECT, so the steps
  // that were recorded are still tried when the count is off.
  EXPECT_EQ(steps.size(), 7u);
  for (const std::string& step : steps) {
    SCOPED_TRACE(step);
    auto changed = vadtest::ReadCampaignFile(m_path);
    change(*changed);
    CStepProbe probe;
    probe.SetDatabasePath(m_path);
    probe.failAt = step;
    ASSERT_TRUE(probe.Open());
    EXPECT_FALSE(probe.SaveQuestionsOnly(*changed));
    // The case in the user's words, the engine's text as its detail, no step's name.
    EXPECT_EQ(probe.GetLastCase(), platform::jet::FailCase::kDiskFull);
    const bool french = platform::ui::ProgramSpeaksFrench();
    EXPECT_EQ(probe.GetLastErrorText(),
              platform::ui::FileFailureMessage(french, platform::jet::FailCase::kDiskFull, m_path, "",
                                               french ? "Espace disque insuffisant." : "Not enough space on disk."));
    probe.Close();
    EXPECT_EQ(vadtest::DumpFile(m_path), before);
  }
}

// Here the engine itself refuses a row, through the relation between questions and volumes,
// instead of a probe throwing. The new campaign name is valid and must be undone together with the
// refused question.
TEST_F(SaveFaults, AnEngineRefusalRollsTheWholeSaveBack) {
  std::string before = vadtest::DumpFile(m_path);
  auto changed = vadtest::ReadCampaignFile(m_path);
  changed->Name = "Never written";
  changed->FindQuestion(4)->AppearanceVolumeID = 42;  // no such volume
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  EXPECT_FALSE(dao.SaveAll(*changed));
  // rfind with position 0 tests for a prefix. What follows the prefix is the engine's own wording,
  // which the test leaves open. Unlike the disk-full message, this text does name the method that
  // failed.
  EXPECT_EQ(dao.GetLastErrorText().rfind("Error CDBAccessDAO::SaveQuestions: ", 0), 0u) << dao.GetLastErrorText();
  dao.Close();
  EXPECT_EQ(vadtest::DumpFile(m_path), before);
}

TEST_F(SaveFaults, SavingTheQuestionnairePartKeepsDeletedQuestionsAndTheirResponses) {
  // The authoring program reads the questionnaire part and drops what is
  // flagged deleted before it hands the campaign back.
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  CCampaign questionnaire;
  ASSERT_TRUE(dao.ReadQuestionsOnly(questionnaire)) << dao.GetLastErrorText();
  // The questionnaire part comes without waves, so the save must not take their absence from the
  // model as a wish to delete them. The count of three volumes at the end checks this.
  EXPECT_TRUE(questionnaire.Waves.empty());
  ASSERT_NE(questionnaire.FindQuestion(3), nullptr);
  // Question 3 and its two responses leave the model, but their rows must stay in the file with
  // the question flagged as deleted. SaveAll, in contrast, has steps that delete what the model no
  // longer holds.
  questionnaire.RemoveQuestion(3);
  questionnaire.RemoveModality(30);
  questionnaire.RemoveModality(31);
  questionnaire.FindQuestion(2)->SetLongCaption(1036, "Nouveau libellé");
  questionnaire.SetVersionNumber(tide::kAuthoringProgramVersion);
  ASSERT_TRUE(dao.UpgradeDatabase(questionnaire));
  ASSERT_TRUE(dao.SaveQuestionsOnly(questionnaire)) << dao.GetLastErrorText();
  // Flags question 4 directly in the file by its id, although the model still holds it.
  ASSERT_TRUE(dao.DeleteQuestions(questionnaire, {4}));
  dao.Close();

  auto read = vadtest::ReadCampaignFile(m_path);
  ASSERT_NE(read->FindQuestion(3), nullptr);
  EXPECT_EQ(read->FindQuestion(3)->IsDeleted, 1);
  // The responses and captions must survive as well, or the answers already given to the question
  // would lose their meaning.
  EXPECT_EQ(read->FindQuestion(3)->Modalities.size(), 2u);
  EXPECT_EQ(read->FindQuestion(3)->GetCaptionCount(), 2);
  EXPECT_EQ(read->FindQuestion(4)->IsDeleted, 1);
  EXPECT_EQ(read->FindQuestion(2)->GetLongCaption(1036), "Nouveau libellé");
  EXPECT_EQ(read->FindQuestion(2)->AppearanceVolumeID, 1);  // volume references untouched
  EXPECT_EQ(read->GetVolumeCount(), 3);
  EXPECT_EQ(read->VersionNumber, tide::kAuthoringProgramVersion);
}

// The key of a response matching includes VolumeID, while StartVolumeID is plain data. A delete
// that went by the start volume would remove the row of volume 1 here and leave that of volume 3.
TEST_F(SaveFaults, AResponseMatchingIsRemovedFromTheVolumeThatHoldsIt) {
  // Volume 3 holds a matching of response 20 whose span began at volume 1,
  // which holds one of its own.
  auto read = vadtest::ReadCampaignFile(m_path);
  auto m = std::make_unique<CModalityMatching>();
  m->ModalityID = 20;
  m->QuestionID = 2;
  m->VolumeID = 3;
  m->ModalitySourceID = "1";
  // Differs from VolumeID on purpose: with both at 3, a delete by the wrong column would go
  // unnoticed.
  m->StartVolumeID = 1;
  m->EndVolumeID = kOpenEnd;
  read->FindVolume(3)->AddModalityMatching(std::move(m));
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  ASSERT_TRUE(dao.SaveAll(*read)) << dao.GetLastErrorText();
  EXPECT_NE(vadtest::ReadCampaignFile(m_path)->FindVolume(3)->FindModalityMatching(20), nullptr);

  // The same model and the same open connection are used for a second save, which has to notice
  // that a row it wrote a moment ago is gone from the model.
  read->FindVolume(3)->RemoveModalityMatching(20);
  ASSERT_TRUE(dao.SaveAll(*read)) << dao.GetLastErrorText();
  dao.Close();
  auto again = vadtest::ReadCampaignFile(m_path);
  EXPECT_EQ(again->FindVolume(3)->FindModalityMatching(20), nullptr);
  // The matching of volume 1 shares the response and the start volume with the removed one, so it
  // is the row a too wide delete would take.
  EXPECT_NE(again->FindVolume(1)->FindModalityMatching(20), nullptr);
}

TEST_F(SaveFaults, AQuestionMatchingStartingElsewhereIsRemovedByItsHolder) {
  // Volume 3 holds a matching of question 4 whose span began at volume 1.
  auto read = vadtest::ReadCampaignFile(m_path);
  // Volume 3 may already hold a matching of question 4. It goes first, so that the one added below
  // is the single match for that question and volume.
  read->FindVolume(3)->RemoveQuestionMatching(4);
  auto m = std::make_unique<CQuestionMatching>();
  m->QuestionID = 4;
  m->VolumeID = 3;
  m->SourceID = "Q4";
  m->StartVolumeID = 1;
  m->EndVolumeID = kOpenEnd;
  read->FindVolume(3)->AddQuestionMatching(std::move(m));
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  ASSERT_TRUE(dao.SaveAll(*read)) << dao.GetLastErrorText();
  // Kept in a named variable because saved points into this campaign and would dangle once it is
  // destroyed.
  auto reread = vadtest::ReadCampaignFile(m_path);
  const CQuestionMatching* saved = reread->FindVolume(3)->FindQuestionMatching(4);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->StartVolumeID, 1);

  read->FindVolume(3)->RemoveQuestionMatching(4);
  ASSERT_TRUE(dao.SaveAll(*read)) << dao.GetLastErrorText();
  dao.Close();
  EXPECT_EQ(vadtest::ReadCampaignFile(m_path)->FindVolume(3)->FindQuestionMatching(4), nullptr);
  // Asks the table directly, since a leftover row could be hidden by the way the reader builds
  // volumes from it.
  EXPECT_EQ(Database::Open(m_path)
                .OpenRecordset("SELECT QuestionID FROM QuestionMatchings WHERE QuestionID=4 AND VolumeID=3")
                .RecordCount(),
            0);
}

// Uses no fixture, because the file has to be built without relations. With them, the engine would
// refuse the inserts below and the readers would never meet such a row.
TEST(MatchingOfAMissingVolume, BothBackEndsNameTheVolume) {
  // A file made without the relations (as outside tools may) can hold
  // matchings of a volume that no longer exists.
  struct SCase {
    // Statement that plants one row naming volume 99, which the campaign does not have.
    const char* insert;
    // Part of the error text that both back ends must produce. It also labels the case in the
    // trace.
    const char* kind;
  };
  const SCase cases[] = {
      {"INSERT INTO QuestionMatchings (QuestionID, VolumeID, StartVolumeID, EndVolumeID) VALUES (2, 99, 99, 99)",
       "the matching of question 2 names volume 99"},
      {"INSERT INTO ModalityMatchings (ModalityID, QuestionID, VolumeID, StartVolumeID, EndVolumeID) "
       "VALUES (20, 2, 99, 99, 99)",
       "the matching of response 20 names volume 99"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.kind);
    nuvtest::CTempFolder folder;
    std::string path = folder.File("norelations.vad");
    {
      // Creates the tables and leaves out CreateRelation. The scope closes this connection before
      // the DAO opens the file.
      Database db = Database::Create(path);
      for (const std::string& table : tide::CampaignTableNames()) db.CreateTable(tide::CampaignTableDef(table));
    }
    auto campaign = vadtest::MakeCampaign(path);
    {
      tide::CDBAccessDAO dao;
      dao.SetDatabasePath(path);
      ASSERT_TRUE(dao.Open());
      ASSERT_TRUE(dao.SaveAll(*campaign)) << dao.GetLastErrorText();
    }
    Database::Open(path).Execute(c.insert);

    tide::CDBAccessDAO dao;
    tide::CDBAccessADO ado;
    tide::CDBAccess* backEnds[] = {&dao, &ado};
    for (tide::CDBAccess* access : backEnds) {
      access->SetDatabasePath(path);
      // A failing read must replace the old text. If it were kept, the search for the volume's
      // name below would fail.
      access->SetLastErrorText("stale");
      CCampaign read;
      // ReadAll is called on the concrete objects rather than through the base pointer, so the
      // address tells which back end is due.
      bool ok = access == &dao ? dao.ReadAll(read) : ado.ReadAll(read);
      EXPECT_FALSE(ok);
      // A search within the text, not a comparison, since the words around it may differ between
      // the two back ends.
      EXPECT_NE(access->GetLastErrorText().find(c.kind), std::string::npos) << access->GetLastErrorText();
      access->Close();
    }
  }
}

TEST_F(SaveFaults, ATextLongerThanItsColumnIsRefusedBeforeAnythingIsWritten) {
  struct SCase {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(CCampaign&);
    // Chooses the save to run: SaveQuestionsOnly when true, SaveAll when false. The limits must
    // hold on both paths.
    bool questionsOnly;
    const char* expected;
  };
  // Three of the texts exceed their column by exactly one character, 51 for 50 or 31 for 30, which
  // pins the limit itself. In the first case the shortcut is both the faulty text and the label of
  // the question, so it appears in full. Volumes are written by SaveWaves, hence that name in the
  // last case.
  const SCase cases[] = {
      {[](CCampaign& c) { c.FindQuestion(2)->Shortcut = std::string(51, 'S'); }, false,
       "Error CDBAccessDAO::SaveQuestions: question 2 (SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS): "
       "the text of Questions.Shortcut has 51 characters, more than the 50 the column holds"},
      {[](CCampaign& c) { c.FindQuestion(4)->UserData = std::string(60, 'u'); }, true,
       "Error CDBAccessDAO::SaveQuestions: question 4 (Q4): the text of Questions.UserData has 60 characters, "
       "more than the 50 the column holds"},
      {[](CCampaign& c) { c.Versions[0]->ShortCaption = std::string(31, 'v'); }, true,
       "Error CDBAccessDAO::SaveVersions: version 1: the text of Versions.ShortCaption has 31 characters, more "
       "than the 30 the column holds"},
      {[](CCampaign& c) { c.FindVolume(2)->ThisVolumeLinkQuestionID = std::string(51, 'l'); }, false,
       "Error CDBAccessDAO::SaveWaves: volume 2: the text of Volumes.ThisVolumeLinkQuestionID has 51 characters, "
       "more than the 50 the column holds"},
  };
  std::string before = vadtest::DumpFile(m_path);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.expected);
    auto changed = vadtest::ReadCampaignFile(m_path);
    // A valid change in another table. If the save wrote it before meeting the long text and kept
    // it, the dumps would differ.
    changed->Name = "Not written";
    c.change(*changed);
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(m_path);
    ASSERT_TRUE(dao.Open());
    EXPECT_FALSE(c.questionsOnly ? dao.SaveQuestionsOnly(*changed) : dao.SaveAll(*changed));
    EXPECT_EQ(dao.GetLastErrorText(), c.expected);
    dao.Close();
    EXPECT_EQ(vadtest::DumpFile(m_path), before);
  }
}

// Fifty times é is 50 characters but 100 bytes in UTF-8. It just fits the 50 of
// Questions.Shortcut, whereas a check that counted bytes would refuse it.
TEST_F(SaveFaults, ColumnSizesCountCharactersNotBytes) {
  auto changed = vadtest::ReadCampaignFile(m_path);
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "é";
  changed->FindQuestion(2)->Shortcut = fifty;
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  ASSERT_TRUE(dao.Open());
  ASSERT_TRUE(dao.SaveAll(*changed)) << dao.GetLastErrorText();
  dao.Close();
  EXPECT_EQ(vadtest::ReadCampaignFile(m_path)->FindQuestion(2)->Shortcut, fifty);
}

// The volume's ancestor is looked up while volumes are read, so a missing one must end the read
// with an error that names volume 3, not leave a volume without its ancestor. There is no call to
// Open here: ReadAll opens the file itself.
TEST_F(SaveFaults, AVolumeWhoseAncestorIsMissingIsReportedByName) {
  Database::Open(m_path).Execute("UPDATE Volumes SET InheritsFromVolumeID = 77 WHERE VolumeID = 3");
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(m_path);
  CCampaign read;
  EXPECT_FALSE(dao.ReadAll(read));
  EXPECT_EQ(dao.GetLastErrorText().rfind("Error CDBAccessDAO::ReadVolumes: Volume 3", 0), 0u)
      << dao.GetLastErrorText();
}

}  // namespace
