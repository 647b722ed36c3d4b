/*
 * Runs the code that keeps analysis tables inside a Jet database file: creating a table on first
 * need, upgrading an older one, saving, listing and deleting numeric profiles, turning weighting
 * targets into text and back, and telling a survey file from other files. Each test that needs a
 * file makes its own in the fixture's temporary folder, so nothing passes from one test to the
 * next. The table calls answer with a bool and put the reason of a failure in an SMessage, which
 * the assertions print. Saving a profile creates its table when needed, so the profile tests never
 * create it themselves.
 */
#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/ui/FileCases.h"

#include <random>

#include "analysis/data/AnalysisTables.h"
#include "analysis/study/StudyStrings.h"
#include "platform/jet/Database.h"
#include "platform/jet/Schema.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz::stx;
using zizuzoz::SMessage;
using zizuzoz::kStrLayerText;
using zizuzoz::Tx;
using platform::jet::Database;

namespace {

using Creator = bool (*)(Database&, SMessage&);

// One row of the table-driven test below: a table's name, the function that creates it, and what
// the created table must hold.
struct TableCase {
  const char* table;
  Creator create;
  // Compared as a whole, so the order counts and an extra field fails as much as a missing one.
  std::vector<std::string> fields;
  // Looked up one by one, so the table may have further indexes without failing the test.
  std::vector<std::string> indexes;
};

std::vector<TableCase> TableCases() {
  std::vector<std::string> champ = {"CodeChamp", "Libelle", "Logique1", "Logique2", "Logique3", "Description",
                                    "ConditionComplexe"};
  // Adds six numbered fields per condition, group by group: CodeQuestion1 to Bornes1, then
  // CodeQuestion2 and so on. With the seven names above this gives 7 + 4 * 6 = 31 fields, in the
  // order the test compares.
  for (int i = 1; i <= 4; ++i)
    for (const char* f : {"CodeQuestion", "ClesQuestion", "CodeRegroupement", "TypeCondition", "Modalites", "Bornes"})
      champ.push_back(f + std::to_string(i));
  return {
      {"STX Variable", CreateVariableTable,
       {"CodeVariable", "Libelle", "TypeVariable", "CodeQuestion1", "ClesQuestion1", "CodeRegroupement1",
        "CodeQuestion2", "ClesQuestion2", "CodeRegroupement2", "Themes", "Expression", "NroTableReponse",
        "NbMaxReponse", "EstCumule"},
       {"PrimaryKey"}},
      {"STX ChampEtude", CreateSubPopulationTable, champ, {"PrimaryKey", "Libelle"}},
      {"STX ListeVariable", CreateProfileTable,
       {"NroListe", "Libelle", "ModalitesActives", "ModalitesIllustratives"}, {"PrimaryKey", "Index1"}},
      {"STX ListeNumerique", CreateNumericProfileTable,
       {"NroListe", "Libelle", "QuestionsActives", "QuestionsIllustratives"}, {"PrimaryKey", "Index1"}},
      {"STX Recode", CreateRecodeTable,
       {"CodeRecodage", "CodeQuestion", "CodeRecodageQuestion", "Type", "SousType", "Libelle", "Regroupement",
        "EstCumule", "CodeNiveauDepart", "CodeNiveauArrivee", "Unite", "EstMoins", "EstPlus", "EstEntier",
        "DateType"},
       {"PrimaryKey", "Index1", "Libelle"}},
      {"STX Redressement", CreateWeightingTable,
       {"CodeRedressement", "Libelle", "Description", "Valeurs", "NTotal"}, {"PrimaryKey", "Libelle"}},
      {"STX Style", CreateStyleTable, {"CodeStyle", "Libelle", "Calculs"}, {"PrimaryKey", "Index1"}},
  };
}

class AnalysisTablesTest : public ::testing::Test {
 protected:
  // A member of the fixture, so the folder outlives the Database objects, which are local to the
  // test bodies.
  nuvtest::CTempFolder m_temp;
};

}  // namespace

// The seven tables go into one database, so each creation after the first also runs with the
// earlier tables present.
TEST_F(AnalysisTablesTest, TablesAppearOnFirstNeedWithEveryFieldAndIndex) {
  Database db = Database::Create(m_temp.File("s.qes"));
  for (const auto& c : TableCases()) {
    SCOPED_TRACE(c.table);
    SMessage error;
    // The table must be absent here, or the first create call would prove nothing.
    EXPECT_FALSE(db.TableExists(c.table));
    ASSERT_TRUE(c.create(db, error)) << error;
    ASSERT_TRUE(c.create(db, error)) << error;  // a second need finds it
    const auto def = db.GetTableDef(c.table);
    std::vector<std::string> names;
    for (const auto& f : def.fields) names.push_back(f.name);
    EXPECT_EQ(names, c.fields);
    std::vector<std::string> indexes;
    for (const auto& i : def.indexes) indexes.push_back(i.name);
    for (const auto& i : c.indexes) EXPECT_NE(std::find(indexes.begin(), indexes.end(), i), indexes.end()) << i;
  }
}

// Starts from a recode table with two fields only. Creating the table again must add DateType to
// it, keep the stored row and give that row -1 in the new field.
TEST_F(AnalysisTablesTest, RecodeTableGainsDateTypeAndColumnsFollowTheVersion) {
  Database db = Database::Create(m_temp.File("old.qes"));
  platform::jet::TableDef old;
  old.name = "STX Recode";
  // The code numbers itself, so the INSERT below can name Libelle alone.
  old.AddField("CodeRecodage", platform::jet::FieldType::Long, 4, platform::jet::dbAutoIncrField);
  old.AddField("Libelle", platform::jet::FieldType::Text, 50);
  db.CreateTable(old);
  // A row stored before the upgrade, needed to see what value older rows receive.
  db.Execute("INSERT INTO [STX Recode] ([Libelle]) VALUES ('Ages')");
  SMessage error;
  ASSERT_TRUE(CreateRecodeTable(db, error)) << error;
  auto rs = db.OpenRecordset("SELECT [DateType] FROM [STX Recode]");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetField("DateType").AsLong(), -1);
  // DateType belongs to the column list from 403 on: 14 names at 402, 15 at 403, with the new one
  // last as in the created table.
  EXPECT_EQ(RecodeColumns(402).size(), 14u);
  EXPECT_EQ(RecodeColumns(403).size(), 15u);
  EXPECT_EQ(RecodeColumns(403).back(), "DateType");
}

// The save writes the row's code back into the profile. That is what lets a second save of the
// same object find its row and edit it.
TEST_F(AnalysisTablesTest, NumericProfileSavedTwiceEditsOneRowAndKeepsEmptyPositions) {
  Database db = Database::Create(m_temp.File("s.qes"));
  NumericProfile p;
  p.code = 77;  // a code the table does not have: a new row, a new code
  p.name = "Spend";
  // The lone "0" in the middle is an empty position. It must come back in its place, since
  // dropping it would move the third entry up to second.
  p.active = {"20@@0", "0", "21@3;1;@0"};
  p.illustrative = {"22@@5"};
  SMessage error;
  ASSERT_TRUE(SaveNumericProfile(db, p, error)) << error;
  EXPECT_NE(p.code, 77);
  // Kept to show that the second save leaves the code alone and that the edited row is the one
  // read back.
  const std::int32_t first = p.code;
  p.name = "Spend 2";
  ASSERT_TRUE(SaveNumericProfile(db, p, error)) << error;
  EXPECT_EQ(p.code, first);
  NumericProfile back;
  ASSERT_TRUE(ReadNumericProfile(db, first, back, error)) << error;
  EXPECT_EQ(back.name, "Spend 2");
  EXPECT_EQ(back.active, p.active);
  EXPECT_EQ(back.illustrative, p.illustrative);
  // A single row exists after the two saves, so the next code must find nothing.
  EXPECT_FALSE(ReadNumericProfile(db, first + 1, back, error));
}

// Beta is saved before Alpha, so finding Alpha first shows that the list is ordered by name and
// not by time of saving.
TEST_F(AnalysisTablesTest, NumericProfilesListedByNameAndRemovedOneByOne) {
  Database db = Database::Create(m_temp.File("s.qes"));
  std::vector<NumericProfile> list;
  SMessage error;
  ASSERT_TRUE(GetNumericProfileList(db, list, error)) << error;  // no table yet: none
  EXPECT_TRUE(list.empty());
  // Both profiles start with code 0 and get their own from the save, which the list and the
  // deletion below then use.
  NumericProfile b{0, "Beta", {"20@@0"}, {}}, a{0, "Alpha", {"21@@0", "22@@0"}, {"20@@0"}};
  ASSERT_TRUE(SaveNumericProfile(db, b, error)) << error;
  ASSERT_TRUE(SaveNumericProfile(db, a, error)) << error;
  ASSERT_TRUE(GetNumericProfileList(db, list, error)) << error;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Alpha");
  EXPECT_EQ(list[0].code, a.code);
  EXPECT_EQ(list[0].active, a.active);
  EXPECT_EQ(list[0].illustrative, a.illustrative);
  EXPECT_EQ(list[1].name, "Beta");
  ASSERT_TRUE(DeleteNumericProfile(db, a.code, error)) << error;
  ASSERT_TRUE(DeleteNumericProfile(db, a.code, error)) << error;  // already gone: nothing to do
  // Emptied by hand so that the count below can only come from the next call.
  list.clear();
  ASSERT_TRUE(GetNumericProfileList(db, list, error)) << error;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Beta");
}

TEST_F(AnalysisTablesTest, NumericProfileSaveFailsWhenTheTableCannotBeCreated) {
  { Database::Create(m_temp.File("ro.qes")).Close(); }
  // The file exists but holds no table, so the save has to create one and meets the read-only file
  // at that step.
  Database db = Database::Open(m_temp.File("ro.qes"), /*readOnly*/ true);
  NumericProfile p;
  p.name = "Spend";
  SMessage error;
  EXPECT_FALSE(SaveNumericProfile(db, p, error));
  // The table could not be made because the file is read-only: that is
  // what the user reads, not a table missing later on.
  EXPECT_EQ(error.id, kStrLayerText);
  // rfind with position 0 matches only at the very start, so this is a "begins with" test: the
  // message may go on after the failure sentence.
  EXPECT_EQ(Tx(error).rfind(platform::ui::FileFailureMessage(platform::ui::ProgramSpeaksFrench(),
                                                             platform::jet::FailCase::kReadOnly,
                                                             m_temp.File("ro.qes"), "", ""),
                            0),
            0u)
      << error;
}

TEST_F(AnalysisTablesTest, WeightingTargetsReadBackExactlyAndOlderTextsStillRead) {
  // The @ ends each value, the last one included. 1234567 keeps its seven digits, where a
  // six-digit format would give 1.23457e+06.
  EXPECT_EQ(FormatTargets({1234567, 0.5, 12}), "1234567@0.5@12@");
  EXPECT_EQ(ParseTargets("1234567@0.5@12@"), (std::vector<double>{1234567, 0.5, 12}));
  // Six significant digits, and a decimal comma, as older files hold them.
  EXPECT_EQ(ParseTargets("1.23457e+06@33,5@"), (std::vector<double>{1234570, 33.5}));
  // A fixed seed draws the same values on each run. Dividing by 7 leaves most of them without a
  // short decimal form, so the text must carry enough digits to restore the exact double.
  std::mt19937_64 rng(11);
  std::vector<double> values;
  for (int i = 0; i < 200; ++i) values.push_back(static_cast<double>(rng() % 100000000) / 7.0);
  // Plain equality on doubles: a difference in the last bit fails.
  EXPECT_EQ(ParseTargets(FormatTargets(values)), values);
}

// The check changes the file it accepts, by adding the IsLevelLink field to Questionnaire. It must
// do so once, and must leave a file it refuses as it was.
TEST_F(AnalysisTablesTest, SurveyDatabaseCheckAddsIsLevelLinkOnce) {
  const std::string path = m_temp.File("q.qes");
  // With survey false, only a Questionnaire table holding CodeQuestion is made. With true, Indent
  // and the tables Modalite and Propriete are added. The Database is local to the lambda, so it is
  // gone before the check opens the file by its path.
  auto makeTables = [](const std::string& file, bool survey) {
    Database db = Database::Create(file);
    platform::jet::TableDef t;
    t.name = "Questionnaire";
    t.AddField("CodeQuestion", platform::jet::FieldType::Long);
    if (survey) t.AddField("Indent", platform::jet::FieldType::Integer);
    db.CreateTable(t);
    if (!survey) return;
    for (const char* name : {"Modalite", "Propriete"}) {
      platform::jet::TableDef other;
      other.name = name;
      other.AddField("Cle", platform::jet::FieldType::Long);
      db.CreateTable(other);
    }
  };
  makeTables(path, true);
  // Another database with a "Questionnaire" of its own is no survey: refused, its bytes untouched.
  const std::string lookalike = m_temp.File("lookalike.qes");
  makeTables(lookalike, false);
  std::string before, after;
  zizuzoz::SMessage reason;
  ASSERT_TRUE(platform::files::ReadFile(lookalike, before));
  EXPECT_FALSE(CheckSurveyDatabase(lookalike, &reason));
  EXPECT_EQ(reason.id, 64334u);
  // The lookalike lacks Propriete as well, but the reason names just one missing table.
  EXPECT_EQ(reason.args, std::vector<std::string>{"Modalite"});
  ASSERT_TRUE(platform::files::ReadFile(lookalike, after));
  EXPECT_EQ(after, before);
  ASSERT_TRUE(CheckSurveyDatabase(path));
  // The second pass finds the field already there and must succeed without adding another.
  ASSERT_TRUE(CheckSurveyDatabase(path));
  Database db = Database::Open(path, true);
  int found = 0;
  // Each comparison adds 0 or 1, so the sum counts the fields of that name: 0 means not added, 2
  // would mean added on both passes.
  for (const auto& f : db.GetTableDef("Questionnaire").fields) found += f.name == "IsLevelLink";
  EXPECT_EQ(found, 1);
  db.Close();
  // Not a survey: no "Questionnaire", a text file, nothing at all.
  { Database::Create(m_temp.File("other.qes")).Close(); }
  EXPECT_FALSE(CheckSurveyDatabase(m_temp.File("other.qes")));
  { std::FILE* f = std::fopen(m_temp.File("text.qes").c_str(), "w"); std::fputs("not a database", f); std::fclose(f); }
  EXPECT_FALSE(CheckSurveyDatabase(m_temp.File("text.qes")));
  // The same reason object is used again and must now carry the message for a missing file in
  // place of the earlier refusal.
  EXPECT_FALSE(CheckSurveyDatabase(m_temp.File("missing.qes"), &reason));
  EXPECT_EQ(reason.id, 64493u) << "a missing survey is worded as missing";
}
