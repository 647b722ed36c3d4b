// The designer's real exit: the whole program in a child process, with its
// own profile, asked whether to save, leaving by Quit or by the close box.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/Startup.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

struct CRun {
  int code = -1;
  std::string output;
};

// Runs the helper with a profile, data and lock folder of its own under `home`,
// in the working folder `folder` when one is given.
CRun RunDesigner(const std::string& home, const std::string& way, const std::string& answer,
                 const std::string& file, const std::vector<std::string>& others = {},
                 const std::string& folder = {}) {
  const std::string program = platform::files::ProgramFolder() + "duvodi_exit_helper";
  std::string command = (folder.empty() ? "" : "cd '" + folder + "' && ") + "env NUV_PROFILE_DIR='" + home + "profile' XDG_CONFIG_HOME='" + home +
                        "config' XDG_DATA_HOME='" + home + "data' XDG_RUNTIME_DIR='" + home +
                        "run' timeout 60 '" + program + "' " + way + " " + answer + " '" + file + "'";
  for (const std::string& other : others) command += " '" + other + "'";
  // Its output goes to a file, not a pipe: the browser engine's processes
  // the program starts inherit the output, and one outliving a program that
  // was stopped held a pipe open, so the read never ended.
  const std::string output = home + "output.txt";
  command += " > '" + output + "' 2>/dev/null";
  CRun run;
  const int status = std::system(command.c_str());
  platform::files::ReadFile(output, run.output);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// How many times `part` stands in `text`.
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string FirstShortcut(const std::string& path) {
  CQuestionnaire q;
  duvodi::InitStartupCore();
  if (!q.Read(path) || q.GetNbreQuestion() == 0) return "<unreadable>";
  return q.GetQuestion(0).GetShortcut();
}

// Every file's text under `folder`, one after another.
std::string AllText(const std::string& folder) {
  std::string text, part;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file() && platform::files::ReadFile(entry.path().string(), part)) text += part;
  return text;
}

}  // namespace

TEST(DesignerExit, QuitAndCloseAskSaveAsAnsweredAndEndCleanly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    const char* way;
    const char* answer;
    bool saved;
    bool keptOpenOnce;
  };
  const Case cases[] = {{"quit", "yes", true, false},
                        {"close", "yes", true, false},
                        {"quit", "no", false, false},
                        {"close", "cancel-then-no", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.way) + " " + c.answer);
    nuvtest::CTempFolder home;
    for (const char* sub : {"profile", "config", "data", "run"})
      std::filesystem::create_directories(home.File(sub));
    const std::string file = home.File("cafe.qes");
    duvodi::InitStartupCore();
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToQesFormat(file));
    const std::string before = FirstShortcut(file);

    const CRun run = RunDesigner(home.Path(), c.way, c.answer, file);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("unanswered"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("asked"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(file), std::string::npos) << "the question names the file: " << run.output;
    EXPECT_EQ(run.output.find("alive") != std::string::npos, c.keptOpenOnce) << run.output;
    EXPECT_EQ(FirstShortcut(file), c.saved ? "RENAMED" : before);
    // The recent files were written, and nothing is left to recover.
    EXPECT_NE(AllText(home.File("profile")).find(file), std::string::npos);
    EXPECT_EQ(AllText(home.File("profile")).find("autosave-"), std::string::npos);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(home.File("run"), ec)) << "a lock was left";

    // The next start opens its command-line file, not a recovered one.
    const CRun again = RunDesigner(home.Path(), "quit", "no", file);
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(again.output.find("récuperé"), std::string::npos) << again.output;
    EXPECT_EQ(again.output.find("recovered"), std::string::npos) << again.output;
  }
}

TEST(DesignerExit, ARecoveredQuestionnaireKeepsItsNameAndItsFirstSaveAsksWhereWithIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder home;
  for (const char* sub : {"profile", "config", "data", "run"}) std::filesystem::create_directories(home.File(sub));
  const std::string file = home.File("cafe.qes");
  duvodi::InitStartupCore();
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToQesFormat(file));
  const std::string before = FirstShortcut(file);

  const CRun crash = RunDesigner(home.Path(), "crash", "no", file);
  ASSERT_NE(crash.output.find("autosaved"), std::string::npos) << crash.output;
  EXPECT_NE(crash.code, 0);
  EXPECT_EQ(FirstShortcut(file), before);

  // Started without a file, the next run recovers the edit under its own name.
  const CRun recover = RunDesigner(home.Path(), "recover", "yes", file);
  EXPECT_EQ(recover.code, 0) << recover.output;
  EXPECT_EQ(recover.output.find("unanswered"), std::string::npos) << recover.output;
  EXPECT_NE(recover.output.find("name cafe\n"), std::string::npos) << recover.output;
  EXPECT_NE(recover.output.find("path \n"), std::string::npos) << recover.output;
  EXPECT_EQ(recover.output.find("recent " + home.File("data")), std::string::npos) << recover.output;
  EXPECT_NE(recover.output.find("file dialog " + file), std::string::npos) << recover.output;
  // Its save question names it as its title does.
  EXPECT_EQ(recover.output.find("Sans titre"), std::string::npos) << recover.output;
  EXPECT_EQ(recover.output.find("Untitled"), std::string::npos) << recover.output;
  bool named = false;
  std::istringstream lines(recover.output);
  for (std::string line; std::getline(lines, line);)
    named = named || (line.rfind("asked ", 0) == 0 && line.find("cafe") != std::string::npos);
  EXPECT_TRUE(named) << recover.output;
  EXPECT_EQ(FirstShortcut(file), "RENAMED");
  EXPECT_EQ(AllText(home.File("profile")).find("autosave-"), std::string::npos);
}

// Two designers: one holds a questionnaire, the other's Save As onto it says
// why it cannot, once, in French, and asks for another name; its read-only
// copy of that file neither writes it nor loops back to the file dialog
// silently when Quitter's save is answered Yes, and Quitter offers No.
TEST(DesignerExit, ASaveAsOntoAFileAnotherDuvodiHoldsIsRefusedOnceAndAsksAnotherName) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder home;
  for (const char* who : {"a/", "b/"})
    for (const char* sub : {"profile", "config", "data", "run"})
      std::filesystem::create_directories(home.File(std::string(who) + sub));
  const std::string held = home.File("tenu.qes"), mine = home.File("mien.qes"), free = home.File("libre.qes");
  duvodi::InitStartupCore();
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToQesFormat(held));
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToQesFormat(mine));

  // The holder runs with a profile of its own, as another user's session would.
  const std::string a = home.File("a/");
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"NUV_PROFILE_DIR", a + "profile"},
                                    {"XDG_CONFIG_HOME", a + "config"},
                                    {"XDG_DATA_HOME", a + "data"},
                                    {"XDG_RUNTIME_DIR", a + "run"}})
    ::setenv(name, value.c_str(), 1);
  nuvtest::CHelperProcess holder("duvodi_exit_helper", {"hold", "-", held});
  for (const char* name : {"NUV_PROFILE_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) ::unsetenv(name);
  ASSERT_TRUE(holder.Started());
  nuvtest::CHangGuard guard(120);
  ASSERT_EQ(holder.ReadLine(), "holding " + held);
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(held, before));

  const std::string refused = "ne peut pas être enregistré sous ce nom";
  const CRun saveAs = RunDesigner(home.File("b/"), "saveas", "-", mine, {held, free});
  EXPECT_EQ(saveAs.code, 0) << saveAs.output;
  EXPECT_EQ(saveAs.output.find("unanswered"), std::string::npos) << saveAs.output;
  EXPECT_EQ(count(saveAs.output, refused), 1) << saveAs.output;
  EXPECT_NE(saveAs.output.find("asked Le questionnaire « " + held + " » est ouvert dans un autre Duvodi"), std::string::npos)
      << saveAs.output;
  // The dialog comes back on the name refused, for another to be typed.
  EXPECT_NE(saveAs.output.find("file dialog " + held), std::string::npos) << saveAs.output;
  EXPECT_NE(saveAs.output.find("saved " + free), std::string::npos) << saveAs.output;
  EXPECT_EQ(FirstShortcut(free), "RENAMED");

  const CRun readOnly = RunDesigner(home.File("b/"), "readonly", "-", held);
  EXPECT_EQ(readOnly.code, 0) << readOnly.output;
  EXPECT_EQ(readOnly.output.find("unanswered"), std::string::npos) << readOnly.output;
  EXPECT_NE(readOnly.output.find("read-only"), std::string::npos) << readOnly.output;
  EXPECT_EQ(count(readOnly.output, refused), 1) << readOnly.output;
  EXPECT_NE(readOnly.output.find("alive"), std::string::npos) << readOnly.output;
  EXPECT_NE(readOnly.output.find("offers no"), std::string::npos) << readOnly.output;

  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(held, after));
  EXPECT_TRUE(before == after) << "the held file was written";
  for (const std::string& file : {held, mine, free}) {
    FILE* pipe = ::popen(("sqlite3 '" + file + "' 'PRAGMA integrity_check'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    EXPECT_TRUE(std::fgets(line, sizeof line, pipe) && std::string(line) == "ok\n") << file << ": " << line;
    ::pclose(pipe);
  }
}

// Started in its own folder on a relative path ("work/cafe.qex"), as a user
// types it, and on an absolute one, the designer previews REGION's screen
// after "Générer tout": the browser is sent to whole file:// addresses in the
// questionnaire's temporary folder, the page is REGION's, Python's HTML
// parser reads it whole and Node takes each of its scripts.
TEST(DesignerExit, ThePreviewShowsTheScreensPageWhetherTheFileWasNamedRelativeOrAbsolute) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const bool node = std::system("command -v node >/dev/null 2>&1") == 0;
  for (const bool relative : {true, false}) {
    SCOPED_TRACE(relative ? "relative" : "absolute");
    nuvtest::CTempFolder home;
    for (const char* sub : {"profile", "config", "data", "run", "work"}) std::filesystem::create_directories(home.File(sub));
    const std::string file = home.File("work/cafe.qex"), copy = home.File("page.htm");
    std::filesystem::copy_file(nuvtest::SourceDir() + "samples/cafe.qex", file);
    const CRun run = RunDesigner(home.Path(), "preview", "-", relative ? "work/cafe.qex" : file, {copy}, home.Path());
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("unanswered"), std::string::npos) << run.output;
    // The engine is not beside the helper: its start fails once, whatever
    // the preview's windows ask meanwhile, with its two messages.
    EXPECT_EQ(count(run.output, "asked Could not connect to Zelphi node app!\n"), 1) << run.output;
    EXPECT_EQ(count(run.output, "asked The engine stopped"), 1) << run.output;
    EXPECT_NE(run.output.find("path " + file + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("screen Ecrans::REGION\n"), std::string::npos) << run.output;
    ASSERT_NE(run.output.find("page " + home.File("work/cafe.tmp/")), std::string::npos) << run.output;
    // Every address the browser was given: the detection page, then the screen's.
    std::vector<std::string> urls;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("url ", 0) == 0) urls.push_back(line.substr(4));
    for (const std::string& url : urls)
      EXPECT_EQ(url.rfind(platform::files::FileUrl(home.File("work/cafe.tmp/")), 0), 0u) << url;
    if (!urls.empty()) {
      EXPECT_NE(urls.front().find("nuvFindRes.htm"), std::string::npos) << urls.front();
      EXPECT_EQ(urls.back().find("nuvFindRes.htm"), std::string::npos) << urls.back();
    }
    std::string page;
    ASSERT_TRUE(platform::files::ReadFile(copy, page)) << run.output;
    EXPECT_NE(page.find("<title>REGION</title>"), std::string::npos) << page.substr(0, 400);
    EXPECT_NE(page.find("Auvergne-Rh\xC3\xB4ne-Alpes"), std::string::npos);

    // Python's HTML parser: one form, every form and table closed; each
    // inline script into a file of its own.
    const std::string parse = home.File("parse.py");
    std::ofstream(parse) << "import sys, html.parser\n"
                            "class P(html.parser.HTMLParser):\n"
                            "    def __init__(s):\n"
                            "        super().__init__(); s.open = {}; s.forms = 0; s.scripts = []; s.script = None\n"
                            "    def handle_starttag(s, t, a):\n"
                            "        s.open[t] = s.open.get(t, 0) + 1; s.forms += t == 'form'\n"
                            "        if t == 'script' and not dict(a).get('src'): s.script = ''\n"
                            "    def handle_endtag(s, t):\n"
                            "        s.open[t] = s.open.get(t, 0) - 1\n"
                            "        if t == 'script' and s.script is not None: s.scripts.append(s.script); s.script = None\n"
                            "    def handle_data(s, d):\n"
                            "        if s.script is not None: s.script += d\n"
                            "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
                            "bad = [t for t in ('form', 'table', 'script') if p.open.get(t, 0) != 0]\n"
                            "for n, text in enumerate(p.scripts):\n"
                            "    open('%s%d.js' % (sys.argv[2], n), 'w', encoding='utf-8').write(text)\n"
                            "print(len(p.scripts))\n"
                            "sys.exit(0 if p.forms == 1 and not bad else 1)\n";
    int scripts = -1;
    if (FILE* pipe = ::popen(("python3 '" + parse + "' '" + copy + "' '" + home.File("script") + "'").c_str(), "r")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, pipe)) scripts = std::atoi(line);
      EXPECT_EQ(::pclose(pipe), 0) << "the page is not read whole";
    }
    ASSERT_GT(scripts, 0) << "the page has no script";
    if (!node) continue;
    for (int n = 0; n < scripts; ++n) {
      const std::string script = home.File("script" + std::to_string(n) + ".js");
      EXPECT_EQ(std::system(("node --check '" + script + "'").c_str()), 0) << script;
    }
  }
  if (!node) GTEST_SKIP() << "node is not installed: the page's scripts were not checked";
}
