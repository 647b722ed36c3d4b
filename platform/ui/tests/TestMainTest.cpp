// The test main's own rules, checked by running this program again on tests
// that are disabled in the normal run.
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestEnvironment.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestRun.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct SelfRun {
  int exitCode = -1;
  std::string output;
};

// Runs one disabled test of this program again, its command after `prefix`
// (e.g. "env LC_ALL=C").
SelfRun RunSelf(const std::string& test, const std::string& prefix = "") {
  std::array<char, 4096> exe{};
  ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  SelfRun r;
  if (n <= 0) return r;
  std::string command = prefix + " '" + std::string(exe.data(), n) +
                        "' --gtest_also_run_disabled_tests --gtest_filter=TestMainSelf." + test + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[1024];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, got);
  int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(TestMainSelf, DISABLED_LeavesAnAnswer) {
  nuvtest::Prompter().AnswerMessage(IDYES, "Enregistrer");
  nuvtest::Prompter().AnswerFile({"/tmp/a.qex"});
}

TEST(TestMainSelf, DISABLED_UsesItsAnswer) {
  nuvtest::Prompter().AnswerMessage(IDYES, "Enregistrer");
  EXPECT_EQ(AfxMessageBox("Enregistrer ?", MB_YESNO), IDYES);
}

TEST(TestMainSelf, DISABLED_Skips) { GTEST_SKIP() << "no fixture here"; }

TEST(TestMainSelf, DISABLED_StartsProgramsUnderUtf8) {
  FILE* pipe = ::popen("locale charmap 2>&1", "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  ::pclose(pipe);
  EXPECT_EQ(std::string(buffer, got), "UTF-8\n");
}

TEST(TestMain, AnAnswerLeftUnusedFailsTheTestAndNamesIt) {
  SelfRun r = RunSelf("DISABLED_LeavesAnAnswer");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("message answer 6 for \"Enregistrer\" was never used by TestMainSelf.DISABLED_LeavesAnAnswer"),
            std::string::npos) << r.output;
  EXPECT_NE(r.output.find("file answer \"/tmp/a.qex\""), std::string::npos) << r.output;
}

TEST(TestMain, ExitCodesTellPassedFromSkipped) {
  SelfRun used = RunSelf("DISABLED_UsesItsAnswer");
  EXPECT_EQ(used.exitCode, 0) << used.output;
  SelfRun skipped = RunSelf("DISABLED_Skips");
  EXPECT_EQ(skipped.exitCode, nuvtest::kSkippedExitCode) << skipped.output;
  EXPECT_NE(skipped.output.find("[  SKIPPED ] TestMainSelf.DISABLED_Skips: no fixture here"), std::string::npos)
      << skipped.output;
}

// Whatever the caller's locale, the programs a test starts (PSPP, LibreOffice)
// see UTF-8, or they write accented letters as "?".
TEST(TestMain, TheProgramsATestStartsGetUtf8WhateverTheCallersLocale) {
  for (const char* caller : {"env -i PATH=/usr/bin:/bin", "env LC_ALL=C", "env LC_ALL=fr_FR.UTF-8 LANGUAGE=fr"}) {
    SelfRun r = RunSelf("DISABLED_StartsProgramsUnderUtf8", caller);
    EXPECT_EQ(r.exitCode, 0) << caller << "\n" << r.output;
  }
}

// Ports for the test-run engine of the designer tests: distinct, within the
// designer's settings' range, and free to listen on when given.
TEST(TestSupport, FreePortsAreDistinctInRangeAndCanBeListenedOn) {
  std::vector<int> given;
  for (int i = 0; i < 5; ++i) {
    const int port = nuvtest::FreePort();
    ASSERT_GE(port, 16384);
    ASSERT_LE(port, 32768);
    EXPECT_EQ(std::count(given.begin(), given.end(), port), 0) << port;
    given.push_back(port);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << port;
    EXPECT_EQ(::listen(fd, 1), 0) << port;
    ::close(fd);
  }
}

// A program started by hand takes the suite's paths from its CTest entry but
// not the entry's shard: its filter runs every test it names.
TEST(TestMainEnvironment, AProgramStartedByHandTakesThePathsButNotTheShard) {
  for (const char* name : {"NUV_TEST_ENV_CHECK", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) ::unsetenv(name);
  nuvtest::SetMissingFrom(
      "set_tests_properties([=[duvodi_app_tests_3]=] PROPERTIES  ENVIRONMENT "
      "\"NUV_TEST_ENV_CHECK=/src/tests;GTEST_TOTAL_SHARDS=8;GTEST_SHARD_INDEX=3\" LABELS \"gui\")");
  const char* path = std::getenv("NUV_TEST_ENV_CHECK");
  EXPECT_STREQ(path ? path : "", "/src/tests");
  EXPECT_EQ(std::getenv("GTEST_TOTAL_SHARDS"), nullptr);
  EXPECT_EQ(std::getenv("GTEST_SHARD_INDEX"), nullptr);
  ::unsetenv("NUV_TEST_ENV_CHECK");
}
