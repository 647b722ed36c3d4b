// The tools' data source: copies, source kinds, the stores it makes and
// the name helpers.
#include <gtest/gtest.h>

#include "nuvcmn/Encryption.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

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
  CToolsData b(&q, a);
  EXPECT_EQ(b.GetSourceType(), 3);
  EXPECT_EQ(b.GetSurveyId(), 7);
  EXPECT_EQ(b.m_carriedValue, 9);
  EXPECT_EQ(b.GetExchangeFile(), 0);
  EXPECT_TRUE(b.GetWebInterviewTable().empty());
  EXPECT_FALSE(b.GetFirstKey());
  EXPECT_EQ(a.GetDataDatabaseName(), "Nuvra0007Data");
  CToolsData c(&q, "/x/s.qes", 0);
  c.SetConnectionSource("dsn", 123456, false);
  EXPECT_EQ(c.GetDataDatabaseName(), "Nuvra123456Data");
  EXPECT_EQ(c.GetFieldName(5, 1), "Q5_1");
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
  EXPECT_FALSE(d.SetSourceType(2));
  EXPECT_EQ(d.GetStorageMode(), 2);
  nuvratools::CInvertedDB db(dir + "/s.qes", 1);
  db.CreateFolder();
  db.WriteStoreHeader(0);
  d.UseInvertedDB(true);
  EXPECT_EQ(d.GetSourceType(), 2);
  EXPECT_EQ(d.GetStorageMode(), 1);
  auto s2 = d.CreateStructure();
  auto* inv = dynamic_cast<nuvratools::CDBStructureInverted*>(s2.get());
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->GetStorageMode(), 1);
  for (std::int16_t type : {1, 3, 4, 9}) {
    d.SetSourceType(type);
    std::string why;
    EXPECT_EQ(d.CreateStructure(&why), nullptr);
    EXPECT_FALSE(why.empty());
  }
  d.ResetInvertedDB();
  EXPECT_FALSE(platform::files::FileExists(db.GetMainPath()));
  d.ResetInvertedDB();  // a missing main file is the normal case
  platform::files::RemoveFolder(dir);
}
