// The interactive verification run over the sample's fieldwork: a whole
// run lists the rows the batch run reports, stopping at failed asserts
// meets them one by one, a step never leaves its interview, restart, reset
// and navigation follow the list, a selection that fails says why, and the
// export's two tab files read back with Python's csv.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/Verification.h"
#include "tools/edits/VerificationSession.h"

using namespace nuvratools;

namespace {

const char kScript[] = "' ages\r\nAssert $$AGE$$ < 40, \"young\"\r\nAssert 1 = 1, \"always\"\r\n";

// Declaration order matters: folder comes first because path's initializer uses it, and survey
// comes before source, which is given its address. Destruction goes the other way, so source goes
// before survey and the folder goes last.
struct SFixture {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("cafe.qes");
  CQuestionnaire survey;
  std::vector<std::int32_t> ids;
  std::unique_ptr<CToolsData> source;
  SVerificationRun batch;

  // gtest's ASSERT_ macros return from the function and cannot be used in a constructor, so the
  // setup has EXPECT_ only: after a failed step the later ones and the test body still run.
  SFixture() {
    auto q = nuvsample::MakeCoffeeSurvey();
    EXPECT_TRUE(q->SaveToQesFormat(path));
    nuvsample::SFieldwork work;
    EXPECT_TRUE(nuvsample::RunFieldwork(path, 40, work)) << work.error;
    EXPECT_TRUE(survey.Read(path));
    survey.PreparerSaisie();
    CDBStructure store(path);
    // The ids are read back from the store instead of assumed, in the order that session positions
    // are later checked against.
    EXPECT_TRUE(store.Open(true) && store.GetInterviewIds(ids));
    source = std::make_unique<CToolsData>(&survey, path, 0);
    const std::string script = folder.File("checks.nvs");
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the batch reads it. Binary mode keeps each CR LF as it is in kScript.
    std::ofstream(script, std::ios::binary) << kScript;
    // At least one interview must fail, otherwise the tests would compare empty lists with empty
    // lists.
    EXPECT_GE(RunVerificationScript(*source, script, ids, folder.File("report.txt"), batch), 1);
  }
};

// The batch's failing interviews of the assert on `line`.
std::vector<std::int32_t> BatchFailures(const SVerificationRun& run, int line) {
  // The map's key is not the line, so the records are searched one by one for theirs.
  for (const auto& [start, record] : run.asserts)
    if (record.line == line) return record.failingInterviews;
  // A line with no record gives an empty list, not an error.
  return {};
}

}  // namespace

TEST(VerificationSession, AWholeRunShowsTheBatchRows) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  // With false the run goes past failed asserts, so one call reaches the end of the list.
  ASSERT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kFinished) << error;
  EXPECT_TRUE(session.Finished());
  std::vector<std::int32_t> failing;
  for (const SFailureRow& row : session.Failures()) {
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(row.message, "young");
    // A row's position is the 0-based index in the interview list: position 4 must carry the id
    // ids[4].
    EXPECT_EQ(f.ids[static_cast<std::size_t>(row.position)], row.interview);
    failing.push_back(row.interview);
  }
  // Vector equality also checks order and repeats, so an interview listed twice or out of turn
  // fails here.
  EXPECT_EQ(failing, BatchFailures(f.batch, 2));
  EXPECT_EQ(session.AssertsRun(), f.batch.assertsRun);
  EXPECT_EQ(session.AssertsFailed(), f.batch.assertsFailed);
  ASSERT_EQ(session.Asserts().size(), f.batch.asserts.size());
  // By line: the batch reads the file's CR LF, the editor's text has LF only.
  std::map<int, SAssertRecord> byLine;
  for (const auto& [start, record] : f.batch.asserts) byLine[record.line] = record;
  for (const auto& [start, record] : session.Asserts()) {
    // Checked before at(), which would throw on a line the batch does not have. With the equal
    // sizes asserted above, this matches the two sets of asserts.
    ASSERT_EQ(byLine.count(record.line), 1u) << record.line;
    const SAssertRecord& b = byLine.at(record.line);
    EXPECT_EQ(record.line, b.line);
    EXPECT_EQ(record.runCount, b.runCount);
    EXPECT_EQ(record.failedCount, b.failedCount);
  }
  // Run again after the end: it starts over, with the same rows.
  ASSERT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kFinished) << error;
  // Rows kept from the first run would make this count twice as large.
  EXPECT_EQ(session.Failures().size(), failing.size());
}

TEST(VerificationSession, StoppingAtFailedAssertsMeetsThemOneByOne) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  const std::vector<std::int32_t> expected = BatchFailures(f.batch, 2);
  std::vector<std::int32_t> met;
  // Each failing interview takes one call and the end takes one more, so 3 failures need 4 calls.
  // The bound keeps a session that stops again and again on the same assert from hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    const auto stop = session.RunContinue(true, error);
    ASSERT_NE(stop, CVerificationSession::EStop::kError) << error;
    if (stop == CVerificationSession::EStop::kFinished) break;
    // At the stop the session still stands on the failing interview, so Position() gives its index
    // in the list.
    met.push_back(f.ids[static_cast<std::size_t>(session.Position())]);
    // The row is already in the list when the call returns: after the second stop there are two
    // rows.
    EXPECT_EQ(session.Failures().size(), met.size());
  }
  EXPECT_EQ(met, expected);
}

TEST(VerificationSession, StepRestartResetAndNavigation) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  // Positions count from 0, so this is the third interview.
  ASSERT_TRUE(session.Goto(2, error)) << error;
  // Steps go through the tokens of one interview, and stop at its end.
  int steps = 0;
  // A program counter equal to the token count means that the interview's script is at its end.
  // The step limit bounds the loop if the counter circles without getting there.
  while (session.ProgramCounter() < session.TokenCount() && steps < 1000) {
    const int before = session.ProgramCounter();
    ASSERT_TRUE(session.Step(error)) << error;
    EXPECT_NE(session.ProgramCounter(), before);
    EXPECT_EQ(session.Position(), 2);
    ++steps;
  }
  EXPECT_GT(steps, 2);
  // Two asserts for this one interview: going to position 2 ran nothing on the interviews before
  // it.
  EXPECT_EQ(session.AssertsRun(), 2);
  // A step at the end succeeds but changes nothing: it neither fails nor moves on to interview 3.
  ASSERT_TRUE(session.Step(error));
  EXPECT_EQ(session.ProgramCounter(), session.TokenCount());
  EXPECT_EQ(session.Position(), 2);
  // Restart: the same interview from its first token.
  ASSERT_TRUE(session.RestartInterview(error)) << error;
  EXPECT_EQ(session.ProgramCounter(), 0);
  EXPECT_EQ(session.Position(), 2);
  // Navigation within the list only.
  const struct {
    // In a list of 40 interviews, 0 and 39 are accepted, 40 and -1 refused.
    int position;
    bool ok;
  } moves[] = {{0, true}, {session.Count() - 1, true}, {session.Count(), false}, {-1, false}};
  for (const auto& m : moves) {
    EXPECT_EQ(session.Goto(m.position, error), m.ok) << m.position;
    if (m.ok) EXPECT_EQ(session.Position(), m.position);
  }
  // Reset: no result left, back on the first interview.
  ASSERT_TRUE(session.Reset(error)) << error;
  EXPECT_TRUE(session.Failures().empty());
  EXPECT_TRUE(session.Asserts().empty());
  // The last accepted move went to the end of the list, so 0 here comes from the reset.
  EXPECT_EQ(session.Position(), 0);
  EXPECT_EQ(session.ProgramCounter(), 0);
}

TEST(VerificationSession, ASelectionThatFailsSaysWhy) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  session.SetSelection(false, "$$NOSUCHQUESTION$$ = 1");
  // The script compiled, so the error comes from the selection, and it is the run that reports it.
  EXPECT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kError);
  EXPECT_NE(error, "");
  // This French text means "no detail": a message holding it would not be empty and still would
  // not give the reason.
  EXPECT_EQ(error.find("Aucun détail"), std::string::npos) << error;
  // Completes only: a list of its own, no longer than all.
  session.SetSelection(true, "");
  // Builds the list for the new selection without running the script, so that Count() can be read.
  ASSERT_TRUE(session.EnsureInterviewList(error)) << error;
  EXPECT_LE(session.Count(), static_cast<int>(f.ids.size()));
  // An empty list would pass the check above, so it is ruled out separately.
  EXPECT_GT(session.Count(), 0);
  std::string compileError;
  // The message goes to a string of its own, because error may still hold text from the failed
  // selection.
  EXPECT_FALSE(session.SetScript("Assert (1 = , \"x\"", compileError));
  EXPECT_NE(compileError, "");
}

TEST(VerificationSession, TheExportsTwoTabFilesReadBackWithPythonsCsv) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  ASSERT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kFinished) << error;
  const std::string path = f.folder.File("asserts.txt");
  ASSERT_TRUE(session.Export(path, error)) << error;
  EXPECT_EQ(CVerificationSession::SummaryPath(path), f.folder.File("asserts-Summary.txt"));
  // Only a dot in the file name starts an extension. The one in the folder a.b does not count, so
  // the suffix goes at the end.
  EXPECT_EQ(CVerificationSession::SummaryPath("/a.b/c"), "/a.b/c-Summary");
  const std::string out = f.folder.File("rows.txt"), py = f.folder.File("rows.py");
  // The Python script reads the two files named first and writes each row to the third with |
  // between its fields, then -- after each file. newline='' leaves the line ends to the csv
  // module.
  std::ofstream(py)
      << "import csv, sys\n"
         "with open(sys.argv[3], 'w') as o:\n"
         "  for name in sys.argv[1:3]:\n"
         "    for row in csv.reader(open(name, newline='', encoding='cp1252'), delimiter='\\t'):\n"
         "      o.write('|'.join(row) + '\\n')\n"
         "    o.write('--\\n')\n";
  // Needs a python3 that the shell can find. An exception in the script, such as a file that
  // cannot be opened, gives an exit code other than 0.
  ASSERT_EQ(std::system(("python3 '" + py + "' '" + path + "' '" +
                         CVerificationSession::SummaryPath(path) + "' '" + out + "'")
                            .c_str()),
            0);
  std::string expected;
  // The file counts positions from 1: a row at position 4 for interview 17 reads back as
  // 5|17|2|young. There is no header row in either file.
  for (const SFailureRow& row : session.Failures())
    expected +=
        std::to_string(row.position + 1) + "|" + std::to_string(row.interview) + "|2|young\n";
  expected += "--\n";
  for (const auto& [start, record] : session.Asserts())
    expected += std::to_string(record.line) + "|" + std::to_string(record.runCount) + "|" +
                std::to_string(record.failedCount) + "|" + record.message + "\n";
  expected += "--\n";
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), expected);
  // The folders no/such do not exist, and the export has to report that instead of claiming
  // success.
  EXPECT_FALSE(session.Export(f.folder.File("no/such/asserts.txt"), error));
}

// A stop asked while the run pumps the window messages ends it after its
// token; the next run goes on from there to the batch's rows.
TEST(VerificationSession, AStopAskedWhileRunningEndsItAndTheRunGoesOn) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  int pumps = 0;
  // The callback stays set for the second run too, but the count passes 3 only once, so that run
  // is not stopped.
  session.SetPump([&] {
    if (++pumps == 3) session.RequestStop();
  });
  ASSERT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kStopped) << error;
  // No further pump comes after the request: the run ends before it would pump a fourth time.
  EXPECT_EQ(pumps, 3);
  EXPECT_FALSE(session.Finished());
  // The stop must fall before the last interview, so that the next run still has interviews to go
  // through.
  EXPECT_LT(session.Position() + 1, session.Count());
  ASSERT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kFinished) << error;
  std::vector<std::int32_t> failing;
  for (const SFailureRow& row : session.Failures()) failing.push_back(row.interview);
  EXPECT_EQ(failing, BatchFailures(f.batch, 2));
  // Equal counts show that the stopped interview was neither begun again nor left half run; either
  // would change the number of asserts.
  EXPECT_EQ(session.AssertsRun(), f.batch.assertsRun);
}

TEST(VerificationSession, ConsoleLinesReadAndSetTheStoppedInterviewsValues) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error, out;
  // The value goes through a script variable, so that the console lines below have something to
  // read and to assign.
  ASSERT_TRUE(session.SetScript("Dim age = $$AGE$$\r\nAssert age < 40, \"young\"\r\n", error))
      << error;
  // Nothing is read yet: no interview to evaluate on.
  EXPECT_EQ(session.EvaluateLine("1 + 1", out), CVerificationSession::EConsole::kNoInterview);
  // Dim runs before the assert, so age is set when the session stops on a failure.
  ASSERT_EQ(session.RunContinue(true, error), CVerificationSession::EStop::kFailedAssert) << error;
  ASSERT_EQ(session.EvaluateLine("age", out), CVerificationSession::EConsole::kDone);
  const int age = std::stoi(out);
  EXPECT_GE(age, 40);
  using E = CVerificationSession::EConsole;
  // The lines run in order on the same stopped interview and share its variables. With an age of
  // 47 the first gives 0, the assignment prints nothing, and the next line gives 7. The names also
  // match whatever their case, as AGE finds age.
  struct Case {
    const char* line;
    E kind;
    // Compared for kDone only; for a compile error the output just has to hold some message.
    std::string out;
  } cases[] = {{"$$AGE$$ - AGE", E::kDone, "0"},
               {"age = age - 40", E::kDone, ""},
               {"age", E::kDone, std::to_string(age - 40)},
               {"age *", E::kCompileError, ""},
               {"unknown + 1", E::kCompileError, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(session.EvaluateLine(c.line, out), c.kind) << c.line;
    if (c.kind == E::kDone)
      EXPECT_EQ(out, c.out) << c.line;
    else
      EXPECT_FALSE(out.empty()) << c.line;
  }
}

TEST(VerificationSession, ReducedDataMeetsTheBatchFailuresWithTheScriptsQuestionsOnly) {
  SFixture f;
  CVerificationSession session(*f.source);
  std::string error;
  // Set before SetScript, since the questions to keep come from the script.
  session.SetReducedData(true);
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  // kScript names AGE alone, so one question is left.
  EXPECT_EQ(session.Working()->GetNbreQuestion(), 1);
  ASSERT_EQ(session.RunContinue(false, error), CVerificationSession::EStop::kFinished) << error;
  std::vector<std::int32_t> failing;
  for (const SFailureRow& row : session.Failures()) failing.push_back(row.interview);
  EXPECT_EQ(failing, BatchFailures(f.batch, 2));
  // Off again: the full questionnaire.
  session.SetReducedData(false);
  ASSERT_TRUE(session.SetScript(kScript, error)) << error;
  // The same address, not just an equal questionnaire: without reduction the session works on the
  // caller's own object.
  EXPECT_EQ(session.Working(), &f.survey);
}
