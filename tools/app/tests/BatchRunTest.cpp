#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/app/BatchVerbs.h"

using namespace nuvratools;

namespace {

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
    auto db = platform::jet::Database::Create(survey);
    db.Execute("CREATE TABLE T (A LONG)");
    db.Execute("INSERT INTO T VALUES (7)");
  }
  std::string messages;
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
      {"verb not yet available", garbage, {"runedits"}, "not available"},
      {"refused date", garbage, {"compact", "after:someday"}, "after"},
  };
  for (const auto& c : cases) {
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
