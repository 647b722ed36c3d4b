// A new campaign file: its tables, columns, indexes and relations.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/database/CampaignSchema.h"
#include "campaign/database/DBAccessDAO.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/tests/OtherClients.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace platform::jet;

// Creates a file through the DAO, closes it and opens it again through the engine, so the tests
// judge what reached the disk and not what the DAO remembers. A failed ASSERT in SetUp keeps the
// test body from running on a missing file.
class NewCampaignFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.File("new.vad");
    m_dao.SetDatabasePath(m_path);
    ASSERT_TRUE(m_dao.CreateDatabase()) << m_dao.GetLastErrorText();
    m_dao.Close();
    m_db = Database::Open(m_path);
  }

  // Has to outlive m_dao and m_db, which may hold a file in it open. Members are destroyed in
  // reverse order, so it stays first.
  nuvtest::CTempFolder m_folder;
  std::string m_path;
  tide::CDBAccessDAO m_dao;
  Database m_db;
};

// The count and the loop complete each other: the loop finds a missing table, the count finds one
// too many.
TEST_F(NewCampaignFile, HasThirteenEmptyTablesAndTenCascadingRelations) {
  auto names = m_db.TableNames();
  EXPECT_EQ(names.size(), 13u);
  for (const std::string& table : tide::CampaignTableNames()) {
    EXPECT_TRUE(m_db.TableExists(table)) << table;
    EXPECT_EQ(vadtest::RowCount(m_path, table), 0) << table;
  }
  auto relations = m_db.Relations();
  ASSERT_EQ(relations.size(), 10u);
  // Compared as a whole value, not as a bit, so a relation that also carried another attribute
  // would fail.
  for (const auto& r : relations) EXPECT_EQ(r.attributes, dbRelationDeleteCascade) << r.name;
  // The campaign table has no index, and so no primary key either.
  EXPECT_TRUE(m_db.GetTableDef("Campaigns").indexes.empty());
  EXPECT_EQ(m_db.Locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
}

TEST_F(NewCampaignFile, ColumnsHaveTheirTypesSizesAndZeroLengthRules) {
  struct SColumn {
    const char* table;
    const char* column;
    FieldType type;
    // Effective size in the units of the type. Zero means there is no size to check, as for Memo
    // columns.
    int size;
    // Whether the column accepts a text of length zero, which the engine tells apart from null.
    bool zeroLength;
  };
  const SColumn columns[] = {
      {"Campaigns", "VersionNumber", FieldType::Text, 50, false},
      {"Waves", "WaveMidpoint", FieldType::Date, 8, false},
      {"Volumes", "QuestionMatchingMethods", FieldType::Text, 255, false},
      {"Volumes", "ReconciliationSourceQuestionIDs", FieldType::Memo, 0, false},
      {"Questions", "Order", FieldType::Long, 4, false},
      {"Questions", "Shortcut", FieldType::Text, 50, false},
      {"Questions", "Versions", FieldType::Memo, 0, true},
      {"QuestionCaptions", "ShortCaption", FieldType::Text, 255, true},
      {"Modalities", "EntryCode", FieldType::Text, 255, true},
      {"Modalities", "BaseType", FieldType::Integer, 2, false},
      {"Versions", "LongCaption", FieldType::Text, 255, false},
      {"Versions", "ShortCaption", FieldType::Text, 30, false},
      {"Languages", "IsDefault", FieldType::Boolean, 1, false},
  };
  for (const SColumn& c : columns) {
    SCOPED_TRACE(std::string(c.table) + "." + c.column);
    // FindField returns a pointer into this definition, so the copy is kept for as long as f is
    // used.
    auto def = m_db.GetTableDef(c.table);
    const FieldDef* f = def.FindField(c.column);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, c.type);
    if (c.size) {
      EXPECT_EQ(f->EffectiveSize(), c.size);
    }
    EXPECT_EQ(f->allowZeroLength, c.zeroLength);
    EXPECT_FALSE(f->required);
    // No column counts up by itself, so the ids have to come from the program, as they do in the
    // inserts of these tests.
    EXPECT_EQ(f->attributes & dbAutoIncrField, 0);
  }
  // The list above is a sample. The totals catch a column added to or dropped from the three
  // tables without being listed there.
  EXPECT_EQ(m_db.GetTableDef("Questions").fields.size(), 27u);
  EXPECT_EQ(m_db.GetTableDef("Volumes").fields.size(), 19u);
  EXPECT_EQ(m_db.GetTableDef("Modalities").fields.size(), 13u);
}

TEST_F(NewCampaignFile, IndexesAreTheListedOnes) {
  struct SIndex {
    const char* table;
    const char* index;
    // In index order, which counts: an index on QuestionID then ModalityOrder serves other lookups
    // than the reverse, so the names are compared position by position.
    std::vector<std::string> fields;
    bool primary, unique;
  };
  const SIndex indexes[] = {
      {"Waves", "PrimaryKey", {"WaveID"}, true, true},
      {"Waves", "IndexWaveOrder", {"WaveOrder"}, false, true},
      {"Volumes", "Index1", {"WaveID"}, false, false},
      {"Questions", "Index2", {"Order"}, false, false},
      {"Modalities", "Index1", {"QuestionID", "ModalityOrder"}, false, false},
      {"ModalityMatchings", "PrimaryKey", {"ModalityID", "QuestionID", "VolumeID"}, true, true},
      {"ModalityCaptions", "Index1", {"ModalityID"}, false, false},
  };
  for (const SIndex& x : indexes) {
    SCOPED_TRACE(std::string(x.table) + "." + x.index);
    auto def = m_db.GetTableDef(x.table);
    const IndexDef* index = def.FindIndex(x.index);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->primary, x.primary);
    EXPECT_EQ(index->unique, x.unique);
    EXPECT_TRUE(index->required);
    // An ASSERT, because the loop indexes both lists by the expected length and would run past the
    // end of a shorter one.
    ASSERT_EQ(index->fields.size(), x.fields.size());
    for (std::size_t i = 0; i < x.fields.size(); ++i) EXPECT_EQ(index->fields[i].name, x.fields[i]);
  }
}

// Rows go in parents first, as the relations demand: wave 1, volume 7 in it, question 1 on that
// volume. Question 2 names no volume, which is allowed, since a null reference is not checked.
TEST_F(NewCampaignFile, RelationsRefuseUnknownVolumesAndCascadeDeletes) {
  m_db.Execute("INSERT INTO Waves (WaveID, WaveOrder) VALUES (1, 1)");
  m_db.Execute("INSERT INTO Volumes (VolumeID, WaveID) VALUES (7, 1)");
  m_db.Execute("INSERT INTO Questions (QuestionID, [Order], QuestionClassID, AppearanceVolumeID) VALUES (1, 0, 0, 7)");
  m_db.Execute("INSERT INTO Questions (QuestionID, [Order], QuestionClassID) VALUES (2, 1, 0)");
  // Volume 99 does not exist. dbFailOnError is passed so that the refusal arrives as a JetError.
  EXPECT_THROW(
      m_db.Execute(
          "INSERT INTO Questions (QuestionID, [Order], QuestionClassID, AppearanceVolumeID) "
          "VALUES (3, 2, 0, 99)",
          platform::jet::dbFailOnError),
      JetError);
  m_db.Execute("INSERT INTO QuestionCaptions (QuestionID, LanguageID) VALUES (1, 1036)");
  m_db.Execute("INSERT INTO QuestionMatchings (QuestionID, VolumeID) VALUES (1, 7)");
  // WaveID 2 is new, so the refusal can come only from the order 1, already taken by wave 1.
  EXPECT_THROW(m_db.Execute("INSERT INTO Waves (WaveID, WaveOrder) VALUES (2, 1)",
                            platform::jet::dbFailOnError),
               JetError);

  // One delete runs down the chain: wave 1 takes volume 7, the volume takes question 1, and the
  // question takes its caption and matching. Question 2 hangs on no volume and stays, which gives
  // the count of one. That count also shows that the refused question 3 left no row.
  m_db.Execute("DELETE FROM Waves WHERE WaveID = 1");
  EXPECT_EQ(vadtest::RowCount(m_path, "Volumes"), 0);
  EXPECT_EQ(vadtest::RowCount(m_path, "Questions"), 1);  // the one without a volume
  EXPECT_EQ(vadtest::RowCount(m_path, "QuestionCaptions"), 0);
  EXPECT_EQ(vadtest::RowCount(m_path, "QuestionMatchings"), 0);
}

// The old content is not a database at all, so creation cannot depend on opening or understanding
// what it replaces.
TEST(CampaignFileCreation, ReplacesAnExistingFile) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("old.vad");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "not a database"));
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  ASSERT_TRUE(dao.CreateDatabase()) << dao.GetLastErrorText();
  // A successful creation leaves the DAO open on the new file, so the caller has to close it
  // before the file is opened elsewhere.
  EXPECT_TRUE(dao.IsOpen());
  dao.Close();
  EXPECT_EQ(Database::Open(path).TableNames().size(), 13u);
}

TEST(CampaignFileCreation, AFailureLeavesTheOldFileWhole) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("sub/old.vad");
  ASSERT_TRUE(platform::files::CreateFolders(folder.File("sub")));
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, "keep me"));
  // A folder where the new file would be built makes the creation fail.
  ASSERT_TRUE(platform::files::CreateFolders(path + ".new/x"));
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  // The failure must set its own text. An old message left in place would mislead the user.
  dao.SetLastErrorText("stale");
  EXPECT_FALSE(dao.CreateDatabase());
  EXPECT_NE(dao.GetLastErrorText(), "stale");
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(path, content));
  EXPECT_EQ(content, "keep me");
}

}  // namespace

// A campaign with accented captions in any SQLite client: every text column
// filtered, sorted and updated by Python's sqlite3 and the sqlite3 shell,
// and the file still whole for the suite, which reads it back as it was.
TEST(CampaignFileCreation, WorksInAnySqliteClient) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("campaign.vad");
  // The campaign stays in memory for the comparison at the end, after the file has been through
  // other programs.
  auto campaign = vadtest::MakeCampaign(path);
  vadtest::CreateCampaignFile(path, *campaign);
  EXPECT_EQ(jettest::CheckedByOtherClients(path), "");
  // Comes after the other clients have updated the file, so damage done by their writes to rows or
  // indexes would show here.
  EXPECT_EQ(platform::jet::Database::CheckIntegrity(path), "");
  auto back = vadtest::ReadCampaignFile(path);
  // Checked before the pointer is used on the next line.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name, campaign->Name);
}
