/*
 * Runs batch verbs inside the test process, handing RunBatchCommand a full command line and the
 * standard operations, then checks the outcome, the printed text and the survey file left on disk.
 * The failure table pairs each command line with a fragment its message must contain. Two tests go
 * below that entry point: one calls the openSurvey operation directly, the other follows switches
 * through ParseBatchArguments into SavOptionsOf. Surveys live in a temporary folder made by each
 * test that needs one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/app/BatchVerbs.h"

using namespace nuvratools;

namespace {

// The program name and survey path go in front, so callers pass just the verb and its switches.
// messages is replaced with the printed text whether the verb succeeds or fails.
SBatchOutcome RunVerb(const std::string& survey, std::initializer_list<const char*> rest,
                      std::string& messages) {
  std::vector<std::string> argv{"NuvraTools", survey};
  for (const char* r : rest) argv.emplace_back(r);
  std::ostringstream out;
  const auto outcome = RunBatchCommand(argv, StandardBatchOperations(), out);
  messages = out.str();
  return outcome;
}

}  // namespace

TEST(BatchRun, CompactRewritesTheSurveyAndKeepsItsRows) {
  nuvtest::CTempFolder dir;
  const std::string survey = dir.File("survey.qes");
  {
    // The inner block destroys this handle before the verb rewrites the same file.
    auto db = platform::jet::Database::Create(survey);
    db.Execute("CREATE TABLE T (A LONG)");
    db.Execute("INSERT INTO T VALUES (7)");
  }
  std::string messages;
  // The verb has a leading dash here and none in the failure table, so both spellings are
  // exercised.
  const auto outcome = RunVerb(survey, {"-compact"}, messages);
  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.exitCode, 0) << messages;
  auto db = platform::jet::Database::Open(survey, true);
  auto rs = db.OpenRecordset("SELECT A FROM T");
  EXPECT_EQ(rs.GetField(0).ToLong(0), 7);
}

TEST(BatchRun, FailuresExitNonZeroWithOneLineNamingThem) {
  nuvtest::CTempFolder dir;
  const std::string garbage = dir.File("broken.qes");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a verb reads it.
  std::ofstream(garbage) << "not a survey";
  struct {
    const char* name;
    std::string survey;
    std::vector<const char*> args;
    const char* text;
  } cases[] = {
      {"compact of a missing file", dir.File("none.qes"), {"compact"}, "compact:"},
      {"compact of a file that is no database", garbage, {"compact"}, "compact:"},
      {"importsav without datafile", dir.File("new.qes"), {"importsav"}, "datafile"},
      {"importado without datafile", dir.File("new.qes"), {"importado"}, "datafile"},
      {"importsav of a missing file",
       dir.File("new.qes"),
       {"importsav", "datafile:/nonexistent/x.sav"},
       "importsav:"},
      {"stackedexport of a file that is no database", garbage, {"stackedexport"}, "stackedexport:"},
      {"refused date", garbage, {"compact", "after:someday"}, "after"},
  };
  for (const auto& c : cases) {
    // RunVerb takes an initializer_list, which cannot be made from a case's vector, so the command
    // line is assembled again here.
    std::vector<std::string> argv{"NuvraTools", c.survey};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::ostringstream out;
    const auto outcome = RunBatchCommand(argv, StandardBatchOperations(), out);
    EXPECT_TRUE(outcome.handled) << c.name;
    EXPECT_NE(ProcessExitStatus(outcome.exitCode), 0) << c.name;
    EXPECT_NE(out.str().find(c.text), std::string::npos) << c.name << ": " << out.str();
  }
}

TEST(BatchRun, AnUnreadableQuestionnaireIsNotOpened) {
  nuvtest::CTempFolder dir;
  const std::string garbage = dir.File("broken.qes");
  std::ofstream(garbage) << "not a survey";
  CBatchParameters params;
  std::string error;
  EXPECT_EQ(StandardBatchOperations().openSurvey(garbage, params, error), nullptr);
  EXPECT_NE(error.find("questionnaire"), std::string::npos) << error;
}

TEST(BatchRun, SavExportOptionsFollowTheSwitches) {
  struct {
    std::vector<std::string> args;
    // loopPrefix is the expected preventReindexing: prefixloopitems and preventreindexing both set
    // it, and both set keepUnderscores too, while prefixLoopItems stays false in every row.
    bool keepUnderscores, loopPrefix;
    std::int16_t nonResponse;
    int openWidth;
  } cases[] = {
      {{}, false, false, 1, 1024},
      {{"prefixloopitems"}, true, true, 1, 1024},
      {{"preventreindexing"}, true, true, 1, 1024},
      {{"keepunderscores"}, true, false, 1, 1024},
      {{"exportdkasnormal", "opensize:200"}, false, false, 0, 200},
  };
  for (const auto& c : cases) {
    CBatchParameters p;
    std::ostringstream messages;
    std::string error;
    // The parser's list starts at the verb, without the program name and survey path
    // RunBatchCommand expects.
    std::vector<std::string> args{"exportsav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_TRUE(ParseBatchArguments(args, p, messages, error)) << error;
    const SSavExportOptions o = SavOptionsOf(p);
    const std::string name = c.args.empty() ? "none" : c.args[0];
    EXPECT_EQ(o.keepUnderscores, c.keepUnderscores) << name;
    EXPECT_EQ(o.preventReindexing, c.loopPrefix) << name;
    EXPECT_FALSE(o.prefixLoopItems) << name;
    EXPECT_EQ(o.nonResponseCoding, c.nonResponse) << name;
    EXPECT_EQ(o.defaultOpenWidth, c.openWidth) << name;
    EXPECT_TRUE(o.useEntryCodes && o.silent && o.separator == "_" && o.numericNonResponse == -1.0) << name;
    EXPECT_EQ(o.language, 1036u) << name;
  }
}
