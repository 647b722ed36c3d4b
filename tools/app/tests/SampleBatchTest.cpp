// The NuvraTools program itself on the sample survey with interviews, run
// as a script runs it: without a display, one verb, an exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "OdbcTestSupport.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/app/BatchVerbs.h"
#include "tools/app/MacroActions.h"
#include "tools/app/tests/SeededWriter.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/Vectors.h"
#include "tools/datastore/tests/InvertedFixture.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/MergeSurveyInvert.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/StackedExport.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/roundtrip/tests/AnswerCompare.h"

extern char** environ;

// The store's compaction hook, called at each step with its name.
namespace platform::jet {
extern void (*g_compactStep)(const char* step);
}

namespace {

struct SRun {
  int status = -1;  // the process exit status, -1 when it did not end normally
  std::string messages;
};

// Runs the program with DISPLAY removed from its environment; a stuck child
// is ended by its own alarm.
SRun RunProgram(const std::string& folder, std::vector<std::string> args, const char* locale = nullptr) {
  const std::string log = folder + "stderr.txt";
  args.insert(args.begin(), nuvtest::EnvValue("NUV_NUVRATOOLS"));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0)
      if (!locale || (std::string(*e).rfind("LANG=", 0) != 0 && std::string(*e).rfind("LC_", 0) != 0))
        env.emplace_back(*e);
  if (locale) env.insert(env.end(), {std::string("LANG=") + locale, std::string("LC_ALL=") + locale});
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    alarm(60);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  SRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.messages = text.str();
  return run;
}

// The sample questionnaire as a .qes with 20 seeded interviews (about 70 %
// complete).
struct SSampleSurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  int completes = 0, incompletes = 0;
};

SSampleSurvey MakeSampleSurvey(const std::string& folder) {
  SSampleSurvey s;
  s.path = folder + "cafe.qes";
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  EXPECT_TRUE(sample) << error;
  if (!sample) return s;
  EXPECT_TRUE(sample->SaveToQesFormat(s.path)) << sample->GetLastError();
  s.q = std::make_unique<CQuestionnaire>();
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  EXPECT_TRUE(s.q->Read(s.path)) << s.q->GetLastError();
  s.q->PreparerSaisie();
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q)) << db.GetLastError();
  std::mt19937 rng(3001);
  for (int i = 0; i < 20; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    std::int32_t id = 0;
    const bool done = m.IsCompleted();
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, 1, done, false)) << db.GetLastError();
    (done ? s.completes : s.incompletes)++;
  }
  return s;
}

// Whether R, reading every cell of both surveys through the sqlite3 shell
// (same_answers.R), finds the same answers; `told` gets what it printed.
bool SameForR(const std::string& folder, const std::string& first, const std::string& second, std::string& told) {
  const std::string out = folder + "same-r.txt";
  const int status = std::system(("Rscript '" + nuvtest::SourceDir() + "tools/app/tests/same_answers.R' '" + first +
                                  "' '" + second + "' > '" + out + "' 2>&1")
                                     .c_str());
  told.clear();
  platform::files::ReadFile(out, told);
  return status == 0;
}

// The interviews left: how many in all and how many complete.
std::pair<int, int> Count(const SSampleSurvey& s) {
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!db.Open(true) || !db.GetInterviewIds(ids, seeds, agents, completed)) return {-1, -1};
  int done = 0;
  for (auto c : completed) done += c ? 1 : 0;
  return {static_cast<int>(ids.size()), done};
}

}  // namespace

TEST(SampleBatch, ExportSavWritesTheChosenQuestions) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const std::string sav = dir.File("out.sav");
  auto run = RunProgram(dir.Path(), {s.path, "exportsav", "datafile:" + sav, "completes", "incompletes"});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_GT(std::filesystem::exists(sav) ? std::filesystem::file_size(sav) : 0u, 0u);
  // Neither kind of interview chosen: said, non-zero, no file.
  const std::string empty = dir.File("empty.sav");
  run = RunProgram(dir.Path(), {s.path, "exportsav", "datafile:" + empty});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.messages.find("aucune interview n'est sélectionnée"), std::string::npos) << run.messages;
  EXPECT_FALSE(std::filesystem::exists(empty));
  for (const char* verb : {"exportfixedlength", "exportdelimited", "exporttriples"}) {
    run = RunProgram(dir.Path(), {s.path, verb, "generate", "datafile:" + dir.File("empty.txt")});
    EXPECT_NE(run.status, 0) << verb;
    EXPECT_NE(run.messages.find("aucune interview n'est sélectionnée"), std::string::npos) << verb << ": " << run.messages;
  }
  // An answer longer than the size the switch gives: written, counted, non-zero.
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    const int open = s.q->FindQuestionByShortcut("POURQUOI");
    if (open >= 0) {
      CMasqueSaisie m(s.q.get());
      m.Creer(99, 0, false);
      CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(s.q->GetQuestion(open).GetCodeQuestion(), 2, -1));
      r.m_text = std::string(300, 'x');
      r.m_state = CReponse::kStored;
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(*s.q, m, id, 99, 1, true, false)) << db.GetLastError();
      const std::string cut = dir.File("cut.sav");
      run = RunProgram(dir.Path(), {s.path, "exportsav", "completes", "opensize:100", "datafile:" + cut});
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.messages.find("erreur(s)"), std::string::npos) << run.messages;
      // Without the switch the variable takes the longest answer.
      run = RunProgram(dir.Path(), {s.path, "exportsav", "completes", "datafile:" + cut});
      EXPECT_EQ(run.status, 0) << run.messages;
    }
  }
  // Nothing to write to: the verb ends before it selects anything.
  const std::string none = dir.File("none.sav");
  run = RunProgram(dir.Path(), {s.path, "exportsav", "questions:NOSUCHQUESTION", "datafile:" + none});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.messages.find("NOSUCHQUESTION"), std::string::npos) << run.messages;
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(SampleBatch, DeleteAndMarkInterviews) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  ASSERT_GT(s.completes, 0);
  ASSERT_GT(s.incompletes, 0);
  // Neither kind chosen: the selection is empty and nothing goes.
  auto none = RunProgram(dir.Path(), {s.path, "deleteinterviews"});
  EXPECT_EQ(none.status, 0) << none.messages;
  EXPECT_EQ(Count(s), std::make_pair(s.completes + s.incompletes, s.completes));
  // Completes only: through the selection, the incomplete ones stay.
  auto run = RunProgram(dir.Path(), {s.path, "deleteinterviews", "completes"});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(Count(s), std::make_pair(s.incompletes, 0));
  // markascomplete takes the incomplete interviews whatever `completes` says.
  run = RunProgram(dir.Path(), {s.path, "markascomplete", "completes"});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(Count(s), std::make_pair(s.incompletes, s.incompletes));
  run = RunProgram(dir.Path(), {s.path, "markasincomplete"});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(Count(s), std::make_pair(s.incompletes, 0));
  // Both kinds and nothing else: every interview goes directly, and the
  // inverted copy is reset as after any deletion.
  nuvratools::CInvertedDB inverted(s.path, nuvratools::kModeCompressed);
  ASSERT_TRUE(inverted.CreateFolder() && inverted.WriteStoreHeader(s.incompletes));
  run = RunProgram(dir.Path(), {s.path, "deleteinterviews", "completes", "incompletes"});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(Count(s), std::make_pair(0, 0));
  std::int32_t count = 0, mode = 0;
  EXPECT_FALSE(nuvratools::CInvertedDB::ReadStoreHeader(s.path, count, mode));
}

// The completion verbs with a question and a value expression: the
// selected interviews get the computed value and their new state, the
// others stay as they were.
TEST(SampleBatch, MarkingWritesTheComputedValue) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  ASSERT_GT(s.incompletes, 0);
  const CQuestion& household = s.q->GetQuestion(s.q->FindQuestionByShortcut("FOYER"));
  // What every interview holds before: its state and household answer.
  const auto read = [&] {
    std::map<std::int32_t, std::pair<bool, std::string>> out;
    CDBStructure db(s.path);
    EXPECT_TRUE(db.Open(true));
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> done;
    EXPECT_TRUE(db.GetInterviewIds(ids, seeds, agents, done));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(s.q.get());
      EXPECT_TRUE(db.ReadMasque(m, ids[i], false));
      const int slot = m.TrouverCodeQuestion(household.GetCodeQuestion(), 2, 0);
      out[ids[i]] = {done[i] != 0, slot >= 0 ? m.GetReponse(slot).GetReponse() : "?"};
    }
    return out;
  };
  const auto before = read();
  const auto run = RunProgram(dir.Path(), {s.path, "markascomplete", "setquestion:FOYER", "setvalue:1 + 2"});
  ASSERT_EQ(run.status, 0) << run.messages;
  const auto after = read();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [id, was] : before) {
    const auto& is = after.at(id);
    EXPECT_TRUE(is.first) << id;
    EXPECT_EQ(is.second, was.first ? was.second : "3") << id;
  }
}

// The English sentence a French message must not hold: a message's words up
// to its first quotation (an outside library's text, quoted after the French
// sentence that says what failed) hold none of English's commonest words.
std::string EnglishIn(const std::string& messages) {
  static const std::set<std::string> kEnglish = {"the", "cannot", "is", "not", "does", "failed", "of", "and",
                                                 "with", "be", "was", "been", "written", "give", "file",
                                                 "survey", "error", "an", "has", "this", "could", "found",
                                                 "opened", "empty", "missing", "unknown", "no", "are"};
  // Each message the program prints starts with its name.
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < messages.size();) {
    std::size_t next = messages.find("NuvraTools:", at + 1);
    if (next == std::string::npos) next = messages.size();
    blocks.push_back(messages.substr(at, next - at));
    at = next;
  }
  for (const std::string& block : blocks) {
    std::size_t end = block.size();
    for (std::size_t i = 0; i < block.size(); ++i) {
      const bool opening = (block[i] == '\'' || block[i] == '"') && (i == 0 || block[i - 1] == ' ' || block[i - 1] == '(');
      if (opening || block.compare(i, 2, "«") == 0) {
        end = i;
        break;
      }
    }
    std::string word;
    for (std::size_t i = 0; i <= end; ++i) {
      const unsigned char ch = i < end ? static_cast<unsigned char>(block[i]) : ' ';
      if (std::isalpha(ch)) {
        word += static_cast<char>(std::tolower(ch));
      } else {
        if (kEnglish.count(word)) return "\"" + word + "\" in: " + block;
        word.clear();
      }
    }
  }
  return {};
}

TEST(SampleBatch, FailuresGiveTheirStatusAndLine) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const std::string garbage = dir.File("broken.qes");
  std::ofstream(garbage) << "not a survey";
  std::ofstream(dir.File("unknown.xml")) << "<Actions><Action Type=\"MakeLoop\" Shortcut=\"\"><Questions>"
                                             "<Question>NOPE</Question></Questions></Action></Actions>";
  std::ofstream(dir.File("broken.xml")) << "<Actions><Action";
  struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {"a filter that does not compile", {s.path, "executequery", "additionalfilter:((("}, 251, "sélection"},
      {"executequery without its connection", {s.path, "executequery", "completes", "query:SELECT 1"}, 1, "datafile"},
      {"executequery without its statement", {s.path, "executequery", "completes", "datafile:x"}, 1, "query"},
      {"runverification's selection", {s.path, "runverification", "additionalfilter:)"}, 251, "sélection"},
      {"deletion with a broken filter changes nothing", {s.path, "deleteinterviews", "completes", "incompletes",
       "additionalfilter:((("}, 1, "sélection"},
      {"no datafile", {s.path, "exportsav"}, 1, "datafile"},
      {"an unreadable survey", {garbage, "exportsav", "datafile:x.sav"}, 1, "questionnaire"},
      {"a loop of one question", {s.path, "createloop", "questions:Q1"}, 1, "moins de 2 questions"},
      {"a date that does not read", {s.path, "deleteinterviews", "completes", "before:tomorrow"}, 1, "before"},
      {"a macro naming an unknown question, unattended", {s.path, "runmacro", "exitonerror",
       "datafile:" + dir.File("unknown.xml")}, 1, "NOPE"},
      {"a macro's warnings asked, answered No: nothing runs", {s.path, "runmacro",
       "datafile:" + dir.File("unknown.xml")}, 0, "Raccourci inconnu 'NOPE'"},
      {"a macro that is no XML", {s.path, "runmacro", "exitonerror", "datafile:" + dir.File("broken.xml")}, 1, "XML"},
      {"a macro file that is missing", {s.path, "runmacro", "datafile:" + dir.File("none.xml")}, 1, "none.xml"},
      {"marking with an unknown question", {s.path, "markascomplete", "setquestion:Q1"}, 1, "n'existe pas"},
      {"marking with no value", {s.path, "markascomplete", "setquestion:AGE"}, 1, "spécifier une valeur"},
      {"marking with a value that does not compile", {s.path, "markascomplete", "setquestion:AGE", "setvalue:((("},
       1, "Erreur dans la valeur"},
      {"marking a question inside a loop", {s.path, "markasincomplete", "setquestion:TASMOM", "setvalue:1"}, 1,
       "intérieur d'une boucle"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(dir.Path(), c.args, "fr_FR.UTF-8");
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.name << ": " << run.messages;
    EXPECT_EQ(EnglishIn(run.messages), "") << c.name;
  }
  // Failures whose cause is an outside library's: French first, its text quoted.
  std::ofstream(dir.File("broken.sav")) << "$FL2@(#) cut short";
  const std::vector<std::string> outside[] = {
      {garbage, "compact"},
      {dir.File("none.qes"), "compact"},
      {dir.File("new.qes"), "importsav", "datafile:" + dir.File("broken.sav")},
      {dir.File("new.qes"), "importsav"},
      {s.path, "exportsav", "datafile:" + dir.File("none/x.sav")},
      {s.path, "exportsav", "questions:NOPE", "datafile:" + dir.File("x.sav")},
      {s.path, "deleteinterviews", "completes", "incompletes", "additionalfilter:((("},
      {s.path, "mergequestionnaireusingid", "sourcepath:" + garbage, "idquestion:SEXE"},
      {s.path, "exportdelimited", "regex:(IMG"},
  };
  for (const auto& args : outside) {
    const auto run = RunProgram(dir.Path(), args, "fr_FR.UTF-8");
    EXPECT_NE(run.status, 0) << args[1] << ": " << run.messages;
    EXPECT_FALSE(run.messages.empty()) << args[1];
    EXPECT_EQ(EnglishIn(run.messages), "") << args[1];
  }
  EXPECT_EQ(Count(s), std::make_pair(s.completes + s.incompletes, s.completes));
}

// Every verb whose operation is not in this version, with the switches a
// script gives it: it says so, exits 1 and leaves the survey as it was.
// stackedexport: a definition that cannot be used, or a target that cannot
// be made, gives its code and a line, and changes nothing.
TEST(SampleBatch, StackedExportFailuresGiveTheirCodes) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const std::string noLoop = dir.File("noloop.xml"), noSignature = dir.File("nosig.xml"), good = dir.File("good.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      noLoop, "<StackedExport><Output Level=\"AGE\" Match=\"0\"/><Questions/></StackedExport>"));
  // UTF-16 without its signature: the 8-bit reading stops at the first zero.
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      noSignature, platform::encoding::Utf8ToUtf16le("<StackedExport><Output Level=\"BOUCLEMARQUE\"/></StackedExport>")));
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      good, "<StackedExport><Output Level=\"BOUCLEMARQUE\" Match=\"1\"/><Questions>"
            "<Question S=\"AGE\" E=\"true\"/><Question S=\"GONE\" E=\"true\"/></Questions></StackedExport>"));
  struct SCase {
    std::vector<std::string> switches;
    int status;
    std::string line;
  };
  const std::vector<SCase> cases = {
      {{"datafile:" + dir.File("t.qes")}, 256 - 9, "definitionfile"},
      {{"definitionfile:" + dir.File("none.xml"), "datafile:" + dir.File("t.qes")}, 256 - 9, "none.xml"},
      {{"definitionfile:" + noLoop, "datafile:" + dir.File("t.qes")}, 256 - 9, "AGE"},
      {{"definitionfile:" + noSignature, "datafile:" + dir.File("t.qes")}, 256 - 9, "Fichier XML invalide"},
      {{"definitionfile:" + good, "datafile:" + dir.File("no/such/folder/t.qes")}, 256 - 7, "stackedexport"},
      {{"definitionfile:" + good, "datafile:" + dir.File("t.qes")}, 0, "'GONE'"},
  };
  for (const SCase& c : cases) {
    std::vector<std::string> args{s.path, "stackedexport"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.switches.back() << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.line), std::string::npos) << c.switches.back() << ": " << run.messages;
  }
  EXPECT_FALSE(platform::files::FileExists(dir.File("no/such/folder/t.qes")));
  EXPECT_EQ(Count(s), std::make_pair(s.completes + s.incompletes, s.completes));
  // A run that succeeds prints the exports' summary.
  const auto run = RunProgram(dir.Path(), {s.path, "stackedexport", "definitionfile:" + good,
                                           "datafile:" + dir.File("t2.qes")});
  EXPECT_NE(run.messages.find("Exportation terminée : 0 erreur(s) - " +
                              std::to_string(s.completes + s.incompletes) + " interview(s)"),
            std::string::npos)
      << run.messages;
}

namespace {

std::pair<int, int> CountAt(const std::string& path) {
  SSampleSurvey s;
  s.path = path;
  return Count(s);
}

// The sample's questionnaire alone, as the target of an import.
std::string EmptySampleSurvey(const std::string& path) {
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  EXPECT_TRUE(sample) << error;
  if (!sample) return path;
  EXPECT_TRUE(sample->SaveToQesFormat(path)) << sample->GetLastError();
  CQuestionnaire q;
  EXPECT_TRUE(q.Read(path)) << q.GetLastError();
  q.PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(q)) << db.GetLastError();
  return path;
}

std::size_t CrLfLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::size_t n = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

}  // namespace

// Every built verb run by the program on the sample survey with interviews
// its fieldwork walked, as a script gives it: it ends with 0 and does its
// work. The imports read what the exports before them wrote; the delimited
// and Triple-S imports hold every answer of the survey, cell for cell for R.
TEST(SampleBatch, EveryBuiltVerbRunsOnTheSample) {
  nuvtest::CTempFolder dir;
  SSampleSurvey s;
  s.path = dir.File("walked.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(s.path)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(s.path, 30, work)) << work.error;
  }
  const int all = CountAt(s.path).first;
  ASSERT_GT(all, 0);
  // A Dimensions source of the same interviews, for importdimensions.
  nuvratools::dimensions::SDimensionsExportResult dimensions;
  {
    CDBStructure::InstallQuestionnaireReader();
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(s.path)) << q.GetLastError();
    q.PreparerSaisie();
    nuvratools::CToolsData data(&q, s.path, 0);
    ASSERT_TRUE(
        nuvratools::dimensions::ExportDimensions(dir.File("walked.mdd"), data, q, true, dimensions))
        << dimensions.message;
  }
  const std::string fromDimensions = dir.File("from-dimensions.qes");
  // A table of a database over ODBC, for importado.
  std::string noOdbc;
  const bool odbc = odbctest::Ready(noOdbc);
  const std::string table = dir.File("people.db"), fromTable = dir.File("from-table.qes");
  constexpr int kPeople = 12;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(table.c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE people(id INTEGER, age INTEGER, sex INTEGER, name TEXT);";
    for (int i = 1; i <= kPeople; ++i)
      sql += "INSERT INTO people VALUES(" + std::to_string(i) + "," + std::to_string(18 + i * 3) +
             "," + std::to_string(1 + i % 2) + ",'nom " + std::to_string(i) + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const auto storedCases = [](const std::string& path) {
    std::int32_t cases = -1, mode = 0;
    return nuvratools::CInvertedDB::ReadStoreHeader(path, cases, mode) ? cases : -1;
  };
  const std::string sav = dir.File("out.sav"), fixed = dir.File("fixed.txt"),
                    listing = dir.File("map.txt"), delimited = dir.File("delimited.txt"),
                    triples = dir.File("triples.xml"), script = dir.File("checks.nvs"),
                    report = dir.File("report.txt");
  std::ofstream(script, std::ios::binary) << "Assert 1 = 1, \"always\"\n";
  const std::string fromSav = dir.File("from-sav.qes"), fromTriples = dir.File("from-triples.qes");
  const std::string fixedBack = EmptySampleSurvey(dir.File("fixed-back.qes"));
  const std::string delimitedBack = EmptySampleSurvey(dir.File("delimited-back.qes"));
  const auto size = [](const std::string& path) {
    return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0u;
  };
  const std::string merged = dir.File("merged.qes");
  std::filesystem::copy_file(s.path, merged);
  const auto questionsAt = [](const std::string& path) {
    CQuestionnaire q;
    return q.Read(path) ? q.GetNbreQuestion() : -1;
  };
  // What the last step printed; every export prints its summary, naming
  // what the default options left out.
  std::string said, told;
  const std::string summary = "Exportation terminée : 0 erreur(s) - " + std::to_string(all) + " interview(s)";
  const auto says = [&](const std::string& text) { EXPECT_NE(said.find(text), std::string::npos) << said; };
  struct {
    std::string survey;
    std::vector<std::string> args;
    std::function<void()> check;
  } steps[] = {
      {s.path,
       {"exportsav", "completes", "incompletes", "datafile:" + sav},
       [&] {
         EXPECT_GT(size(sav), 0u);
         says(summary);
       }},
      {fromSav, {"importsav", "datafile:" + sav}, [&] { EXPECT_EQ(CountAt(fromSav).first, all); }},
      {s.path, {"generatedatamap"}, [] {}},
      {s.path,
       {"exportdatamap", "detailed", "datafile:" + listing},
       [&] { EXPECT_GT(size(listing), 0u); }},
      {s.path,
       {"exportfixedlength", "completes", "incompletes", "datafile:" + fixed},
       [&] {
         EXPECT_EQ(CrLfLines(fixed), static_cast<std::size_t>(all));
         says(summary);
         says("question(s) ouverte(s)");
         says("réponses autres");
       }},
      {fixedBack, {"generatedatamap"}, [] {}},
      {fixedBack,
       {"importfixedlength", "datafile:" + fixed},
       [&] { EXPECT_EQ(CountAt(fixedBack).first, all); }},
      {s.path,
       {"exportdelimited", "completes", "incompletes", "datafile:" + delimited},
       [&] {
         EXPECT_EQ(CrLfLines(delimited), static_cast<std::size_t>(all) + 1);
         says(summary);
         says("réponses autres non exportées (paramètre semiopen)");
       }},
      {delimitedBack,
       {"importdatadelimited", "datafile:" + delimited},
       [&] {
         EXPECT_EQ(CountAt(delimitedBack).first, all);
         EXPECT_TRUE(SameForR(dir.Path(), s.path, delimitedBack, told)) << told;
       }},
      {s.path,
       {"exporttriples", "completes", "incompletes", "datafile:" + triples},
       [&] {
         EXPECT_GT(size(triples), 0u);
         says(summary);
       }},
      {fromTriples,
       {"importtriples", "datafile:" + triples},
       [&] {
         EXPECT_EQ(CountAt(fromTriples).first, all);
         EXPECT_TRUE(SameForR(dir.Path(), s.path, fromTriples, told)) << told;
       }},
      {fromDimensions,
       {"importdimensions", "datafile:" + dimensions.connectionString},
       [&] { EXPECT_EQ(storedCases(fromDimensions), all); }},
      {fromTable,
       {"importado", "datafile:" + odbctest::DriverText(table), "query:SELECT * FROM people"},
       [&] { EXPECT_EQ(CountAt(fromTable).first, kPeople); }},
      {s.path,
       {"runverification", "completes", "incompletes", "definitionfile:" + script,
        "logfile:" + report},
       [&] { EXPECT_GT(size(report), 0u); }},
      {merged,
       {"mergequestionnaire", "sourcepath:" + s.path},
       [&] {
         EXPECT_EQ(questionsAt(merged), 2 * questionsAt(s.path));
         EXPECT_EQ(CountAt(merged).first, all);
       }},
      {s.path,
       {"markascomplete", "incompletes"},
       [&] { EXPECT_EQ(CountAt(s.path), std::make_pair(all, all)); }},
      {s.path, {"markasincomplete"}, [&] { EXPECT_EQ(CountAt(s.path), std::make_pair(all, 0)); }},
      {s.path, {"compact"}, [&] { EXPECT_EQ(CountAt(s.path), std::make_pair(all, 0)); }},
      {s.path,
       {"deleteinterviews", "completes", "incompletes"},
       [&] { EXPECT_EQ(CountAt(s.path), std::make_pair(0, 0)); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.args.front());
    if (step.args.front() == "importado" && !odbc) {
      std::printf("importado not run: %s\n", noOdbc.c_str());
      continue;
    }
    std::vector<std::string> args{step.survey};
    args.insert(args.end(), step.args.begin(), step.args.end());
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, 0) << run.messages;
    said = run.messages;
    step.check();
  }
}

// The interview-file imports by their switches: the folder in `datafile`,
// the summary on the output, failures non-zero with their line.
TEST(SampleBatch, InterviewFileImportsBySwitches) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  std::filesystem::create_directory(dir.File("empty"));
  const struct {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"importxmlinterviews"}, 1, "datafile"},
      {{"importdat"}, 1, "datafile"},
      {{"importxmlinterviews", "datafile:" + dir.File("empty")}, 0, "Importation terminée. 0 interview(s) - 0 erreur(s)"},
      {{"importdat", "datafile:" + dir.File("empty")}, 1, "Aucun fichier interview trouvé"},
      {{"importxmlinterviews", "datafile:" + dir.File("missing")}, 1, "ImportReport.txt"},
      {{"analyseincompletes", "completes", "incompletes"}, 1, "datafile"},
      {{"analyseincompletes", "completes", "incompletes", "additionalfilter:((", "datafile:" + dir.File("r.txt")},
       251, "sélection"},
      {{"analyseincompletes", "completes", "incompletes", "datafile:" + dir.File("r.txt")}, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{s.path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.said), std::string::npos) << c.args[0] << ": " << run.messages;
  }
  EXPECT_EQ(Count(s), std::make_pair(s.completes + s.incompletes, s.completes));
  // The report in UTF-16 without signature, its counts ending with the completes.
  std::string report;
  ASSERT_TRUE(platform::files::ReadFile(dir.File("r.txt"), report));
  EXPECT_EQ(report.substr(0, 4), std::string("Q\0u\0", 4));
  EXPECT_NE(report.find(std::string("C\0o\0m\0p\0l\0e\0t\0\xE9\0s\0\t\0", 20)), std::string::npos);
}

// The program started, then killed `delay` later (or waited for when it
// ends first).
void KillProgramAfter(std::vector<std::string> args, std::chrono::microseconds delay) {
  args.insert(args.begin(), nuvtest::EnvValue("NUV_NUVRATOOLS"));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open("/dev/null", O_WRONLY);
    dup2(fd, STDERR_FILENO);
    alarm(60);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  usleep(static_cast<useconds_t>(delay.count()));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// An XML import killed at random moments: the survey opens with all its
// interviews from before, and either none or all of the folder's.
TEST(SampleBatch, AKilledXmlImportLeavesTheSurveyBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string walked = dir.File("walked.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(walked));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(walked, 60, work)) << work.error;
  const std::string folder = dir.File("xml");
  std::filesystem::create_directory(folder);
  {
    CDBStructure::InstallQuestionnaireReader();
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(walked)) << q.GetLastError();
    q.PreparerSaisie();
    nuvratools::CToolsData data(&q, walked, 0);
    nuvratools::CMergeSurvey engine;
    std::string summary;
    ASSERT_TRUE(engine.ExportInterviewsToXml(data, folder, summary)) << engine.GetLastError();
  }
  const int before = CountAt(walked).first;
  ASSERT_EQ(before, work.interviews);
  // How long a whole import takes, on a copy.
  const std::string timed = dir.File("timed.qes");
  std::filesystem::copy_file(walked, timed);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), {timed, "importxmlinterviews", "datafile:" + folder}).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(CountAt(timed).first, 2 * before);
  std::mt19937 rng(92);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    const std::string target = dir.File("killed" + std::to_string(round) + ".qes");
    std::filesystem::copy_file(walked, target);
    KillProgramAfter({target, "importxmlinterviews", "datafile:" + folder}, std::chrono::microseconds(moment(rng)));
    const int count = CountAt(target).first;
    EXPECT_TRUE(count == before || count == 2 * before) << "round " << round << ": " << count;
  }
}

// The delimited export of the walked sample under each selection switch
// holds the interviews Python's sqlite3 chooses from the survey file, in id
// order: completes, incompletes, both, a start after and before a time (one
// start on the bound) and a filter, each but both choosing some and leaving
// some.
TEST(SampleBatch, EachSelectionSwitchExportsTheInterviewsPythonChooses) {
  if (nuvtest::SourceDir().empty()) GTEST_SKIP() << "the checkout is not known";
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string walked = dir.File("walked.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(walked));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(walked, 200, work)) << work.error;
  const struct {
    std::vector<std::string> switches;
    std::vector<std::string> oracle;
  } cases[] = {
      {{"completes"}, {"completes"}},
      {{"incompletes"}, {"incompletes"}},
      {{"completes", "incompletes"}, {"both"}},
      {{"completes", "incompletes", "after:2025-03-04 12:00"}, {"after", "2025-03-04 12:00"}},
      {{"completes", "incompletes", "before:2025-03-07 10:30"}, {"before", "2025-03-07 10:30"}},
      {{"completes", "incompletes", "additionalfilter:AGE >= 40"}, {"agefrom", "40"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oracle.front());
    const std::string out = dir.File("chosen.txt"), python = dir.File("python.txt");
    std::vector<std::string> args = {walked, "exportdelimited", "datafile:" + out};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    std::filesystem::remove(out);
    const auto run = RunProgram(dir.Path(), args);
    ASSERT_EQ(run.status, 0) << run.messages;
    std::string command = "python3 '" + nuvtest::SourceDir() + "tools/app/tests/chosen_interviews.py' '" + walked + "'";
    for (const std::string& a : c.oracle) command += " '" + a + "'";
    ASSERT_EQ(std::system((command + " > '" + python + "'").c_str()), 0);
    // SEXE and AGE of each exported line, by the names line.
    std::ifstream exported(out, std::ios::binary);
    std::string line, got;
    std::size_t sexe = 0, age = 0, lines = 0;
    const auto fields = [](const std::string& text) {
      std::vector<std::string> f(1);
      for (const char ch : text) {
        if (ch == '\t')
          f.emplace_back();
        else if (ch != '\r')
          f.back() += ch;
      }
      return f;
    };
    ASSERT_TRUE(std::getline(exported, line));
    const std::vector<std::string> names = fields(line);
    sexe = std::find(names.begin(), names.end(), "SEXE") - names.begin();
    age = std::find(names.begin(), names.end(), "AGE") - names.begin();
    ASSERT_LT(std::max(sexe, age), names.size());
    while (std::getline(exported, line)) {
      const std::vector<std::string> f = fields(line);
      ASSERT_LT(std::max(sexe, age), f.size()) << line;
      got += f[sexe] + "\t" + f[age] + "\n";
      ++lines;
    }
    std::string want;
    ASSERT_TRUE(platform::files::ReadFile(python, want));
    EXPECT_EQ(got, want);
    if (c.oracle.front() == "both") {
      EXPECT_EQ(lines, static_cast<std::size_t>(work.interviews));
    } else {
      EXPECT_GT(lines, 0u);
      EXPECT_LT(lines, static_cast<std::size_t>(work.interviews));
    }
  }
}

// A Triple-S export of the walked sample imported by importtriples holds the
// same answers as the survey, read by Python's sqlite3 and, every cell, by R;
// killed at seeded moments, the import leaves the survey it replaces byte for
// byte, or the whole import in its place.
TEST(SampleBatch, ATripleSImportHoldsItsSourceAndAKillLeavesTheTarget) {
  if (nuvtest::SourceDir().empty()) GTEST_SKIP() << "the checkout is not known";
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string walked = dir.File("walked.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(walked));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(walked, 200, work)) << work.error;
  const std::string meta = dir.File("walked.xml");
  ASSERT_EQ(RunProgram(dir.Path(), {walked, "exporttriples", "generate", "completes", "incompletes", "datafile:" + meta})
                .status,
            0);
  const auto sameAnswers = [&](const std::string& imported, std::string& said) {
    const std::string out = dir.File("same.txt");
    const int status = std::system(("python3 '" + nuvtest::SourceDir() + "tools/app/tests/same_answers.py' '" + walked +
                                    "' '" + imported + "' > '" + out + "'")
                                       .c_str());
    platform::files::ReadFile(out, said);
    std::replace(said.begin(), said.end(), '\n', ' ');
    return status == 0;
  };
  const std::string imported = dir.File("imported.qes");
  const auto start = std::chrono::steady_clock::now();
  const auto run = RunProgram(dir.Path(), {imported, "importtriples", "datafile:" + meta});
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(run.status, 0) << run.messages;
  ASSERT_EQ(CountAt(imported).first, work.interviews);
  std::string said;
  EXPECT_TRUE(sameAnswers(imported, said)) << said;
  for (const char* question : {" AGE ", " TYPES ", " PREFEREE ", " BOISSONS "})
    EXPECT_NE((" " + said + " ").find(question), std::string::npos) << said;
  // R reads every cell of both surveys through the sqlite3 shell: the same
  // questions equal, and one answer changed behind the program's back is
  // found.
  const auto sameForR = [&](const std::string& other, std::string& told) {
    return SameForR(dir.Path(), walked, other, told);
  };
  std::string told;
  EXPECT_TRUE(sameForR(imported, told)) << told;
  EXPECT_EQ(told.substr(0, told.find('\n')), said.substr(0, said.find_last_not_of(' ') + 1) + " ") << told;
  EXPECT_NE(told.find(" cells equal"), std::string::npos) << told;
  const std::string changed = dir.File("changed.qes");
  std::filesystem::copy_file(imported, changed);
  // The last interview's AGE set to 17, by Python's sqlite3.
  const std::string change = R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
code, table = db.execute("SELECT CodeQuestion, NroTableReponse FROM Questionnaire WHERE LibelleCourt = 'AGE'").fetchone()
name = '"NUV Reponse%d"' % table
db.execute('UPDATE %s SET "%d;1" = 17 WHERE Cle1 = (SELECT max(Cle1) FROM %s)' % (name, code, name))
db.commit())";
  const std::string script = dir.File("change.py");
  std::ofstream(script) << change;
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + changed + "'").c_str()), 0);
  EXPECT_FALSE(sameForR(changed, told));
  EXPECT_EQ(told.rfind("AGE, interview " + std::to_string(work.interviews) + ":", 0), 0u) << told;
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(walked, before));
  std::mt19937 rng(169);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string target = dir.File("killed" + std::to_string(round) + ".qes");
    std::filesystem::copy_file(walked, target);
    KillProgramAfter({target, "importtriples", "datafile:" + meta}, std::chrono::microseconds(moment(rng)));
    std::string now;
    ASSERT_TRUE(platform::files::ReadFile(target, now));
    if (now != before) EXPECT_TRUE(sameAnswers(target, said)) << said;
  }
}

// Every row and schema line as the stock shell dumps them, in sorted
// order (a compaction may store the tables in another), the autonumber
// counters aside (a compaction stores them again).
std::string DumpOfRows(const std::string& path) {
  std::istringstream dump(toolstest::Shell(path, ".dump"));
  std::multiset<std::string> lines;
  for (std::string line; std::getline(dump, line);)
    if (line.rfind("INSERT INTO __jet_table ", 0) != 0) lines.insert(line);
  std::string rows;
  for (const std::string& line : lines) rows += line + "\n";
  return rows;
}

// `compact` killed at the moments a table of seeds gives, over the whole
// run of the program and inside the compaction from its lock on: each
// time the stock shell finds the survey whole and every interview as it
// was stored, and the next compaction leaves nothing beside it.
TEST(SampleBatch, ACompactionKilledAtSeededMomentsKeepsEveryInterview) {
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell";
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string walked = dir.File("walked.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(walked));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(walked, 300, work)) << work.error;
  // Enlarged sixteen times by the shell, so the compaction lasts beyond
  // the program's start.
  ASSERT_EQ(toolstest::Enlarge(walked, 16), "");
  ASSERT_EQ(CountAt(walked).first, 16 * work.interviews);
  const std::string before = DumpOfRows(walked);
  ASSERT_NE(before.find("INSERT INTO \"NUV Reponse1\""), std::string::npos) << before.substr(0, 2000);
  // The moments fall between the program's start (timed on a survey it
  // does not find) and the compaction's end.
  const auto timedRun = [&](const std::string& survey) {
    const auto start = std::chrono::steady_clock::now();
    const auto run = RunProgram(dir.Path(), {survey, "compact"});
    return std::make_pair(run, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
  };
  const auto started = timedRun(dir.File("none.qes")).second;
  const std::string timed = dir.File("timed.qes");
  std::filesystem::copy_file(walked, timed);
  const auto [run, whole] = timedRun(timed);
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(DumpOfRows(timed), before);
  std::filesystem::remove(timed);
  const std::string target = dir.File("killed.qes");
  std::filesystem::copy_file(walked, target);
  const std::set<std::string> beside = {"walked.qes", "killed.qes", "stderr.txt"};
  for (const std::uint32_t seed : {1681u, 1682u, 1683u, 1684u, 1685u, 1686u, 1687u, 1688u, 1689u, 1690u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    KillProgramAfter({target, "compact"},
                     std::chrono::microseconds(std::uniform_int_distribution<long>(
                         started.count(), std::max(started.count(), whole.count()))(rng)));
    EXPECT_EQ(toolstest::Shell(target, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(DumpOfRows(target) == before) << "the interviews changed";
    const auto next = RunProgram(dir.Path(), {target, "compact"});
    EXPECT_EQ(next.status, 0) << next.messages;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_TRUE(beside.count(e.path().filename().string())) << e.path().filename() << " left beside";
  }
  // Moments inside the compaction itself, the verb run in a child of this
  // program: from its lock on, over the span from its lock to the end of
  // its VACUUM in a whole run.
  const auto fromTheLock = [&](long killAfter) {
    int ready[2];
    if (pipe(ready) != 0) return -1L;
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      static int s_fd = -1;
      s_fd = ready[1];
      platform::jet::g_compactStep = [](const char* at) {
        if ((std::string_view(at) == "locked" || std::string_view(at) == "written") && write(s_fd, "x", 1) != 1)
          _exit(3);
      };
      std::vector<std::string> argv{"NuvraTools", target, "compact"};
      std::ostringstream out;
      nuvratools::RunBatchCommand(argv, nuvratools::StandardBatchOperations(), out);
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    const bool reached = read(ready[0], &c, 1) == 1;
    const auto locked = std::chrono::steady_clock::now();
    bool written = false;
    if (killAfter >= 0) {
      usleep(static_cast<useconds_t>(killAfter));
      kill(pid, SIGKILL);
    } else {
      written = read(ready[0], &c, 1) == 1;
    }
    const auto end = std::chrono::steady_clock::now();
    close(ready[0]);
    waitpid(pid, nullptr, 0);
    if (!reached || (killAfter < 0 && !written)) return -1L;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(end - locked).count());
  };
  const long span = fromTheLock(-1);
  ASSERT_GT(span, 0) << "the compaction took no lock";
  for (const std::uint32_t seed : {16810u, 16820u, 16830u, 16840u, 16850u, 16860u, 16870u, 16880u}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " from the lock");
    std::mt19937 rng(seed);
    ASSERT_GE(fromTheLock(std::uniform_int_distribution<long>(0, span)(rng)), 0);
    EXPECT_EQ(toolstest::Shell(target, "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(DumpOfRows(target) == before) << "the interviews changed";
    const auto next = RunProgram(dir.Path(), {target, "compact"});
    EXPECT_EQ(next.status, 0) << next.messages;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_TRUE(beside.count(e.path().filename().string())) << e.path().filename() << " left beside";
  }
  EXPECT_TRUE(DumpOfRows(target) == before);
}

// Python's sqlite3 holds a write transaction with a change on the survey:
// `compact` waits for it, then refuses as the file in use, the file byte for
// byte as it was; the client's commit then lands and is read back, and the
// next compaction keeps it.
TEST(SampleBatch, AnOpenWriteTransactionMakesCompactWaitThenRefuse) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  nuvtest::CTempFolder dir;
  const auto s = MakeSampleSurvey(dir.Path());
  ASSERT_FALSE(s.path.empty());
  toolstest::CHeldWrite client(s.path);
  ASSERT_TRUE(client.Held());
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(s.path, before));
  const auto run = RunProgram(dir.Path(), {s.path, "compact"});
  EXPECT_NE(run.status, 0) << run.messages;
  EXPECT_NE(run.messages.find("utilisé par un autre programme"), std::string::npos) << run.messages;
  EXPECT_EQ(run.messages.find("non reconnu"), std::string::npos) << run.messages;
  std::string now;
  ASSERT_TRUE(platform::files::ReadFile(s.path, now));
  EXPECT_TRUE(now == before) << "the survey changed under the open transaction";
  EXPECT_TRUE(client.Commit()) << "the client's COMMIT did not land";
  const std::string agent = "SELECT CodeEnqueteur FROM [NUV Reponse1] ORDER BY Cle1 LIMIT 1";
  EXPECT_EQ(toolstest::Shell(s.path, agent), "77");
  const auto again = RunProgram(dir.Path(), {s.path, "compact"});
  EXPECT_EQ(again.status, 0) << again.messages;
  EXPECT_EQ(toolstest::Shell(s.path, agent), "77");
  EXPECT_EQ(toolstest::Shell(s.path, "PRAGMA integrity_check"), "ok");
}

// Another client commits beside `compact` at the moments a table of seeds
// gives, from before the program's start to after its end, or every 20 ms
// throughout, on the sound survey and on a damaged one: each commit it was
// told of is in the survey afterwards, none is refused, the shell finds the
// file whole and every interview is there; a compaction the client keeps
// from its lock says the file is in use, never that it is no survey.
TEST(SampleBatch, AnotherClientsCommitsBesideCompactAreKept) {
  if (std::system("command -v python3 >/dev/null 2>&1 && command -v sqlite3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 and the sqlite3 shell are needed";
  nuvtest::CTempFolder dir;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(sample) << error;
  const std::string survey = dir.File("walked.qes");
  ASSERT_TRUE(sample->SaveToQesFormat(survey));
  nuvsample::SFieldwork work;
  ASSERT_TRUE(nuvsample::RunFieldwork(survey, 300, work)) << work.error;
  ASSERT_EQ(toolstest::Enlarge(survey, 16), "");
  const int interviews = CountAt(survey).first;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), {survey, "compact"}).status, 0);
  const long whole =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const struct {
    std::uint32_t seed;  // 0: a commit every 20 ms
    bool damaged;        // a leaf page of the answers spoilt: the compaction repairs first
  } rows[] = {{1681, false}, {1682, false}, {1683, false}, {1684, false}, {0, false}, {1685, true}, {1686, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE("seed " + std::to_string(row.seed) + (row.damaged ? " damaged" : ""));
    if (row.damaged) ASSERT_TRUE(toolstest::SpoilLeafPage(survey, "NUV Reponse2", 40));
    std::vector<long> moments;
    if (row.seed == 0) {
      for (long m = 0; m < whole * 3 / 2; m += 20) moments.push_back(m);
    } else {
      std::mt19937 rng(row.seed);
      for (int k = 0; k < 6; ++k) moments.push_back(std::uniform_int_distribution<long>(0, whole * 6 / 5)(rng));
      std::sort(moments.begin(), moments.end());
    }
    toolstest::CSeededWriter writer(survey, moments);
    const auto run = RunProgram(dir.Path(), {survey, "compact"});
    writer.Finish();
    EXPECT_EQ(run.messages.find("non reconnu"), std::string::npos) << run.messages;
    if (run.status != 0 && !row.damaged)
      EXPECT_NE(run.messages.find("utilisé par un autre programme"), std::string::npos) << run.messages;
    if (row.seed != 0 && !row.damaged) EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(writer.refused, std::vector<std::string>{});
    EXPECT_EQ(writer.committed.size(), moments.size());
    EXPECT_EQ(toolstest::WrittenRows(survey), writer.committed);
    if (row.damaged) {
      // Repaired, with the rows of the spoilt page lost and said; or, when
      // the client's commit fell in the repair's unlocked moment, refused
      // as held and repaired by the next run.
      const bool held = run.messages.find("utilisé par un autre programme") != std::string::npos;
      EXPECT_TRUE(held || run.messages.find("endommag") != std::string::npos) << run.messages;
      if (held) EXPECT_NE(RunProgram(dir.Path(), {survey, "compact"}).messages.find("endommag"), std::string::npos);
      EXPECT_EQ(toolstest::WrittenRows(survey), writer.committed);
      for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename().string().find(".endommage") != std::string::npos) std::filesystem::remove(e.path());
    }
    EXPECT_EQ(toolstest::Shell(survey, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(CountAt(survey).first, interviews);
    toolstest::Shell(survey, "DELETE FROM W");
  }
}

// The walked sample with deliberate copies written again under the same
// seed and interviewer: the first with a start 0.4 s later and a later end
// (a duplicate that replaces it), the second 0.6 s later (no duplicate),
// the third at the same start but ending earlier (a duplicate that goes).
struct SCopiedSample {
  std::string path;
  int walked = 0;
  std::set<std::int32_t> kept;  // the ids a removal without key keeps
};

SCopiedSample MakeCopiedSample(const nuvtest::CTempFolder& dir) {
  SCopiedSample s;
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  EXPECT_TRUE(sample) << error;
  if (!sample) return s;
  s.path = dir.File("copied.qes");
  EXPECT_TRUE(sample->SaveToQesFormat(s.path));
  nuvsample::SFieldwork work;
  EXPECT_TRUE(nuvsample::RunFieldwork(s.path, 30, work)) << work.error;
  s.walked = work.interviews;
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  EXPECT_TRUE(q.Read(s.path)) << q.GetLastError();
  q.PreparerSaisie();
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  std::vector<CInterviewTime> starts, ends;
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(q) &&
              db.GetInterviewDetails(ids, seeds, agents, completed, starts, ends));
  s.kept.insert(ids.begin(), ids.end());
  constexpr double second = 1.0 / 86400.0;
  const struct {
    double startShift, endShift;
    bool replaces, isCopy;
  } copies[] = {{0.4, 60, true, true}, {0.6, 60, false, false}, {0, -60, false, true}};
  for (std::size_t c = 0; c < std::size(copies) && c < ids.size(); ++c) {
    CMasqueSaisie m(&q);
    EXPECT_TRUE(db.ReadMasque(m, ids[c], false));
    m.SetStartTime(starts[c].m_date + copies[c].startShift * second);
    m.SetEndTime(ends[c].m_date + copies[c].endShift * second);
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(q, m, id, seeds[c], agents[c], completed[c] != 0, false))
        << db.GetLastError();
    if (copies[c].replaces) s.kept.erase(ids[c]);
    if (copies[c].replaces || !copies[c].isCopy) s.kept.insert(id);
  }
  return s;
}

std::set<std::int32_t> IdsAt(const std::string& path) {
  CDBStructure db(path);
  std::vector<std::int32_t> ids;
  if (!db.Open(true) || !db.GetInterviewIds(ids)) return {};
  return {ids.begin(), ids.end()};
}

// deleteduplicates by its switches: without a key the copies of a seed,
// interviewer and start go; a key question that does not exist changes
// nothing; the summary is on the messages.
TEST(SampleBatch, DeleteDuplicatesBySwitches) {
  nuvtest::CTempFolder dir;
  const SCopiedSample s = MakeCopiedSample(dir);
  ASSERT_GT(s.walked, 3);
  const int stored = s.walked + 3;
  const auto summary = [](int before, int merged) {
    return "Nombre d'interviews avant: " + std::to_string(before) +
           "\nNombre d'interviews consolidés: " + std::to_string(merged) +
           "\nNombre d'interviews après:" + std::to_string(before - merged);
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string text;
    int left;
  } cases[] = {
      {"a key that does not exist",
       {"deleteduplicates", "idquestion:PASLA"},
       0,
       "n'existe pas",
       stored},
      {"without key", {"deleteduplicates"}, 0, summary(stored, 2), s.walked + 1},
      {"again: nothing left to remove",
       {"deleteduplicates"},
       0,
       summary(s.walked + 1, 0),
       s.walked + 1},
      // Every interview answered SEXE: one copy per answer stays.
      {"by a key question",
       {"deleteduplicates", "idquestion:SEXE"},
       0,
       summary(s.walked + 1, s.walked - 1),
       2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), s.path);
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.what << ": " << run.messages;
    EXPECT_EQ(CountAt(s.path).first, c.left) << c.what;
    if (c.args.size() == 1 && c.left == s.walked + 1) EXPECT_EQ(IdsAt(s.path), s.kept) << c.what;
  }
}

// A removal killed at random moments leaves every interview or the result.
TEST(SampleBatch, AKilledDuplicateRemovalLeavesTheSurveyBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  const SCopiedSample s = MakeCopiedSample(dir);
  ASSERT_GT(s.walked, 3);
  const std::string timed = dir.File("timed.qes");
  std::filesystem::copy_file(s.path, timed);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), {timed, "deleteduplicates", "idquestion:SEXE"}).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  const int after = CountAt(timed).first;
  std::mt19937 rng(107);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    const std::string target = dir.File("killed" + std::to_string(round) + ".qes");
    std::filesystem::copy_file(s.path, target);
    KillProgramAfter({target, "deleteduplicates", "idquestion:SEXE"},
                     std::chrono::microseconds(moment(rng)));
    const int count = CountAt(target).first;
    EXPECT_TRUE(count == s.walked + 3 || count == after) << "round " << round << ": " << count;
  }
}

// The shortcuts of the survey file's questionnaire, in order.
std::vector<std::string> ShortcutsAt(const std::string& path) {
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  if (!q.Read(path)) return {};
  std::vector<std::string> out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) out.push_back(q.GetQuestion(i).GetShortcut());
  return out;
}

std::string Utf16File(const std::string& text) {
  std::string out("\xFF\xFE", 2);
  for (const char c : text) out += std::string{c, '\0'};
  return out;
}

// deletevariable by its files: a loop goes with every question inside it,
// names of no question are passed over, and a file that is not the list
// changes nothing; the interviews stay and keep their other answers.
TEST(SampleBatch, DeleteVariableByItsFiles) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const auto before = ShortcutsAt(s.path);
  const int loop = s.q->FindQuestionByShortcut("BOUCLEMARQUE");
  ASSERT_GE(loop, 0);
  std::set<std::string> gone{"EMAIL"};
  for (int k = 0; k <= s.q->DonnerNbreSousQuestion(loop); ++k) gone.insert(s.q->GetQuestion(loop + k).GetShortcut());
  ASSERT_GT(gone.size(), 3u);
  std::vector<std::string> kept;
  for (const auto& name : before)
    if (!gone.count(name)) kept.push_back(name);
  const std::string list =
      "<?xml version=\"1.0\"?><SuppressedVariables><SuppressedVariable>BOUCLEMARQUE</SuppressedVariable>"
      "<SuppressedVariable>PASLA</SuppressedVariable><SuppressedVariable>EMAIL</SuppressedVariable>"
      "</SuppressedVariables>";
  const auto file = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir.File(name), std::ios::binary) << bytes;
    return "datafile:" + dir.File(name);
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string text;
    std::vector<std::string> left;
  } cases[] = {
      {"no file", {"deletevariable"}, 1, "datafile", before},
      {"a missing file", {"deletevariable", "datafile:" + dir.File("none.xml")}, 1, "none.xml", before},
      {"not XML", {"deletevariable", file("bad.xml", "<SuppressedVariables><Supp")}, 1, "Fichier XML invalide", before},
      {"a UTF-16 file cut by a NUL", {"deletevariable", file("nul.xml", Utf16File(list.substr(0, 20) + '\0' + list))},
       1, "Fichier XML invalide", before},
      {"another root", {"deletevariable", file("other.xml", "<Variables><SuppressedVariable>EMAIL</SuppressedVariable></Variables>")},
       1, "n'est pas une liste", before},
      {"the list in UTF-16", {"deletevariable", file("list.xml", Utf16File(list))}, 0,
       std::to_string(gone.size()) + " question(s) supprimée(s)", kept},
      {"a name of no question is said", {"deletevariable", file("list16.xml", Utf16File(list))}, 0,
       "La question PASLA n'existe pas", kept},
      {"again: nothing left to remove", {"deletevariable", file("list8.xml", list)}, 0, "0 question(s) supprimée(s)", kept},
  };
  CMasqueSaisie first(s.q.get());
  {
    CDBStructure db(s.path);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids) && db.ReadMasque(first, ids.front(), false));
  }
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), s.path);
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.what << ": " << run.messages;
    EXPECT_EQ(ShortcutsAt(s.path), c.left) << c.what;
    EXPECT_EQ(Count(s), std::make_pair(s.completes + s.incompletes, s.completes)) << c.what;
  }
  // A kept answer of the first interview reads as before.
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire after;
  ASSERT_TRUE(after.Read(s.path));
  after.PreparerSaisie();
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids;
  CMasqueSaisie m(&after);
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids) && db.ReadMasque(m, ids.front(), false));
  const int sex = s.q->FindQuestionByShortcut("SEXE");
  const int slotBefore = first.TrouverCodeQuestion(s.q->GetQuestion(sex).GetCodeQuestion(), 2, 0);
  const int slotAfter = m.TrouverCodeQuestion(s.q->GetQuestion(sex).GetCodeQuestion(), 2, 0);
  ASSERT_GE(slotBefore, 0);
  ASSERT_GE(slotAfter, 0);
  EXPECT_EQ(m.GetReponse(slotAfter).GetCodes(), first.GetReponse(slotBefore).GetCodes());
}

// A removal of questions killed at random moments leaves the questionnaire
// and its answers from before or after, with every interview.
TEST(SampleBatch, AKilledDeleteVariableLeavesTheSurveyBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const std::string list = dir.File("list.xml");
  std::ofstream(list, std::ios::binary)
      << "<SuppressedVariables><SuppressedVariable>BOUCLEMARQUE</SuppressedVariable>"
         "<SuppressedVariable>MOMENTS</SuppressedVariable></SuppressedVariables>";
  const auto before = ShortcutsAt(s.path);
  const std::string timed = dir.File("timed.qes");
  std::filesystem::copy_file(s.path, timed);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), {timed, "deletevariable", "datafile:" + list}).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const auto after = ShortcutsAt(timed);
  ASSERT_LT(after.size(), before.size());
  std::mt19937 rng(108);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    const std::string target = dir.File("killed" + std::to_string(round) + ".qes");
    std::filesystem::copy_file(s.path, target);
    KillProgramAfter({target, "deletevariable", "datafile:" + list}, std::chrono::microseconds(moment(rng)));
    const auto left = ShortcutsAt(target);
    EXPECT_TRUE(left == before || left == after) << "round " << round << ": " << left.size();
    EXPECT_EQ(CountAt(target).first, s.completes + s.incompletes) << "round " << round;
  }
}

// executequery by its switches on the walked sample: the open answers
// (quotes and semicolons among them) reach the outside table as they stand,
// read back with sqlite3; a failure exits with the run's result and leaves
// the table as it was.
TEST(SampleBatch, ExecuteQueryBySwitches) {
  std::string noOdbc;
  if (!odbctest::Ready(noOdbc)) GTEST_SKIP() << noOdbc;
  nuvtest::CTempFolder dir;
  const std::string survey = dir.File("walked.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(survey)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(survey, 24, work)) << work.error;
  }
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(survey)) << q.GetLastError();
  q.PreparerSaisie();
  const int why = q.FindQuestionByShortcut("POURQUOI");
  ASSERT_GE(why, 0);
  const std::int32_t whyId = q.GetQuestion(why).GetCodeQuestion();
  // Answers an unquoted statement would break on, given to three interviews.
  const char* hostile[] = {"l'été; le matin", "x'); DROP TABLE said; --", "\"deux\" '' points;"};
  std::vector<std::string> expected, completedOnly;
  {
    CDBStructure db(survey);
    ASSERT_TRUE(db.Open(false) && db.VerifyResponseStructure(q));
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.GetInterviewIds(ids, seeds, agents, completed));
    int given = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(db.ReadMasque(m, ids[i], false));
      const int slot = m.TrouverCodeQuestion(whyId, 2, 0);
      ASSERT_GE(slot, 0);
      CReponse& r = *m.GetAdrReponse(slot);
      if (given < 3 && r.EstTypeReponseLisible()) {
        r.SetReponse(hostile[given++]);
        std::int32_t id = ids[i];
        ASSERT_TRUE(db.WriteMasque(q, m, id, seeds[i], agents[i], completed[i] != 0, false)) << db.GetLastError();
      }
      const std::string text = r.EstTypeReponseLisible() ? r.GetReponse() : "";
      expected.push_back(text);
      if (completed[i]) completedOnly.push_back(text);
    }
    ASSERT_EQ(given, 3);
  }
  const std::string outside = dir.File("said.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(outside.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE said (pos INTEGER PRIMARY KEY AUTOINCREMENT, txt TEXT)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const auto said = [&] {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(outside.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT txt FROM said ORDER BY pos", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  };
  const std::string connection = "datafile:" + odbctest::DriverText(outside);
  const std::string insert = "query:INSERT INTO said (txt) VALUES (??POURQUOI??)";
  struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* text;
    std::vector<std::string> added;
  } cases[] = {
      {"every interview", {"completes", "incompletes", connection, insert}, 0, "enregistrements ont été affectés",
       expected},
      {"the completed ones", {"completes", connection, insert}, 0, "enregistrements", completedOnly},
      {"no interview selected", {connection, insert}, 0, "0 enregistrements", {}},
      {"a table that does not exist", {"completes", "incompletes", connection,
       "query:INSERT INTO nowhere VALUES (??POURQUOI??)"}, 252, "nowhere", {}},
      {"a database that does not open", {"completes", "Driver=NoSuchDriver;Database=x", insert}, 1, "datafile", {}},
      {"a driver that does not exist", {"completes", "datafile:Driver=NoSuchDriver;Database=x", insert}, 252,
       "executequery", {}},
      {"a filter that does not compile", {"completes", "additionalfilter:(((", connection, insert}, 251, "sélection",
       {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> before = said();
    std::vector<std::string> args{survey, "executequery"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.name << ": " << run.messages;
    std::vector<std::string> want = before;
    want.insert(want.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(said(), want) << c.name;
  }
}

namespace {

// The walked sample as a survey file of `count` interviews.
std::string WalkedSample(const nuvtest::CTempFolder& dir, const std::string& name, int count) {
  const std::string path = dir.File(name);
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  EXPECT_TRUE(sample) << error;
  if (!sample) return path;
  EXPECT_TRUE(sample->SaveToQesFormat(path)) << sample->GetLastError();
  nuvsample::SFieldwork work;
  EXPECT_TRUE(nuvsample::RunFieldwork(path, count, work)) << work.error;
  return path;
}

// Per interview of the survey, its answer to `shortcut` as codes (empty
// when unanswered), in store order.
std::vector<std::vector<std::int32_t>> AnswersAt(const std::string& path, const std::string& shortcut) {
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  std::vector<std::vector<std::int32_t>> out;
  if (!q.Read(path)) return out;
  q.PreparerSaisie();
  const int index = q.FindQuestionByShortcut(shortcut);
  CDBStructure db(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (index < 0 || !db.Open(true) || !db.GetInterviewIds(ids, seeds, agents, completed)) return out;
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(&q);
    if (!db.ReadMasque(m, id, false)) return {};
    const int slot = m.TrouverCodeQuestion(q.GetQuestion(index).GetCodeQuestion(), 2, 0);
    const CReponse& r = m.GetReponse(slot);
    out.push_back(r.EstTypeReponseLisible() ? r.GetCodes() : std::vector<std::int32_t>{});
  }
  return out;
}

}  // namespace

// importinnewlevel by its switches on two walked samples paired by SEXE:
// each target interview's new level has as many iterations as the second
// survey has interviews of its answer; failures exit 1 with their line and
// leave the survey as it was.
TEST(SampleBatch, ImportInNewLevelBySwitches) {
  nuvtest::CTempFolder dir;
  const std::string target = WalkedSample(dir, "target.qes", 12);
  const std::string second = WalkedSample(dir, "second.qes", 20);
  const std::string garbage = dir.File("broken.qes");
  std::ofstream(garbage) << "not a survey";
  const auto before = ShortcutsAt(target);
  ASSERT_FALSE(before.empty());
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* text;
  } failures[] = {
      {"no second survey", {"idquestion:SEXE"}, 1, "sourcepath"},
      {"no key question", {"sourcepath:" + second}, 1, "idquestion"},
      {"a key the second survey lacks", {"sourcepath:" + second, "idquestion:NOPE"}, 1, "NOPE"},
      {"a second survey that does not read", {"sourcepath:" + garbage, "idquestion:SEXE"}, 1, "broken.qes"},
  };
  for (const auto& c : failures) {
    std::vector<std::string> args{target, "importinnewlevel"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.what << ": " << run.messages;
    EXPECT_EQ(ShortcutsAt(target), before) << c.what;
  }
  const auto targetKeys = AnswersAt(target, "SEXE"), secondKeys = AnswersAt(second, "SEXE");
  ASSERT_EQ(targetKeys.size(), 12u);
  std::vector<std::int32_t> iterations;
  std::size_t most = 2;
  int matched = 0;
  for (const auto& key : targetKeys) {
    std::int32_t n = 0;
    for (const auto& other : secondKeys) n += !key.empty() && key == other ? 1 : 0;
    iterations.push_back(n);
    most = std::max<std::size_t>(most, static_cast<std::size_t>(n));
    matched += n > 0 ? 1 : 0;
  }
  const auto run = RunProgram(dir.Path(), {target, "importinnewlevel", "sourcepath:" + second, "idquestion:SEXE",
                                           "shortcut:Foyer"});
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_NE(run.messages.find(std::to_string(matched) + " interview(s) ont reçu le nouveau niveau"), std::string::npos)
      << run.messages;
  const auto after = ShortcutsAt(target);
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(before.size())), before);
  EXPECT_EQ(after[before.size()], "Foyer");
  // The level's answer is its iteration numbers, one per paired interview.
  const auto levels = AnswersAt(target, "Foyer");
  ASSERT_EQ(levels.size(), iterations.size());
  for (std::size_t i = 0; i < levels.size(); ++i)
    EXPECT_EQ(levels[i].size(), static_cast<std::size_t>(iterations[i])) << "interview " << i;
}

// A level import killed at random moments: the survey opens as before (its
// questions, no level) or as after.
TEST(SampleBatch, AKilledLevelImportLeavesTheSurveyBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  const std::string original = WalkedSample(dir, "target.qes", 30);
  const std::string second = WalkedSample(dir, "second.qes", 30);
  const std::string timed = dir.File("timed.qes");
  std::filesystem::copy_file(original, timed);
  const std::vector<std::string> verb = {"importinnewlevel", "sourcepath:" + second, "idquestion:SEXE"};
  std::vector<std::string> args{timed};
  args.insert(args.end(), verb.begin(), verb.end());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), args).status, 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const auto before = ShortcutsAt(original), done = ShortcutsAt(timed);
  const auto levelsDone = AnswersAt(timed, "Level");
  ASSERT_GT(done.size(), before.size());
  std::mt19937 rng(201);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    const std::string killed = dir.File("killed" + std::to_string(round) + ".qes");
    std::filesystem::copy_file(original, killed);
    args[0] = killed;
    KillProgramAfter(args, std::chrono::microseconds(moment(rng)));
    const auto now = ShortcutsAt(killed);
    EXPECT_TRUE(now == before || now == done) << "round " << round << ": " << now.size() << " questions";
    EXPECT_EQ(CountAt(killed).first, 30) << "round " << round;
    if (now == done) EXPECT_EQ(AnswersAt(killed, "Level"), levelsDone) << "round " << round;
  }
}

// executequery killed at random moments: the outside table holds none of the
// run's rows or all of them.
TEST(SampleBatch, AKilledQueryRunLeavesTheTableBeforeOrAfter) {
  std::string noOdbc;
  if (!odbctest::Ready(noOdbc)) GTEST_SKIP() << noOdbc;
  nuvtest::CTempFolder dir;
  const std::string survey = WalkedSample(dir, "walked.qes", 40);
  // Opened for writing: a run killed inside its transaction leaves a hot
  // journal, which only a writer may roll back.
  const auto rows = [](const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    long n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM said", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  };
  const auto table = [&](const std::string& name) {
    const std::string file = dir.File(name);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE said (txt TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return file;
  };
  const auto args = [&](const std::string& file) {
    return std::vector<std::string>{survey, "executequery", "completes", "incompletes",
                                    "datafile:" + odbctest::DriverText(file),
                                    "query:INSERT INTO said VALUES (??POURQUOI??)"};
  };
  const std::string timed = table("timed.db");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), args(timed)).status, 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const long all = rows(timed);
  ASSERT_EQ(all, CountAt(survey).first);
  std::mt19937 rng(115);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    const std::string file = table("killed" + std::to_string(round) + ".db");
    KillProgramAfter(args(file), std::chrono::microseconds(moment(rng)));
    const long now = rows(file);
    EXPECT_TRUE(now == 0 || now == all) << "round " << round << ": " << now;
  }
}

// mergequestionnaire and mergequestionnaireusingid by their switches: a
// source that is missing, of another interview count or paired by no
// question in both changes nothing; a closed id question is refused; the
// sample merged with a copy of itself has every question twice.
TEST(SampleBatch, MergeQuestionnaireBySwitches) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const std::string copy = dir.File("copy.qes"), fewer = dir.File("fewer.qes");
  std::filesystem::copy_file(s.path, copy);
  std::filesystem::copy_file(s.path, fewer);
  ASSERT_EQ(RunProgram(dir.Path(), {fewer, "deleteinterviews", "completes"}).status, 0);
  const auto before = ShortcutsAt(s.path);
  const int interviews = s.completes + s.incompletes;
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string text;
    std::size_t questions;
  } cases[] = {
      {"no source", {"mergequestionnaire"}, 1, "sourcepath", before.size()},
      {"a source that does not exist",
       {"mergequestionnaire", "sourcepath:" + dir.File("none.qes")},
       1,
       "none.qes",
       before.size()},
      {"another interview count",
       {"mergequestionnaire", "sourcepath:" + fewer},
       1,
       "Pas le même nombre d'interviews",
       before.size()},
      {"an id question of no survey",
       {"mergequestionnaireusingid", "sourcepath:" + copy, "idquestion:PASLA"},
       0,
       "rien n'a été fusionné",
       before.size()},
      {"a closed id question",
       {"mergequestionnaireusingid", "sourcepath:" + copy, "idquestion:SEXE"},
       1,
       "numérique ou ouvert",
       before.size()},
      {"by position",
       {"mergequestionnaire", "sourcepath:" + copy},
       0,
       "question(s) ajoutée(s)",
       before.size() * 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), s.path);
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.what << ": " << run.messages;
    EXPECT_EQ(ShortcutsAt(s.path).size(), c.questions) << c.what;
    EXPECT_EQ(CountAt(s.path).first, interviews) << c.what;
  }
  // Each appended answer is the interview's own answer to the question it copies.
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire merged;
  ASSERT_TRUE(merged.Read(s.path));
  merged.PreparerSaisie();
  CDBStructure db(s.path);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  CMasqueSaisie own(s.q.get()), both(&merged);
  int compared = 0;
  for (const std::int32_t id : ids) {
    ASSERT_TRUE(db.ReadMasque(both, id, false));
    CDBStructure original(copy);
    ASSERT_TRUE(original.Open(true) && original.ReadMasque(own, id, false));
    const int offset = both.GetNbreReponse() - own.GetNbreReponse();
    ASSERT_EQ(offset, own.GetNbreReponse());
    for (int k = 0; k < own.GetNbreReponse(); ++k) {
      const CReponse& a = own.GetReponse(k);
      const CReponse& b = both.GetReponse(offset + k);
      EXPECT_EQ(a.GetReponse(), b.GetReponse()) << id << "/" << k;
      EXPECT_EQ(a.GetCodes().size(), b.GetCodes().size()) << id << "/" << k;
      EXPECT_EQ(a.EstTypeReponseLisible(), b.EstTypeReponseLisible()) << id << "/" << k;
      compared += a.EstTypeReponseLisible() ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 100);
}

// A merge killed at random moments leaves the survey before or after:
// its questions and their answers together, by position and by id.
TEST(SampleBatch, AKilledMergeLeavesTheSurveyBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  std::string open;
  for (int i = 0; i < s.q->GetNbreQuestion() && open.empty(); ++i)
    if (s.q->GetQuestion(i).EstOuverte()) open = s.q->GetQuestion(i).GetShortcut();
  ASSERT_FALSE(open.empty());
  const std::string source = dir.File("source.qes");
  std::filesystem::copy_file(s.path, source);
  const auto before = ShortcutsAt(s.path);
  const std::vector<std::vector<std::string>> verbs{
      {"mergequestionnaire", "sourcepath:" + source},
      {"mergequestionnaireusingid", "sourcepath:" + source, "idquestion:" + open}};
  std::mt19937 rng(113);
  for (const auto& verb : verbs) {
    SCOPED_TRACE(verb.front());
    const std::string timed = dir.File("timed-" + verb.front() + ".qes");
    std::filesystem::copy_file(s.path, timed);
    std::vector<std::string> args{timed};
    args.insert(args.end(), verb.begin(), verb.end());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram(dir.Path(), args).status, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const auto after = ShortcutsAt(timed);
    ASSERT_EQ(after.size(), before.size() * 2);
    std::uniform_int_distribution<long> moment(0, whole.count());
    for (int round = 0; round < 8; ++round) {
      const std::string target = dir.File("killed-" + verb.front() + std::to_string(round) + ".qes");
      std::filesystem::copy_file(s.path, target);
      args.front() = target;
      KillProgramAfter(args, std::chrono::microseconds(moment(rng)));
      const auto left = ShortcutsAt(target);
      EXPECT_TRUE(left == before || left == after) << "round " << round << ": " << left.size();
      EXPECT_EQ(CountAt(target).first, s.completes + s.incompletes) << "round " << round;
      // The survey opens and its interviews read over the questionnaire it has.
      CQuestionnaire q;
      ASSERT_TRUE(q.Read(target));
      q.PreparerSaisie();
      CDBStructure db(target);
      std::vector<std::int32_t> ids;
      ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
      CMasqueSaisie m(&q);
      for (const std::int32_t id : ids)
        EXPECT_TRUE(db.ReadMasque(m, id, false)) << "round " << round;
    }
  }
}

// Blanking on walked sample interviews: a closed, an open and a numeric
// question of every other interview lose their answers, every other slot
// reads as the walk left it, and the survey file's inverted copy is reset.
TEST(SampleBatch, BlankingWalkedInterviews) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("walked.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(path)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, 30, work)) << work.error;
  }
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(path));
  q.PreparerSaisie();
  std::set<int> chosen;
  bool closed = false, open = false, numeric = false;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    if (!question.EstQuestion()) continue;
    if (!closed && question.EstFermee()) closed = chosen.insert(i).second;
    if (!open && question.EstOuverte()) open = chosen.insert(i).second;
    if (!numeric && question.EstNumeriqueLibre()) numeric = chosen.insert(i).second;
  }
  ASSERT_TRUE(closed && open && numeric);
  const auto readAll = [&] {
    CDBStructure db(path);
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
    std::vector<CMasqueSaisie> all;
    for (const std::int32_t id : ids) {
      all.emplace_back(&q);
      EXPECT_TRUE(db.ReadMasque(all.back(), id, false));
    }
    return std::make_pair(ids, all);
  };
  const auto [ids, before] = readAll();
  ASSERT_GT(ids.size(), 10u);
  std::vector<std::int32_t> picked;
  for (std::size_t i = 0; i < ids.size(); i += 2) picked.push_back(ids[i]);
  const auto hasValue = [](const CReponse& r) { return !r.GetReponse().empty() || !r.GetCodes().empty(); };
  int expected = 0;
  for (std::size_t i = 0; i < ids.size(); i += 2) {
    bool any = false;
    for (int k = 0; k < before[i].GetNbreReponse(); ++k) {
      const CReponse& r = before[i].GetReponse(k);
      any = any || (chosen.count(r.GetQuestionIndex()) && !r.IsIteration() && r.EstTypeReponseModifiable() &&
                    hasValue(r));
    }
    expected += any ? 1 : 0;
  }
  ASSERT_GT(expected, 0);
  // An inverted copy beside the file, as a tool that read the survey column-wise leaves it.
  {
    nuvratools::CInvertedDB copy(path, 2);
    ASSERT_TRUE(copy.CreateFolder() && copy.WriteStoreHeader(static_cast<std::int32_t>(ids.size())));
    std::int32_t cases = 0, mode = 0;
    ASSERT_TRUE(nuvratools::CInvertedDB::ReadStoreHeader(path, cases, mode));
  }
  nuvratools::CToolsData data(&q, path, 0);
  nuvratools::CMergeSurvey engine;
  EXPECT_EQ(engine.BlankAnswers(data, picked, std::vector<int>(chosen.begin(), chosen.end())), expected)
      << engine.GetLastError();
  const auto [same, after] = readAll();
  ASSERT_EQ(same, ids);
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (int k = 0; k < before[i].GetNbreReponse(); ++k) {
      const CReponse& was = before[i].GetReponse(k);
      const CReponse& is = after[i].GetReponse(k);
      if (i % 2 == 0 && chosen.count(was.GetQuestionIndex()) && !was.IsIteration() &&
          was.EstTypeReponseModifiable()) {
        EXPECT_FALSE(hasValue(is)) << i << "/" << k;
      } else {
        EXPECT_EQ(is, was) << i << "/" << k;
      }
    }
  std::int32_t cases = 0, mode = 0;
  EXPECT_FALSE(nuvratools::CInvertedDB::ReadStoreHeader(path, cases, mode));
}

namespace {

// The walked interviews of `file` written into a column-wise survey at
// `path` (its questionnaire copied), read back as it stores them.
std::unique_ptr<CQuestionnaire> InvertedCopy(const std::string& file, const std::string& path) {
  auto q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(q->Read(file)) << q->GetLastError();
  q->PreparerSaisie();
  {
    CDBStructure copy(path);
    EXPECT_TRUE(copy.CreateDatabase(q->GetFileVersion()) && copy.DoSaveQuestionnaire(*q));
  }
  CDBStructure db(file);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
  EXPECT_FALSE(ids.empty());
  nuvratools::CDBStructureInverted inv(path, 2);
  EXPECT_TRUE(inv.Open(false));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(q.get());
    EXPECT_TRUE(db.ReadMasque(m, ids[i], false)) << db.GetLastError();
    m.SetInterviewId(0);  // a new interview of the copy
    std::int32_t id = 0;
    EXPECT_TRUE(inv.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, false)) << inv.GetLastError();
  }
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return q;
}

}  // namespace

// fixinverted from a script: a survey file is refused; on a column-wise
// copy of walked interviews with planted loop level ids it repairs them,
// then finds nothing more. runedits on both stores (the sample has no
// edit): every interview read, none rewritten, the report beside.
TEST(SampleBatch, FixInvertedAndRunEditsFromAScript) {
  nuvtest::CTempFolder dir;
  const std::string file = dir.File("walked.qes"), inv = dir.File("inv.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(file)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(file, 20, work)) << work.error;
  }
  auto q = InvertedCopy(file, inv);
  std::int32_t count = 0, mode = 0;
  ASSERT_TRUE(nuvratools::CInvertedDB::ReadStoreHeader(inv, count, mode));
  ASSERT_GT(count, 0);
  // The closed loops' level ids with every item shifted in a few interviews.
  int planted = 0;
  std::map<std::int32_t, nuvratools::CVectorLevelID> original;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& loop = q->GetQuestion(i);
    if (!loop.EstBoucle() || loop.GetTypeQuestion() == nuv::kLoopCounter) continue;
    CListe outer;
    q->IsQuestionInLoop(i, outer);
    if (!outer.empty()) continue;
    nuvratools::CInvertedDB db(inv, mode);
    nuvratools::CVectorLevelID v(2);
    if (!db.ReadLevelIdVector(loop.GetCodeQuestion(), 2, v) || v.GetRows() == 0) continue;
    original.emplace(loop.GetCodeQuestion(), v);
    for (std::int32_t r = 0; r < v.GetRows(); ++r)
      if (v.GetAt(r, 0) % 4 == 1) v.SetAt(r, 1, v.GetAt(r, 1) + 5000);
    ASSERT_TRUE(db.WriteLevelIdVector(loop.GetCodeQuestion(), 2, v));
    ++planted;
  }
  ASSERT_GT(planted, 0);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string text;
  } cases[] = {
      {{file, "fixinverted"}, 1, "pas implementée"},
      {{inv, "fixinverted", "type:2"}, 0, std::to_string(planted) + " fichiers ont été réparés"},
      {{inv, "fixinverted", "type:2"}, 0, "Aucune erreur n\u2019a été trouvée !"},
      {{file, "runedits"}, 0, "Edits terminés\nInterview(s) lu(s) 20\nInterview(s) modifié(s) 0\nErreur(s) 0"},
      {{inv, "runedits", "type:2"}, 0, "Edits terminés\nInterview(s) lu(s) 20\nInterview(s) modifié(s) 0\nErreur(s) 0"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(dir.Path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << c.text << ": " << run.messages;
  }
  for (const auto& [id, v] : original) {
    nuvratools::CInvertedDB db(inv, mode);
    nuvratools::CVectorLevelID back(2);
    ASSERT_TRUE(db.ReadLevelIdVector(id, 2, back));
    ASSERT_EQ(back.GetRows(), v.GetRows());
    for (std::int32_t r = 0; r < v.GetRows(); ++r) EXPECT_EQ(back.GetAt(r, 1), v.GetAt(r, 1)) << id << " row " << r;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File("EditReport.txt")));
}

// fixinverted killed at random moments on a column-wise copy with planted
// level ids: the folder reads as planted or as repaired, and the next run
// leaves it repaired.
TEST(SampleBatch, AKilledInvertedRepairLeavesTheIdsBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  const std::string file = dir.File("walked.qes"), inv = dir.File("inv.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(file)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(file, 20, work)) << work.error;
  }
  auto q = InvertedCopy(file, inv);
  const int loop = q->FindQuestionByShortcut("BOUCLEMARQUE");
  ASSERT_GE(loop, 0);
  const std::int32_t id = q->GetQuestion(loop).GetCodeQuestion();
  auto read = [&](const std::string& path, nuvratools::CVectorLevelID& v) {
    nuvratools::CInvertedDB db(path, 2);
    v = nuvratools::CVectorLevelID(2);
    return db.ReadLevelIdVector(id, 2, v);
  };
  nuvratools::CVectorLevelID original, planted;
  ASSERT_TRUE(read(inv, original));
  ASSERT_GT(original.GetRows(), 0);
  planted = original;
  for (std::int32_t r = 0; r < planted.GetRows(); ++r)
    if (planted.GetAt(r, 0) % 2 == 0) planted.SetAt(r, 1, planted.GetAt(r, 1) + 5000);
  {
    nuvratools::CInvertedDB db(inv, 2);
    ASSERT_TRUE(db.WriteLevelIdVector(id, 2, planted));
  }
  auto same = [](const nuvratools::CVectorLevelID& a, const nuvratools::CVectorLevelID& b) {
    if (a.GetRows() != b.GetRows()) return false;
    for (std::int32_t r = 0; r < a.GetRows(); ++r)
      if (a.GetAt(r, 0) != b.GetAt(r, 0) || a.GetAt(r, 1) != b.GetAt(r, 1)) return false;
    return true;
  };
  auto copyTo = [&](const std::string& target) {
    std::filesystem::copy_file(inv, target);
    std::filesystem::copy(nuvratools::CInvertedDB::FolderOf(inv), nuvratools::CInvertedDB::FolderOf(target),
                          std::filesystem::copy_options::recursive);
  };
  const std::string timed = dir.File("timed.qes");
  copyTo(timed);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunProgram(dir.Path(), {timed, "fixinverted", "type:2"}).status, 0);
  const auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 rng(211);
  std::uniform_int_distribution<long> moment(0, whole.count());
  for (int round = 0; round < 8; ++round) {
    const std::string target = dir.File("killed" + std::to_string(round) + ".qes");
    copyTo(target);
    KillProgramAfter({target, "fixinverted", "type:2"}, std::chrono::microseconds(moment(rng)));
    nuvratools::CVectorLevelID now;
    // A plain open first: killed between the swap's two renames, the folder
    // put aside comes back there.
    {
      std::int32_t count = 0, mode = 0;
      ASSERT_TRUE(nuvratools::CInvertedDB::ReadStoreHeader(target, count, mode)) << "round " << round;
    }
    ASSERT_TRUE(read(target, now)) << "round " << round;
    EXPECT_TRUE(same(now, planted) || same(now, original)) << "round " << round;
    ASSERT_EQ(RunProgram(dir.Path(), {target, "fixinverted", "type:2"}).status, 0) << "round " << round;
    ASSERT_TRUE(read(target, now));
    EXPECT_TRUE(same(now, original)) << "round " << round;
  }
}

// runedits reads the edit routings saved in the survey file: an edit
// setting AGE to 50 rewrites exactly the interviews whose AGE differs.
TEST(SampleBatch, RunEditsAppliesTheSavedEdits) {
  nuvtest::CTempFolder dir;
  const std::string file = dir.File("walked.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(file)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(file, 20, work)) << work.error;
  }
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(file)) << q.GetLastError();
  const int age = q.FindQuestionByShortcut("AGE");
  ASSERT_GE(age, 0);
  auto edit = std::make_unique<CFiltre>();
  edit->SetCodeQuestionDepart(q.GetQuestion(age).GetCodeQuestion());
  edit->SetTypeFiltre(CFiltre::kSpecifierValeur);
  edit->SetCodeQuestionArrivee(q.GetQuestion(age).GetCodeQuestion());
  edit->SetValueIfTrue("50");
  edit->m_edits = true;
  edit->m_apres = false;
  q.AddFiltre(std::move(edit));
  int differ = 0;
  {
    CDBStructure db(file);
    ASSERT_TRUE(db.Open(false) && db.DoSaveQuestionnaire(q) && db.DoSaveFilters(q)) << db.GetLastError();
    q.PreparerSaisie();
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.GetInterviewIds(ids));
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      for (int k = 0; k < m.GetNbreReponse(); ++k)
        if (m.GetReponse(k).GetQuestionIndex() == age && m.GetReponse(k).EstTypeReponseLisible() &&
            m.GetReponse(k).GetReponse() != "50")
          ++differ;
    }
  }
  ASSERT_GT(differ, 0);
  const auto run = RunProgram(dir.Path(), {file, "runedits"});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_NE(run.messages.find("Interview(s) modifié(s) " + std::to_string(differ) + "\n"), std::string::npos)
      << run.messages;
  const auto again = RunProgram(dir.Path(), {file, "runedits"});
  EXPECT_NE(again.messages.find("Interview(s) modifié(s) 0\n"), std::string::npos) << again.messages;
}

namespace {

// Every interview of a survey file or of an inverted folder (`inverted`) as
// id and view, in store order; empty with `ok` false when it cannot be read.
// The same of a store opened already, `ok` the open's result.
std::vector<std::pair<std::int32_t, std::string>> ViewsOf(CDBStructureVirtual& db, CQuestionnaire& q,
                                                          bool& ok) {
  std::vector<std::pair<std::int32_t, std::string>> out;
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  ok = ok && db.GetInterviewIds(ids, seeds, agents, completed);
  for (std::size_t i = 0; ok && i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    ok = db.ReadMasque(m, ids[i], false);
    out.emplace_back(ids[i], invtest::View(m) + (completed[i] ? "completed" : "open"));
  }
  if (!ok) out.clear();
  return out;
}

std::vector<std::pair<std::int32_t, std::string>> ViewsAt(CQuestionnaire& q,
                                                          const std::string& path, bool inverted,
                                                          bool& ok) {
  std::unique_ptr<CDBStructureVirtual> db;
  if (inverted)
    db = std::make_unique<nuvratools::CDBStructureInverted>(path, 2);
  else
    db = std::make_unique<CDBStructure>(path);
  ok = db->Open(true);
  return ViewsOf(*db, q, ok);
}

// Whether a reader's pass, interview by interview, shows the survey as
// before, as after, or as before up to one interview and after from there
// (the change committed between two reads).
bool BeforeThenAfter(const std::vector<std::pair<std::int32_t, std::string>>& seen,
                     const std::vector<std::pair<std::int32_t, std::string>>& before,
                     const std::vector<std::pair<std::int32_t, std::string>>& after) {
  if (seen == before || seen == after) return true;
  // Interviews the change removes make a split pass unsound to compare.
  if (before.size() != after.size() || seen.size() != before.size()) return false;
  std::size_t i = 0;
  while (i < seen.size() && seen[i] == before[i]) ++i;
  while (i < seen.size() && seen[i] == after[i]) ++i;
  return i == seen.size();
}

// Copies a survey file with its inverted folder, when it has one.
void CopySurvey(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to);
  const std::string folder = nuvratools::CInvertedDB::FolderOf(from);
  if (std::filesystem::exists(folder))
    std::filesystem::copy(folder, nuvratools::CInvertedDB::FolderOf(to),
                          std::filesystem::copy_options::recursive);
}

// `operation` run on a copy of `start` in a child process killed at seeded
// random moments within the time of a whole run, a reader beside it: the
// reader and the survey after the kill see it as before or as the whole
// run left it (`oracle`), and a run after the kill leaves it as the oracle.
void KillOperation(const nuvtest::CTempFolder& dir, CQuestionnaire& q, const std::string& start,
                   bool inverted, const std::function<bool(const std::string&)>& operation,
                   std::uint32_t seed,
                   const std::vector<std::pair<std::int32_t, std::string>>& oracle) {
  bool ok = false;
  const auto before = ViewsAt(q, start, inverted, ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(before, oracle);
  const std::string timed = dir.File("timed" + std::to_string(seed) + ".qes");
  CopySurvey(start, timed);
  const auto begun = std::chrono::steady_clock::now();
  ASSERT_TRUE(operation(timed));
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - begun);
  ASSERT_EQ(ViewsAt(q, timed, inverted, ok), oracle);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long> moment(0, whole.count());
  int readerPasses = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string target =
        dir.File("killed" + std::to_string(seed) + "-" + std::to_string(round) + ".qes");
    CopySurvey(start, target);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(moment(rng));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(60);
      _exit(operation(target) ? 0 : 1);
    }
    while (std::chrono::steady_clock::now() < until) {
      auto seen = ViewsAt(q, target, inverted, ok);
      // An inverted folder is unreadable only between the swap's two renames.
      if (!ok && inverted) continue;
      // An interview listed, then gone: the change was committed meanwhile.
      if (!ok) seen = ViewsAt(q, target, inverted, ok);
      ASSERT_TRUE(ok);
      EXPECT_TRUE(BeforeThenAfter(seen, before, oracle));
      ++readerPasses;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto now = ViewsAt(q, target, inverted, ok);
    if (ok || !inverted) {
      EXPECT_TRUE(now == before || now == oracle);
    }
    ASSERT_TRUE(operation(target));
    EXPECT_EQ(ViewsAt(q, target, inverted, ok), oracle);
  }
  EXPECT_GT(readerPasses, 0);
}

}  // namespace

// Blanking killed at random moments, on a survey file of walked interviews
// and on their column-wise copy: a reader meanwhile, and the survey after,
// see every interview as before or as a whole run leaves it.
TEST(SampleBatch, AKilledBlankingLeavesTheSurveyBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  const std::string file = WalkedSample(dir, "walked.qes", 40), inv = dir.File("inv.qes");
  auto q = InvertedCopy(file, inv);
  std::vector<int> chosen;
  for (const char* shortcut : {"SEXE", "AGE"}) {
    const int at = q->FindQuestionByShortcut(shortcut);
    ASSERT_GE(at, 0) << shortcut;
    chosen.push_back(at);
  }
  for (int i = 0; i < q->GetNbreQuestion(); ++i)
    if (q->GetQuestion(i).EstQuestion() && q->GetQuestion(i).EstOuverte()) {
      chosen.push_back(i);
      break;
    }
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted folder" : "survey file");
    const std::string start = inverted ? inv : file;
    bool ok = false;
    const auto before = ViewsAt(*q, start, inverted, ok);
    ASSERT_TRUE(ok);
    std::vector<std::int32_t> picked;
    for (std::size_t i = 0; i < before.size(); i += 2) picked.push_back(before[i].first);
    const auto blank = [&](const std::string& path) {
      nuvratools::CToolsData data(q.get(), path, 0);
      if (inverted && !data.SetSourceType(nuvratools::CToolsData::inverted)) return false;
      nuvratools::CMergeSurvey engine;
      return engine.BlankAnswers(data, picked, chosen) >= 0;
    };
    // The oracle: the chosen answers of the picked interviews emptied by hand.
    std::vector<std::pair<std::int32_t, std::string>> oracle;
    {
      std::unique_ptr<CDBStructureVirtual> db;
      if (inverted)
        db = std::make_unique<nuvratools::CDBStructureInverted>(start, 2);
      else
        db = std::make_unique<CDBStructure>(start);
      std::vector<std::int32_t> ids, seeds, agents;
      std::vector<std::uint8_t> completed;
      ASSERT_TRUE(db->Open(true) && db->GetInterviewIds(ids, seeds, agents, completed));
      for (std::size_t i = 0; i < ids.size(); ++i) {
        CMasqueSaisie m(q.get());
        ASSERT_TRUE(db->ReadMasque(m, ids[i], false));
        for (int k = 0; i % 2 == 0 && k < m.GetNbreReponse(); ++k) {
          CReponse& r = *m.GetAdrReponse(k);
          if (r.IsIteration() ||
              std::find(chosen.begin(), chosen.end(), r.GetQuestionIndex()) == chosen.end())
            continue;
          if (r.GetReponse().empty() && r.GetCodes().empty()) continue;
          r.SetReponse("");
          r.SetReponseAModalite(std::vector<std::int32_t>{});
          r.SetState(CReponse::kNotReached);
        }
        oracle.emplace_back(ids[i], invtest::View(m) + (completed[i] ? "completed" : "open"));
      }
    }
    KillOperation(dir, *q, start, inverted, blank, inverted ? 1171 : 1170, oracle);
  }
}

namespace {

// Run once from the inverted store's read hook, at the read of `g_swapAt`.
std::string g_swapAt;
std::function<void()> g_swap;

void SwapAtRead(const std::string& path) {
  if (path != g_swapAt || !g_swap) return;
  const auto swap = std::move(g_swap);
  g_swap = nullptr;
  swap();
}

}  // namespace

// A reader opened on an inverted folder before a blanking swaps it: swapped
// while the reader's vectors are half read (the first blanked one read, the
// others not), killed between the two renames of a file system that cannot
// exchange two folders, killed after the exchange before the old folder is
// removed; swapped once the answers are read, as the interviews' details are.
// The reader sees every interview as before or as after, never
// some vectors of each, nor vectors gone with the folder read as empty.
TEST(SampleBatch, AReaderAcrossABlankingSwapSeesOneState) {
  nuvtest::CTempFolder dir;
  const std::string file = WalkedSample(dir, "walked.qes", 30), inv = dir.File("inv.qes");
  auto q = InvertedCopy(file, inv);
  std::vector<int> chosen;
  for (const char* shortcut : {"SEXE", "AGE"}) {
    const int at = q->FindQuestionByShortcut(shortcut);
    ASSERT_GE(at, 0) << shortcut;
    chosen.push_back(at);
  }
  // SEXE's vector is read first, AGE's after it.
  ASSERT_LT(chosen[0], chosen[1]);
  bool ok = false;
  const auto before = ViewsAt(*q, inv, true, ok);
  ASSERT_TRUE(ok);
  std::vector<std::int32_t> picked;
  for (std::size_t i = 0; i < before.size(); i += 2) picked.push_back(before[i].first);
  const auto blank = [&](const std::string& path) {
    nuvratools::CToolsData data(q.get(), path, 0);
    nuvratools::CMergeSurvey engine;
    return data.SetSourceType(nuvratools::CToolsData::inverted) &&
           engine.BlankAnswers(data, picked, chosen) > 0;
  };
  const std::string whole = dir.File("whole.qes");
  CopySurvey(inv, whole);
  ASSERT_TRUE(blank(whole));
  const auto after = ViewsAt(*q, whole, true, ok);
  ASSERT_TRUE(ok);
  ASSERT_NE(before, after);

  enum class Moment { whileReading, whileReadingDetails, betweenRenames, afterExchange };
  const struct {
    const char* name;
    Moment moment;
    bool changed;  // whether the reader then sees the blanked interviews
  } cases[] = {
      {"swapped while the reader reads", Moment::whileReading, true},
      {"swapped while the reader reads the interviews' details", Moment::whileReadingDetails, true},
      {"killed between the renames", Moment::betweenRenames, false},
      {"killed after the exchange", Moment::afterExchange, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.File(std::string("target") + std::to_string(&c - cases) + ".qes");
    CopySurvey(inv, target);
    nuvratools::CDBStructureInverted reader(target, 2);
    ASSERT_TRUE(reader.Open(true));
    if (c.moment == Moment::whileReading) {
      const CQuestion& first = q->GetQuestion(chosen.front());
      g_swapAt = reader.GetResponseVectorPath(first, first.GetNbMaxReponse(), -1);
      g_swap = [&] { EXPECT_TRUE(blank(target)); };
      nuvratools::CInvertedDB::g_afterVectorRead = SwapAtRead;
    } else if (c.moment == Moment::whileReadingDetails) {
      // The first details read once the answers are (the call ids).
      g_swapAt = reader.GetSystemVectorPath(10);
      g_swap = [&] { EXPECT_TRUE(blank(target)); };
      nuvratools::CInvertedDB::g_afterVectorRead = SwapAtRead;
    } else {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        alarm(60);
        using nuvratools::dataops::CInvertedSwap;
        CInvertedSwap::g_renamePair = c.moment == Moment::betweenRenames;
        CInvertedSwap::g_betweenRenames = [] { raise(SIGKILL); };
        CInvertedSwap::g_afterExchange = [] { raise(SIGKILL); };
        _exit(blank(target) ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    ok = true;
    const auto seen = ViewsOf(reader, *q, ok);
    nuvratools::CInvertedDB::g_afterVectorRead = nullptr;
    EXPECT_FALSE(g_swap) << "the reader never read " << g_swapAt;
    ASSERT_TRUE(ok) << reader.GetLastError();
    EXPECT_TRUE(seen == (c.changed ? after : before));
    // A fresh open sees the same, and the folder is left as it should be.
    EXPECT_TRUE(ViewsAt(*q, target, true, ok) == (c.changed ? after : before));
    const std::string live = nuvratools::CInvertedDB::FolderOf(target);
    EXPECT_FALSE(std::filesystem::exists(nuvratools::CInvertedDB::AsideFolderOf(live)));
  }
}

// Consolidation by SEXE on walked interviews, against an oracle built by
// hand from the interviews read before (the first of each answer keeps its
// own answers, takes the later copies' where it has none, is completed when
// any copy was; the copies go), then killed at random moments with a reader
// beside it.
TEST(SampleBatch, ConsolidationOfWalkedInterviewsAndItsKill) {
  nuvtest::CTempFolder dir;
  const std::string file = WalkedSample(dir, "walked.qes", 40);
  CDBStructure::InstallQuestionnaireReader();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(file)) << q.GetLastError();
  q.PreparerSaisie();
  const int key = q.FindQuestionByShortcut("SEXE");
  ASSERT_GE(key, 0);
  std::vector<std::pair<std::int32_t, std::string>> oracle;
  {
    CDBStructure db(file);
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
    std::vector<CMasqueSaisie> all;
    std::map<std::string, std::vector<std::size_t>> groups;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      all.emplace_back(&q);
      ASSERT_TRUE(db.ReadMasque(all.back(), ids[i], false));
      const CReponse& r = all.back().GetReponse(
          all.back().TrouverCodeQuestion(q.GetQuestion(key).GetCodeQuestion(), 2, 0));
      std::string value;
      if (r.EstTypeReponseLisible())
        for (const std::int32_t c : r.GetCodes()) value += std::to_string(c) + ",";
      if (value.empty() || groups[value].empty()) order.push_back(i);
      if (!value.empty()) groups[value].push_back(i);
    }
    const auto hasValue = [](const CReponse& r) {
      return r.EstTypeReponseLisible() && (!r.GetCodes().empty() || !r.GetReponse().empty());
    };
    int merged = 0;
    for (const std::size_t first : order) {
      CMasqueSaisie& target = all[first];
      bool done = completed[first] != 0;
      for (const auto& [value, members] : groups) {
        if (members.front() != first) continue;
        merged += static_cast<int>(members.size()) - 1;
        for (std::size_t g = 1; g < members.size(); ++g) {
          const CMasqueSaisie& copy = all[members[g]];
          done = done || completed[members[g]] != 0;
          for (int k = 0; k < target.GetNbreReponse(); ++k) {
            CReponse& to = *target.GetAdrReponse(k);
            const CReponse& from = copy.GetReponse(k);
            if (to.IsIteration() || hasValue(to) || !from.EstTypeReponseLisible()) continue;
            const int at = to.GetQuestionIndex();
            if (at < 0 || q.GetQuestion(at).GetTypeElement() != 1) continue;
            const CQuestion& question = q.GetQuestion(at);
            if (!question.EstAModalite() && !question.EstNumeriqueLibre() &&
                !question.EstOuverte() && !question.EstDate() && to.EstTypeReponseLisible())
              continue;
            to.SetState(from.GetState());
            to.SetReponse(from.GetReponse());
            to.SetReponseAModalite(from.GetCodes());
          }
        }
      }
      oracle.emplace_back(ids[first], invtest::View(target) + (done ? "completed" : "open"));
    }
    ASSERT_GT(merged, 0);
  }
  const auto consolidate = [&](const std::string& path) {
    nuvratools::CToolsData data(&q, path, 0);
    nuvratools::CMergeSurvey engine;
    std::string summary;
    return engine.ConsolidateInterviews(data, key, summary);
  };
  KillOperation(dir, q, file, false, consolidate, 1180, oracle);
}

// createloop, createmultiple and createclosed from a script on the sample
// with its interviews: exit codes and log lines in a table, the
// questionnaire the survey file then holds, and a failure that leaves it
// as it was. A recorded macro runs the same transformation.
TEST(SampleBatch, RestructuringVerbsFromAScript) {
  nuvtest::CTempFolder dir;
  auto s = MakeSampleSurvey(dir.Path());
  ASSERT_TRUE(s.q);
  const auto shortcuts = [&] {
    CQuestionnaire q;
    EXPECT_TRUE(q.Read(s.path));
    std::vector<std::string> out;
    for (int i = 0; i < q.GetNbreQuestion(); ++i) out.push_back(q.GetQuestion(i).GetShortcut());
    return out;
  };
  const auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string text;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"no list and no pattern",
       {"createloop"},
       1,
       "donnez le paramètre questions, marker ou regex",
       {},
       {}},
      {"a loop of one question",
       {"createloop", "questions:IMG1"},
       1,
       "moins de 2 questions",
       {},
       {}},
      {"an expression that backtracks without end",
       {"createloop", "regex:((.*)*)*!"},
       1,
       "demande trop d'étapes",
       {},
       {}},
      {"a numeric with a closed question",
       {"createloop", "questions:IMG1;AGE"},
       1,
       "La question 'AGE' n'est pas compatible avec les autres !",
       {},
       {"Boucle_IMG1"}},
      {"an expression that is none",
       {"createloop", "regex:(IMG"},
       1,
       "n'est pas une expression régulière valide : (IMG",
       {},
       {}},
      {"a listed loop",
       {"createloop", "questions:IMG1;IMG2;IMG3", "shortcut:IMAGES"},
       0,
       "createloop:",
       {"Boucle_IMG1", "IMAGES", "IMG1", "IMG3"},
       {}},
      {"a loop by expression, the sources deleted",
       {"createloop", "regex:(IMG)[5-8]", "delete"},
       0,
       "createloop:",
       {"Boucle_IMG5", "QIMG"},
       {"IMG5", "IMG8"}},
      {"a yes/no multiple",
       {"createmultiple", "questions:LAIT;DECA", "shortcut:OUINON"},
       0,
       "createmultiple:",
       {"OUINON", "LAIT"},
       {}},
      {"a multiple of different kinds",
       {"createmultiple", "questions:LAIT;AGE"},
       1,
       "La question 'AGE' n'est pas compatible avec les autres !",
       {},
       {}},
      {"a closed question from a numeric",
       {"createclosed", "questions:AGE", "shortcut:AGES"},
       0,
       "createclosed: AGES",
       {"AGE", "AGES"},
       {}},
      {"a closed question from a closed one",
       {"createclosed", "questions:SEXE"},
       1,
       "La question 'SEXE' n'est pas compatible avec les autres !",
       {},
       {}},
      {"a closed question from no question",
       {"createclosed", "questions:NOPE"},
       1,
       "ne désigne aucune question : NOPE",
       {},
       {}},
      {"an open question replaced",
       {"createclosed", "questions:COMMENTAIRE", "delete"},
       0,
       "createclosed: COMMENTAIRE",
       {"COMMENTAIRE"},
       {"COMMENTAIRE_2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = shortcuts();
    std::vector<std::string> args{s.path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunProgram(dir.Path(), args);
    EXPECT_EQ(run.status, c.status) << run.messages;
    EXPECT_NE(run.messages.find(c.text), std::string::npos) << run.messages;
    const std::vector<std::string> after = shortcuts();
    if (c.status != 0) EXPECT_EQ(after, before);
    for (const auto& name : c.present) EXPECT_TRUE(has(after, name)) << name;
    for (const auto& name : c.absent) EXPECT_FALSE(has(after, name)) << name;
  }
  {
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(s.path));
    const CQuestion& closed = q.GetQuestion(q.FindQuestionByShortcut("COMMENTAIRE"));
    EXPECT_EQ(closed.GetTypeQuestion(), nuv::kTypeClosed);
  }
  EXPECT_EQ(Count(s), std::make_pair(s.completes + s.incompletes, s.completes));

  // A recorded macro making a loop of two image statements.
  const std::string macro = dir.File("loop.xml");
  {
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(s.path));
    nuvratools::MacroActionList actions;
    actions.push_back(std::make_unique<nuvratools::CToolsMacroAction>(
        nuvratools::CToolsMacroAction::kMakeLoop,
        std::vector<std::int32_t>{q.FindQuestionByShortcut("IMG2"),
                                  q.FindQuestionByShortcut("IMG4")},
        "PAIRE", "", "", false, false, q));
    ASSERT_TRUE(platform::files::WriteFileAtomic(macro, nuvratools::MacroFileBytes(actions)));
  }
  const auto run = RunProgram(dir.Path(), {s.path, "runmacro", "exitonerror", "datafile:" + macro});
  EXPECT_EQ(run.status, 0) << run.messages;
  EXPECT_TRUE(has(shortcuts(), "PAIRE"));
}

// createloop and createmultiple from a script on a column-wise copy of
// walked interviews (`type:2`): each loop item holds its source's answer,
// read back from the folder against the interviews read before.
TEST(SampleBatch, RestructuringVerbsOnAColumnWiseSurvey) {
  nuvtest::CTempFolder dir;
  const std::string file = dir.File("walked.qes"), inv = dir.File("inv.qes");
  {
    std::string error;
    auto sample = nuvtest::LoadBundledSample(error);
    ASSERT_TRUE(sample) << error;
    ASSERT_TRUE(sample->SaveToQesFormat(file)) << sample->GetLastError();
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(file, 20, work)) << work.error;
  }
  auto q = InvertedCopy(file, inv);
  const auto readAll = [&](CQuestionnaire& with) {
    nuvratools::CToolsData data(&with, inv, 0);
    EXPECT_TRUE(data.SetSourceType(nuvratools::CToolsData::inverted));
    auto store = data.CreateStructure();
    EXPECT_TRUE(store && store->Open(true));
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(store->GetInterviewIds(ids));
    std::vector<CMasqueSaisie> out;
    for (const std::int32_t id : ids) {
      out.emplace_back(&with);
      EXPECT_TRUE(store->ReadMasque(out.back(), id, false)) << id;
    }
    return out;
  };
  const std::vector<CMasqueSaisie> before = readAll(*q);
  const auto run = RunProgram(
      dir.Path(), {inv, "createloop", "type:2", "questions:IMG1;IMG2;IMG3", "shortcut:IMAGES"});
  ASSERT_EQ(run.status, 0) << run.messages;
  CQuestionnaire after;
  ASSERT_TRUE(after.Read(inv));
  after.PreparerSaisie();
  const int loop = after.FindQuestionByShortcut("Boucle_IMG1"),
            sub = after.FindQuestionByShortcut("IMAGES");
  ASSERT_GE(loop, 0);
  ASSERT_EQ(sub, loop + 1);
  std::vector<std::int32_t> items, subCodes;
  after.GetQuestion(loop).GetAllModalityCodes(items, true);
  after.GetQuestion(sub).GetAllModalityCodes(subCodes, true);
  const std::vector<CMasqueSaisie> now = readAll(after);
  ASSERT_EQ(now.size(), before.size());
  int carried = 0;
  for (std::size_t i = 0; i < now.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      const CQuestion& source =
          q->GetQuestion(q->FindQuestionByShortcut("IMG" + std::to_string(k + 1)));
      const int was = before[i].TrouverCodeQuestion(source.GetCodeQuestion(), 2, -1);
      const int is = now[i].FindResponse(after.GetQuestion(sub).GetCodeQuestion(),
                                         {items[static_cast<std::size_t>(k)]});
      const bool answered = was >= 0 && before[i].GetReponse(was).EstTypeReponseLisible() &&
                            !before[i].GetReponse(was).GetCodes().empty();
      if (!answered) continue;
      ASSERT_GE(is, 0);
      std::vector<std::int32_t> sourceCodes, expected;
      source.GetAllModalityCodes(sourceCodes, true);
      for (const std::int32_t c : before[i].GetReponse(was).GetCodes()) {
        const auto at = std::find(sourceCodes.begin(), sourceCodes.end(), c) - sourceCodes.begin();
        expected.push_back(c < 0 ? c : subCodes.at(static_cast<std::size_t>(at)));
      }
      EXPECT_EQ(now[i].GetReponse(is).GetCodes(), expected) << "interview " << i << " item " << k;
      ++carried;
    }
  }
  EXPECT_GT(carried, 10);
  // A refused run fails and keeps the folder.
  const auto refused =
      RunProgram(dir.Path(), {inv, "createmultiple", "type:2", "questions:IMG1;AGE"});
  EXPECT_EQ(refused.status, 1) << refused.messages;
  EXPECT_NE(refused.messages.find("La question 'AGE' n'est pas compatible avec les autres !"),
            std::string::npos);
}

// The brand loop of walked interviews (a loop linked to the brands chosen
// at BUES) inverted around SATIS, on the survey file and on its column-wise
// copy: per interview and satisfaction level, the brands where it was given,
// recomputed from the interviews read before.
TEST(SampleBatch, InvertingTheLinkedBrandLoop) {
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "column-wise folder" : "survey file");
    nuvtest::CTempFolder dir;
    const std::string file = dir.File("walked.qes"), inv = dir.File("inv.qes");
    {
      std::string error;
      auto sample = nuvtest::LoadBundledSample(error);
      ASSERT_TRUE(sample) << error;
      ASSERT_TRUE(sample->SaveToQesFormat(file)) << sample->GetLastError();
      nuvsample::SFieldwork work;
      ASSERT_TRUE(nuvsample::RunFieldwork(file, 20, work)) << work.error;
    }
    std::unique_ptr<CQuestionnaire> q;
    if (inverted) {
      q = InvertedCopy(file, inv);
    } else {
      q = std::make_unique<CQuestionnaire>();
      ASSERT_TRUE(q->Read(file)) << q->GetLastError();
      q->PreparerSaisie();
    }
    const std::string path = inverted ? inv : file;
    nuvratools::CToolsData data(q.get(), path, 0);
    ASSERT_TRUE(data.SetSourceType(inverted ? nuvratools::CToolsData::inverted
                                            : nuvratools::CToolsData::questionnaireFile));
    const auto readAll = [&](CQuestionnaire& with) {
      auto store = data.CreateStructure();
      EXPECT_TRUE(store && store->Open(true));
      std::vector<std::int32_t> ids;
      EXPECT_TRUE(store->GetInterviewIds(ids));
      std::vector<CMasqueSaisie> out;
      for (const std::int32_t id : ids) {
        out.emplace_back(&with);
        EXPECT_TRUE(store->ReadMasque(out.back(), id, false)) << id;
      }
      return out;
    };
    const int satis = q->FindQuestionByShortcut("SATIS"),
              loop = q->FindQuestionByShortcut("BOUCLEMARQUE");
    ASSERT_GE(satis, 0);
    ASSERT_GE(loop, 0);
    std::vector<std::int32_t> levels, brands;
    q->GetQuestion(satis).GetAllModalityCodes(levels, true);
    q->GetQuestion(loop).GetAllModalityCodes(brands, true);
    ASSERT_FALSE(brands.empty());
    // Per interview: satisfaction code -> the brands it was given for.
    std::vector<std::map<std::int32_t, std::set<std::int32_t>>> expected;
    for (const CMasqueSaisie& m : readAll(*q)) {
      auto& per = expected.emplace_back();
      for (int s = 0; s < m.GetNbreReponse(); ++s) {
        const CReponse& r = m.GetReponse(s);
        if (r.m_isIteration || r.m_questionIndex != satis || !r.EstTypeReponseLisible() ||
            !invtest::Reachable(m, s))
          continue;
        std::vector<std::int32_t> keys;
        m.GetLoopKeys(s, keys);
        for (const std::int32_t code : r.m_codes)
          if (code >= 0) per[code].insert(keys.at(0));
      }
    }
    nuvratools::CMergeSurveyInvert engine;
    std::string error;
    ASSERT_TRUE(engine.InvertLoop(data, satis, "NIVSAT", loop, "MARQSAT", false, error)) << error;
    const CQuestionnaire& now = *data.GetQuestionnaire();
    const int newLoop = now.FindQuestionByShortcut("NIVSAT"),
              multiple = now.FindQuestionByShortcut("MARQSAT");
    ASSERT_GE(newLoop, 0);
    ASSERT_EQ(multiple, newLoop + 1);
    std::vector<std::int32_t> items, listedCodes;
    now.GetQuestion(newLoop).GetAllModalityCodes(items, true);
    now.GetQuestion(multiple).GetAllModalityCodes(listedCodes, true);
    ASSERT_EQ(items.size(), levels.size());
    ASSERT_EQ(listedCodes.size(), brands.size());
    CQuestionnaire reread;
    ASSERT_TRUE(reread.Read(path)) << reread.GetLastError();
    reread.PreparerSaisie();
    ASSERT_EQ(reread.FindQuestionByShortcut("MARQSAT"), multiple);
    const std::vector<CMasqueSaisie> after = readAll(reread);
    ASSERT_EQ(after.size(), expected.size());
    int listed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      std::map<std::int32_t, std::set<std::int32_t>> got;
      for (std::size_t p = 0; p < items.size(); ++p) {
        const int at =
            after[i].FindResponse(now.GetQuestion(multiple).GetCodeQuestion(), {items[p]});
        if (at < 0 || !after[i].GetReponse(at).EstTypeReponseLisible()) continue;
        for (const std::int32_t code : after[i].GetReponse(at).GetCodes()) {
          const auto pos =
              std::find(listedCodes.begin(), listedCodes.end(), code) - listedCodes.begin();
          ASSERT_LT(static_cast<std::size_t>(pos), brands.size()) << code;
          got[levels[p]].insert(brands[static_cast<std::size_t>(pos)]);
          ++listed;
        }
      }
      EXPECT_EQ(got, expected[i]) << "interview " << i;
    }
    EXPECT_GT(listed, 10);
  }
}

using namespace nuvratools;

namespace {

// Each interview's records as an oracle makes them, walking its chosen
// iterations of the brand loop: the brand, the age asked outside the loop
// and the price and liking of that iteration.
std::vector<std::map<std::string, std::string>> BrandRecords(const std::string& path) {
  auto q = std::make_unique<CQuestionnaire>();
  CDBStructure::InstallQuestionnaireReader();
  EXPECT_TRUE(q->Read(path)) << q->GetLastError();
  q->PreparerSaisie();
  const int loop = q->FindQuestionByShortcut("BOUCLEMARQUE");
  EXPECT_GE(loop, 0);
  std::map<std::int32_t, std::string> brands;
  for (const auto& item : CDataMap::LoopItems(q->GetQuestion(loop), q->GetCurrentLanguage())) brands[item.code] = item.caption;
  CDBStructure db(path);
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  std::sort(ids.begin(), ids.end());
  std::vector<std::map<std::string, std::string>> out;
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(q.get());
    EXPECT_TRUE(db.ReadMasque(m, id, false));
    const auto answers = roundtrip::Answers(m);
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& it = m.GetReponse(s);
      if (!it.m_isIteration || it.m_questionIndex != loop) continue;
      const CReponse& owner = m.GetReponse(it.m_parent);
      if (!owner.EstTypeReponseLisible() ||
          std::find(owner.m_codes.begin(), owner.m_codes.end(), it.m_iterationCode) == owner.m_codes.end())
        continue;
      std::map<std::string, std::string> record{{"BOUCLEMARQUE", brands[it.m_iterationCode] + "|"}};
      const std::string key = "/" + std::to_string(it.m_iterationCode);
      for (const char* name : {"PRIXMARQUE", "AIME"})
        if (const auto a = answers.find(name + key); a != answers.end()) record[name] = a->second;
      if (const auto a = answers.find("AGE"); a != answers.end()) record["AGE"] = a->second;
      out.push_back(std::move(record));
    }
  }
  return out;
}

std::vector<std::map<std::string, std::string>> StackedRecords(const std::string& path) {
  auto q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(q->Read(path)) << q->GetLastError();
  q->PreparerSaisie();
  std::vector<std::map<std::string, std::string>> out;
  CDBStructure db(path);
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  std::sort(ids.begin(), ids.end());
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(q.get());
    EXPECT_TRUE(db.ReadMasque(m, id, false));
    out.push_back(roundtrip::Answers(m));
  }
  return out;
}

}  // namespace

// The brand loop stacked from a definition the file round trip keeps: one
// record per chosen brand of each walked interview, to a survey file and
// to an SPSS file PSPP reads, each equal to the oracle's records.
TEST(SampleBatch, StackedExportOfTheBrandLoopEqualsTheIterations) {
  nuvtest::CTempFolder dir;
  const std::string survey = WalkedSample(dir, "walked.qes", 40);
  auto q = std::make_unique<CQuestionnaire>();
  CDBStructure::InstallQuestionnaireReader();
  ASSERT_TRUE(q->Read(survey)) << q->GetLastError();
  SStackedDefinition def;
  def.level = q->FindQuestionByShortcut("BOUCLEMARQUE");
  for (const char* name : {"AGE", "PRIXMARQUE", "AIME"}) def.selected.push_back(q->FindQuestionByShortcut(name));
  ASSERT_GE(def.level, 0);
  const std::string definition = dir.File("brands.xml");
  std::string error;
  ASSERT_TRUE(SaveStackedExportDefinition(definition, *q, def, error)) << error;
  SStackedDefinition back;
  ASSERT_TRUE(LoadStackedExportDefinition(definition, *q, back, error)) << error;
  EXPECT_EQ(back.level, def.level);
  EXPECT_EQ(back.selected, def.selected);
  EXPECT_EQ(back.alignment, 0);

  const auto expected = BrandRecords(survey);
  ASSERT_GT(expected.size(), 40u);
  const std::string stacked = dir.File("brands.qes");
  const auto run = RunProgram(dir.Path(), {survey, "stackedexport", "definitionfile:" + definition, "datafile:" + stacked});
  ASSERT_EQ(run.status, 0) << run.messages;
  const auto got = StackedRecords(stacked);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(roundtrip::Diff(got[i], expected[i]), "") << "record " << i;

  if (access("/usr/bin/pspp-convert", X_OK) != 0) GTEST_SKIP() << "pspp-convert is not installed";
  const std::string sav = dir.File("brands.SAV"), csv = dir.File("brands.csv");
  const auto spss = RunProgram(dir.Path(), {survey, "stackedexport", "definitionfile:" + definition, "datafile:" + sav});
  ASSERT_EQ(spss.status, 0) << spss.messages;
  ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 pspp-convert --labels -O csv '" + sav + "' '" + csv + "' >/dev/null 2>&1").c_str()), 0);
  std::ifstream in(csv);
  std::string header, line;
  ASSERT_TRUE(std::getline(in, header));
  std::vector<std::string> names;
  SplitDelimitedFields(header, ",", names);
  const auto column = [&](const std::string& name) {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (strcasecmp(names[k].c_str(), name.c_str()) == 0) return static_cast<int>(k);
    return -1;
  };
  const int brand = column("BOUCLEMARQUE"), age = column("AGE");
  ASSERT_GE(brand, 0) << header;
  ASSERT_GE(age, 0) << header;
  std::size_t rows = 0;
  for (; std::getline(in, line); ++rows) {
    ASSERT_LT(rows, expected.size());
    std::vector<std::string> cells;
    SplitDelimitedFields(line, ",", cells);
    ASSERT_GT(cells.size(), static_cast<std::size_t>(std::max(brand, age))) << line;
    EXPECT_EQ(cells[static_cast<std::size_t>(brand)] + "|", expected[rows].at("BOUCLEMARQUE")) << line;
    const auto a = expected[rows].find("AGE");
    if (a != expected[rows].end()) EXPECT_DOUBLE_EQ(std::stod(cells[static_cast<std::size_t>(age)]), std::stod(a->second)) << line;
  }
  EXPECT_EQ(rows, expected.size());
}

// A stacked export killed at random moments leaves the previous target whole.
TEST(SampleBatch, AKilledStackedExportLeavesThePreviousTarget) {
  nuvtest::CTempFolder dir;
  const std::string survey = WalkedSample(dir, "walked.qes", 60);
  const std::string definition = dir.File("brands.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      definition, "<StackedExport><Output Level=\"BOUCLEMARQUE\"/><Questions>"
                  "<Question S=\"AGE\" E=\"true\"/><Question S=\"AIME\" E=\"true\"/></Questions></StackedExport>"));
  const std::string target = dir.File("brands.qes");
  ASSERT_EQ(RunProgram(dir.Path(), {survey, "stackedexport", "definitionfile:" + definition, "datafile:" + target}).status, 0);
  const auto whole = StackedRecords(target);
  ASSERT_FALSE(whole.empty());
  std::mt19937 rng(131);
  for (int attempt = 0; attempt < 5; ++attempt) {
    KillProgramAfter({survey, "stackedexport", "definitionfile:" + definition, "datafile:" + target},
                     std::chrono::microseconds(20000 + rng() % 400000));
    const auto now = StackedRecords(target);
    ASSERT_EQ(now.size(), whole.size()) << attempt;
    for (std::size_t i = 0; i < now.size(); ++i) ASSERT_EQ(roundtrip::Diff(now[i], whole[i]), "") << attempt;
  }
}

// Numbers with more decimals than their question declares, imported by
// importdatadelimited into the sample: kept to the last digit, the question
// declaring them, and written back so by the exports (delimited, Triple-S,
// fixed length, .sav). Python reads the files and the survey (csv, sqlite3);
// PSPP the .sav.
TEST(SampleBatch, ImportedDecimalsReachTheSurveyAndTheExports) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  nuvtest::CTempFolder dir;
  const std::string walked = WalkedSample(dir, "walked.qes", 30);
  const std::string back = EmptySampleSurvey(dir.File("back.qes"));
  const std::string exported = dir.File("exported.txt"), edited = dir.File("edited.txt"),
                    again = dir.File("again.txt"), sav = dir.File("again.sav"), script = dir.File("decimals.py");
  std::ofstream(script, std::ios::binary) << R"(import csv, glob, io, os, sqlite3, subprocess, sys, xml.etree.ElementTree as ET
WANTED = {'BUDGET': ['123.4567', '0.000123', '499.999999', '87.123456789'],
          'PRIXMACHINE': ['4999.1234567', '1234.56789', '0.0000001']}

def read(path):
    raw = open(path, 'rb').read()
    text = raw[2:].decode('utf-16-le') if raw[:2] == b'\xff\xfe' else raw.decode('utf-8-sig')
    return list(csv.reader(io.StringIO(text, newline=''), delimiter=(',' if path.endswith('.csv') else '\t')))

def column(rows, name):
    k = rows[0].index(name)
    return sorted(r[k] for r in rows[1:] if r[k] != '')

def decimals(text):
    return len(text.split('.')[1]) if '.' in text else 0

mode, path = sys.argv[1], sys.argv[2]
if mode == 'edit':
    rows = read(path)
    for name, values in WANTED.items():
        k, used = rows[0].index(name), 0
        for r in rows[1:]:
            if r[k] != '' and used < len(values):
                r[k], used = values[used], used + 1
        assert used == len(values), (name, used)
    out = io.StringIO(newline='')
    csv.writer(out, delimiter='\t', lineterminator='\r\n').writerows(rows)
    open(sys.argv[3], 'wb').write(b'\xff\xfe' + out.getvalue().encode('utf-16-le'))
    sys.exit(0)
expected = {n: column(read(sys.argv[3]), n) for n in WANTED}
if mode == 'store':
    db = sqlite3.connect(path)
    tables = [t for (t,) in db.execute("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'NUV Reponse%'")]
    for name in WANTED:
        code, declared = db.execute('SELECT CodeQuestion, NbreDecimal FROM Questionnaire WHERE LibelleCourt=?', (name,)).fetchone()
        assert declared == max(decimals(v) for v in expected[name]), (name, declared)
        field = '%d;1' % code
        table = next(t for t in tables if field in [c[1] for c in db.execute('PRAGMA table_info("%s")' % t)])
        stored = sorted(v for (v,) in db.execute('SELECT "%s" FROM "%s"' % (field, table)) if v is not None and v > -999999)
        assert stored == sorted(float(v) for v in expected[name]), (name, stored)
elif mode == 'csv':
    rows = read(path)
    for name in WANTED:
        assert column(rows, name) == expected[name], (name, column(rows, name))
elif mode == 'triples':
    # The data file beside the metadata, its fields at their positions.
    stem = os.path.splitext(path)[0]
    data = sys.argv[4] if len(sys.argv) > 4 else [f for f in glob.glob(stem + '.*') if f != path][0]
    lines = open(data, 'rb').read().decode('utf-8-sig').splitlines()
    for name in WANTED:
        v = next(v for v in ET.parse(path).iter('variable') if v.findtext('name') == name)
        start, finish = int(v.find('position').get('start')), int(v.find('position').get('finish'))
        values = sorted(l[start - 1:finish].strip() for l in lines if l[start - 1:finish].strip())
        assert values == expected[name], (name, values)
elif mode == 'sav':
    csvPath = path + '.csv'
    subprocess.run(['pspp-convert', path, csvPath], check=True)
    rows = read(csvPath)
    for name in WANTED:
        k = rows[0].index(name)
        values = sorted(float(r[k]) for r in rows[1:] if r[k].strip() not in ('', '.'))
        assert sorted(float(v) for v in expected[name]) == [v for v in values if v > -999999], (name, values)
)";
  const auto python = [&](const std::vector<std::string>& args) {
    std::string cmd = "python3 '" + script + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    const std::string log = dir.File("python.log");
    const int rc = std::system((cmd + " > '" + log + "' 2>&1").c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return std::make_pair(rc, text.str());
  };
  auto run = RunProgram(dir.Path(), {walked, "exportdelimited", "completes", "incompletes", "datafile:" + exported});
  ASSERT_EQ(run.status, 0) << run.messages;
  auto py = python({"edit", exported, edited});
  ASSERT_EQ(py.first, 0) << py.second;
  run = RunProgram(dir.Path(), {back, "importdatadelimited", "datafile:" + edited});
  EXPECT_EQ(run.status, 0) << run.messages;
  py = python({"store", back, edited});
  EXPECT_EQ(py.first, 0) << py.second;
  run = RunProgram(dir.Path(), {back, "exportdelimited", "completes", "incompletes", "datafile:" + again});
  ASSERT_EQ(run.status, 0) << run.messages;
  py = python({"csv", again, edited});
  EXPECT_EQ(py.first, 0) << py.second;
  const std::string triples = dir.File("sss.xml");
  run = RunProgram(dir.Path(), {back, "exporttriples", "generate", "completes", "incompletes", "datafile:" + triples});
  ASSERT_EQ(run.status, 0) << run.messages;
  py = python({"triples", triples, edited});
  EXPECT_EQ(py.first, 0) << py.second;
  // The fixed-length export writes the records of the same generated map.
  const std::string fixed = dir.File("fixed.txt");
  run = RunProgram(dir.Path(), {back, "exportfixedlength", "generate", "completes", "incompletes", "datafile:" + fixed});
  ASSERT_EQ(run.status, 0) << run.messages;
  py = python({"triples", triples, edited, fixed});
  EXPECT_EQ(py.first, 0) << py.second;
  if (std::system("command -v pspp-convert >/dev/null 2>&1") != 0) return;
  run = RunProgram(dir.Path(), {back, "exportsav", "completes", "incompletes", "datafile:" + sav});
  ASSERT_EQ(run.status, 0) << run.messages;
  py = python({"sav", sav, edited});
  EXPECT_EQ(py.first, 0) << py.second;
}
