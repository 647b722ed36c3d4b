// Bringing campaign files of older schema versions up to date.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "campaign/database/CampaignSchema.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using namespace platform::jet;

// Versions at which the schema changes, oldest first, spelled as the upgrade reports its steps.
// The order matters: the tests compare it with the order of the steps run, and take the entry
// before a threshold as the state a failed step leaves behind. A new step in the upgrade needs an
// entry here and its counterpart in MakeOldFile.
const std::vector<std::string> kThresholds = {"5.1.6.15", "5.2.0.0", "5.2.1.1", "5.2.3.5", "5.3.0.0", "5.3.0.1",
                                              "5.3.1.0",  "5.3.2.3", "5.3.3.0", "5.3.4.6", "5.3.5.1"};

bool Lower(const std::string& v, const char* threshold) { return tide::CompareVersionStrings(v, threshold); }

// Leaves the definition as it is when no column has that name.
void DropField(TableDef& def, const char* name) {
  def.fields.erase(std::remove_if(def.fields.begin(), def.fields.end(),
                                  [&](const FieldDef& f) { return f.name == name; }),
                   def.fields.end());
}

// A file as a program of that version made it, with one row per main table.
void MakeOldFile(const std::string& path, const std::string& version) {
  Database db = Database::Create(path);
  db.BeginTrans();
  for (const std::string& table : tide::CampaignTableNames()) {
    TableDef def = tide::CampaignTableDef(table);
    if (table == "Volumes") {
      if (Lower(version, "5.1.6.15")) DropField(def, "MatchUsingAncestorValues");
      if (Lower(version, "5.2.0.0")) DropField(def, "CaseSensitiveMatching");
      if (Lower(version, "5.3.0.0")) {
        DropField(def, "AddNoNewQuestions");
        DropField(def, "ReconciliationSourceQuestionIDs");
      }
      // Before this version both columns were texts of at most 255 characters, so the upgrade has
      // to change their type and keep the paths stored below.
      if (Lower(version, "5.3.2.3"))
        for (auto& f : def.fields)
          if (f.name == "MetaData" || f.name == "CaseData") f = FieldDef(f.name, FieldType::Text, 255);
    }
    if (table == "Questions") {
      if (Lower(version, "5.2.1.1")) DropField(def, "IsDevelopLevels");
      if (Lower(version, "5.3.1.0")) DropField(def, "IsVisibleInAnalyse");
    }
    if (table == "Modalities" && Lower(version, "5.3.3.0")) DropField(def, "BaseType");
    if ((table == "Questions" || table == "Modalities") && Lower(version, "5.2.3.5"))
      for (auto& f : def.fields)
        if (f.name == "Versions") f.allowZeroLength = false;
    // Relies on IndexWaveOrder being the last index in the definition of Waves. An index added
    // after it would be dropped in its place.
    if (table == "Waves" && Lower(version, "5.3.0.1")) def.indexes.pop_back();
    db.CreateTable(def);
  }
  // Relations name two tables each, so they wait until the loop has created them all.
  for (const auto& relation : tide::CampaignRelations()) db.CreateRelation(relation);
  // The version is stored exactly as given, commas included, because the upgrade decides from this
  // text which steps are due.
  db.Execute("INSERT INTO Campaigns (Name, VersionNumber) VALUES ('Old', ?)", 0, {Value(version)});
  // With the relations in place the rows must go in parents first: wave, volume, question,
  // response. They do not mention the columns that vary by version, so the same statements suit
  // each file, and such a column is null where it exists already.
  db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (1, 1, 'W1')");
  db.Execute("INSERT INTO Volumes (VolumeID, Name, WaveID, InheritsFromVolumeID, MetaData, CaseData) "
             "VALUES (1, 'V1', 1, 1, '/old/meta.qes', '/old/case.qes')");
  db.Execute("INSERT INTO Questions (QuestionID, [Order], Shortcut, QuestionClassID, AppearanceVolumeID, "
             "DeletionWaveID) VALUES (2, 0, 'Q2', 0, 1, 999999999)");
  db.Execute("INSERT INTO Modalities (ModalityID, QuestionID, ModalityOrder, AppearanceVolumeID, DeletionWaveID) "
             "VALUES (20, 2, 0, 1, 999999999)");
  db.CommitTrans();
}

// The schema as a set of texts: columns (type, zero length) and indexes,
// without the order the columns were added in.
std::set<std::string> Schema(const std::string& path) {
  // Two files can be compared by these sets even when one got its columns through AddField and so
  // has them at the end of the table. Sizes are not part of the texts.
  Database db = Database::Open(path, true);
  std::set<std::string> out;
  for (const std::string& table : db.TableNames()) {
    TableDef def = db.GetTableDef(table);
    for (const auto& f : def.fields)
      // Zero length matters for Versions only: columns the upgrade adds allow
      // it, those of a new file do not.
      out.insert(table + "." + f.name + ":" + FieldTypeName(f.type) +
                 (f.name == "Versions" && f.allowZeroLength ? ":zl" : ""));
    // An index reads like Waves#PrimaryKey:WaveID,P. Uniqueness is left out on purpose of the
    // comparison: the wave order index is unique in a new file and not in an upgraded one, and the
    // sets would never match.
    for (const auto& x : def.indexes) {
      std::string fields;
      for (const auto& f : x.fields) fields += f.name + ",";
      out.insert(table + "#" + x.name + ":" + fields + (x.primary ? "P" : ""));
    }
  }
  return out;
}

// What one schema has that the other has not, for readable failures.
std::string Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  // A plus marks what only the first schema has, a minus what only the second has. With the
  // upgraded file passed first, a minus is something the upgrade failed to add.
  std::string out;
  for (const auto& x : a)
    if (!b.count(x)) out += "+" + x + " ";
  for (const auto& x : b)
    if (!a.count(x)) out += "-" + x + " ";
  return out;
}

class CUpgradeProbe : public tide::CDBAccessDAO {
 public:
  std::vector<std::string> steps;
  std::string failAt;

 protected:
  // Throws before it records, so steps holds just those that went through. When the third step
  // fails, the list has two entries.
  void OnStepWritten(const char* step) override {
    if (failAt == step) throw JetError(3026, "Not enough space on disk.");
    steps.push_back(step);
  }
};

TEST(SchemaUpgrade, EachOlderVersionIsBroughtToTheCurrentSchemaStepByStep) {
  nuvtest::CTempFolder folder;
  std::string current = folder.File("current.vad");
  // The newest threshold takes nothing back, so this file has the full schema that the upgraded
  // ones must reach.
  MakeOldFile(current, "5.3.5.1");
  const std::set<std::string> expected = Schema(current);

  // Covers a version before the first threshold, several exactly on one, some between two, and one
  // newer than the last. That last one is written with commas, a form the comparison has to accept
  // as well.
  for (const char* version : {"5.1.6.14", "5.1.6.15", "5.2.0.0", "5.2.1.1", "5.2.3.0", "5.3.0.0", "5.3.0.1",
                              "5.3.2.0", "5.3.3.0", "5.3.4.9", "5.3.5.1", "5,4,9,0"}) {
    SCOPED_TRACE(version);
    std::string path = folder.File(std::string("v") + version + ".vad");
    MakeOldFile(path, version);
    CUpgradeProbe dao;
    dao.SetDatabasePath(path);
    CCampaign campaign;
    // The upgrade works from the version in the campaign passed to it, so that has to be read
    // first.
    ASSERT_TRUE(dao.Open() && dao.ReadCampaign(campaign));
    ASSERT_TRUE(dao.UpgradeDatabase(campaign)) << dao.GetLastErrorText();
    std::vector<std::string> due;
    for (const auto& t : kThresholds)
      if (Lower(version, t.c_str())) due.push_back(t);
    EXPECT_EQ(dao.steps, due);
    dao.Close();
    EXPECT_EQ(Difference(Schema(path), expected), "");

    // The rows already there got the values of the new columns.
    Database db = Database::Open(path, true);
    auto volumes = db.OpenRecordset("Volumes");
    // The old row never got a value for this column. If the upgrade added the column it filled it
    // in, so it is not null; if the column was there before, the null must have been left alone.
    EXPECT_EQ(volumes.GetField("MatchUsingAncestorValues").IsNull(), !Lower(version, "5.1.6.15"));
    EXPECT_EQ(volumes.GetField("ReconciliationSourceQuestionIDs").IsNull(), !Lower(version, "5.3.0.0"));
    auto questions = db.OpenRecordset("Questions");
    // Asked only when the upgrade added the column. Otherwise the row still has the null it was
    // made with.
    if (Lower(version, "5.2.1.1")) {
      EXPECT_TRUE(questions.GetField("IsDevelopLevels").AsBool());
    }
    if (Lower(version, "5.3.1.0")) {
      EXPECT_TRUE(questions.GetField("IsVisibleInAnalyse").AsBool());
    }
    if (Lower(version, "5.3.3.0")) {
      EXPECT_EQ(db.OpenRecordset("Modalities").GetField("BaseType").ToLong(-1), 0);
    }
    // Closed before the DAO below opens the same file to write.
    db.Close();

    // Once stamped with the program's version, every column is read.
    CCampaign upgraded;
    tide::CDBAccessDAO reader;
    reader.SetDatabasePath(path);
    ASSERT_TRUE(reader.ReadAll(upgraded)) << reader.GetLastErrorText();
    // The upgrade changes the tables but not the stored version; the caller stamps it. Until then,
    // reads and saves keep to the columns of the old version.
    upgraded.SetVersionNumber("5,4,9,0");
    ASSERT_TRUE(reader.SaveAll(upgraded)) << reader.GetLastErrorText();
    reader.Close();
    vadtest::ExpectSameCampaign(upgraded, *vadtest::ReadCampaignFile(path));
  }
}

TEST(SchemaUpgrade, AFailingStepLeavesTheFileReadableAtTheStepBefore) {
  nuvtest::CTempFolder folder;
  // Has to be a reference: the position of the threshold is worked out below from its address
  // within kThresholds, and a copy would have another address.
  for (const std::string& threshold : kThresholds) {
    SCOPED_TRACE(threshold);
    std::string path = folder.File("f" + threshold + ".vad");
    // Older than the first threshold, so all steps are due and each of them gets its turn to fail.
    MakeOldFile(path, "5.1.6.14");
    CUpgradeProbe dao;
    dao.SetDatabasePath(path);
    dao.failAt = threshold;
    CCampaign campaign;
    ASSERT_TRUE(dao.Open() && dao.ReadCampaign(campaign));
    EXPECT_FALSE(dao.UpgradeDatabase(campaign));
    EXPECT_NE(dao.GetLastErrorText().find("the step to " + threshold + " failed"), std::string::npos)
        << dao.GetLastErrorText();
    // The steps before the failing one went through and were recorded, so their number equals the
    // index of the threshold.
    EXPECT_EQ(dao.steps.size(), static_cast<std::size_t>(&threshold - &kThresholds[0]));
    dao.Close();

    // Exactly the schema of a file made at the version of the step before.
    std::string reference = folder.File("r" + threshold + ".vad");
    std::size_t position = &threshold - &kThresholds[0];
    MakeOldFile(reference, position == 0 ? "5.1.6.14" : kThresholds[position - 1]);
    EXPECT_EQ(Difference(Schema(path), Schema(reference)), "");
    auto read = vadtest::ReadCampaignFile(path);
    EXPECT_EQ(read->VersionNumber, "5.1.6.14");
    EXPECT_EQ(read->Questions.size(), 1u);
  }
}

TEST(SchemaUpgrade, AColumnAlreadyThereKeepsItsValues) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("claims-older.vad");
  MakeOldFile(path, "5.1.6.15");
  {
    Database db = Database::Open(path);
    // Sets a value that differs from a freshly filled column, so an upgrade that added or filled
    // the column again would be noticed.
    db.Execute("UPDATE Volumes SET MatchUsingAncestorValues = -1");
    db.Execute("UPDATE Campaigns SET VersionNumber = '5.1.0.0'");
  }
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  CCampaign campaign;
  ASSERT_TRUE(dao.ReadCampaign(campaign));
  ASSERT_TRUE(dao.UpgradeDatabase(campaign));
  dao.Close();
  EXPECT_TRUE(Database::Open(path, true).OpenRecordset("Volumes").GetField("MatchUsingAncestorValues").AsBool());
}

TEST(SchemaUpgrade, AddNoNewQuestionsWithoutTheSourceListIsLeftSo) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("half.vad");
  MakeOldFile(path, "5.2.3.5");
  Database::Open(path).AddField("Volumes", FieldDef("AddNoNewQuestions", FieldType::Boolean));
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  CCampaign campaign;
  ASSERT_TRUE(dao.ReadCampaign(campaign));
  EXPECT_TRUE(dao.UpgradeDatabase(campaign)) << dao.GetLastErrorText();
  dao.Close();
  // The step takes the presence of AddNoNewQuestions as a sign that it has run, reports success
  // and does not add the second column.
  EXPECT_EQ(Database::Open(path, true).GetTableDef("Volumes").FindField("ReconciliationSourceQuestionIDs"),
            nullptr);
}

// After the upgrade the newer columns exist in the file, but the campaign still carries 5.2.0.0. A
// save goes by that version and must leave those columns unwritten.
TEST(SchemaUpgrade, UntilTheVersionChangesSavesBindTheStoredVersionsColumns) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("v5200.vad");
  MakeOldFile(path, "5.2.0.0");
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  CCampaign campaign;
  ASSERT_TRUE(dao.ReadAll(campaign)) << dao.GetLastErrorText();
  ASSERT_TRUE(dao.UpgradeDatabase(campaign));
  // Copied from a stored question, so the other fields hold values the file accepts. The id must
  // change before the copy is added, as it identifies the question.
  auto q = std::make_unique<CQuestion>(*campaign.FindQuestion(2));
  q->QuestionID = 3;
  q->Order = 1;
  // Set to a value that would be visible in the file. The null found further down then shows that
  // the save skipped the column, which belongs to 5.2.1.1.
  q->IsDevelopLevels = 1;
  campaign.AddQuestion(std::move(q));
  auto m = std::make_unique<CModality>(*campaign.FindModality(20));
  m->ModalityID = 21;
  m->QuestionID = 3;
  m->BaseType = 1;
  // Taken before the move, which leaves m empty. The campaign owns the response; the question just
  // refers to it.
  CModality* added = m.get();
  campaign.AddModality(std::move(m));
  campaign.FindQuestion(3)->AddModality(added);
  ASSERT_TRUE(dao.SaveAll(campaign)) << dao.GetLastErrorText();
  dao.Close();
  Database db = Database::Open(path, true);
  auto questions = db.OpenRecordset("SELECT IsDevelopLevels FROM Questions WHERE QuestionID = 3");
  EXPECT_TRUE(questions.GetField(0).IsNull());
  auto modalities = db.OpenRecordset("SELECT BaseType FROM Modalities WHERE ModalityID = 21");
  EXPECT_TRUE(modalities.GetField(0).IsNull());
  // Neither the upgrade nor the save raised the version by itself.
  EXPECT_EQ(db.OpenRecordset("Campaigns").GetField("VersionNumber").ToText(), "5.2.0.0");
}

}  // namespace

namespace {

// The file is made just before the step that adds the index, so the index found here is the one
// the upgrade built. A unique index cannot be built over rows that already repeat an order, and
// such rows were possible while there was none.
TEST(SchemaUpgrade, AWaveOrderIndexFromAnUpgradeAcceptsEqualOrders) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("waves.vad");
  MakeOldFile(path, "5.3.0.0");
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  CCampaign campaign;
  ASSERT_TRUE(dao.ReadCampaign(campaign));
  ASSERT_TRUE(dao.UpgradeDatabase(campaign));
  dao.Close();
  Database db = Database::Open(path);
  // Held in a variable because index points into it.
  const auto waves = db.GetTableDef("Waves");
  const IndexDef* index = waves.FindIndex("IndexWaveOrder");
  ASSERT_NE(index, nullptr);
  EXPECT_FALSE(index->unique);
  // Order 1 is already used by the wave that MakeOldFile inserts. In a new file the same insert is
  // refused.
  EXPECT_NO_THROW(db.Execute("INSERT INTO Waves (WaveID, WaveOrder, Name) VALUES (2, 1, 'Same order')"));
}

}  // namespace
