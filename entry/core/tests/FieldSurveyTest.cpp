// A field survey over the SQLite ODBC driver: interviews in a single-table
// or legacy survey database, interviewers from a field database.
#include <gtest/gtest.h>

#include "EntryFixture.h"
#include "OdbcTestSupport.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/IniFile.h"
#include "entry/core/Session.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/odbc/Odbc.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/datastore/ToolsData.h"

namespace {

// Opens field surveys through CEntrySession and checks which interviewers and interviews come
// back, with the interviews in one SQLite database and the interviewers in another. SetUp builds
// the questionnaire file and the Agents table; each test then creates its own kind of store, has
// Fill write the same six interviews into it and opens the survey on it. Fill leaves the new
// interview numbers in ids, which ExpectAgents compares with the session's lists, so Fill has to
// run first. Where ODBC is not ready the tests are skipped.
struct FieldSurvey : ::testing::Test {
  void SetUp() override {
    ODBC_READY_OR_SKIP();
    nuvraentry::RegisterEntryStrings();
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("NuvraEntry");
    // A marker that ExpectAgents reads back to prove that OpenFieldSurvey left the last survey
    // alone. The registry key and profile name are set before it because they decide where it is
    // stored.
    nuvraentry::CIniFile().SetLastSurvey("/before.qes");
    q = entrytest::MakeQuestionnaire();
    qes = dir.File("field.qes");
    entrytest::MakeFile(qes, *q);
    field = odbctest::DriverText(odbctest::NewFile("field.db"));
    platform::odbc::Connection db;
    platform::odbc::Error e;
    ASSERT_TRUE(db.Open(field, false, e)) << e.Text();
    ASSERT_TRUE(db.Run("CREATE TABLE Agents (AgentID INTEGER, Name TEXT, FirstName TEXT, Deleted INTEGER)", {}, e));
    // Agent 5 is marked deleted and agent 0 has a record that must be ignored, so both have to
    // show as UNKNOWN. Agent 6 is in order but has no interview and must not be listed.
    struct Row {
      int id;
      const char* name;
      const char* first;
      int deleted;
    } rows[] = {{3, "Smith", "Jane", 0}, {4, "Ray", "Bob", 0}, {5, "Gone", "Old", 1}, {0, "Zero", "Z", 0}, {6, "Idle", "I", 0}};
    for (const Row& r : rows)
      ASSERT_TRUE(db.Run("INSERT INTO Agents VALUES (?, ?, ?, ?)",
                         {platform::jet::Value(r.id), platform::jet::Value(std::string(r.name)),
                          platform::jet::Value(std::string(r.first)), platform::jet::Value(r.deleted)},
                         e))
          << e.Text();
  }
  // Writes interviews of agents 3, 4, 5 (deleted), 0 and 9 (no record).
  void Fill(CDBStructureVirtual& store) {
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    ASSERT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
    unsigned seed = 1;
    for (std::int32_t agent : {3, 4, 3, 5, 0, 9}) {
      auto m = entrytest::AnsweredInterview(*q, seed++);
      std::int32_t id = 0;
      ASSERT_TRUE(store.WriteMasque(*q, *m, id, 1, agent, true, true)) << store.GetLastError();
      ids.push_back(id);
    }
  }
  void ExpectAgents(nuvraentry::CEntrySession& s) {
    // The expected names put the first name before the surname in capitals, so the row "Smith",
    // "Jane" reads "Jane SMITH". The list is in ascending number order, with -1 ahead of the real
    // interviewers.
    std::vector<std::string> names;
    for (const auto& [id, agent] : s.Agents()) names.push_back(std::to_string(id) + " " + agent->GetDisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"-1 ADMINISTRATOR", "0 UNKNOWN", "3 Jane SMITH", "4 Bob RAY", "5 UNKNOWN",
                                               "9 UNKNOWN"}));
    // Fill gives agent 3 the first and third interviews, hence ids[0] and ids[2], in the order of
    // writing.
    EXPECT_EQ(s.FindAgent(3)->m_interviews, (std::vector<std::int32_t>{ids[0], ids[2]}));
    // Agent -1 holds the whole set, including interviews whose interviewer is unknown.
    EXPECT_EQ(s.FindAgent(-1)->m_interviews, ids);
    EXPECT_TRUE(s.Survey().IsFieldSurvey());
    EXPECT_EQ(nuvraentry::CIniFile().GetLastSurvey(), "/before.qes");  // a field survey never changes it
  }
  nuvtest::CTempFolder dir;
  std::unique_ptr<CQuestionnaire> q;
  std::string qes, field;
  std::vector<std::int32_t> ids;
};

TEST_F(FieldSurvey, SingleTableInterviewsWithTheFieldDatabasesInterviewers) {
  const std::string surveys = odbctest::DriverText(odbctest::NewFile("surveys.db"));
  CDBStructureSingle store(surveys, 12);
  Fill(store);
  nuvraentry::CEntrySession s;
  // The fifth argument is true here and false in the legacy test, and the source type reads back
  // as single or database to match.
  ASSERT_TRUE(s.OpenFieldSurvey(qes, 12, surveys, field, true, true));
  EXPECT_EQ(s.Survey().source->GetSourceType(), nuvratools::CToolsData::single);
  ExpectAgents(s);
  auto again = nuvraentry::CreateEntryStore(*s.Survey().source);
  ASSERT_NE(dynamic_cast<CDBStructureSingle*>(again.get()), nullptr);
}

TEST_F(FieldSurvey, LegacyInterviewsAndAFieldDatabaseThatCannotBeRead) {
  const std::string surveys = odbctest::DriverText(odbctest::NewFile("legacy.db"));
  CDBStructureAdo store(surveys);
  // This constructor takes no survey number, so it is set before Fill writes. It is the same 7
  // that OpenFieldSurvey is given below, as 12 is in the single-table test.
  store.SetSurveyId(7);
  Fill(store);
  nuvraentry::CEntrySession s;
  ASSERT_TRUE(s.OpenFieldSurvey(qes, 7, surveys, field, false, true));
  EXPECT_EQ(s.Survey().source->GetSourceType(), nuvratools::CToolsData::database);
  ExpectAgents(s);
  // The field database gone: its error is shown, every interviewer is "Unknown".
  nuvtest::Prompter().AnswerMessage(IDOK);
  // The opening succeeds even so. The error message uses up the queued IDOK, which is what the
  // zero from Pending() shows.
  ASSERT_TRUE(s.OpenFieldSurvey(qes, 7, surveys, "Driver=NoSuchDriver;Database=x", false, true));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(s.FindAgent(3)->m_name, "Unknown");
  // No field connection at all: no message, all "Unknown".
  ASSERT_TRUE(s.OpenFieldSurvey(qes, 7, surveys, "", false, true));
  EXPECT_EQ(s.FindAgent(4)->m_name, "Unknown");
  // A survey database that cannot be opened keeps the survey that was open.
  const CQuestionnaire* before = s.Survey().questionnaire.get();
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(s.OpenFieldSurvey(qes, 7, "Driver=NoSuchDriver;Database=x", field, false, false));
  // Compares the pointer, not the content: a failed opening must leave the very questionnaire
  // object that was there, and the interview lists with it.
  EXPECT_EQ(s.Survey().questionnaire.get(), before);
  EXPECT_EQ(s.FindAgent(-1)->m_interviews, ids);
}

}  // namespace
