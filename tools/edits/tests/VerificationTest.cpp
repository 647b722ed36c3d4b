// Verification scripts over the sample's fieldwork: the report lists exactly
// the interviews an outside look at the answers finds, under their assert
// lines; a script error still writes the results so far; errors come back
// as their codes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <type_traits>

#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/Verification.h"

using namespace nuvratools;

namespace {

// Replaces what the file held, and closes it before returning, so a run can read it at once.
// Binary mode matters for the UTF-16 scripts and for the line ends.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Binary, so that the CR LF of a report can be compared byte for byte. A file that cannot be
// opened reads as an empty string, which the comparisons then show.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 16-bit result read 40,000 failing interviews as an error code.
static_assert(
    std::is_same_v<decltype(RunVerificationScript(std::declval<const CToolsData&>(), "", {}, "",
                                                  std::declval<SVerificationRun&>())),
                   std::int32_t>);

}  // namespace

TEST(Verification, ReportListsTheFailingInterviews) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  auto q = nuvsample::MakeCoffeeSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path));
  nuvsample::SFieldwork fieldwork;
  ASSERT_TRUE(nuvsample::RunFieldwork(path, 120, fieldwork)) << fieldwork.error;
  CQuestionnaire survey;
  ASSERT_TRUE(survey.Read(path));
  survey.PreparerSaisie();
  std::vector<std::int32_t> ids;
  std::vector<std::int32_t> heavy;
  // The oracle: interviews whose cups answer is 8 or more, or missing (a
  // comparison with no value does not hold).
  {
    // The block closes this store before the run opens the data through its own source.
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(true));
    ASSERT_TRUE(store.GetInterviewIds(ids));
    const int cups = survey.FindQuestionByShortcut("TASSES");
    for (std::int32_t id : ids) {
      // A new object for each interview, so that no answer can carry over from the one before.
      CMasqueSaisie e(&survey);
      ASSERT_TRUE(store.ReadMasque(e, id, false));
      // Starts as false, so an interview with no answer to the question lands in heavy: "7" holds,
      // while "8" and a missing answer do not.
      bool holds = false;
      for (int s = 0; s < e.GetNbreReponse(); ++s)
        if (e.GetReponse(s).GetQuestionIndex() == cups && !e.GetReponse(s).m_text.empty())
          holds = std::stod(e.GetReponse(s).m_text) < 8;
      if (!holds) heavy.push_back(id);
    }
  }
  // Some interviews must fail and some must pass; otherwise a run that lists all of them, or none,
  // could look right.
  ASSERT_FALSE(heavy.empty());
  ASSERT_LT(heavy.size(), ids.size());
  const std::string script = folder.File("check.nvs"), report = folder.File("report.txt");
  Write(script, "Assert 1 = 1, \"always\"\nAssert $$TASSES$$ < 8, \"heavy\"\n");
  CToolsData source(&survey, path, 0);
  SVerificationRun run;
  const std::int32_t result = RunVerificationScript(source, script, ids, report, run);
  // The result is the number of failing interviews, not of asserts run.
  EXPECT_EQ(result, static_cast<std::int32_t>(heavy.size())) << run.error;
  std::string expected = "Asserts run: " + std::to_string(2 * ids.size()) +
                         "\r\nAsserts failed: " + std::to_string(heavy.size()) +
                         "\r\nInterviews run: " + std::to_string(ids.size()) +
                         "\r\nInterviews failed: " + std::to_string(heavy.size()) +
                         "\r\n\r\n*** Line 2: " + std::to_string(heavy.size()) + " failed\r\n";
  // heavy was filled in the order of ids, and the report must list the interviews in that same
  // order.
  for (std::int32_t id : heavy) expected += "   Interview " + std::to_string(id) + "\r\n";
  EXPECT_EQ(Read(report), expected);
}

// Each way a run cannot finish gives its code; a script error on an
// interview keeps what was counted before it and names the interview.
TEST(Verification, RunsThatCannotFinish) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  auto q = nuvsample::MakeCoffeeSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path));
  nuvsample::SFieldwork fieldwork;
  ASSERT_TRUE(nuvsample::RunFieldwork(path, 10, fieldwork)) << fieldwork.error;
  CQuestionnaire survey;
  ASSERT_TRUE(survey.Read(path));
  survey.PreparerSaisie();
  std::vector<std::int32_t> ids;
  {
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(true));
    ASSERT_TRUE(store.GetInterviewIds(ids));
  }
  // With a second interview in the list, the counts checked at the end also show that the run
  // stopped at the first.
  ASSERT_GE(ids.size(), 2u);
  const std::string good = folder.File("good.nvs"), bad = folder.File("bad.nvs"),
                    looping = folder.File("loop.nvs");
  Write(good, "Assert 1 = 1, \"always\"\n");
  Write(bad, "Assert (1 = , \"broken\"\n");
  // The first line fails and is counted, then While 1 has no end of its own: the run has to break
  // it off and return a script error.
  Write(looping, "Assert 1 = 2, \"first\"\nDim n = 0\nWhile 1\nn = n + 1\nEndWhile\n");
  const std::string report = folder.File("report.txt");
  CToolsData source(&survey, path, 0);
  // Same survey, but in a folder that does not exist, so the script compiles and only opening the
  // store fails.
  CToolsData missing(&survey, folder.File("none/cafe.qes"), 0);
  // Each row but the last spoils one thing and leaves the rest good, so the code returned can come
  // only from that. The unknown interview follows a valid one, so its read fails in the middle of
  // a run.
  const struct {
    const char* name;
    const CToolsData* source;
    std::string script, report;
    std::vector<std::int32_t> ids;
    std::int32_t result;
  } cases[] = {
      {"unreadable script", &source, folder.File("nope.nvs"), report, ids,
       kVerificationScriptUnreadable},
      {"report not writable", &source, good, folder.File("no/dir/report.txt"), ids,
       kVerificationReportFailed},
      {"compile error", &source, bad, report, ids, kVerificationCompileFailed},
      {"store missing", &missing, good, report, ids, kVerificationStoreFailed},
      {"unknown interview", &source, good, report, {ids[0], 999999}, kVerificationReadFailed},
      {"script error", &source, looping, report, ids, kVerificationScriptError},
      {"all good", &source, good, report, ids, 0},
  };
  for (const auto& c : cases) {
    // A new result object for each case, so no count or error is left from the one before.
    SVerificationRun run;
    EXPECT_EQ(RunVerificationScript(*c.source, c.script, c.ids, c.report, run), c.result) << c.name;
  }
  SVerificationRun run;
  // Run once more because the cases share one report file, and the last of them has overwritten
  // what this script wrote.
  ASSERT_EQ(RunVerificationScript(source, looping, ids, report, run), kVerificationScriptError);
  EXPECT_EQ(run.errorInterview, ids[0]);
  const std::string text = Read(report);
  // One assert in all: the failure before the loop is kept, and the second interview is not
  // started.
  EXPECT_NE(text.find("Asserts run: 1\r\nAsserts failed: 1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("*** Line 1: 1 failed\r\n   Interview " + std::to_string(ids[0]) + "\r\n"),
            std::string::npos)
      << text;
  // Besides its failed assert, the report names the interview on which the script broke off.
  EXPECT_NE(text.find("on interview " + std::to_string(ids[0])), std::string::npos) << text;
}

// A script whose messages hold ’, œ and € reads to the same report from each
// encoding a file may come in, and on reduced data; a syntax error names its
// line and column in French, in the report too.
TEST(Verification, EveryEncodingAndReducedDataGiveTheSameReport) {
  namespace enc = platform::encoding;
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  auto q = nuvsample::MakeCoffeeSurvey();
  ASSERT_TRUE(q->SaveToQesFormat(path));
  nuvsample::SFieldwork fieldwork;
  ASSERT_TRUE(nuvsample::RunFieldwork(path, 60, fieldwork)) << fieldwork.error;
  CQuestionnaire survey;
  ASSERT_TRUE(survey.Read(path));
  survey.PreparerSaisie();
  std::vector<std::int32_t> ids;
  {
    CDBStructure store(path);
    ASSERT_TRUE(store.Open(true) && store.GetInterviewIds(ids));
  }
  CToolsData source(&survey, path, 0);
  // Both lines hold characters outside ASCII, so a wrongly detected encoding would damage the text
  // of the script.
  const std::string utf8 =
      "Assert $$TASSES$$ < 8, \"l’œil : trop de tasses\"\r\n"
      "Assert $$TASSES$$ >= 1, \"une tasse à 1 € au moins\"\r\n";
  std::string ansi;
  // ’, œ and € exist in Windows-1252 but not in ISO 8859-1, so a reader that takes the one for the
  // other would be wrong on them.
  ASSERT_TRUE(enc::Utf8ToAnsi(utf8, ansi));
  std::string be = enc::Utf8ToUtf16le(utf8);
  // Swapping the two bytes of each unit turns little-endian into big-endian: A goes from 41 00 to
  // 00 41.
  for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
  const std::string report = folder.File("report.txt"), script = folder.File("check.nvs");
  Write(script, utf8);
  SVerificationRun reference;
  // UTF-8 without a mark, on the full questionnaire, is the run that the cases below must match.
  const std::int32_t failing = RunVerificationScript(source, script, ids, report, reference);
  ASSERT_GT(failing, 0) << reference.error;
  const std::string expected = Read(report);
  // The marks are plain literals, which works because they have no zero byte; the zero bytes of
  // UTF-16 text are inside std::string values, which keep them. The LF case also leaves out the
  // final line end, and its line numbers stay the same.
  const struct {
    const char* name;
    std::string bytes;
    bool reduced;
  } cases[] = {{"UTF-16 LE with its mark", "\xFF\xFE" + enc::Utf8ToUtf16le(utf8), false},
               {"UTF-16 BE with its mark", "\xFE\xFF" + be, false},
               {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, false},
               {"UTF-8 with LF alone", "Assert $$TASSES$$ < 8, \"l’œil : trop de tasses\"\n"
                                       "Assert $$TASSES$$ >= 1, \"une tasse à 1 € au moins\"", false},
               {"Windows-1252", ansi, false},
               {"reduced data", utf8, true},
               {"UTF-16 on reduced data", "\xFF\xFE" + enc::Utf8ToUtf16le(utf8), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path each time, so only the bytes differ between the runs.
    Write(script, c.bytes);
    SVerificationRun run;
    EXPECT_EQ(RunVerificationScript(source, script, ids, report, run, c.reduced), failing) << run.error;
    EXPECT_EQ(Read(report), expected);
  }
  Write(script, "Assert 1 = 1, \"œuvre\"\r\nAssert (1 = , \"cassé\"\r\n");
  SVerificationRun run;
  EXPECT_EQ(RunVerificationScript(source, script, ids, report, run), kVerificationCompileFailed);
  EXPECT_NE(run.error.find("ligne 2, colonne "), std::string::npos) << run.error;
  // When the script does not compile, the report is the error message alone, with no counts.
  EXPECT_EQ(Read(report), run.error + "\r\n");
}

// Reduced data over a survey of 5,000 questions: the script's three
// questions read alone give the report the whole questionnaire gives.
TEST(Verification, ReducedDataOnFiveThousandQuestionsGivesTheSameReport) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("wide.qes");
  constexpr int kQuestions = 5000, kInterviews = 40;
  CQuestionnaire survey;
  survey.AddLanguage(std::make_unique<CLanguage>(1036, true));
  survey.SetCurrentLanguage(1036);
  survey.SetNewestFileVersion();
  // Code, shortcut and caption all come from i, so question code 17 below is $$N17$$ in the
  // script.
  for (int i = 1; i <= kQuestions; ++i) {
    const std::string shortcut = "N" + std::to_string(i);
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, shortcut);
    question->SetCodeQuestion(i);
    question->SetLevel(1);
    question->SetLongCaption(1036, shortcut);
    survey.AddQuestion(std::move(question));
  }
  std::vector<std::int32_t> ids;
  {
    CDBStructure db(path);
    // The order counts: the database is created, then the questionnaire saved, then the response
    // tables checked, then the store opened for writing. && stops at the first failure, so
    // GetLastError() speaks of that step.
    ASSERT_TRUE(db.CreateDatabase(survey.GetFileVersion()) && db.DoSaveQuestionnaire(survey) &&
                db.VerifyResponseStructure(survey) && db.Open(false))
        << db.GetLastError();
    survey.PreparerSaisie();
    for (int n = 1; n <= kInterviews; ++n) {
      CMasqueSaisie e(&survey);
      e.Creer(n, 0, false);
      // The three questions the script names, near the start, in the middle and near the end of
      // the survey; the other 4,997 stay unanswered.
      for (const int question : {17, 2500, 4999}) {
        // Skips N17 for n = 1, 10, 19 and so on, N2500 for n = 2, 11, 20, and N4999 for n = 5, 14,
        // 23, so an interview lacks at most one of them.
        if ((n + question) % 9 == 0) continue;  // left unanswered now and then
        CMasqueSaisie::ErrorPtr refused;
        const int slot = e.TrouverCodeQuestion(question, 2, -1);
        ASSERT_GE(slot, 0);
        // Values run from 0 to 10. For n = 3 they are 7, 9 and 4: 7 is not below 6 and 9 + 4 is
        // above 12, so both asserts fail. For n = 4 they are 2, 1 and 9, and both hold.
        ASSERT_TRUE(e.StockerReponseNumerique(slot, std::to_string((n * question) % 11), false, refused));
      }
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(survey, e, id, n, 1, true, false)) << db.GetLastError();
      // The store gives the id, and the report is built on these ids, not on n.
      ids.push_back(id);
    }
  }
  const std::string script = folder.File("wide.nvs"), report = folder.File("report.txt");
  Write(script, "Assert $$N17$$ < 6, \"N17\"\r\nAssert $$N2500$$ + $$N4999$$ <= 12, \"sum\"\r\n");
  CToolsData source(&survey, path, 0);
  SVerificationRun whole, reduced;
  const std::int32_t failing = RunVerificationScript(source, script, ids, report, whole);
  // Failures and passes are both needed, or two equal reports would show little.
  ASSERT_GT(failing, 0) << whole.error;
  ASSERT_LT(failing, kInterviews);
  const std::string expected = Read(report);
  // Only the last argument differs from the run above, so a difference could come only from
  // reading fewer questions.
  EXPECT_EQ(RunVerificationScript(source, script, ids, report, reduced, true), failing) << reduced.error;
  EXPECT_EQ(Read(report), expected);
}
