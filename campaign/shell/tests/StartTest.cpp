// Tide's real start: the whole program in a child process with its own
// profile, its output read from the FIFOs its caller made; the placement and
// pane sizes it saves at exit come back at the next start, except after a
// minimised exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/Console.h"
#include "campaign/shell/FrameLayout.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Value.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

struct SStart {
  int code = -1;
  std::string output;
  std::map<std::string, std::string> lines;  // first word -> the rest
  int Number(const std::string& key) const {
    auto it = lines.find(key);
    return it == lines.end() ? -99999 : std::atoi(it->second.c_str());
  }
};

// Starts the helper held before it runs, makes its FIFOs, lets it go and
// reads its output until it ends (60 s at most).
SStart StartTide(const std::string& home, const std::vector<std::string>& args,
                 const std::string& programName = "tide_start_helper", bool display = true,
                 const std::string& locale = "") {
  SStart run;
  const std::string runtime = home + "run";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  const std::string program = platform::files::ProgramFolder() + programName;
  int go[2];
  if (::pipe(go) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(go[1]);
    char byte;
    (void)!::read(go[0], &byte, 1);
    ::setenv("NUV_PROFILE_DIR", (home + "profile").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "data").c_str(), 1);  // the caption library
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("NUV_TIDE_START_WAIT_MS", "0", 1);
    if (!display) ::unsetenv("DISPLAY");
    if (!locale.empty()) ::setenv("LC_ALL", locale.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(go[0]);
  const auto pipes = tide::ConsolePipePaths(runtime, child);
  ::mkfifo(pipes.out.c_str(), 0600);
  ::mkfifo(pipes.in.c_str(), 0600);
  ::mkfifo(pipes.err.c_str(), 0600);
  const int out = ::open(pipes.out.c_str(), O_RDONLY | O_NONBLOCK);
  const int err = ::open(pipes.err.c_str(), O_RDONLY | O_NONBLOCK);
  (void)!::write(go[1], "g", 1);
  ::close(go[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writerSeen = false, ended = false;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out, POLLIN, 0};
    ::poll(&p, 1, 100);
    char buffer[1024];
    const ssize_t n = ::read(out, buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<std::size_t>(n));
      writerSeen = true;
      continue;
    }
    if (!ended && ::waitpid(child, &status, WNOHANG) == child) ended = true;
    if (ended && (n == 0 || !writerSeen)) break;
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    run.output += "\n(killed: did not end)";
  }
  ::close(out);
  ::close(err);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_EQ(run.output.find("exit not chosen"), std::string::npos) << "File > Exit did not come from the menu";
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    run.lines.emplace(line.substr(0, space),
                      space == std::string::npos ? "" : line.substr(space + 1));
  }
  return run;
}

void UseProfileOf(const std::string& home) {
  platform::profile::CProfileStore::Instance().SetFolder(home + "profile");
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTide");
}

}  // namespace

TEST(TideStart, ShowsItsFrameToACallerThatMadeTheFifosAndRestoresItsLayout) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder home;
  const SStart first = StartTide(home.Path(), {});
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("console attached"), std::string::npos) << first.output;
  EXPECT_EQ(first.lines.at("title"), "Untitled01.vad - NuvraTide") << first.output;
  EXPECT_EQ(first.Number("left"), first.Number("outer") / 5) << first.output;
  EXPECT_NEAR(first.Number("bottom"), 240, 2) << first.output;
  EXPECT_EQ(first.lines.at("edit").find("32853"), std::string::npos)
      << "Re-apply Matches is not in the Edit menu";
  EXPECT_EQ(first.lines.at("edit").find("32872"), std::string::npos);
  EXPECT_NE(first.lines.at("edit").find("57643"), std::string::npos);

  // Exit wrote the placement and the pane sizes; move them and start again.
  UseProfileOf(home.Path());
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::profile::GetProfileBinary("Layout", "WindowPlacement", bytes));
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(platform::profile::GetProfileInt("Layout", "MainFrameState", 0), tide::SW_SHOWNORMAL);
  EXPECT_GT(platform::profile::GetProfileInt("Layout", "LeftViewWidth", -1), 0);
  platform::profile::WriteProfileInt("Layout", "LeftViewWidth", 321);
  platform::profile::WriteProfileInt("Layout", "RightViewHeight", 150);
  auto moved = tide::SWindowPlacement::FromBytes(bytes);
  ASSERT_TRUE(moved);
  moved->left = 40;
  moved->top = 30;
  moved->right = 40 + 900;
  moved->bottom = 30 + 650;
  platform::profile::WriteProfileBinary("Layout", "WindowPlacement", moved->ToBytes());
  const SStart second = StartTide(home.Path(), {});
  ASSERT_EQ(second.code, 0) << second.output;
  EXPECT_EQ(second.lines.at("size"), "900 650") << second.output;
  EXPECT_EQ(second.Number("left"), 321) << second.output;
  EXPECT_EQ(second.Number("top"), 150) << second.output;

  // A placement saved minimised reopens normal with the default pane sizes.
  UseProfileOf(home.Path());
  auto placement = tide::SWindowPlacement::FromBytes(bytes);
  ASSERT_TRUE(placement);
  placement->showCmd = tide::SW_SHOWMINIMIZED;
  platform::profile::WriteProfileBinary("Layout", "WindowPlacement", placement->ToBytes());
  platform::profile::WriteProfileInt("Layout", "LeftViewWidth", 321);
  platform::profile::WriteProfileInt("Layout", "RightViewHeight", 150);
  const SStart third = StartTide(home.Path(), {});
  ASSERT_EQ(third.code, 0) << third.output;
  EXPECT_EQ(third.Number("left"), third.Number("outer") / 5) << third.output;
  EXPECT_NEAR(third.Number("bottom"), 240, 2) << third.output;
  UseProfileOf(home.Path());
  EXPECT_EQ(platform::profile::GetProfileInt("Layout", "MainFrameState", 0), tide::SW_SHOWNORMAL);
}

TEST(TideStart, TheHelpKeyRunsUnattendedWithoutAFrame) {
  nuvtest::CTempFolder home;
  const SStart run = StartTide(home.Path(), {"/?"}, "Tide", false);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("USAGE:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not available"), std::string::npos) << run.output;
}

TEST(TideStart, OpensTheCampaignNamedOnTheCommandLineAndRemembersIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder home;
  const std::string file = home.File("Sales.vad");
  vadtest::CreateCampaignFile(file, *tidecore::MakeCampaignWithSources(file));
  const SStart run = StartTide(home.Path(), {file});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.lines.at("title"), "Sales.vad - NuvraTide") << run.output;
  UseProfileOf(home.Path());
  EXPECT_EQ(platform::profile::GetProfileString("Recent File List", "File1", ""), file);
}

// The summary pane's date items follow the locale the program was started
// under, as its windows' reports do: day before month in French, the C form
// under C.
TEST(TideStart, TheSummaryPanesDatesFollowTheLocaleItWasStartedUnder) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (std::system("locale -a 2>/dev/null | grep -qi '^fr_FR.utf-\\?8$'") != 0)
    GTEST_SKIP() << "no French locale on this machine";
  struct SCase {
    const char* locale;
    const char* firstWave;
    const char* waveStart;
  };
  const SCase cases[] = {
      {"fr_FR.UTF-8", "28/12/2026", "lundi 28 décembre 2026"},
      {"C", "12/28/2026", "Monday, 28 December 2026"},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.locale);
    nuvtest::CTempFolder home;
    const std::string file = home.File("Dates.vad");
    auto campaign = tidecore::MakeCampaignWithSources(file);
    ASSERT_FALSE(campaign->Waves.empty());
    double start = platform::jet::MakeDate(2026, 12, 28).days;
    for (const auto& wave : campaign->Waves) {
      wave->WaveStart = {start, 0};
      start += 40;
    }
    vadtest::CreateCampaignFile(file, *campaign);
    const SStart run = StartTide(home.Path(), {file}, "tide_start_helper", true, test.locale);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.lines.count("first-wave-date") ? run.lines.at("first-wave-date") : "", test.firstWave)
        << run.output;
    EXPECT_EQ(run.lines.count("wave-start") ? run.lines.at("wave-start") : "", test.waveStart) << run.output;
  }
}

// The reconciliation report the windows show carries the run's date in
// the locale the program was started under, as the unattended report does.
TEST(TideStart, TheWindowsReconciliationReportDateFollowsTheLocale) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (std::system("locale -a 2>/dev/null | grep -qi '^fr_FR.utf-\\?8$'") != 0)
    GTEST_SKIP() << "no French locale on this machine";
  nuvtest::CTempFolder home;
  const std::string source =
      rtest::WriteSource(home.File(""), "wave.qes", *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100)}));
  const std::string file = home.File("Report.vad");
  const SStart made = StartTide(home.Path(), {"/source:" + source, "/target:" + file, "/A:QR"}, "Tide", false);
  ASSERT_EQ(made.code, 0) << made.output;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char french[16], c[16];
  std::strftime(french, sizeof french, "%d/%m/%Y", &local);
  std::strftime(c, sizeof c, "%m/%d/%y", &local);
  ::setenv("NUV_TIDE_HELPER_RECONCILE", "1", 1);
  for (const auto& [locale, day] : {std::pair<std::string, std::string>{"fr_FR.UTF-8", french},
                                    std::pair<std::string, std::string>{"C", c}}) {
    SCOPED_TRACE(locale);
    const SStart run = StartTide(home.Path(), {file}, "tide_start_helper", true, locale);
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_EQ(run.lines.count("report-date"), 1u) << run.output;
    EXPECT_EQ(run.lines.at("report-date").substr(0, day.size()), day) << run.output;
  }
  ::unsetenv("NUV_TIDE_HELPER_RECONCILE");
}

TEST(TideStart, AnInteractiveOpenReadsTheVolumesQesSources) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder home;
  const std::string file = home.File("Sources.vad");
  auto campaign = tidecore::MakeCampaignWithSources(file);
  int volumes = 0;
  for (const auto& wave : campaign->Waves)
    for (const auto& volume : wave->Volumes) {
      const std::string name = "real" + std::to_string(++volumes) + ".qes";
      volume->SourceType = 0;  // a questionnaire file
      volume->MetaData.SourceString =
          rtest::WriteSource(home.File(""), name, *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100)}));
    }
  ASSERT_GT(volumes, 0);
  vadtest::CreateCampaignFile(file, *campaign);
  const SStart run = StartTide(home.Path(), {file});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.lines.at("sources"), std::to_string(volumes) + " " + std::to_string(volumes)) << run.output;
  // Its matchings do not fit these sources: the validation dialog came up.
  EXPECT_EQ(run.lines.count("validation"), 1u) << run.output;
}

TEST(TideStart, AMissingCampaignOnTheCommandLineEndsTheStart) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder home;
  const SStart run = StartTide(home.Path(), {home.File("missing.vad")});
  EXPECT_NE(run.output.find("asked NuvraTide was unable to open the campaign"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("start failed"), std::string::npos) << run.output;
  EXPECT_EQ(run.lines.count("title"), 0u);
}

TEST(TideStart, TheUnattendedRunNeedsNoDisplayAndWritesToTheCallersConsole) {
  nuvtest::CTempFolder home;
  const SStart run = StartTide(home.Path(), {"/source:" + home.File("w.qes")}, "Tide", false);
  // The source is missing: the result line says so and the exit code is not 0.
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("specified in the command line could not be found"), std::string::npos) << run.output;
}
