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
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/dimensions/MdmDocument.h"
#include "tools/shell/BatchProcessor.h"

using namespace nuvratools;

// Runs the batch verbs in process on files built in a temporary folder and judges them by exit
// status, log file and what is left on disk. A four-interview survey is written and exported
// first, because the first import reads through the connection string that the export returns. The
// three runs share one log path but carry different pids, so a log line found later can be tied to
// its run. The last run uses a source built by hand, a loop inside a block, to reach the warning
// lines.
TEST(DimensionsBatch, ImportVerbsLogAndExit) {
  const std::string dir = platform::files::CreateTempFolder("dimbatch");
  auto q = invtest::MakeLoopSurvey();
  {
    CDBStructure db(dir + "/s.qes");
    ASSERT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) && db.VerifyResponseStructure(*q));
    ASSERT_TRUE(db.Open(false));
    // A fixed seed gives the same random answers at each run, so a failure can be reproduced.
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
  // Replaces `messages` with what the command printed, so the text shown by a failing check
  // belongs to the latest run alone.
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
  // The pattern starts at the tab after the line's first column, which is left unmatched; then
  // come the code, the pid and the text, closed by CR LF.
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
  // The exit status is held just to non-zero, while the exact code, -2, is looked for in the log
  // line.
  EXPECT_NE(pkd.exitCode, 0);
  EXPECT_FALSE(platform::files::FileExists(dir + "/pkd.qes"));
  ASSERT_TRUE(platform::files::ReadFile(log, lines));
  EXPECT_NE(lines.find("\t-2\trun8\t"), std::string::npos) << lines;
  EXPECT_NE(lines.find("cannot be created"), std::string::npos) << lines;
  EXPECT_NE(messages.find("cannot be created"), std::string::npos) << messages;

  // Each report is a line with its own code: a counter loop whose level the
  // source cannot give is left (-8) and could not be measured either (-6);
  // the import still succeeds.
  dimensions::SMdmDocument doc;
  doc.languages = {"FRA"};
  dimensions::SMdmField n, t, k, b;
  n.name = "N";
  n.dataType = dimensions::kMdmLong;
  t.name = "T";
  t.dataType = dimensions::kMdmText;
  k.kind = dimensions::kMdmLoop;
  k.name = "K";
  k.loopKind = 1;
  // The field is copied into its parent's list, so it must be filled before this assignment: T
  // before K takes it, K before B does.
  k.fields = {t};
  b.kind = dimensions::kMdmBlock;
  b.name = "B";
  b.fields = {k};
  doc.fields = {n, b};
  std::string why;
  ASSERT_TRUE(dimensions::SaveMdmDocument(doc, dir + "/k.mdd", why)) << why;
  // Names the metadata file alone. The INSERT and the import use this same string, so the row
  // written by the one is found by the other.
  const std::string connection = "Initial Catalog=" + dir + "/k.mdd";
  {
    // The scope closes the provider before the import opens the same source.
    dimensions::CDimensionsProvider provider;
    dimensions::SProviderError e;
    dimensions::SRecordset r;
    ASSERT_TRUE(provider.Open(connection, e)) << e.description;
    // One case: serial 3, N at 1, and text x for T in item C1 of loop K, reached through block B.
    // This is the single interview counted at the end.
    ASSERT_TRUE(provider.Execute("INSERT INTO vdata (RespondentSerial,N,B.K[{C1}].T) VALUES (3,1,'x')", r, e))
        << e.description;
  }
  SBatchOutcome warned = run({"NuvraTools", dir + "/k.qes", "importdimensions", "datafile:" + connection,
                              "respondentid:RespondentSerial", "logfile:" + log, "pid:run9"},
                             messages);
  EXPECT_EQ(warned.exitCode, 0) << messages;
  ASSERT_TRUE(platform::files::ReadFile(log, lines));
  EXPECT_NE(lines.find("\t-8\trun9\tNe peut pas lire le niveau 'K'!\r\n"), std::string::npos) << lines;
  // Matches the start of the message, up to the accented letter; the rest is free to vary.
  EXPECT_NE(lines.find("\t-6\trun9\tErreur de base de donn"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\t0\trun9\t1 interview(s) importée(s)\r\n"), std::string::npos) << lines;
  platform::files::RemoveFolder(dir);
}
