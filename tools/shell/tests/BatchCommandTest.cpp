/*
 * Takes the batch command line from its words to the process exit status, without a real survey or
 * operation. The first tests give single words to ParseBatchArguments and look at the parameters,
 * the messages and the error. The later ones give a whole argv to RunBatchCommand with a table of
 * recording operations, then check what was opened, what was called and which exit code came out.
 * Dates, exit statuses and questions asked during a run have tests of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/shell/BatchProcessor.h"

using namespace nuvratools;

namespace {

// Records the verb and parameters each operation receives.
struct CRecordingTable {
  // Empty until an operation runs, so a test can tell "not called" from "called with default
  // parameters".
  std::optional<CBatchParameters> received;
  int calls = 0;
  bool surveyOpened = false;
  // These three are read when an operation or the opening runs, not when the table is built.
  bool openFails = false;
  bool operationFails = false;
  std::int32_t operationCode = 0;

  // The operations capture this object by address, so it must outlive the run. Without verbs the
  // table still has openSurvey, which lets a test show that a missing entry is found before the
  // survey is opened.
  CBatchOperations Table(bool withVerbs = true) {
    CBatchOperations ops;
    if (withVerbs) {
      for (int code = 1; code <= 41; ++code) {
        // Code 40 has no word, so it gets no operation; the verb test expects an empty word for
        // it.
        if (code == 40) continue;
        ops.verbs[code] = [this](CBatchContext& c, std::string& error) {
          // A copy, because the tests read the parameters after RunBatchCommand has returned.
          received = c.params;
          ++calls;
          // Set before the failure is decided, so an operation can fail and still leave its own
          // code, such as -5.
          c.exitCode = operationCode;
          if (operationFails) error = "it broke";
          return !operationFails;
        };
      }
    }
    ops.openSurvey = [this](const std::string&, const CBatchParameters&,
                            std::string& error) -> std::unique_ptr<IBatchSurvey> {
      // Noted before the failure, so surveyOpened means that opening was tried, not that it
      // succeeded.
      surveyOpened = true;
      if (openFails) {
        error = "the data source cannot be opened";
        return nullptr;
      }
      // A survey with nothing in it is enough: the recording operations do not touch the
      // questionnaire or the data.
      struct CNoSurvey : IBatchSurvey {
        CQuestionnaire* Questionnaire() override { return nullptr; }
        CToolsData* Data() override { return nullptr; }
      };
      return std::make_unique<CNoSurvey>();
    };
    return ops;
  }
};

// Puts the program and the survey path in front, since the batch words begin at the third entry.
std::vector<std::string> Line(std::initializer_list<const char*> rest) {
  std::vector<std::string> argv{"NuvraTools", "/data/survey.qes"};
  for (const char* r : rest) argv.emplace_back(r);
  return argv;
}

}  // namespace

TEST(BatchCommand, EveryVerbWordSelectsItsCode) {
  for (int code = 1; code <= 41; ++code) {
    if (code == 40) {
      EXPECT_STREQ(BatchVerbWord(code), "");
      continue;
    }
    const std::string word = BatchVerbWord(code);
    ASSERT_FALSE(word.empty()) << code;
    // A word must select the same code when bare, after a dash and after a slash.
    for (const std::string& written :
         {word, "-" + word, "/" + word, std::string(word).insert(0, "-").substr(0)}) {
      CBatchParameters p;
      std::ostringstream messages;
      std::string error;
      ASSERT_TRUE(ParseBatchArguments({written}, p, messages, error)) << written;
      EXPECT_EQ(p.verb, code) << written;
      // An unknown word does not fail the parse, it only leaves a message; silence is what shows
      // that the word was known.
      EXPECT_TRUE(messages.str().empty()) << written;
    }
    std::string upper = word;
    // std::toupper is undefined for a negative char, hence the step through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CBatchParameters p;
    std::ostringstream messages;
    std::string error;
    ASSERT_TRUE(ParseBatchArguments({upper}, p, messages, error));
    EXPECT_EQ(p.verb, code) << upper;
  }
}

// Pointers to members let one loop check every flag. Two words may share a slot, as
// preventreindexing and PrefixLoopItems do with loopPrefix, and noyes is the one that clears its
// slot instead of setting it.
TEST(BatchCommand, EveryFlagSetsItsSlot) {
  struct {
    const char* word;
    bool CBatchParameters::*slot;
    bool value;
  } cases[] = {
      {"singletable", &CBatchParameters::singletable, true},
      {"sourcesingletable", &CBatchParameters::sourcesingletable, true},
      {"delete", &CBatchParameters::deleteFlag, true},
      {"preserveid", &CBatchParameters::preserveid, true},
      {"completesonly", &CBatchParameters::completesonly, true},
      {"completes", &CBatchParameters::completes, true},
      {"incompletes", &CBatchParameters::incompletes, true},
      {"inverted", &CBatchParameters::inverted, true},
      {"detailed", &CBatchParameters::detailed, true},
      {"generate", &CBatchParameters::generate, true},
      {"groupdk", &CBatchParameters::groupdk, true},
      {"noscaled", &CBatchParameters::noscaled, true},
      {"nohide", &CBatchParameters::nohide, true},
      {"unicode", &CBatchParameters::unicode, true},
      {"alwayspoint", &CBatchParameters::alwayspoint, true},
      {"preventreindexing", &CBatchParameters::loopPrefix, true},
      {"PrefixLoopItems", &CBatchParameters::loopPrefix, true},
      {"keepunderscores", &CBatchParameters::keepunderscores, true},
      {"exportdkasnormal", &CBatchParameters::exportdkasnormal, true},
      {"forceonerror", &CBatchParameters::forceonerror, true},
      {"-exitonerror", &CBatchParameters::exitonerror, true},
      {"/multipleasbinary", &CBatchParameters::multipleasbinary, true},
      {"semiopen", &CBatchParameters::semiopen, true},
      {"repeatmultipleseparator", &CBatchParameters::repeatmultipleseparator, true},
      {"prefixsubquestions", &CBatchParameters::prefixsubquestions, true},
      {"reducedsurvey", &CBatchParameters::reducedsurvey, true},
      {"noyes", &CBatchParameters::yes, false},
  };
  for (const auto& c : cases) {
    CBatchParameters p;
    // The default must be the opposite value, or a flag that does nothing would pass.
    EXPECT_EQ(p.*(c.slot), !c.value) << c.word;
    std::ostringstream messages;
    std::string error;
    ASSERT_TRUE(ParseBatchArguments({c.word}, p, messages, error));
    EXPECT_EQ(p.*(c.slot), c.value) << c.word;
    EXPECT_TRUE(messages.str().empty()) << c.word;
  }
}

// The value is all that follows the first colon, later colons and semicolons included:
// "datafile:C:\data\x.sav" keeps its drive letter, and "setvalue:" is accepted with an empty
// value.
TEST(BatchCommand, TextSwitchesKeepTheirValueWhole) {
  struct {
    const char* arg;
    std::string CBatchParameters::*slot;
    const char* value;
  } cases[] = {
      {"surveyconnection:Driver=x;Server=a:1", &CBatchParameters::surveyconnection,
       "Driver=x;Server=a:1"},
      {"webtable:W", &CBatchParameters::webtable, "W"},
      {"sourcewebtable:SW", &CBatchParameters::sourcewebtable, "SW"},
      {"sourcesurveyconnection:C", &CBatchParameters::sourcesurveyconnection, "C"},
      {"sourcepath:/home/a/b.qes", &CBatchParameters::sourcepath, "/home/a/b.qes"},
      {"datafile:C:\\data\\x.sav", &CBatchParameters::datafile, "C:\\data\\x.sav"},
      {"/datafile:/tmp/x:y.sav", &CBatchParameters::datafile, "/tmp/x:y.sav"},
      {"additionalfilter:A=1", &CBatchParameters::additionalfilter, "A=1"},
      {"pid:7", &CBatchParameters::pid, "7"},
      {"logfile:l.txt", &CBatchParameters::logfile, "l.txt"},
      {"idquestion:ID", &CBatchParameters::idquestion, "ID"},
      {"sepquestion:;", &CBatchParameters::sepquestion, ";"},
      {"sepresponse:|", &CBatchParameters::sepresponse, "|"},
      {"systemdk:99", &CBatchParameters::systemdk, "99"},
      {"numericdk:-1", &CBatchParameters::numericdk, "-1"},
      {"QUESTIONS:Q1;Q2", &CBatchParameters::questions, "Q1;Q2"},
      {"respondentid:R", &CBatchParameters::respondentid, "R"},
      {"questioncaption:cap", &CBatchParameters::questioncaption, "cap"},
      {"shortcut:S", &CBatchParameters::shortcut, "S"},
      {"modalities:1;2", &CBatchParameters::modalities, "1;2"},
      {"directory:/out", &CBatchParameters::directory, "/out"},
      {"setquestion:Q", &CBatchParameters::setquestion, "Q"},
      {"setvalue:", &CBatchParameters::setvalue, ""},
      {"query:SELECT a:b FROM t", &CBatchParameters::query, "SELECT a:b FROM t"},
      {"sourcequestion:S1", &CBatchParameters::sourcequestion, "S1"},
      {"targetquestion:T1", &CBatchParameters::targetquestion, "T1"},
      {"definitionfile:d.xml", &CBatchParameters::definitionfile, "d.xml"},
      {"marker:M", &CBatchParameters::marker, "M"},
      {"regex:Q[0-9]+", &CBatchParameters::regex, "Q[0-9]+"},
      {"excludequestions:Q3", &CBatchParameters::excludequestions, "Q3"},
      {"excluderegex:X.*", &CBatchParameters::excluderegex, "X.*"},
      {"QuestionCaptionSeparator:-", &CBatchParameters::questionCaptionSeparator, "-"},
  };
  for (const auto& c : cases) {
    CBatchParameters p;
    std::ostringstream messages;
    std::string error;
    // The assertion stops at the first refused switch and prints the parser's own reason.
    ASSERT_TRUE(ParseBatchArguments({c.arg}, p, messages, error)) << c.arg << ": " << error;
    EXPECT_EQ(p.*(c.slot), c.value) << c.arg;
    EXPECT_TRUE(messages.str().empty()) << c.arg;
  }
  // The separators that hold when no switch gives them; an export without sepquestion and
  // sepresponse gets a tab and a comma.
  const CBatchParameters defaults;
  EXPECT_EQ(defaults.sepquestion, "\t");
  EXPECT_EQ(defaults.sepresponse, ",");
  EXPECT_EQ(defaults.questionCaptionSeparator, "_");
}

// Out of bounds does not mean the same for each switch. type keeps the low 16 bits, so 65538 -
// 65536 gives 2; mergetype falls back to 0 for 5 and -1; QuestionCaption falls back to 1 for 7.
// The next test shows opensize refusing 70000 instead.
TEST(BatchCommand, ConvertedSwitchesFollowTheirBounds) {
  struct {
    const char* arg;
    // A function rather than a slot and a value, because the switches fill fields of different
    // types and some cases look at two fields.
    std::function<bool(const CBatchParameters&)> check;
  } cases[] = {
      {"type:2", [](const CBatchParameters& p) { return p.type == 2; }},
      {"type:65538", [](const CBatchParameters& p) { return p.type == 2; }},
      {"sourcetype:4", [](const CBatchParameters& p) { return p.sourcetype == 4; }},
      {"surveyid:123456", [](const CBatchParameters& p) { return p.surveyid == 123456; }},
      {"sourcesurveyid:9", [](const CBatchParameters& p) { return p.sourcesurveyid == 9; }},
      {"mergetype:2", [](const CBatchParameters& p) { return p.mergetype == 2; }},
      {"mergetype:5", [](const CBatchParameters& p) { return p.mergetype == 0; }},
      {"mergetype:-1", [](const CBatchParameters& p) { return p.mergetype == 0; }},
      {"closedtype:1", [](const CBatchParameters& p) { return p.closedtype == 1; }},
      {"opensize:255", [](const CBatchParameters& p) { return p.opensize == 255; }},
      {"maxresponse:50", [](const CBatchParameters& p) { return p.maxresponse == 50; }},
      {"maxdiscrete:3", [](const CBatchParameters& p) { return p.maxdiscrete == 3; }},
      {"QuestionCaption:3", [](const CBatchParameters& p) { return p.questionCaption == 3; }},
      {"QuestionCaption:7", [](const CBatchParameters& p) { return p.questionCaption == 1; }},
      {"questioncaption:7",
       [](const CBatchParameters& p) {
         // The two spellings are separate switches. The lowercase one keeps its value as text,
         // which is why "questioncaption:cap" parses while "QuestionCaption:a" is refused.
         return p.questioncaption == "7" && p.questionCaption == 1;
       }},
      {"questioncaptionloop:2",
       [](const CBatchParameters& p) { return p.questionCaptionLoop == 2; }},
      {"QuestionCaptionResponse:0",
       [](const CBatchParameters& p) { return p.questionCaptionResponse == 1; }},
      {"after:2026-03-01",
       [](const CBatchParameters& p) { return p.after.given && p.after.value == 46082.0; }},
      {"before:01/03/2026 12:00",
       [](const CBatchParameters& p) { return p.before.given && p.before.value == 46082.5; }},
  };
  for (const auto& c : cases) {
    CBatchParameters p;
    std::ostringstream messages;
    std::string error;
    ASSERT_TRUE(ParseBatchArguments({c.arg}, p, messages, error)) << c.arg << ": " << error;
    // The dates are counted in days with the time as a fraction: 1 March 2026 is 46082, and noon
    // on that day is 46082.5.
    EXPECT_TRUE(c.check(p)) << c.arg;
  }
  // Defaults for a line without these switches; -1 in type and sourcetype tells "not given" from
  // every kind a user can name.
  const CBatchParameters d;
  EXPECT_EQ(d.type, -1);
  EXPECT_EQ(d.sourcetype, -1);
  EXPECT_EQ(d.closedtype, 3);
  EXPECT_EQ(d.opensize, 1024);
  EXPECT_EQ(d.maxresponse, 20);
  EXPECT_EQ(d.maxdiscrete, 10);
  EXPECT_FALSE(d.after.given);
  EXPECT_TRUE(d.yes);
}

// Values are read before anything runs. A date that does not exist, a number with a tail such as
// 12x, an empty number and a regex that does not compile each end the line, and the message must
// name the switch at fault.
TEST(BatchCommand, AValueThatDoesNotReadRefusesTheLineNamingTheSwitch) {
  const char* cases[][2] = {
      {"after:yesterday", "after"},   {"before:2026-02-30", "before"},
      {"type:two", "type"},           {"surveyid:12x", "surveyid"},
      {"opensize:70000", "opensize"}, {"maxresponse:", "maxresponse"},
      {"mergetype:1.5", "mergetype"}, {"QuestionCaption:a", "QuestionCaption"},
      {"regex:Q[", "regex"},          {"excluderegex:(", "excluderegex"},
      {"regex:a\\3333333333333333333[s", "regex"}, {"excluderegex:Q{99999999999}", "excluderegex"},
  };
  for (const auto& c : cases) {
    CRecordingTable fake;
    std::ostringstream messages;
    // The verb and completes come before the bad value, so this also shows that the words already
    // read are not acted on.
    const auto outcome =
        RunBatchCommand(Line({"deleteinterviews", "completes", c[0]}), fake.Table(), messages);
    // A refused line still counts as handled; its failure is told by the exit code.
    EXPECT_TRUE(outcome.handled) << c[0];
    EXPECT_NE(outcome.exitCode, 0) << c[0];
    EXPECT_EQ(fake.calls, 0) << c[0];
    EXPECT_FALSE(fake.surveyOpened) << c[0];
    EXPECT_NE(messages.str().find(c[1]), std::string::npos) << messages.str();
  }
}

// One leading dash or slash is taken as a prefix, so "//compact" is not the verb compact. The
// message leaves out a dash but keeps a slash, and stops at the first colon: "-bogus:1:2" is
// reported as "bogus", "/home/x:y" as "/home/x".
TEST(BatchCommand, UnknownWordsAreReportedAndTheRunGoesOn) {
  struct {
    std::vector<const char*> args;
    const char* message;
    int verb;
  } cases[] = {
      {{"//compact"}, "\nUnkwnown parameter://compact", kVerbNone},
      {{"-/compact"}, "\nUnkwnown parameter:/compact", kVerbNone},
      {{"compact", "bogus"}, "\nUnkwnown parameter:bogus", kVerbCompact},
      {{"compact", "-bogus:1:2"}, "\nUnkwnown parameter:bogus", kVerbCompact},
      {{"/home/a/b.qes", "compact"}, "\nUnkwnown parameter:/home/a/b.qes", kVerbCompact},
      {{"/home/x:y"}, "\nUnkwnown parameter:/home/x", kVerbNone},
  };
  for (const auto& c : cases) {
    CBatchParameters p;
    std::ostringstream messages;
    std::string error;
    std::vector<std::string> args(c.args.begin(), c.args.end());
    ASSERT_TRUE(ParseBatchArguments(args, p, messages, error));
    // Compared whole, with the line break in front, so the parser's wording cannot change without
    // this table.
    EXPECT_EQ(messages.str(), c.message);
    // The verb survives an unknown word before it or after it.
    EXPECT_EQ(p.verb, c.verb);
  }
}

// Of two verbs the later one wins, whatever its prefix: exportsav is read first, yet
// mergeinterviews runs. The switches around it all reach the same parameters.
TEST(BatchCommand, TheProcessorRunsTheLastVerbWithItsSwitches) {
  CRecordingTable fake;
  std::ostringstream messages;
  const auto outcome =
      RunBatchCommand(Line({"exportsav", "-mergeinterviews", "sourcepath:/home/s/other.qes",
                            "sourcetype:2", "mergetype:5", "noyes", "/completes"}),
                      fake.Table(), messages);
  EXPECT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.exitCode, 0);
  // The lines below read through the optional, which is undefined when it is empty, so the test
  // must stop here if nothing ran.
  ASSERT_TRUE(fake.received);
  EXPECT_EQ(fake.received->verb, kVerbMergeInterviews);
  EXPECT_EQ(fake.received->sourcepath, "/home/s/other.qes");
  EXPECT_EQ(fake.received->sourcetype, 2);
  EXPECT_EQ(fake.received->mergetype, 0);
  EXPECT_FALSE(fake.received->yes);
  EXPECT_TRUE(fake.received->completes);
  EXPECT_TRUE(fake.surveyOpened);
}

// Each way of naming the merge source must arrive unchanged. Parts left out keep their defaults:
// with a path alone, sourcetype stays -1, the survey id 0 and the connection empty.
TEST(BatchCommand, MergeSourceKindsReachTheOperation) {
  struct {
    std::vector<const char*> args;
    std::int16_t sourcetype;
    std::int32_t sourcesurveyid;
    const char* connection;
    bool single;
  } cases[] = {
      {{"sourcepath:/s.qes"}, -1, 0, "", false},
      {{"sourcetype:2", "sourcepath:/s.qes"}, 2, 0, "", false},
      {{"sourcetype:1", "sourcesurveyid:4", "sourcesurveyconnection:DSN=x"}, 1, 4, "DSN=x", false},
      {{"sourcetype:3", "sourcesurveyconnection:DSN=y", "sourcesingletable"}, 3, 0, "DSN=y", true},
      {{"sourcetype:4", "sourcesurveyconnection:DSN=w", "sourcewebtable:T"}, 4, 0, "DSN=w", false},
  };
  for (const auto& c : cases) {
    CRecordingTable fake;
    std::ostringstream messages;
    std::vector<std::string> argv{"NuvraTools", "/s/target.qes", "mergeinterviews"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto outcome = RunBatchCommand(argv, fake.Table(), messages);
    ASSERT_TRUE(outcome.handled);
    ASSERT_TRUE(fake.received);
    EXPECT_EQ(fake.received->sourcetype, c.sourcetype);
    EXPECT_EQ(fake.received->sourcesurveyid, c.sourcesurveyid);
    EXPECT_EQ(fake.received->sourcesurveyconnection, c.connection);
    EXPECT_EQ(fake.received->sourcesingletable, c.single);
  }
}

// File verbs such as compact and importsav run without opening the survey, while data verbs such
// as exportsav open it first and do not run if that fails. A failed operation exits with its own
// code when it set one, -5 here, and with 1 when it left 0. Too few entries, or no verb, leave the
// line unhandled.
TEST(BatchCommand, OutcomesOfTheRun) {
  struct {
    const char* name;
    std::vector<std::string> argv;
    bool withVerbs, openFails, operationFails;
    std::int32_t code;
    bool handled;
    std::int32_t exit;
    bool opened, called;
  } cases[] = {
      {"too few entries", {"NuvraTools", "/s.qes"}, true, false, false, 0, false, 0, false, false},
      {"no verb", Line({"completes"}), true, false, false, 0, false, 0, false, false},
      {"file verb opens nothing", Line({"compact"}), true, false, false, 0, true, 0, false, true},
      {"file verb runs even if opening would fail", Line({"importsav"}), true, true, false, 0, true,
       0, false, true},
      {"data verb opens the survey", Line({"exportsav"}), true, false, false, 0, true, 0, true,
       true},
      {"unopenable source ends the run", Line({"exportsav"}), true, true, false, 0, true, 1, true,
       false},
      {"failed selection keeps -5", Line({"deleteinterviews"}), true, false, true, -5, true, -5,
       true, true},
      {"failed operation exits 1", Line({"exportsav"}), true, false, true, 0, true, 1, true, true},
      {"operation result is the exit", Line({"runverification"}), true, false, false, 3, true, 3,
       true, true},
      {"missing entry", Line({"exportsav"}), false, false, false, 0, true, 1, false, false},
  };
  for (const auto& c : cases) {
    CRecordingTable fake;
    // The table's lambdas read these fields during the run, so they must be set before
    // RunBatchCommand is called.
    fake.openFails = c.openFails;
    fake.operationFails = c.operationFails;
    fake.operationCode = c.code;
    std::ostringstream messages;
    const auto outcome = RunBatchCommand(c.argv, fake.Table(c.withVerbs), messages);
    EXPECT_EQ(outcome.handled, c.handled) << c.name;
    // An unhandled line has no exit code worth checking.
    if (c.handled) {
      EXPECT_EQ(outcome.exitCode, c.exit) << c.name;
    }
    EXPECT_EQ(fake.surveyOpened, c.opened) << c.name;
    EXPECT_EQ(fake.calls > 0, c.called) << c.name;
    // Exit 3 is the result of an operation that succeeded, so no error line is expected for it;
    // the other nonzero exits must explain themselves.
    if (c.handled && c.exit != 0 && c.exit != 3) {
      EXPECT_NE(messages.str().find("NuvraTools: "), std::string::npos) << c.name;
    }
  }
}

// A process status keeps eight bits, so -5 becomes 256 - 5 = 251. 256 and -256 would be cut to 0
// and read as success, hence the 255 expected for both.
TEST(BatchCommand, ProcessStatusNeverReadsAFailureAsSuccess) {
  const std::int32_t cases[][2] = {{0, 0},     {1, 1},      {-5, 251}, {-6, 250},
                                   {256, 255}, {-256, 255}, {3, 3},    {511, 255}};
  for (const auto& c : cases) EXPECT_EQ(ProcessExitStatus(c[0]), c[1]) << c[0];
}

// Dates are days since 1899-12-30, written year first or day first; 06:00 adds 0.25. The calendar
// is checked, so 29 February reads in 2024 but not in 2023, and so are the hour and anything left
// after the time.
TEST(BatchCommand, DatesReadInTheirTwoForms) {
  struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1899-12-30", true, 0.0},
      {"1970-01-01", true, 25569.0},
      {"2026-03-01T06:00", true, 46082.25},
      {"29/02/2024", true, 45351.0},
      {"29/02/2023", false, 0},
      {"2026-13-01", false, 0},
      {"", false, 0},
      {"2026-03-01 25:00", false, 0},
      {"2026-03-01 10:00:00x", false, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that the 0.0 of 1899-12-30 was really written.
    double v = -1;
    EXPECT_EQ(ParseBatchDate(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// Nobody is there to answer during a batch run, so a box gets the answer that refuses: No where
// there is one, otherwise Cancel, and OK when it is the only button. Bits added to the box type do
// not change this.
TEST(BatchCommand, QuestionsDuringARunArePrintedAndAnsweredAtOnce) {
  struct {
    unsigned type;
    int answer;
  } cases[] = {{MB_OK, IDOK},          {MB_YESNO, IDNO},         {MB_YESNOCANCEL, IDNO},
               {MB_OKCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_YESNO | 0x100, IDNO}};
  for (const auto& c : cases) {
    // openSurvey is left empty, which works because compact is a file verb and opens nothing.
    CBatchOperations ops;
    int answer = -1;
    // Starts true so that false can only come from the file dialog, which must return as if
    // nothing had been chosen.
    bool fileChosen = true;
    ops.verbs[kVerbCompact] = [&](CBatchContext&, std::string&) {
      answer = AfxMessageBox(std::string("Are you sure?"), c.type);
      std::vector<std::string> paths;
      fileChosen = platform::ui::Prompter().FileDialog({}, paths);
      return true;
    };
    std::ostringstream messages;
    const auto outcome = RunBatchCommand({"NuvraTools", "/s.qes", "compact"}, ops, messages);
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(answer, c.answer) << c.type;
    EXPECT_FALSE(fileChosen);
    EXPECT_NE(messages.str().find("Are you sure?"), std::string::npos) << c.type;
  }
}
