// Zuzevi's real start and exit: the whole program in a child process with
// its own settings file, its captions from the texts, the recent entries of
// the file menu, opening, reopening and handing a survey to the tools window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "nuvsai/TextesRessource.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;

namespace {

// `code` stays -1 when the child could not be started or did not exit normally. Has wants the text
// to run up to the end of a line, but not to begin one.
struct CRun {
  int code = -1;
  std::string output;
  bool Has(const std::string& line) const { return output.find(line + "\n") != std::string::npos; }
};

// One settings file serves both processes: the constructor points this process at it and Run
// points the child at the same folder. What a test writes with EcrireIni before Run is there for
// the child, and LireIni afterwards shows what the child left.
class CZuzeviRun {
 public:
  CZuzeviRun() {
    std::filesystem::create_directories(m_home.File("config/Quorlen"));
    DefinirCheminFichierIni(Ini());
  }
  // The path is dropped in the destructor's body, before the member `m_home` is destroyed, so
  // later tests do not keep pointing at this folder.
  ~CZuzeviRun() { DefinirCheminFichierIni(""); }
  std::string Ini() const { return m_home.File("config/Quorlen/NUVRA.INI"); }
  std::string File(const std::string& name) const { return m_home.File(name); }

  CRun Run(const std::string& scenario, const std::string& file = {}) const {
    const std::string program = platform::files::ProgramFolder() + "zuzevi_exit_helper";
    // The single quotes keep a path with spaces in one piece for the shell. `timeout` ends a child
    // that hangs, and its exit code is then not 0, so the tests fail instead of waiting. Error
    // output is thrown away to leave only the helper's own lines to read.
    const std::string command = "env LC_ALL=fr_FR.UTF-8 XDG_CONFIG_HOME='" + m_home.File("config") +
                                "' NUV_PROFILE_DIR='" + m_home.File("config/Quorlen") + "' timeout 60 '" + program + "' " + scenario + " '" + file + "' 2>/dev/null";
    CRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // Reached once the pipe is read to its end; closing it earlier could cut off a child still
    // printing.
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The helper chooses from the menus and clicks the button with the pointer.
    EXPECT_EQ(run.output.find("not chosen"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no open button"), std::string::npos) << run.output;
    return run;
  }

  // A survey database with two questions.
  std::string Survey(const std::string& name) const {
    // CreerBaseEnquete takes no argument, so the path has to be in the global first. The writer
    // `e` is destroyed as the function returns, which commits its rows before the caller can start
    // a child on the file.
    CheminBaseEnquete = m_home.File(name);
    EXPECT_TRUE(CreerBaseEnquete());
    zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
    e.Question(1, 1, "Q1", 1, 1, 0);
    e.Reponse(1, 1, "Oui", 1);
    e.Question(2, 2, "Q2", 1, 4, 0);
    return CheminBaseEnquete;
  }

 private:
  nuvtest::CTempFolder m_home;
};

std::string Texte(std::int32_t n) { return LireTexteRessource(n); }

}  // namespace

TEST(ZuzeviStart, CaptionsComeFromTheTextsAndTheRecentEntriesFromTheSettings) {
  // The child opens real windows and moves the pointer, so it needs a display.
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvsai::NUVDefinirLangue(nuvsai::kLangueFrancais);
  const std::string importer = Texte(1119);
  // The fixed head of the file menu. An entry of a submenu is written after its parent and ">",
  // and "-" is a separator.
  const std::vector<std::string> debut = {Texte(401),
                                          importer,
                                          importer + ">" + Texte(1120),
                                          importer + ">" + Texte(1121),
                                          importer + ">" + Texte(1122),
                                          importer + ">" + Texte(1123),
                                          importer + ">" + Texte(1124),
                                          importer + ">" + Texte(1125),
                                          "-",
                                          "&CompareDB",
                                          "ReplaceFixed&Ascii",
                                          "-"};
  struct Case {
    std::vector<std::pair<const char*, const char*>> mru;
    std::vector<std::string> recents;
  };
  // The stored keys may have gaps: MRU1 and MRU3 without MRU2 give two entries in a row. Capitals
  // reach accented letters too, so "Enquêtes" becomes "ENQUÊTES".
  const Case cases[] = {
      {{}, {}},
      {{{"MRU2", "/home/ana/Enquêtes/Cafe.qes"}}, {"/HOME/ANA/ENQUÊTES/CAFE.QES"}},
      {{{"MRU1", "/a/Un.qes"}, {"MRU3", "/c/trois.qes"}}, {"/A/UN.QES", "/C/TROIS.QES"}},
      {{{"MRU1", "/a/1.qes"}, {"MRU2", "/b/2.qes"}, {"MRU3", "/c/3.qes"}}, {"/A/1.QES", "/B/2.QES", "/C/3.QES"}},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no recent entry is carried over from the case before.
    CZuzeviRun z;
    for (auto [cle, valeur] : c.mru) EcrireIni("MRU", cle, valeur);
    const CRun run = z.Run("menus");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("unanswered"), std::string::npos) << run.output;
    EXPECT_TRUE(run.Has("title " + Texte(1114))) << run.output;
    std::vector<std::string> attendu = debut;
    for (const std::string& r : c.recents) attendu.push_back(r);
    // The recent entries bring their own separator. With none, the last entry comes straight after
    // the separator that ends `debut`; with two, it follows both paths and one more "-".
    if (!c.recents.empty()) attendu.push_back("-");
    attendu.push_back(Texte(407));
    std::vector<std::string> lu;
    std::string ligne;
    for (std::size_t p = 0; p < run.output.size();) {
      const auto fin = run.output.find('\n', p);
      ligne = run.output.substr(p, fin - p);
      p = fin + 1;
      if (ligne.rfind("menu ", 0) == 0) lu.push_back(ligne.substr(5));
    }
    // Comparing whole lists also catches an extra entry or a wrong order.
    EXPECT_EQ(lu, attendu) << run.output;
    for (std::int32_t n : {399, 879, 880, 430}) EXPECT_TRUE(run.Has("titles " + Texte(n))) << n << run.output;
  }
}

TEST(ZuzeviStart, OpeningHandsTheSurveyToTheToolsWindowAndRecordsItForTheNextStart) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CZuzeviRun z;
  const std::string survey = z.Survey("Cafe.qes");
  // An older entry already in first place; the open must push it down to MRU2.
  EcrireIni("MRU", "MRU1", "/ancienne/A.qes");
  // This scenario opens the survey from the menu, then clicks the open button and cancels, so the
  // panel, path and child lines are printed twice.
  const CRun run = z.Run("cancel", survey);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("unanswered"), std::string::npos) << run.output;
  EXPECT_TRUE(run.Has("panel Cafe.qes")) << run.output;
  EXPECT_TRUE(run.Has("path " + survey)) << run.output;
  EXPECT_NE(run.output.find("child " + FormaterTexteRessource(5005, {{"|1", survey}, {"|2", 2.0}})), std::string::npos)
      << run.output;
  // The menu keeps the start's list; the file has the new order already.
  EXPECT_TRUE(run.Has("after /ANCIENNE/A.QES")) << run.output;
  EXPECT_FALSE(run.Has("after " + Majuscules(survey))) << run.output;
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), survey);
  EXPECT_EQ(LireIni("MRU", "MRU2", ""), "/ancienne/A.qes");
  // The cancelled open left the survey open and changed nothing.
  const auto apres = run.output.rfind("panel ");
  ASSERT_NE(apres, std::string::npos);
  // The text from the last "panel" to the end is compared whole, so a message box shown after the
  // cancelled open, or while quitting, would fail here too.
  EXPECT_EQ(run.output.substr(apres), "panel Cafe.qes\npath " + survey + "\nchild " +
                                          FormaterTexteRessource(5005, {{"|1", survey}, {"|2", 2.0}}) + "\n")
      << run.output;
}

TEST(ZuzeviStart, ReopeningOpensThePathAsStoredAndShowsItsNameInCapitals) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CZuzeviRun z;
  const std::string survey = z.Survey("Mixte.qes");
  EcrireIni("MRU", "MRU1", "/autre/B.qes");
  // The survey is stored second and chosen as the second entry; the checks at the end expect the
  // two to have changed places.
  EcrireIni("MRU", "MRU2", survey);
  const CRun run = z.Run("reopen");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("unanswered"), std::string::npos) << run.output;
  // The path keeps the case of the setting although the menu shows capitals. On a file system that
  // tells case apart, the capitals would name no file.
  EXPECT_TRUE(run.Has("path " + survey)) << run.output;
  EXPECT_TRUE(run.Has("panel MIXTE.QES")) << run.output;
  EXPECT_NE(run.output.find("child " + FormaterTexteRessource(5005, {{"|1", survey}, {"|2", 2.0}})), std::string::npos)
      << run.output;
  // The helper has an answer ready for one message box, so a failure's message would not show as
  // "unanswered"; it has to be looked for as "asked".
  EXPECT_EQ(run.output.find("asked"), std::string::npos) << run.output;
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), survey);
  EXPECT_EQ(LireIni("MRU", "MRU2", ""), "/autre/B.qes");
}

// The temporaries an import killed in a folder of the recent list left go
// when the program starts; a running import's stays.
TEST(ZuzeviStart, TheStartRemovesWhatKilledImportsLeftInTheRecentFolders) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CZuzeviRun z;
  const std::string survey = z.Survey("Cafe.qes");
  EcrireIni("MRU", "MRU1", survey);
  // Gives a process number that belonged to a real process now gone. Waiting for it matters, since
  // an ended child keeps its number until it is reaped. `_exit` leaves without running the test
  // program's own exit handlers.
  const pid_t mort = fork();
  ASSERT_GE(mort, 0);
  if (mort == 0) _exit(0);
  int etat = 0;
  ASSERT_EQ(waitpid(mort, &etat, 0), mort);
  const std::string dossier = platform::files::FolderOf(survey);
  const std::string morts[] = {dossier + ".import-" + std::to_string(mort) + "-k1lled.qes",
                               dossier + ".import-" + std::to_string(mort) + "-k1lled.qes-journal"};
  // This process is alive while the child runs, so a file with its number counts as a running
  // import's.
  const std::string vivant = dossier + ".import-" + std::to_string(getpid()) + "-runn1n.qes";
  for (const std::string& f : morts) ASSERT_TRUE(platform::files::WriteFileAtomic(f, "x"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(vivant, "x"));
  // The "menus" scenario opens no survey, so the start alone has to do the removal.
  const CRun run = z.Run("menus");
  EXPECT_EQ(run.code, 0) << run.output;
  for (const std::string& f : morts) EXPECT_FALSE(platform::files::PathExists(f)) << f;
  EXPECT_TRUE(platform::files::PathExists(vivant));
}

TEST(ZuzeviStart, ASurveyThatCannotBeOpenedIsReportedAndTheProgramGoesOn) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CZuzeviRun z;
  const std::string faux = z.File("pas-une-base.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(faux, "texte"));
  const CRun run = z.Run("open", faux);
  EXPECT_EQ(run.code, 0) << run.output;
  // Not a database: the file named, the case in French.
  EXPECT_NE(run.output.find("asked " + FormaterTexteRessource(5006, {{"|1", faux}, {"|2", ""}}).substr(0, 30)),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(run.Has("child none")) << run.output;
  // Nothing was open, and nothing is: no path, no recent entry.
  EXPECT_FALSE(run.Has("path " + faux)) << run.output;
  // A survey enters the recent list only if it opened; MRU1 was not set before the run, so the
  // default comes back.
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), "");
}
