// The batch verbs importdimensions and importpkd through the batch
// processor's table: the new survey, the log lines and the exit status.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "InvertedFixture.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/app/BatchVerbs.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/shell/BatchProcessor.h"

using namespace nuvratools;

TEST(DimensionsBatch, ImportVerbsLogAndExit) {
  const std::string dir = platform::files::CreateTempFolder("dimbatch");
  auto q = invtest::MakeLoopSurvey();
  {
    CDBStructure db(dir + "/s.qes");
    ASSERT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) && db.VerifyResponseStructure(*q));
    ASSERT_TRUE(db.Open(false));
    std::mt19937 rng(9);
    for (int i = 0; i < 4; ++i) {
      CMasqueSaisie m(q.get());
      invtest::FillRandom(m, rng, i + 1);
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(*q, m, id, i + 1, 1, true, false)) << db.GetLastError();
    }
  }
  CToolsData data(q.get(), dir + "/s.qes", 0);
  dimensions::SDimensionsExportResult exported;
  ASSERT_TRUE(dimensions::ExportDimensions(dir + "/s.mdd", data, *q, true, exported)) << exported.message;
  const std::string log = dir + "/import.log";
  auto run = [&](std::vector<std::string> argv, std::string& messages) {
    std::ostringstream out;
    const SBatchOutcome outcome = RunBatchCommand(argv, StandardBatchOperations(), out);
    messages = out.str();
    return outcome;
  };
  std::string messages;
  SBatchOutcome ok = run({"NuvraTools", dir + "/new.qes", "importdimensions", "datafile:" + exported.connectionString,
                          "logfile:" + log, "pid:run7"},
                         messages);
  EXPECT_TRUE(ok.handled);
  EXPECT_EQ(ok.exitCode, 0) << messages;
  EXPECT_TRUE(platform::files::FileExists(dir + "/new.qes"));
  std::string lines;
  ASSERT_TRUE(platform::files::ReadFile(log, lines));
  EXPECT_NE(lines.find("\t0\trun7\t4 interview(s) importée(s)\r\n"), std::string::npos) << lines;
  // The cases went into the column-wise store beside the survey.
  std::int32_t cases = 0, mode = 0;
  ASSERT_TRUE(nuvratools::CInvertedDB::ReadStoreHeader(dir + "/new.qes", cases, mode));
  EXPECT_EQ(cases, 4);

  // importpkd names a data-source component that is not registered here.
  SBatchOutcome pkd =
      run({"NuvraTools", dir + "/pkd.qes", "importpkd", "datafile:" + dir + "/s.mdd", "logfile:" + log, "pid:run8"},
          messages);
  EXPECT_TRUE(pkd.handled);
  EXPECT_NE(pkd.exitCode, 0);
  EXPECT_FALSE(platform::files::FileExists(dir + "/pkd.qes"));
  ASSERT_TRUE(platform::files::ReadFile(log, lines));
  EXPECT_NE(lines.find("\t-2\trun8\t"), std::string::npos) << lines;
  EXPECT_NE(lines.find("cannot be created"), std::string::npos) << lines;
  EXPECT_NE(messages.find("cannot be created"), std::string::npos) << messages;
  platform::files::RemoveFolder(dir);
}
