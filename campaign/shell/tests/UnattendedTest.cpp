// The unattended run: its grammar and help text in the process, and the
// Tide program run on its command line against golden outputs (result
// line, exit code, report with the time and folders masked, campaign dump).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <cstring>
#include <ctime>
#include <random>
#include <functional>
#include <fstream>
#include <regex>
#include <set>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/Unattended.h"
#include "campaign/model/Question.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs Tide from its command line in throwaway folders and checks the exit code, the printed text,
// the report and the campaign file, after testing the switch parser directly in the process. Most
// run tests follow one path: write sources, make a one-wave target with a first run, keep its
// bytes, run again, then compare. UnRunTide goes through the shell and leaves the output in the
// working folder; UnOutcome joins the results into one masked text that UnGolden compares with a
// kept file. The target's bytes must be read after the setup and before the run under test, since
// they are the proof that a refused run changed nothing.
struct SUnRun {
  int exit = -1;
  std::string out;
};

// Makes one shell word of the text. Single quotes keep spaces, dollars and backslashes literal; a
// quote inside closes the word, adds an escaped quote and opens it again, so it's becomes
// 'it'\''s'.
std::string UnQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Tide as a process, its home in the folder so no user profile is read.
SUnRun UnRunTide(const std::string& folder, const std::vector<std::string>& arguments,
                 const std::string& environment = "") {
  // The folder becomes the current one, so relative names in the arguments resolve there. The
  // environment text goes in unquoted on purpose: the shell has to read it as an assignment, such
  // as NUV_TIDE_FAIL=save, that holds for this one process.
  std::string command = "cd " + UnQuote(folder) + " && HOME=" + UnQuote(folder) + " " + environment + " " +
                        UnQuote(nuvtest::EnvValue("NUV_TIDE_PROGRAM"));
  for (const std::string& a : arguments) command += " " + UnQuote(a);
  command += " > " + UnQuote(folder + "/out.txt") + " 2> " + UnQuote(folder + "/err.txt");
  SUnRun run;
  const int status = std::system(command.c_str());
  // The status from system is packed and must be unpacked first. A process ended by a signal has
  // no exit code and gives -1, which matches neither the 0 nor the 1 that the tests expect.
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  platform::files::ReadFile(folder + "/out.txt", run.out);
  // A sanitizer report would otherwise pass for a failed run's exit code.
  std::string errors;
  platform::files::ReadFile(folder + "/err.txt", errors);
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  // Removed so that tests which list the folder see nothing of this helper but out.txt.
  fs::remove(folder + "/err.txt");
  return run;
}

// The whole file as one string, so that two reads can be compared byte for byte.
std::string UnBytes(const std::string& path) {
  std::string content;
  platform::files::ReadFile(path, content);
  return content;
}

// Makes outputs from different folders and times comparable. The folder must not be empty: an
// empty text is found at position 0 again and again, and the loop would not end. With a real path
// it ends, because the replacement does not contain the path.
std::string UnMask(std::string text, const std::string& folder) {
  for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<DIR>");
  // The AM or PM is optional, so times on both clocks are masked. A date with no time after it
  // stays as it is.
  text = std::regex_replace(text, std::regex("[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}( [AP]M)?"),
                            "<TIME>");
  return text;
}

// The report's body, without its scripts.
std::string UnReportBody(const std::string& page) {
  // A page that lacks either tag is returned whole, so a broken report still shows in the
  // comparison. The script pattern crosses line ends and stops at the first closing tag; a greedy
  // one would also swallow the text between two scripts.
  const std::size_t start = page.find("<body"), end = page.rfind("</body>");
  if (start == std::string::npos || end == std::string::npos) return page;
  std::string body = page.substr(start, end - start);
  return std::regex_replace(body, std::regex("<script[^]*?</script>"), "");
}

// Reads the campaign through the same data access class as the program and prints it as text. A
// file that can't be read yields its error as the dump, so the comparison shows the reason.
std::string UnDump(const std::string& vad) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(vad);
  nuvra_wave::CCampaign campaign;
  if (!dao.Open() || !dao.ReadAll(campaign)) return "unreadable: " + dao.GetLastErrorText() + "\n";
  dao.Close();
  return rtest::Dump(campaign);
}

// Compares with the kept file (NUV_UPDATE_EXPECTED=1 rewrites it).
void UnGolden(const std::string& name, const std::string& actual) {
  const std::string path = nuvtest::SourceDir() + "campaign/shell/tests/expected/unattended/" + name + ".txt";
  // In update mode the new text is written first and then read back, so the comparison below
  // passes. A failed assertion here leaves this helper and not the calling test, which goes on to
  // its next check.
  if (std::getenv("NUV_UPDATE_EXPECTED")) ASSERT_TRUE(platform::files::WriteFileAtomic(path, actual));
  std::string expected;
  ASSERT_TRUE(platform::files::ReadFile(path, expected)) << path;
  EXPECT_EQ(actual, expected) << name;
}

// A test's working folder. The path is made canonical because the program may print resolved
// paths, which UnMask and the message checks have to find as plain text. The temp member must stay
// declared before dir, whose initialiser reads it.
struct SUnFolder {
  nuvtest::CTempFolder temp;
  std::string dir;
  SUnFolder() : dir(fs::canonical(temp.Path()).string()) {}
  std::string Source(const std::string& name, std::vector<rtest::SSrcQuestion> questions) {
    // The tests pass the returned string on as the path for /source. The name may carry a
    // subfolder, which must exist by then.
    return rtest::WriteSource(dir + "/", name, *rtest::MakeSource({1033}, questions));
  }
  // Joins the name to the folder and creates nothing, so it also serves for files that are
  // expected to be absent.
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

// A name taken from the test's current folder.
std::string Here(const std::string& name) { return (fs::current_path() / name).lexically_normal().string(); }

// The questions of a source: ID (10) without responses, AGE (11) with three coded from 110, REGION
// (12) with two from 120 and, for a second wave, INCOME (13) with two from 130. Tests reach them
// by position, 1 for AGE and 3 for INCOME, so the order must stay, and index 3 exists only when
// second is true.
std::vector<rtest::SSrcQuestion> UnWave(bool second) {
  std::vector<rtest::SSrcQuestion> q = {rtest::Closed(10, "ID", 0, 0), rtest::Closed(11, "AGE", 3, 110),
                                        rtest::Closed(12, "REGION", 2, 120)};
  q[0].type = 3;
  if (second) q.push_back(rtest::Closed(13, "INCOME", 2, 130));
  return q;
}

// Joins exit code, output, report and campaign dump into one text for UnGolden. An empty path or
// an absent file prints "none", so a missing report is part of the expected result. Tests that
// compare the target's bytes themselves pass an empty vad. Masking comes last, so that it covers
// the four sections together.
std::string UnOutcome(const SUnRun& run, const SUnFolder& f, const std::string& report, const std::string& vad) {
  std::string text = "exit=" + std::to_string(run.exit) + "\n" + run.out;
  text += "--- report\n" + (report.empty() || !fs::exists(report) ? std::string("none\n") : UnReportBody(UnBytes(report)) + "\n");
  text += "--- campaign\n" + (vad.empty() || !fs::exists(vad) ? std::string("none\n") : UnDump(vad));
  return UnMask(text, f.dir);
}

}  // namespace

// The rows pin down the parser's rules: letter case does not matter, a repeated letter counts once
// (SS gives one method), methods keep the order of their letters, and an unknown letter alone
// gives the three question methods. A later switch replaces an earlier one, so /A:QR followed by
// /A:R leaves new questions forbidden.
TEST(UnattendedGrammar, SwitchesAsATable) {
  struct SCase {
    std::vector<std::string> arguments;
    // Takes the parsed line by reference that is not const, and the generic lambdas of the table
    // are instantiated for that type.
    std::function<bool(tide::CWaveCmdLineInfo&)> holds;
  } cases[] = {
      {{"/m:cs"}, [](auto& i) { return i.GetQuestionMatchingMethods() == nuvra_wave::IdArray{2, 1}; }},
      {{"/M:SS"}, [](auto& i) { return i.GetQuestionMatchingMethods() == nuvra_wave::IdArray{1}; }},
      {{"/M:Z"}, [](auto& i) { return i.GetQuestionMatchingMethods() == nuvra_wave::IdArray{1, 2, 3}; }},
      {{"/N:uoeic"}, [](auto& i) { return i.GetResponseMatchingMethods() == nuvra_wave::IdArray{5, 3, 1, 0, 2}; }},
      {{}, [](auto& i) { return i.GetResponseMatchingMethods() == nuvra_wave::IdArray{2, 1}; }},
      {{"/A"}, [](auto& i) { return !i.allowNewQuestions && !i.allowNewResponses; }},
      {{"/A:QR"}, [](auto& i) { return i.allowNewQuestions && i.allowNewResponses; }},
      {{"/a:r"}, [](auto& i) { return !i.allowNewQuestions && i.allowNewResponses; }},
      {{"/A:QR", "/A:R"}, [](auto& i) { return !i.allowNewQuestions && i.allowNewResponses; }},
      {{"-x:q", "/I:R"}, [](auto& i) {
         // A dash introduces a switch just as a slash does. The letter after the colon limits the
         // switch to questions or responses, so Q alone leaves the response matchings unbroken.
         return i.breakQuestionMatchings && !i.breakResponseMatchings && i.ignoreUnmatchedResponses;
       }},
      // File names are taken from the current folder as they are read.
      {{"/source:a.qes", "/SOURCE:../b.qes"},
       [](auto& i) { return i.sources == std::vector<std::string>{Here("a.qes"), Here("../b.qes")}; }},
      {{"/LINKQ:Id", "/target:T.vad", "/output:r.html"}, [](auto& i) {
         // The target is resolved against the current folder at once, while the output name is
         // kept as typed.
         return i.linkQuestion == "Id" && i.target == Here("T.vad") && i.output == "r.html";
       }},
      {{"study/c.vad"}, [](auto& i) { return i.fileToOpen == Here("study/c.vad"); }},
      {{"/R", "/C"}, [](auto& i) { return i.reportOnly && i.cFlag && !i.IsUnattended(); }},
      {{"/?"}, [](auto& i) { return i.help && i.IsUnattended(); }},
      {{"/home/user/campaign.vad"}, [](auto& i) { return i.fileToOpen == "/home/user/campaign.vad" && i.sources.empty(); }},
  };
  for (auto& k : cases) {
    std::string joined;
    for (const auto& a : k.arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    // A new object for each row, so no switch carries over from the row before.
    tide::CWaveCmdLineInfo info;
    info.Parse(k.arguments);
    EXPECT_TRUE(k.holds(info));
    // Starts with text in it, so the check below proves that a successful Validate empties the
    // message.
    std::string message = "x";
    EXPECT_TRUE(info.Validate(message));
    EXPECT_TRUE(message.empty());
  }
}

// A list's entries take the list's own place between the sources around it, and a list that is
// missing adds nothing. A .txt name found inside a list stays an ordinary source and is not opened
// in turn.
TEST(UnattendedGrammar, ListFilesAreExpandedOnce) {
  SUnFolder f;
  // The upper-case extension must be recognised too. The content mixes both line endings, an empty
  // line and a name in a single-byte encoding: the byte E9 must come out as the two UTF-8 bytes C3
  // A9.
  ASSERT_TRUE(platform::files::WriteFileAtomic(f.File("list.TXT"), "one.qes\r\n\r\nother.txt\nd\xe9j\xe0.qes\n"));
  // This file exists, so if lists were expanded a second time, never.qes would turn up in the
  // result.
  ASSERT_TRUE(platform::files::WriteFileAtomic(f.File("other.txt"), "never.qes\n"));
  tide::CWaveCmdLineInfo info;
  info.Parse({"/source:first.qes", "/source:" + f.File("list.TXT"), "/source:" + f.File("missing.txt"), "/source:last.qes"});
  info.ExpandSourceLists();
  // Entries resolve against the current folder and not against the folder of the list. The empty
  // line survives as an empty source.
  EXPECT_EQ(info.sources, (std::vector<std::string>{Here("first.qes"), Here("one.qes"), "", Here("other.txt"),
                                                    Here("d\xc3\xa9j\xc3\xa0.qes"), Here("last.qes")}));
}

// Help wins over the other switches: x.qes does not exist, yet the run succeeds and prints the
// usage text alone.
TEST(UnattendedRun, HelpAloneEvenWithSources) {
  SUnFolder f;
  const SUnRun run = UnRunTide(f.dir, {"/?", "/source:x.qes"});
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.out, tide::UnattendedUsageText() + "\n");
  EXPECT_NE(run.out.find("USAGE:"), std::string::npos);
  // The parser accepts /C, but the usage text does not mention it.
  EXPECT_EQ(run.out.find("/C"), std::string::npos);
  // out.txt comes from the shell's redirection and err.txt is already gone, so neither counts as
  // something Tide made.
  EXPECT_EQ(fs::directory_iterator(f.dir)->path().filename(), "out.txt");
}

TEST(UnattendedRun, ANewCampaignFromTwoSourcesOfAListFile) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  // Written with CRLF line ends, which must not become part of the file names.
  ASSERT_TRUE(platform::files::WriteFileAtomic(f.File("sources.txt"), a + "\r\n" + b + "\r\n"));
  const SUnRun run = UnRunTide(f.dir, {"/source:" + f.File("sources.txt"), "/target:" + f.File("new.vad"),
                                       "/output:report.html", "/A:QR"});
  // The exit code is also the first line of the golden text, so a failing run shows its message in
  // the comparison.
  UnGolden("new-campaign", UnOutcome(run, f, f.File("report.html"), f.File("new.vad")));
  EXPECT_EQ(run.exit, 0);
  // The markup check needs the tidy tool and is passed over where it is not installed. Tidy exits
  // with 1 for warnings and 2 for errors, so warnings are accepted.
  if (std::system("command -v tidy >/dev/null 2>&1") == 0) {
    const int status = std::system(("tidy -q -e " + UnQuote(f.File("report.html")) + " >/dev/null 2>&1").c_str());
    EXPECT_LT(WEXITSTATUS(status), 2);
  }
}

// The second run gets two sources, which become two volumes of one new wave, and names ID as the
// question that links them.
TEST(UnattendedRun, ANewWaveInAnExistingTargetWithALinkQuestion) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  const std::string b = f.Source("b.qes", UnWave(true)), c = f.Source("c.qes", UnWave(true));
  // The report is named here because the setup run wrote one as well, under a default name, and
  // the golden text must hold the report of this run.
  const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/source:" + c, "/target:" + f.File("t.vad"), "/LINKQ:ID",
                                       "/output:" + f.File("second.html"), "/A:QR"});
  UnGolden("link-question", UnOutcome(run, f, f.File("second.html"), f.File("t.vad")));
  EXPECT_EQ(run.exit, 0);
}

// The report is compared with its golden text, while the campaign is compared by its bytes, which
// is stricter than a dump.
TEST(UnattendedRun, ReportOnlyChangesNoCampaignFile) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  const std::string before = UnBytes(f.File("t.vad"));
  const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/R", "/A:QR", "/output:r.html"});
  // The empty campaign path prints "none"; the byte comparison below covers the file.
  UnGolden("report-only", UnOutcome(run, f, f.File("r.html"), ""));
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(UnBytes(f.File("t.vad")), before);
  // Without a target, nothing is created either.
  const SUnRun fresh = UnRunTide(f.dir, {"/source:" + b, "/R", "/A:QR", "/output:fresh.html"});
  EXPECT_EQ(fresh.exit, 0);
  // Checks the name a new campaign would share with its source.
  EXPECT_FALSE(fs::exists(f.File("b.vad")));
  EXPECT_TRUE(fs::exists(f.File("fresh.html")));
}

// A campaign whose sources are stored relative to its file, as the wizard
// stores them: the report-only run finds them beside the user's file.
TEST(UnattendedRun, ReportOnlyFindsSourcesStoredBesideTheCampaign) {
  SUnFolder f;
  f.Source("a.qes", UnWave(false));
  const std::string b = f.Source("b.qes", UnWave(true));
  // Both names are relative to the folder the run starts in, which is what makes the stored source
  // path relative.
  ASSERT_EQ(UnRunTide(f.dir, {"/source:a.qes", "/target:t.vad", "/A:QR"}).exit, 0);
  {
    // The block ends this reader's life before the bytes are taken and the next run opens the same
    // file.
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(f.File("t.vad"));
    nuvra_wave::CCampaign campaign;
    ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign));
    ASSERT_EQ(campaign.Waves.size(), 1u);
    ASSERT_EQ(campaign.Waves[0]->Volumes.size(), 1u);
    // Confirms the starting point. With an absolute path stored, the run below would find the
    // source from anywhere and prove nothing.
    EXPECT_EQ(campaign.Waves[0]->Volumes[0]->MetaData.SourceFilePathFormat,
              nuvra_wave::VolumeSourceInfo::kPathRelative);
  }
  const std::string before = UnBytes(f.File("t.vad"));
  const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/R", "/A:QR", "/output:r.html"});
  EXPECT_EQ(run.exit, 0) << run.out;
  // A report-only run says in its result line that the campaign was left alone.
  EXPECT_NE(run.out.find("was not updated"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(f.File("r.html")));
  EXPECT_EQ(UnBytes(f.File("t.vad")), before) << "a report-only run leaves the file byte for byte";
}

// Sources that cannot be a volume: each is named in the one message and the
// campaign file keeps every byte.
TEST(UnattendedRun, ADamagedOrAmbiguousSourceIsNamedAndChangesNothing) {
  // Each case makes one bad source, runs it against a target that is in order, and expects exit
  // code 1, the source's path, the reason, an unchanged target and no additional file.
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  // The bytes of a whole source, from which the truncated file and the one without its responses
  // table are made.
  const std::string good = UnBytes(f.Source("good.qes", UnWave(true)));
  std::vector<rtest::SSrcQuestion> twoQuestions = UnWave(true);
  // Position 3 is INCOME and 2 is REGION, so both now carry 12 and the message has to name the two
  // questions.
  twoQuestions[3].id = twoQuestions[2].id;  // INCOME under REGION's code
  std::vector<rtest::SSrcQuestion> twoResponses = UnWave(true);
  // AGE's third response takes the code of its first, 110.
  twoResponses[1].responses[2].id = twoResponses[1].responses[0].id;
  std::vector<rtest::SSrcQuestion> negativeQuestion = UnWave(true), waveCode = UnWave(true);
  negativeQuestion[3].id = -7;
  waveCode[2].id = -1;
  std::vector<rtest::SSrcQuestion> negativeResponse = UnWave(true), noShortcut = UnWave(true);
  negativeResponse[1].responses[1].id = -2;
  noShortcut[3].shortcut.clear();
  // Codes the merge could not move out of the campaign's range.
  std::vector<rtest::SSrcQuestion> largestQuestion = UnWave(true), aboveShift = UnWave(true);
  // The two sides of the limit of 1147483647, which lies 1000000000 below the largest 32-bit
  // signed value. The question has that largest value itself; the response code 1147483648 is one
  // above the limit, so the refusal must begin exactly there.
  largestQuestion[3].id = 2147483647;
  aboveShift[1].responses[1].id = 1147483648;
  // The source is made by a function because the cases differ in kind: some write raw bytes, one
  // alters a database, and the others write questions through f.Source, which wants the bare name
  // and so gets the path's last part.
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"truncated.qes", [&](const std::string& p) { platform::files::WriteFileAtomic(p, good.substr(0, good.size() / 3)); },
       "Unable to open the QES file"},
      {"random.qes", [&](const std::string& p) {
         std::string bytes(40000, '\0');
         // The fixed seed gives the same 40000 bytes in every run, so a failure can be repeated.
         std::mt19937 random(7);
         for (char& c : bytes) c = static_cast<char>(random());
         platform::files::WriteFileAtomic(p, bytes);
       }, "Unable to open the QES file"},
      {"empty.qes", [&](const std::string& p) { platform::files::WriteFileAtomic(p, ""); }, "Unable to open the QES file"},
      {"noresponses.qes", [&](const std::string& p) {
         // Starts from a whole source and drops one table, so the file still opens as a database
         // and the refusal has to come from its content.
         platform::files::WriteFileAtomic(p, good);
         platform::jet::Database db = platform::jet::Database::Open(p);
         db.Execute("DROP TABLE Modalite");
       }, "Unable to open the QES file"},
      {"twoquestions.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), twoQuestions); },
       "REGION and INCOME share the code 12"},
      {"tworesponses.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), twoResponses); },
       "two responses of its question AGE share the code 110"},
      {"negativequestion.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), negativeQuestion); },
       "its question INCOME has the negative code -7"},
      // The Wave question's own code.
      {"waveidentifier.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), waveCode); },
       "its question REGION has the negative code -1"},
      {"negativeresponse.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), negativeResponse); },
       "a response of its question AGE has the negative code -2"},
      {"noshortcut.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), noShortcut); },
       "its question with the code 13 has no shortcut"},
      {"largestquestion.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), largestQuestion); },
       "its question INCOME has the code 2147483647, above 1147483647"},
      {"aboveshift.qes", [&](const std::string& p) { f.Source(fs::path(p).filename().string(), aboveShift); },
       "a response of its question AGE has the code 1147483648, above 1147483647"},
  };
  // The file names in the folder without out.txt, which belongs to UnRunTide. Comparing them
  // before and after a run reveals leftover working copies, locks or reports.
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(f.dir))
      if (entry.path().filename() != "out.txt") names.insert(entry.path().filename().string());
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = f.File(c.name);
    c.make(path);
    const std::string before = UnBytes(f.File("t.vad"));
    // Taken after the bad source is written, so that the source itself is not counted as a new
    // file.
    const std::set<std::string> files = listing();
    const SUnRun run = UnRunTide(f.dir, {"/source:" + path, "/target:" + f.File("t.vad"), "/A:QR"});
    EXPECT_EQ(run.exit, 1) << run.out;
    // The message must name the full path, so the user can tell which of several sources is at
    // fault.
    EXPECT_NE(run.out.find(path), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(UnBytes(f.File("t.vad")), before);
    EXPECT_EQ(listing(), files) << "no file is left behind";
  }
}

// A tracking script run from a study's parent folder, the sources in one
// folder and the campaign in another, all named relative: every wave is
// added, and the file keeps its sources relative to its own folder, so it
// resolves from wherever it is opened.
TEST(UnattendedRun, RelativeSourcesAndTargetInTwoFoldersAddEveryWave) {
  // The runs start from three different folders, and the relative names in each are written from
  // the folder of that run. What is stored must therefore be worked out anew, relative to the
  // campaign's folder.
  SUnFolder f;
  fs::create_directories(f.File("data"));
  fs::create_directories(f.File("study"));
  for (const char* name : {"w1.qes", "w2.qes", "w3.qes", "w4.qes"}) f.Source(std::string("data/") + name, UnWave(true));
  EXPECT_EQ(UnRunTide(f.dir, {"/source:data/w1.qes", "/target:study/study.vad", "/A:QR", "/I:QR"}).exit, 0);
  const SUnRun second = UnRunTide(f.dir, {"/source:data/w2.qes", "/target:study/study.vad", "/A:QR", "/I:QR"});
  EXPECT_EQ(second.exit, 0) << second.out;
  // The third from the campaign's own folder.
  const SUnRun third = UnRunTide(f.File("study"), {"/source:../data/w3.qes", "/target:study.vad", "/A:QR", "/I:QR"});
  EXPECT_EQ(third.exit, 0) << third.out;
  const std::string vad = f.File("study/study.vad");
  const std::string before = UnBytes(vad);
  // The fourth source goes into a report only, from the folder of the sources. It must appear
  // neither among the waves nor among the stored paths.
  const SUnRun report = UnRunTide(f.File("data"), {"/source:w4.qes", "/target:../study/study.vad", "/R", "/A:QR", "/I:QR"});
  EXPECT_EQ(report.exit, 0) << report.out;
  EXPECT_EQ(UnBytes(vad), before) << "a report-only run leaves the file byte for byte";
  {
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(vad);
    nuvra_wave::CCampaign campaign;
    ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign));
    // Three waves after four runs, since the last one only reported.
    EXPECT_EQ(campaign.Waves.size(), 3u);
  }
  // An outside reader finds each stored path relative, beside the campaign.
  const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
  std::string read;
  // Read by a Python script, so the check does not rest on the same code that wrote the paths. It
  // needs python3 on the machine.
  ASSERT_EQ(std::system(("python3 " + UnQuote(script) + " sources " + UnQuote(vad) + " > " +
                         UnQuote(f.File("read.txt"))).c_str()), 0);
  platform::files::ReadFile(f.File("read.txt"), read);
  // Each source fills two lines. The paths start with ../data although no run gave a name in that
  // form from the target's folder except the third.
  EXPECT_EQ(read, "ok 1 ../data/w1.qes\nok 1 ../data/w1.qes\nok 2 ../data/w2.qes\nok 2 ../data/w2.qes\n"
                  "ok 3 ../data/w3.qes\nok 3 ../data/w3.qes\n");
}

// A study folder with accents and spaces, its campaign folder also reached
// through a link beside it: runs through the link and by the real path, in
// turn, each find the sources the others stored.
TEST(UnattendedRun, RunsThroughALinkAndByTheRealPathFindTheSameSources) {
  // The spaces and accents also go through the shell quoting, the stored paths and the reading
  // script.
  SUnFolder f;
  const std::string study = "Étude café 2026";
  fs::create_directories(f.File(study + "/données"));
  fs::create_directories(f.File(study + "/étude"));
  // The link sits one level higher than the folder it points to. Resolved by text alone,
  // lien/../données would lead to a folder that does not exist, so relative paths have to be taken
  // from the real folder.
  fs::create_directory_symlink(f.File(study + "/étude"), f.File("lien"));
  for (const char* name : {"vague 1.qes", "vague 2.qes", "vague 3.qes"})
    f.Source(study + "/données/" + name, UnWave(true));
  const std::string linked = "/target:lien/suivi été.vad";
  const std::string real = "/target:" + study + "/étude/suivi été.vad";
  // The ways alternate, so the second run has to find what was stored through the link, and the
  // third what was stored by both.
  const std::string targets[] = {linked, real, linked};
  for (int wave = 1; wave <= 3; ++wave) {
    // The wave number counts from 1, as the file names do, and the targets from 0.
    const SUnRun run = UnRunTide(
        f.dir, {"/source:" + study + "/données/vague " + std::to_string(wave) + ".qes",
                targets[wave - 1], "/A:QR", "/I:QR"});
    EXPECT_EQ(run.exit, 0) << "wave " << wave << ": " << run.out;
  }
  // Read from the real folder, every stored source is relative and there.
  const std::string vad = f.File(study + "/étude/suivi été.vad");
  const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
  // The script gets the real path, and the expected lines show that the way a run reached the
  // campaign leaves no trace in it.
  ASSERT_EQ(std::system(("python3 " + UnQuote(script) + " sources " + UnQuote(vad) + " > " +
                         UnQuote(f.File("read.txt"))).c_str()), 0);
  EXPECT_EQ(UnBytes(f.File("read.txt")),
            "ok 1 ../données/vague 1.qes\nok 1 ../données/vague 1.qes\n"
            "ok 2 ../données/vague 2.qes\nok 2 ../données/vague 2.qes\n"
            "ok 3 ../données/vague 3.qes\nok 3 ../données/vague 3.qes\n");
}

// The report's run date follows the locale the program was started under:
// day before month in French, the C form under C.
TEST(UnattendedRun, TheReportDateFollowsTheLocaleOfTheProgram) {
  // The French half needs the locale installed. The pattern accepts the spellings utf8 and utf-8
  // in either letter case.
  if (std::system("locale -a 2>/dev/null | grep -qi '^fr_FR.utf-\\?8$'") != 0)
    GTEST_SKIP() << "no French locale on this machine";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char french[16], c[16];
  // The expected texts are formatted with fixed patterns, so they do not depend on the locale of
  // the test itself. The longer one has 10 characters and its end mark, within the 16 of the
  // buffer.
  std::strftime(french, sizeof french, "%d/%m/%Y", &local);
  std::strftime(c, sizeof c, "%m/%d/%y", &local);
  for (const auto& [locale, day] : {std::pair<std::string, std::string>{"fr_FR.UTF-8", french},
                                    std::pair<std::string, std::string>{"C", c}}) {
    SCOPED_TRACE(locale);
    SUnFolder f;
    const std::string a = f.Source("a.qes", UnWave(false));
    // LC_ALL overrides LANG and the other locale variables, so the setting of the machine has no
    // influence.
    const SUnRun run = UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR", "/output:r.html"},
                                 "LC_ALL=" + locale);
    ASSERT_EQ(run.exit, 0) << run.out;
    const std::string report = UnBytes(f.File("r.html"));
    const std::size_t at = report.find("Reconciliation run ");
    ASSERT_NE(at, std::string::npos);
    // "Reconciliation run " is 19 characters long, so the date starts at that offset. As many
    // characters as the expected date has are compared, and the time after it is left out.
    EXPECT_EQ(report.substr(at + 19, std::strlen(day.c_str())), day) << report.substr(at, 60);
  }
}

// Each case fails at another stage, from a source that is not there to the final save. The target
// must keep its bytes, and the golden text records the message and whether a report was written.
TEST(UnattendedRun, EachFailureLeavesTheTargetAsItWas) {
  struct SCase {
    const char* name;
    // A function and not a list, because the paths depend on the folder that is made new for each
    // case.
    std::function<std::vector<std::string>(SUnFolder&)> arguments;
    const char* environment;
  } cases[] = {
      {"missing-source", [](SUnFolder& f) {
         // The first source is good and the second is missing: the run must fail as a whole and
         // not add the good one alone.
         return std::vector<std::string>{"/source:" + f.File("b.qes"), "/source:" + f.File("none.qes"), "/target:" + f.File("t.vad"), "/A:QR", "/output:r.html"};
       }, ""},
      {"missing-link-question", [](SUnFolder& f) {
         // NOPE is no question of the source.
         return std::vector<std::string>{"/source:" + f.File("b.qes"), "/target:" + f.File("t.vad"), "/LINKQ:NOPE", "/A:QR", "/output:r.html"};
       }, ""},
      {"new-questions-not-allowed", [](SUnFolder& f) {
         // Without /A new questions are forbidden, and b.qes brings INCOME, which the first wave
         // does not have.
         return std::vector<std::string>{"/source:" + f.File("b.qes"), "/target:" + f.File("t.vad"), "/output:r.html"};
       }, ""},
      {"failed-save", [](SUnFolder& f) {
         // The arguments are those of a run that would succeed; the environment variable alone
         // makes the save fail.
         return std::vector<std::string>{"/source:" + f.File("b.qes"), "/target:" + f.File("t.vad"), "/A:QR", "/output:r.html"};
       }, "NUV_TIDE_FAIL=save"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    SUnFolder f;
    const std::string a = f.Source("a.qes", UnWave(false));
    f.Source("b.qes", UnWave(true));
    ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
    const std::string before = UnBytes(f.File("t.vad"));
    const SUnRun run = UnRunTide(f.dir, k.arguments(f), k.environment);
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(UnBytes(f.File("t.vad")), before);
    // No campaign path is given, since the line above has already compared the target's bytes.
    UnGolden(k.name, UnOutcome(run, f, f.File("r.html"), ""));
  }
  {
    SCOPED_TRACE("unreadable target");
    SUnFolder f;
    const std::string b = f.Source("b.qes", UnWave(true));
    // A file that is no database at all, so the run has to fail on reading and must not replace it
    // with a new campaign.
    ASSERT_TRUE(platform::files::WriteFileAtomic(f.File("t.vad"), "not a campaign"));
    const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(UnBytes(f.File("t.vad")), "not a campaign");
    // Searching backwards from position 0 can match at the start alone, so this means the output
    // begins with the text.
    EXPECT_EQ(run.out.rfind("Errors in the VAD mean that it could not be read.", 0), 0u) << run.out;
  }
}

// Three runs on the same old file, in an order that matters: a failing backup, then a report only,
// then the real upgrade. The first two must leave the file old for the next, and the last one
// creates the Backups folder whose absence is checked before it.
TEST(UnattendedRun, AnOlderTargetIsUpgradedOnlyAfterItsBackup) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  {
    // The file made to look older than this program.
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(f.File("t.vad"));
    nuvra_wave::CCampaign campaign;
    ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign));
    // Only the version is changed; the rest of the campaign is saved as it was read.
    campaign.VersionNumber = "5,3,0,0";
    ASSERT_TRUE(dao.SaveAll(campaign)) << dao.GetLastErrorText();
    dao.Close();
  }
  // Taken after the save above, so it holds the old version that the failed and the report-only
  // run must preserve.
  const std::string older = UnBytes(f.File("t.vad"));
  const std::vector<std::string> arguments = {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR", "/output:r.html"};
  // The variable makes the backup fail. The upgrade must then not start, because there would be no
  // copy to go back to.
  SUnRun run = UnRunTide(f.dir, arguments, "NUV_TIDE_FAIL=backup");
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out.rfind("The campaign could not be backed up before its upgrade", 0), 0u) << run.out;
  EXPECT_EQ(UnBytes(f.File("t.vad")), older);
  std::vector<std::string> withReportOnly = arguments;
  withReportOnly.push_back("/R");
  // A report-only run works without upgrading the user's file, so it needs no backup and leaves no
  // folder for one.
  run = UnRunTide(f.dir, withReportOnly);
  EXPECT_EQ(run.exit, 0) << run.out;
  EXPECT_EQ(UnBytes(f.File("t.vad")), older);
  EXPECT_FALSE(fs::exists(f.File("Backups")));
  run = UnRunTide(f.dir, arguments);
  EXPECT_EQ(run.exit, 0) << run.out;
  bool zipped = false;
  if (fs::exists(f.File("Backups")))
    for (const auto& entry : fs::directory_iterator(f.File("Backups"))) zipped |= entry.path().extension() == ".zip";
  // The backup's name is not fixed here; one .zip in the folder is enough.
  EXPECT_TRUE(zipped);
}

// Neither run names an output, so the report's name comes from the campaign, whose name here tries
// to climb out of the folder.
TEST(UnattendedRun, AReportNameFromTheCampaignStaysInItsFolder) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false));
  fs::create_directories(f.File("sub"));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("sub/t.vad"), "/A:QR"}).exit, 0);
  {
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(f.File("sub/t.vad"));
    nuvra_wave::CCampaign campaign;
    ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign));
    // From sub, two steps up lead above the test's folder, where the search below does not look.
    campaign.Name = "../../escape";
    ASSERT_TRUE(dao.SaveAll(campaign));
  }
  const std::string b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("sub/t.vad"), "/A:QR"}).exit, 0);
  int reports = 0;
  for (const auto& entry : fs::recursive_directory_iterator(f.dir))
    if (entry.path().extension() == ".html") {
      ++reports;
      EXPECT_EQ(entry.path().parent_path(), fs::path(f.File("sub"))) << entry.path();
    }
  // One report from each run. The count matters as much as the folder check: a report written
  // above the test's folder would not be visited by the loop and would leave the count at 1.
  EXPECT_EQ(reports, 2);
}

// The new source is in order, but the campaign already refers to a source that is gone. The run
// must check the target before it adds to it.
TEST(UnattendedRun, ATargetThatDoesNotValidateIsNotUsed) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  // The first wave's source goes away.
  fs::remove(a);
  // Read after the source is removed, although the removal does not touch the campaign.
  const std::string before = UnBytes(f.File("t.vad"));
  const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.out.find("volume source files that either do not exist"), std::string::npos) << run.out;
  EXPECT_EQ(UnBytes(f.File("t.vad")), before);
}

// A campaign open in a Tide window (which holds its lock) is refused with
// the user's file named and a failing exit, and stays as it was.
TEST(UnattendedRun, ACampaignOpenInTideIsRefused) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  const std::string before = UnBytes(f.File("t.vad"));
  {
    // The test holds the lock itself in place of a window, and the run, being another process,
    // meets it as a user's run would.
    platform::files::CFileLock window;
    ASSERT_TRUE(window.Acquire(f.File("t.vad")));
    const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("The campaign \"" + f.File("t.vad") + "\" is open in Tide."), std::string::npos)
        << run.out;
    EXPECT_EQ(UnBytes(f.File("t.vad")), before);
    // A report-only run writes no campaign file, so it may go on.
    EXPECT_EQ(UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/R", "/A:QR", "/output:r.html"}).exit,
              0);
  }
  // The block's end released the lock, so the same arguments that were refused above now succeed.
  EXPECT_EQ(UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  // The run takes the lock for itself and must remove its file when it ends, or the next run would
  // find it.
  EXPECT_FALSE(fs::exists(platform::files::CFileLock::LockPathFor(f.File("t.vad"))));
}

// A run refused because another run holds the campaign names that run, not
// a window; two runs started together leave a whole file with one wave per
// run that went through.
TEST(UnattendedRun, ACampaignHeldByAnotherRunIsRefusedByItsHolder) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  {
    platform::files::CFileLock other;
    // The note given with the lock tells a refused run who holds it, and so decides between this
    // message and the one about a window.
    ASSERT_TRUE(other.Acquire(f.File("t.vad"), nullptr, "unattended"));
    const SUnRun run = UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("is being changed by another unattended run of Tide"), std::string::npos) << run.out;
  }
  // UnRunTide waits for its process and uses fixed output names, so the shell starts both runs in
  // the background, each with its own file. A plain wait returns 0 whatever the runs returned, so
  // the results are read from their texts.
  const std::string command = "cd " + UnQuote(f.dir) + " && for n in 1 2; do HOME=" + UnQuote(f.dir) + " " +
                              UnQuote(nuvtest::EnvValue("NUV_TIDE_PROGRAM")) + " " + UnQuote("/source:" + b) + " " +
                              UnQuote("/target:" + f.File("t.vad")) + " /A:QR > out$n.txt 2>&1 & done; wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int added = 0;
  for (const char* out : {"out1.txt", "out2.txt"}) {
    const std::string text = UnBytes(f.File(out));
    // Which run comes first is open. Both may go through if one ends before the other takes the
    // lock; a run that did not update the campaign must have been refused for the other one.
    if (text.find("has been updated") != std::string::npos) ++added;
    else EXPECT_NE(text.find("is being changed by another unattended run of Tide"), std::string::npos) << text;
  }
  EXPECT_GE(added, 1);
  nuvra_wave::CCampaign campaign;
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(f.File("t.vad"));
  ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign)) << dao.GetLastErrorText();
  // The wave of the setup run and one for each run that reported success: with one refused that is
  // 2, with both through it is 3.
  EXPECT_EQ(campaign.Waves.size(), static_cast<std::size_t>(1 + added));
  for (const auto& wave : campaign.Waves) EXPECT_FALSE(wave->Volumes.empty()) << wave->Name;
  dao.Close();
  std::string check;
  platform::jet::Database db = platform::jet::Database::Open(f.File("t.vad"), true);
  (void)db;
  // SQLite's own check prints the single line ok for a sound file. The pipe's status is that of
  // grep, which demands exactly that line; the sqlite3 command must be installed.
  EXPECT_EQ(std::system(("sqlite3 " + UnQuote(f.File("t.vad")) + " 'PRAGMA integrity_check' | grep -qx ok").c_str()), 0);
}

// Each run's wave inherits, volume by volume, from the wave before it, so
// a matching fixed by hand in one wave carries on into the next; a volume
// with no counterpart there stays a root.
TEST(UnattendedRun, ANewWaveInheritsFromTheWaveBefore) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true)),
                    c = f.Source("c.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  // Two sources against a previous wave of one volume, so the second volume has nothing to inherit
  // from.
  const SUnRun third = UnRunTide(f.dir, {"/source:" + c, "/source:" + b, "/target:" + f.File("t.vad"), "/LINKQ:ID", "/A:QR"});
  ASSERT_EQ(third.exit, 0) << third.out;
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(f.File("t.vad"));
  nuvra_wave::CCampaign campaign;
  ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign)) << dao.GetLastErrorText();
  ASSERT_EQ(campaign.Waves.size(), 3u);
  const auto& w = campaign.Waves;
  ASSERT_EQ(w[2]->Volumes.size(), 2u);
  // Volumes are paired by position: the first of each wave takes the first of the wave before.
  EXPECT_EQ(w[1]->Volumes[0]->InheritsFromVolumeID, w[0]->Volumes[0]->VolumeID);
  EXPECT_EQ(w[2]->Volumes[0]->InheritsFromVolumeID, w[1]->Volumes[0]->VolumeID);
  // A volume that inherits from nothing holds its own identifier here, not zero.
  EXPECT_EQ(w[2]->Volumes[1]->InheritsFromVolumeID, w[2]->Volumes[1]->VolumeID) << "no volume to inherit from";
  // As the wizard sets an inheriting volume: matched with its parent's values.
  EXPECT_EQ(w[1]->Volumes[0]->MatchUsingAncestorValues, 1);
  EXPECT_EQ(w[2]->Volumes[0]->MatchUsingAncestorValues, 1);
  // The flag follows the inheritance: 1 for a volume with a parent, 0 for a root.
  EXPECT_EQ(w[2]->Volumes[1]->MatchUsingAncestorValues, 0);
  EXPECT_EQ(w[0]->Volumes[0]->MatchUsingAncestorValues, 0);
}

// A campaign written by a later Tide, which the window warns about, is
// refused by the run with the user's file named, report-only run included.
TEST(UnattendedRun, ACampaignFromALaterVersionIsRefusedByItsName) {
  SUnFolder f;
  const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
  ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
  {
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(f.File("t.vad"));
    nuvra_wave::CCampaign campaign;
    ASSERT_TRUE(dao.Open() && dao.ReadAll(campaign)) << dao.GetLastErrorText();
    // Far above the program's own version; the message has to repeat it as 999.0.
    campaign.VersionNumber = "999.0";
    ASSERT_TRUE(dao.SaveAll(campaign)) << dao.GetLastErrorText();
  }
  const std::string before = UnBytes(f.File("t.vad"));
  // Report-only runs leave the campaign alone, yet they have to read it, so the refusal applies to
  // them too.
  for (const bool reportOnly : {false, true}) {
    SCOPED_TRACE(reportOnly ? "report only" : "adding a wave");
    std::vector<std::string> arguments = {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"};
    if (reportOnly) arguments.push_back("/R");
    const SUnRun run = UnRunTide(f.dir, arguments);
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find(f.File("t.vad") + ": This version of Tide"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(999.0)"), std::string::npos) << run.out;
    // The run works on a copy with this text in its name. A message that showed it would point the
    // user to a file they do not know.
    EXPECT_EQ(run.out.find("tide-unattended"), std::string::npos) << "the working copy was named: " << run.out;
    EXPECT_EQ(UnBytes(f.File("t.vad")), before);
  }
}

// A campaign file damaged outside Tide (as a hand edit or another program
// leaves it) is refused before anything is built on it: the user's file is
// named, the exit fails, and the file stays as it was, report-only runs too.
TEST(UnattendedRun, ADamagedCampaignIsRefusedByItsName) {
  struct SDamage {
    const char* name;
    // Run in order, and each statement must change at least one row, or the file would not be
    // damaged and the case would prove nothing. For the cycle, AGE's responses are 2 to 4: the
    // first statement puts 4 under 2, the second puts 2 under 4.
    std::vector<std::string> sql;
    const char* said;
  };
  // AGE is question 3 of the first wave (see the kept dump of that run).
  const std::vector<SDamage> damages = {
      {"a duplicate question identifier",
       {"INSERT INTO Questions SELECT * FROM Questions WHERE Shortcut = 'AGE'"},
       "two questions with the identifier 3"},
      {"an indent past the questions", {"UPDATE Questions SET Indent = 100000 WHERE Shortcut = 'AGE'"},
       "has the indent 100000"},
      {"a negative indent", {"UPDATE Questions SET Indent = -5 WHERE Shortcut = 'AGE'"}, "has the indent -5"},
      {"merged responses in a cycle",
       {"INSERT INTO ModalityMergings (MasterModalityID, ChildModalityID, MergeVolumeID) "
        "SELECT MIN(ModalityID), MAX(ModalityID), MIN(AppearanceVolumeID) FROM Modalities WHERE QuestionID = "
        "(SELECT QuestionID FROM Questions WHERE Shortcut = 'AGE')",
        "INSERT INTO ModalityMergings (MasterModalityID, ChildModalityID, MergeVolumeID) "
        "SELECT MAX(ModalityID), MIN(ModalityID), MIN(AppearanceVolumeID) FROM Modalities WHERE QuestionID = "
        "(SELECT QuestionID FROM Questions WHERE Shortcut = 'AGE')"},
       "lead back to response"},
  };
  for (const SDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    SUnFolder f;
    const std::string a = f.Source("a.qes", UnWave(false)), b = f.Source("b.qes", UnWave(true));
    ASSERT_EQ(UnRunTide(f.dir, {"/source:" + a, "/target:" + f.File("t.vad"), "/A:QR"}).exit, 0);
    {
      platform::jet::Database db = platform::jet::Database::Open(f.File("t.vad"));
      // Without this the primary key would reject the duplicate question.
      db.DeleteIndex("Questions", "PrimaryKey");
      for (const std::string& sql : damage.sql) ASSERT_GT(db.Execute(sql), 0) << sql;
      // Closed before the bytes are read, so that they include the damage.
      db.Close();
    }
    const std::string before = UnBytes(f.File("t.vad"));
    for (const bool reportOnly : {false, true}) {
      std::vector<std::string> arguments = {"/source:" + b, "/target:" + f.File("t.vad"), "/A:QR"};
      if (reportOnly) arguments.push_back("/R");
      const SUnRun run = UnRunTide(f.dir, arguments);
      EXPECT_EQ(run.exit, 1) << run.out;
      // The colon ties the path to the reason that follows it, as in the refusal of a later
      // version.
      EXPECT_NE(run.out.find(f.File("t.vad") + ": "), std::string::npos) << run.out;
      EXPECT_NE(run.out.find(damage.said), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("tide-unattended"), std::string::npos) << "the working copy was named: " << run.out;
      EXPECT_EQ(UnBytes(f.File("t.vad")), before);
    }
  }
}

// Orders as the file stores them survive every open and save: one rename
// changes none of them, nor do three further rounds; and the Wave question's
// responses count from the same base as every other question's.
TEST(UnattendedRun, OpeningAndSavingKeepsEveryStoredOrder) {
  // The orders are printed once after three waves are made, and that text is the measure for each
  // later round.
  SUnFolder f;
  const std::string vad = f.File("t.vad");
  for (const auto& [name, second] : {std::pair<const char*, bool>{"a.qes", false}, {"b.qes", true}, {"c.qes", true}})
    ASSERT_EQ(UnRunTide(f.dir, {"/source:" + f.Source(name, UnWave(second)), "/target:" + vad, "/A:QR"}).exit, 0);
  const std::string script = nuvtest::SourceDir() + "campaign/shell/tests/scripts/vad-read.py";
  // Prints the stored orders with the outside script, so that an order changed while loading and
  // changed back while saving can't hide.
  const auto orders = [&] {
    std::string read;
    EXPECT_EQ(std::system(("python3 " + UnQuote(script) + " orders " + UnQuote(vad) + " > " + UnQuote(f.File("o.txt"))).c_str()), 0);
    platform::files::ReadFile(f.File("o.txt"), read);
    return read;
  };
  const std::string made = orders();
  // The Wave question (1) and AGE's first responses (2 to 4): one base.
  EXPECT_NE(made.find("response 1 1 1\n"), std::string::npos) << made;
  // The numbers are response, question and order: AGE is question 3, and its responses 2, 3 and 4
  // have the orders 1, 2 and 3.
  EXPECT_NE(made.find("response 2 3 1\nresponse 3 3 2\nresponse 4 3 3\n"), std::string::npos) << made;
  tidecore::CTideProfile profile;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A new core for each round, so the orders come from the file and not from memory.
    tide::CWaveAppCore core;
    ASSERT_TRUE(core.OpenCampaign(vad));
    if (round == 0) {
      nuvra_wave::CQuestion* region = core.GetCampaign()->FindQuestionByShortcut("REGION");
      ASSERT_TRUE(region);
      region->Shortcut = "AREA";
      // The shortcut was set directly on the question, so the change is announced by hand.
      core.SetModified(true, false);
    }
    std::string error;
    ASSERT_TRUE(core.SaveCampaign(error)) << error;
    core.CloseCampaign();
    // Compared with the first text and not with the previous round, so a slow drift shows as well.
    EXPECT_EQ(orders(), made);
  }
  tide::CWaveAppCore core;
  ASSERT_TRUE(core.OpenCampaign(vad));
  // Proves that the saves wrote to the file. Unchanged orders alone would also result from saves
  // that did nothing.
  EXPECT_TRUE(core.GetCampaign()->FindQuestionByShortcut("AREA")) << "the rename was saved";
}
