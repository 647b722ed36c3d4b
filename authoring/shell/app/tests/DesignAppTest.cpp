/*
 * Checks the designer's start-up inside the test process, and its command line and signal handling
 * by running the built program as a child. Conversions go through a shell with the display
 * variables removed and are judged by exit code, error output and the files they leave. Those
 * files are mostly read back with python3 and sqlite3, so a mistake shared by the program's own
 * reader and writer still shows. The child shares no memory with the test, so a test that reads a
 * questionnaire or upgrades a library itself first runs the start-up core in its own process.
 */
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/frame/MainFrame.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/Startup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"
#include "platform/files/Files.h"

// Only the core part of the start-up runs here, which needs no display, so this test has no
// display check.
TEST(DesignApp, StartUpSetsTheVendorKeyAndLoadsTheStrings) {
  duvodi::CDesignApp::InitInstanceCore();
  EXPECT_EQ(platform::profile::ProfileRoot(), "Software\\Quorlen\\Duvodi");
  EXPECT_EQ(platform::strings::LoadString(128), "Duvodi");
}

TEST(DesignApp, MainFrameOpensAndCloses) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  duvodi::CDesignApp::InitInstanceCore();
  auto* frame = new duvodi::CMainFrame();
  frame->Show();
  EXPECT_EQ(frame->GetTitle(), "Duvodi");
  // wxWidgets frees a top-level window itself after Destroy, once its pending events are handled;
  // a plain delete could leave events aimed at a dead window.
  frame->Destroy();
}

namespace {

// Runs the built program; its exit code.
int RunDuvodi(const std::string& arguments) {
  // The two parts are joined without a separator, so ProgramFolder() has to end with one. The
  // program is expected two folders above the test's own.
  const std::string program = platform::files::ProgramFolder() + "../../Duvodi";
  // The arguments reach the shell as they are, so callers put single quotes around each path.
  const int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' " + arguments + " 2>/dev/null").c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256.
  // A run that did not exit normally gives -1, which no exit code can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The option is taken bare, with a dash or with a slash, and in either case of letters. The
// target's extension chooses the format written: .xml, .qes or .qex.
TEST(DesignApp, SaveAsOnTheCommandLineConvertsWithoutADisplayAndReportsFailure) {
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("x.qex");
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(source, folder.File("none/")));
  EXPECT_EQ(RunDuvodi("'" + source + "' saveas:'" + folder.File("y.xml") + "'"), 0);
  EXPECT_TRUE(platform::files::FileExists(folder.File("y.xml")));
  EXPECT_EQ(RunDuvodi("'" + source + "' -SAVEAS:'" + folder.File("y.qes") + "'"), 0);
  CQuestionnaire converted;
  // The conversion ran in another process, so this one has to be initialised before it reads the
  // result.
  duvodi::InitStartupCore();
  ASSERT_TRUE(converted.Read(folder.File("y.qes")));
  EXPECT_EQ(converted.GetNbreQuestion(), duvodi::MakeSampleQuestionnaire()->GetNbreQuestion());
  EXPECT_NE(RunDuvodi("'" + folder.File("missing.qes") + "' /saveas:'" + folder.File("z.qex") + "'"), 0);
  // A plain file stands where the target's folder would be, so creating file/z.qex fails whatever
  // rights the user running the test has.
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("file"), "not a folder"));
  EXPECT_NE(RunDuvodi("'" + source + "' /saveas:'" + folder.File("file/z.qex") + "'"), 0);
}

namespace {

// Runs the built program without a display; its exit code and what it wrote
// to its error output.
int RunDuvodiTold(const std::string& arguments, const std::string& errors, std::string& told) {
  const std::string program = platform::files::ProgramFolder() + "../../Duvodi";
  const int status = std::system(
      ("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' " + arguments + " 2>'" + errors + "'").c_str());
  // The result of the read is not checked; emptying the text first keeps a failed read from
  // passing off an earlier run's message as this one's.
  told.clear();
  platform::files::ReadFile(errors, told);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `arguments`: already quoted for the shell.
std::string Python(const std::string& script, const std::string& arguments = {}) {
  // The script stands between double quotes in the shell command, so it can hold none itself;
  // scripts use single quotes, or chr(34) where they need the character. Error output is merged
  // in, so a Python traceback becomes the returned text and an empty result means a silent
  // success.
  std::string out;
  if (FILE* pipe = ::popen(("python3 -c \"" + script + "\" " + arguments + " 2>&1").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // Only trailing newlines are cut, so a printed "12" compares equal to "12" while line breaks
  // inside the text stay.
  return out;
}

}  // namespace

// Every refusal of a conversion says why in one French line, exits with 1
// and makes no target; a conversion that succeeds adds no revision of its
// own (the exchange files read back by Python's zip and XML readers).
TEST(DesignApp, ACommandLineConversionRefusesAHostileFileInOneFrenchLineAndAddsNoRevision) {
  if (nuvtest::BuildDir().empty()) GTEST_SKIP() << "no build folder for the sample";
  nuvtest::CTempFolder folder;
  const std::string sample = nuvtest::BuildDir() + "samples/cafe.qex";
  // Each script spoils one thing and keeps the rest as the sample has it where it can. The later
  // format, for example, keeps a readable questionnaire.xml, so only the format entry gives a
  // ground for refusal.
  struct Row {
    const char* name;
    const char* make;  // Python writing the hostile file at path p from the sample at s
  } rows[] = {
      {"empty", "open(p,'wb').close()"},
      {"not a zip", "open(p,'w').write('bonjour, ceci n est pas un questionnaire')"},
      {"truncated zip", "d=open(s,'rb').read(); open(p,'wb').write(d[:len(d)//2])"},
      {"a later format",
       "import zipfile; z=zipfile.ZipFile(s); o=zipfile.ZipFile(p,'w'); o.writestr('format','NuvraQEX 9\\n'); "
       "o.writestr('questionnaire.xml', z.read('questionnaire.xml')); o.close()"},
      {"a questionnaire of a newer version",
       "import zipfile; z=zipfile.ZipFile(s); q=chr(34); d=z.read('questionnaire.xml').decode(); "
       "d=d.replace('FileVersionMajor='+q+'5'+q, 'FileVersionMajor='+q+'6'+q, 1); o=zipfile.ZipFile(p,'w'); "
       "o.writestr('format', z.read('format')); o.writestr('questionnaire.xml', d.encode()); o.close()"},
      {"no questionnaire in the zip",
       "import zipfile; o=zipfile.ZipFile(p,'w'); o.writestr('format','NuvraQEX 1\\n'); o.close()"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string source = folder.File("hostile.qex"), target = folder.File("converted.qes");
    // Each script opens the path for writing and so replaces the previous row's file. Any output
    // means that the script failed and the row would test nothing.
    ASSERT_EQ(Python(std::string("p='") + source + "'; s='" + sample + "'; " + row.make), "");
    std::string told;
    // Exactly 1 is asked for, not just a failure, so a crash does not pass as a refusal.
    EXPECT_EQ(RunDuvodiTold("'" + source + "' saveas:'" + target + "'", folder.File("errors.txt"), told), 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(told.find("cannot"), std::string::npos) << told;
    EXPECT_EQ(told.find("' dans '"), std::string::npos) << told;
    // The language is judged by words: none of these English ones may appear, and one of two
    // common French ones must.
    for (const char* english : {"cannot", "could not", "the file", "error"})
      EXPECT_EQ(told.find(english), std::string::npos) << "not French: " << told;
    EXPECT_TRUE(told.find("fichier") != std::string::npos || told.find("Le ") != std::string::npos) << told;
    // The rows share this target name, so a file made by one row would also fail the rows after
    // it.
    EXPECT_FALSE(platform::files::FileExists(target));
  }
  // Converted twice over (.qex to .qes to .qex), the file holds the sample's
  // revisions, no more.
  const std::string qes = folder.File("cafe.qes"), qex = folder.File("again.qex");
  std::string told;
  ASSERT_EQ(RunDuvodiTold("'" + sample + "' saveas:'" + qes + "'", folder.File("errors.txt"), told), 0) << told;
  ASSERT_EQ(RunDuvodiTold("'" + qes + "' saveas:'" + qex + "'", folder.File("errors.txt"), told), 0) << told;
  // Counts the direct children of every Revisions element in the file named by the first argument.
  const std::string count =
      "import zipfile,sys,xml.etree.ElementTree as E; "
      "print(len(E.fromstring(zipfile.ZipFile(sys.argv[1]).read('questionnaire.xml')).findall('.//Revisions/*')))";
  auto revisions = [&](const std::string& path) { return Python(count, "'" + path + "'"); };
  EXPECT_EQ(revisions(qex), revisions(sample));
}

// Exchange files with ids and routings that do not hold together, each
// converted to a .qex and to a .qes: the conversion repairs them, and the
// files read back by Python's XML reader and the sqlite3 shell hold unique
// ids, routings whose ends exist and counters at the highest id.
TEST(DesignApp, AConversionRepairsDuplicateIdsMissingRoutingEndsAndWrongCounters) {
  if (nuvtest::BuildDir().empty()) GTEST_SKIP() << "no build folder for the sample";
  nuvtest::CTempFolder folder;
  const std::string sample = nuvtest::BuildDir() + "samples/cafe.qex";
  // The texts hold double quotes, which is why they are raw literals here and go to the script as
  // single-quoted arguments. The first row turns question 3 into a second question 2.
  struct Row {
    const char* name;
    const char* from;  // a text of the sample's questionnaire.xml, first occurrence
    const char* to;
  } rows[] = {
      {"duplicate question ids", R"(<Question Code="3")", R"(<Question Code="2")"},
      {"duplicate response ids", R"(<Response Code="2" EntryCode="2")", R"(<Response Code="1" EntryCode="2")"},
      {"a routing from a missing question", R"(Start="9")", R"(Start="123456")"},
      {"a routing to a missing question", R"(Target="70")", R"(Target="-77")"},
      {"a question counter at the range's end", R"(LastQuestionId="70")", R"(LastQuestionId="2147483647")"},
      {"counters below the highest ids", R"(LastQuestionId="70" LastResponseId="154")",
       R"(LastQuestionId="5" LastResponseId="7")"},
  };
  const std::string spoil = folder.File("spoil.py"), check = folder.File("check.py");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python runs it. The script's assert stops with a message when the text to
  // replace is not in the sample, so a changed sample fails the test instead of going through
  // unspoiled.
  std::ofstream(spoil) << R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1]); d = z.read('questionnaire.xml').decode()
assert sys.argv[3] in d, sys.argv[3]
o = zipfile.ZipFile(sys.argv[2], 'w'); o.writestr('format', z.read('format'))
o.writestr('questionnaire.xml', d.replace(sys.argv[3], sys.argv[4], 1).encode()); o.close()
)";
  // Unique ids, routings whose ends exist, counters from the highest id to
  // a million short of the range's end: "ok", else what is wrong.
  std::ofstream(check) << R"(import sys, zipfile, xml.etree.ElementTree as E
r = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('questionnaire.xml'))
qs = [int(q.get('Code')) for q in r.iter('Question')]
rs = [int(x.get('Code')) for x in r.iter('Response') if int(x.get('Code')) > 0]
bad = []
if len(set(qs)) != len(qs): bad.append('question ids')
if len(set(rs)) != len(rs): bad.append('response ids')
for f in r.iter('Routing'):
    s = int(f.get('Start', '-1')); t = int(f.get('Target', '0'))
    if s != -1 and s not in qs: bad.append('start %d' % s)
    if t not in (-1, 0) and t not in qs: bad.append('target %d' % t)
for k, ids in (('LastQuestionId', qs), ('LastResponseId', rs)):
    c = int(r.get(k, '0'))
    if c < max(ids) or c > 2147483647 - 1000000: bad.append('%s %d' % (k, c))
print('ok' if not bad else ' '.join(bad))
)";
  // Does what Python() does for any shell command: returns the output and errors together, without
  // the trailing newlines.
  auto out = [](const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
      ::pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string source = folder.File("hostile.qex");
    ASSERT_EQ(out("python3 '" + spoil + "' '" + sample + "' '" + source + "' '" + row.from + "' '" + row.to + "'"), "");
    const std::string qex = folder.File("repaired.qex"), qes = folder.File("repaired.qes");
    // The name is used again for each row; removing the file keeps the queries below from reading
    // the previous row's database.
    platform::files::RemoveFile(qes);
    std::string told;
    ASSERT_EQ(RunDuvodiTold("'" + source + "' saveas:'" + qex + "'", folder.File("errors.txt"), told), 0) << told;
    // With the script's limits, a counter left at 2147483647 is over 2146483647 and is reported,
    // as is one left at 5 with higher ids in use.
    EXPECT_EQ(out("python3 '" + check + "' '" + qex + "'"), "ok");
    ASSERT_EQ(RunDuvodiTold("'" + source + "' saveas:'" + qes + "'", folder.File("errors.txt"), told), 0) << told;
    // The query is put between double quotes for the shell, so it must not contain any.
    auto sql = [&](const std::string& query) { return out("sqlite3 '" + qes + "' \"" + query + "\""); };
    EXPECT_EQ(sql("PRAGMA integrity_check"), "ok");
    // The difference is the number of surplus rows: ids 1, 2, 2 give 3 - 2 = 1, and unique ids
    // give 0.
    EXPECT_EQ(sql("SELECT count(*) - count(DISTINCT CodeQuestion) FROM Questionnaire"), "0");
    EXPECT_EQ(sql("SELECT count(*) - count(DISTINCT CodeModalite) FROM Modalite WHERE CodeModalite > 0"), "0");
    // A start of -1 names no question and is left out; for a target, both -1 and 0 are. Any other
    // value has to be the id of an existing question.
    EXPECT_EQ(sql("SELECT count(*) FROM Filtre WHERE CodeQuestionDepart <> -1 AND CodeQuestionDepart NOT IN "
                  "(SELECT CodeQuestion FROM Questionnaire)"),
              "0");
    EXPECT_EQ(sql("SELECT count(*) FROM Filtre WHERE CodeQuestionArrivee NOT IN (-1, 0) AND CodeQuestionArrivee "
                  "NOT IN (SELECT CodeQuestion FROM Questionnaire)"),
              "0");
  }
}

// A conversion takes the target's lock as an open does: a file another
// Duvodi holds is refused, in French, with a failing exit code.
TEST(DesignApp, ACommandLineConversionRefusesAFileAnotherDuvodiHolds) {
  nuvtest::CTempFolder folder;
  const std::string source = folder.File("x.qex");
  ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(source, folder.File("none/")));
  const std::string target = folder.File("held.qex");
  // The text is known and is no questionnaire, so any write by the refused conversion would show
  // when the file is read back.
  ASSERT_TRUE(platform::files::WriteFileAtomic(target, "the other Duvodi's file"));
  platform::files::CFileLock other;
  // The test process plays the other designer: it holds the lock under the name that documents
  // use, and the child started below finds it taken.
  ASSERT_TRUE(other.Acquire(target, nullptr, duvodi::CQuestionnaireDocument::kLockHolder));
  const std::string program = platform::files::ProgramFolder() + "../../Duvodi";
  const std::string errors = folder.File("errors.txt");
  const int status = std::system(("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' '" + source + "' saveas:'" +
                                  target + "' 2>'" + errors + "'").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  std::string told, kept;
  ASSERT_TRUE(platform::files::ReadFile(errors, told));
  EXPECT_NE(told.find("est ouvert dans un autre Duvodi"), std::string::npos) << told;
  ASSERT_TRUE(platform::files::ReadFile(target, kept));
  EXPECT_EQ(kept, "the other Duvodi's file");
  // Released, the same conversion writes it.
  other.Release();
  // The command is the same as the refused one, which shows that the lock alone stood in its way.
  EXPECT_EQ(RunDuvodi("'" + source + "' saveas:'" + target + "'"), 0);
  ASSERT_TRUE(platform::files::ReadFile(target, kept));
  EXPECT_NE(kept, "the other Duvodi's file");
}

// Stopped by SIGTERM or SIGINT, the designer ends as Quitter with No to
// every question: neither the file's lock nor its temporary folder stays.
TEST(DesignApp, ASignalEndsTheDesignerWithoutItsLockOrItsTemporaryFolder) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    nuvtest::CTempFolder folder;
    const std::string file = folder.File("x.qex");
    ASSERT_TRUE(duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(file, folder.File("none/")));
    const std::string lock = platform::files::CFileLock::LockPathFor(file);
    // The temporary folder lies beside the file and takes its name with .tmp as extension: x.qex
    // gives x.tmp.
    const std::string temporary = folder.File("x.tmp");
    const std::string program = platform::files::ProgramFolder() + "../../Duvodi";
    // The child only replaces itself with the program. If that fails it leaves by _exit, which
    // runs none of the exit handlers copied from the test process, and 127 is the shell's usual
    // code for a command not found.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Open once the lock and the folder are there.
    bool open = false;
    // Looks every 50 ms, at most 600 times, so it waits about 30 seconds before giving up.
    // Signalling earlier could hit the program before it has made what it is to remove.
    for (int i = 0; i < 600 && !open; ++i) {
      open = platform::files::CFileLock::IsLockedElsewhere(file) && platform::files::FolderExists(temporary);
      if (!open) ::usleep(50 * 1000);
    }
    // This check does not stop the test, so a child that did not open the file is still signalled
    // and waited for, not left running.
    EXPECT_TRUE(open) << "the designer never opened the file";
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    // Waiting for the child's end comes before the two checks on disk, as its clean-up may go on
    // until then.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // True only for a process that ended by exiting; the default action of either signal would
    // make it false, so the program has to catch them.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_FALSE(platform::files::FileExists(lock));
    EXPECT_FALSE(platform::files::FolderExists(temporary));
  }
}

TEST(DesignApp, StartUpUpgradesTheLocalAndTheGlobalLibrary) {
  // The strings the upgrade reads, as the program's start loads them (the
  // test must not rely on another one having run first).
  duvodi::CDesignApp::InitInstanceCore();
  nuvtest::CTempFolder folder;
  const std::string local = folder.File("local.bib"), global = folder.File("global.bib");
  // The two databases start without tables and are closed again at once, so the check below opens
  // them as it would at a normal start.
  platform::jet::Database::Create(local).Close();
  platform::jet::Database::Create(global).Close();
  {
    duvodi::CIniFile ini;
    ini.SetLibraryPath(local);
    ini.SetGlobalLibraryPath(global);
  }
  duvodi::CDesignApp::CheckLibraries();
  for (const std::string& path : {local, global}) {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    // This test creates no table, so finding Categories shows that the upgrade reached this file.
    EXPECT_TRUE(CDBStructure::IsExistingTable("Categories", db)) << path;
  }
  duvodi::CIniFile ini;
  // The settings outlive the test while its folder does not, so both paths are blanked, which also
  // sets up the last call.
  ini.SetLibraryPath("");
  ini.SetGlobalLibraryPath("");
  duvodi::CDesignApp::CheckLibraries();  // nothing named, nothing shown
}
