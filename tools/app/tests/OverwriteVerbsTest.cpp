// The overwrite, recode and timing verbs run by the program itself, as a
// script runs them: a table of switches, exit statuses and output, the
// survey read back after each.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "OdbcTestSupport.h"
#include "OverwriteFixture.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace overwritetest;

namespace {

struct SVerbRun {
  int status = -1;
  std::string output;
};

// The program without a display, its output gathered.
SVerbRun RunVerb(const std::string& folder, const std::vector<std::string>& args) {
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" + nuvtest::EnvValue("NUV_NUVRATOOLS") + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  const std::string log = folder + "verb.log";
  cmd += " > '" + log + "' 2>&1 < /dev/null";
  SVerbRun run;
  const int status = std::system(cmd.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  platform::files::ReadFile(log, run.output);
  return run;
}

std::string OpenAnswer(const CMasqueSaisie& m, const CQuestionnaire& q, const char* shortcut) {
  const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion(), 2, -1));
  return r.EstTypeReponseLisible() ? r.GetReponse() : "";
}

}  // namespace

TEST(OverwriteVerbs, SwitchesExitStatusesAndOutput) {
  nuvtest::CTempFolder dir;
  const std::string folder = platform::files::WithSeparator(dir.Path());
  const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 12, 61);
  const CQuestionnaire& q = *s.q;
  // One media answer, in the open question O.
  const std::string media = dir.File("media");
  ASSERT_TRUE(platform::files::CreateFolders(media));
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    CMasqueSaisie m(s.q.get());
    ASSERT_TRUE(db.ReadMasque(m, s.ids[4], false));
    CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(q.GetQuestion(q.FindQuestionByShortcut("O")).GetCodeQuestion(), 2, -1));
    r.SetReponse("png:QUJD");
    r.SetState(CReponse::kStored);
    std::int32_t w = s.ids[4];
    ASSERT_TRUE(db.WriteMasque(*s.q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true));
  }
  const std::string csv = dir.File("a.csv"), bad = dir.File("bad.csv"), table = dir.File("t.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(csv, "X16;O;S\n100001;\"neuf; un\";2\n100002;neuf deux;1\n"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(bad, "X16;S\n100003;9\n"));
  std::string tableText;
  for (const auto& m : ReadAllOf(*DataOf(s, false), s))
    if (!OpenAnswer(m, q, "O").empty()) tableText += OpenAnswer(m, q, "O") + "\trecodé\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(table, tableText));
  std::string sqlConnection;
  std::string why;
  if (odbctest::Ready(why)) {
    const std::string db = odbctest::NewFile("verbs.db");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_exec(h, "CREATE TABLE eq (k TEXT, v TEXT); INSERT INTO eq VALUES ('neuf deux', 'par sql');", nullptr,
                 nullptr, nullptr);
    sqlite3_close(h);
    sqlConnection = odbctest::DriverText(db);
  }
  const std::string timing = dir.File("timing.txt");
  const SOverwriteSurvey second = MakeOverwriteSurvey(dir.File("second.qes"), 5, 62);
  int secondCompleted = 0;
  for (const auto& m : ReadAllOf(*DataOf(second, false), second)) secondCompleted += m.IsCompleted() ? 1 : 0;
  ASSERT_GT(secondCompleted, 0);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;
    bool needsSql;
  } cases[] = {
      {{"overwrite", "datafile:" + csv, "idquestion:X16", "sepquestion:;", "closedtype:0"}, 0,
       "Importation terminée. 2 interview(s) - 0 erreur(s)", false},
      {{"overwrite", "idquestion:X16"}, 1, "datafile", false},
      {{"overwrite", "datafile:" + csv, "idquestion:NOPE"}, 1, "NOPE n'existe pas", false},
      {{"overwrite", "datafile:" + dir.File("none.csv"), "idquestion:X16"}, 1, "Impossible d'ouvrir", false},
      {{"overwrite", "datafile:" + bad, "idquestion:X16", "sepquestion:;", "closedtype:0"}, 1, "1 erreur(s), voir", false},
      {{"overwritewithtable", "datafile:" + table, "sepquestion:{TAB}", "sourcequestion:O", "targetquestion:X17",
        "completes", "incompletes"}, 0, "interviews ont été modifiées", false},
      {{"overwritewithtable", "datafile:" + table, "sourcequestion:O", "targetquestion:NOPE", "completes"}, 155,
       "Question inconnue", false},
      {{"overwritewithtable", "datafile:" + table, "sourcequestion:O", "targetquestion:LN", "completes"}, 154,
       "incompatibles", false},
      {{"overwritewithtable", "datafile:" + dir.File("none.txt"), "sourcequestion:O", "targetquestion:X17"}, 153,
       "Impossible d'ouvrir", false},
      {{"overwritewithtable", "datafile:" + table, "sourcequestion:O", "targetquestion:X17",
        "additionalfilter:((("}, 251, "sélection des interviews a échoué", false},
      {{"overwritewithsql", "datafile:" + sqlConnection, "query:SELECT k, v FROM eq", "sourcequestion:O",
        "targetquestion:X17", "completes", "incompletes"}, 0, "1 réponses ont été modifiées", true},
      {{"overwritewithsql", "datafile:" + sqlConnection, "query:SELECT k FROM eq", "sourcequestion:O",
        "targetquestion:X17", "completes"}, 153, "Pas assez de champs", true},
      {{"overwritewithsql", "datafile:" + sqlConnection, "sourcequestion:O", "targetquestion:X17"}, 153,
       "query", true},
      {{"exporttiming", "datafile:" + timing, "completes", "incompletes", "idquestion:X16"}, 0, "12 interview(s)",
       false},
      {{"exporttiming", "completes"}, 1, "datafile", false},
      {{"exportmultimedia", "directory:" + media, "questions:O", "completes", "incompletes"}, 0,
       "1 fichier(s) ont été crées", false},
      {{"exportmultimedia", "directory:" + media, "completes"}, 1, "au moins une question", false},
      {{"exportmultimedia", "questions:O", "completes"}, 1, "directory", false},
      {{"exportmultimedia", "directory:" + dir.File("none"), "questions:O", "completes"}, 1, "n'existe pas",
       false},
      {{"mergeinterviews", "sourcepath:" + second.path, "preserveid"}, 1, "préservant", false},
      {{"mergeinterviews"}, 1, "sourcepath", false},
      {{"mergeinterviews", "sourcepath:" + dir.File("none.qes")}, 1, "ne peut pas être lue", false},
      {{"mergeinterviews", "sourcepath:" + second.path, "additionalfilter:((("}, 1, "sélection des interviews a échoué", false},
      {{"mergeinterviews", "sourcepath:" + second.path, "mergetype:1", "completesonly", "delete"}, 0,
       "Importation terminée. " + std::to_string(secondCompleted) + " interview(s)", false},
      {{"exporttiming", "datafile:" + dir.File("no/such/folder/t.txt"), "completes", "incompletes"}, 1,
       "Ne peut pas créer", false},
  };
  for (const auto& c : cases) {
    if (c.needsSql && sqlConnection.empty()) continue;
    std::vector<std::string> args = {s.path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const SVerbRun run = RunVerb(folder, args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.args[0] << "\n" << run.output;
  }
  // What the successful runs wrote, read back.
  const std::vector<CMasqueSaisie> after = ReadAllOf(*DataOf(s, false), s);
  EXPECT_EQ(OpenAnswer(after[0], q, "O"), "neuf; un");
  EXPECT_EQ(OpenAnswer(after[1], q, "O"), "neuf deux");
  // The table was made before the overwrite: the two rewritten answers are not in it.
  int recoded = 0;
  for (std::size_t i = 2; i < 12; ++i)
    if (!OpenAnswer(after[i], q, "O").empty()) {
      EXPECT_EQ(OpenAnswer(after[i], q, "X17"), "recodé") << i;
      ++recoded;
    }
  EXPECT_GT(recoded, 3);
  if (!sqlConnection.empty()) EXPECT_EQ(OpenAnswer(after[1], q, "X17"), "par sql");
  std::string text;
  ASSERT_TRUE(platform::files::ReadFile(timing, text));
  EXPECT_EQ(text.rfind("X16\tInterviewTiming\t", 0), 0u);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 13u);
  // The completed interviews of the second survey moved across.
  EXPECT_EQ(after.size(), 12u + static_cast<std::size_t>(secondCompleted));
  for (const auto& m : ReadAllOf(*DataOf(second, false), second)) EXPECT_FALSE(m.IsCompleted());
}
