// The tools' data source: copies, source kinds, the stores it makes and
// the name helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "OdbcTestSupport.h"
#include "nuvcmn/Encryption.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/files/Files.h"
#include "platform/odbc/Odbc.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/DBStructureWebInterview.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/tests/InvertedFixture.h"

using nuvratools::CToolsData;

TEST(ToolsData, ConstructionCopyAndNames) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  CToolsData a(&q, "/x/s.qes", 1);
  EXPECT_EQ(a.GetSourceType(), 0);
  EXPECT_EQ(a.GetStorageMode(), -1);
  EXPECT_EQ(a.GetCurrentLanguage(), 1036u);
  a.SetSingleSurveySource("dsn", 7, std::make_shared<CEncryptionKey>(nullptr, 0, ""), nullptr);
  a.SetWebInterviewSource("dsn", "WebTable");
  a.SetConnectionSource("dsn", 7, true);
  a.m_carriedValue = 9;
  // The last setter called on `a` decides its kind: SetConnectionSource with true gives kind 3.
  // The copy takes over kind, survey id and carried value, but ends up without a web table, a
  // first key or an exchange file.
  CToolsData b(&q, a);
  EXPECT_EQ(b.GetSourceType(), 3);
  EXPECT_EQ(b.GetSurveyId(), 7);
  EXPECT_EQ(b.m_carriedValue, 9);
  EXPECT_EQ(b.GetExchangeFile(), 0);
  EXPECT_TRUE(b.GetWebInterviewTable().empty());
  EXPECT_FALSE(b.GetFirstKey());
  // The survey id is padded to four digits, 7 giving 0007, and a longer id such as 123456 below is
  // written whole.
  EXPECT_EQ(a.GetDataDatabaseName(), "Nuvra0007Data");
  CToolsData c(&q, "/x/s.qes", 0);
  c.SetConnectionSource("dsn", 123456, false);
  EXPECT_EQ(c.GetDataDatabaseName(), "Nuvra123456Data");
  EXPECT_EQ(c.GetFieldName(5, 1), "Q5_1");
  // Kinds 2, 3 and 4 have no key, field or response table names: the helpers answer with an empty
  // string, not with an error.
  for (std::int16_t type : {2, 3, 4}) {
    c.SetSourceType(type);
    EXPECT_EQ(c.GetKeyName(1), "");
    EXPECT_EQ(c.GetFieldName(5, 1), "");
    EXPECT_EQ(c.GetResponseTableName(1), "");
  }
  c.SetSourceType(0);
  EXPECT_EQ(c.GetKeyName(1), "Cle1");
  EXPECT_EQ(c.GetResponseTableName(2), "NUV Reponse2");
}

TEST(ToolsData, StoresBySourceKind) {
  std::string dir = platform::files::CreateTempFolder("tdata");
  CQuestionnaire q;
  CToolsData d(&q, dir + "/s.qes", 0);
  auto s0 = d.CreateStructure();
  EXPECT_NE(dynamic_cast<CDBStructure*>(s0.get()), nullptr);
  // False is returned while no inverted store exists at the path, yet the kind's storage mode
  // already reads 2. Once a main file of mode 1 has been written below, the mode follows that
  // file.
  EXPECT_FALSE(d.SetSourceType(2));
  EXPECT_EQ(d.GetStorageMode(), 2);
  nuvratools::CInvertedDB db(dir + "/s.qes", 1);
  db.CreateFolder();
  // The header with a count of 0 creates the main file, which is what UseInvertedDB needs to find
  // a store here.
  db.WriteStoreHeader(0);
  d.UseInvertedDB(true);
  EXPECT_EQ(d.GetSourceType(), 2);
  EXPECT_EQ(d.GetStorageMode(), 1);
  auto s2 = d.CreateStructure();
  auto* inv = dynamic_cast<nuvratools::CDBStructureInverted*>(s2.get());
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->GetStorageMode(), 1);
  {
    // An unknown kind yields no store and a reason, so a caller has to test the pointer before
    // using it.
    d.SetSourceType(9);
    std::string why;
    EXPECT_EQ(d.CreateStructure(&why), nullptr);
    EXPECT_FALSE(why.empty());
  }
  d.ResetInvertedDB();
  EXPECT_FALSE(platform::files::FileExists(db.GetMainPath()));
  d.ResetInvertedDB();  // a missing main file is the normal case
  platform::files::RemoveFolder(dir);
}

// The server sources (kinds 1, 3 and 4) over the SQLite ODBC driver: the
// data source builds their stores, and interviews keyed through the stores'
// calls read back; the web-interview store reads the runtime's table and
// refuses writes.
TEST(ToolsData, ServerSourcesGiveStoresThatKeyAndReadInterviews) {
  std::string notReady;
  // Without a usable ODBC driver the test is skipped, with the reason in the output, and does not
  // count as failed.
  if (!odbctest::Ready(notReady)) GTEST_SKIP() << notReady;
  auto q = nuvtest::MakeSurvey();
  q->PreparerSaisie();
  const std::string connection = odbctest::DriverText(odbctest::NewFile("tools_sources.db"));
  CToolsData d(q.get(), "/nowhere/s.qes", 0);
  std::mt19937 rng(66);
  for (bool single : {false, true}) {
    // Both stores live in the same database file. Different survey ids, 22 and then 21, keep their
    // data apart, so the id lists compared below hold just the three interviews of the current
    // round.
    d.SetConnectionSource(connection, single ? 21 : 22, single);
    auto store = d.CreateStructure();
    ASSERT_NE(store, nullptr);
    // The two casts give pointers to different classes, which the conditional operator cannot
    // combine; void pointers give both branches one type.
    EXPECT_NE(single ? static_cast<void*>(dynamic_cast<CDBStructureSingle*>(store.get()))
                     : static_cast<void*>(dynamic_cast<CDBStructureAdo*>(store.get())),
              nullptr);
    ASSERT_TRUE(store->Open(false)) << store->GetLastError();
    ASSERT_TRUE(store->VerifyResponseStructure(*q)) << store->GetLastError();
    std::vector<std::int32_t> keyed;
    for (int i = 0; i < 3; ++i) {
      CMasqueSaisie m(q.get());
      invtest::FillRandom(m, rng, 100 + i);
      // Id 0 asks for a new interview, and the store hands the chosen id back through the same
      // variable.
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*q, m, id, 100 + i, 5, i != 1, false))
          << store->GetLastError();
      keyed.push_back(id);
      CMasqueSaisie back(q.get());
      ASSERT_TRUE(store->ReadMasque(back, id, false)) << store->GetLastError();
      ASSERT_EQ(back.GetNbreReponse(), m.GetNbreReponse());
      for (int k = 0; k < m.GetNbreReponse(); ++k) {
        if (m.GetReponse(k).IsIteration()) continue;
        EXPECT_EQ(back.GetReponse(k).m_codes, m.GetReponse(k).m_codes)
            << (single ? "single " : "field ") << id << " slot " << k;
        // Numbers come back as the store keeps them (15 digits).
        const std::string &got = back.GetReponse(k).m_text, &want = m.GetReponse(k).m_text;
        char* end = nullptr;
        const double x = std::strtod(want.c_str(), &end);
        // A text counts as a number only if strtod consumes it to the end: "12" does, "12a" and an
        // empty text do not and are compared as strings.
        const bool number = !want.empty() && end && *end == '\0';
        // The tolerance grows with the value: for x = 1000 it is about 1e-6, for x near 0 it is
        // 1e-9.
        if (number)
          EXPECT_NEAR(std::strtod(got.c_str(), nullptr), x, 1e-9 * (1 + std::fabs(x)))
              << id << " slot " << k;
        else
          EXPECT_EQ(got, want) << (single ? "single " : "field ") << id << " slot " << k;
      }
      EXPECT_EQ(back.GetSeed(), 100 + i);
    }
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids));
    EXPECT_EQ(ids, keyed);
  }
  // The web-interview runtime's table: the interviews as data-file blocks.
  {
    platform::odbc::Connection raw;
    platform::odbc::Error e;
    ASSERT_TRUE(raw.Open(connection, false, e)) << e.Text();
    ASSERT_TRUE(
        raw.Run("CREATE TABLE WebRuns (Seed INTEGER, IsCompleted INTEGER, InterviewType INTEGER, "
                "InterviewData BLOB)",
                {}, e))
        << e.Text();
    // Three rows with seeds 200 to 202: the first unfinished, the second finished, the third
    // finished flag 0 and type -1, so that the store has one row to leave out.
    for (int i = 0; i < 3; ++i) {
      CMasqueSaisie m(q.get());
      invtest::FillRandom(m, rng, 200 + i);
      std::string bytes;
      ASSERT_TRUE(m.SaveToFile(bytes));
      ASSERT_TRUE(raw.Run(
          "INSERT INTO WebRuns VALUES (?, ?, ?, ?)",
          {platform::jet::Value::Long(200 + i), platform::jet::Value::Long(i % 2),
           platform::jet::Value::Long(i == 2 ? -1 : 0),
           platform::jet::Value::Bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))},
          e))
          << e.Text();
    }
  }
  d.SetWebInterviewSource(connection, "WebRuns");
  auto web = d.CreateStructure();
  ASSERT_NE(dynamic_cast<nuvratools::CDBStructureWebInterview*>(web.get()), nullptr);
  // Opening with false asks for write access, which this store refuses with a message; the same
  // object can still be opened for reading afterwards.
  EXPECT_FALSE(web->Open(false));
  EXPECT_FALSE(web->GetLastError().empty());
  ASSERT_TRUE(web->Open(true)) << web->GetLastError();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  ASSERT_TRUE(web->GetInterviewIds(ids, seeds, agents, done)) << web->GetLastError();
  EXPECT_EQ(ids, (std::vector<std::int32_t>{200, 201}));  // a negative type is no interview
  EXPECT_EQ(done, (std::vector<std::uint8_t>{0, 1}));
  CMasqueSaisie back(q.get());
  // The ids of this store are the seeds of the table, so 201 names the second row.
  ASSERT_TRUE(web->ReadMasque(back, 201, false)) << web->GetLastError();
  EXPECT_GT(back.GetNbreReponse(), 0);
  EXPECT_FALSE(web->ReadMasque(back, 202, false));
  // rfind with position 0 matches at the start of the text only, which makes it a prefix test:
  // what follows the parenthesis may vary.
  EXPECT_EQ(web->GetLastError().rfind("Database error while reading interview data (", 0), 0u)
      << web->GetLastError();
  std::int32_t id = 0;
  EXPECT_FALSE(web->WriteMasque(*q, back, id, 1, 1, true, false));
}
