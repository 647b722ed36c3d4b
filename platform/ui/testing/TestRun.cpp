#include "platform/ui/testing/TestRun.h"

#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace nuvtest {

void UseUtf8Locale() {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("LANGUAGE");
}

namespace {

platform::ui::CTestPrompter* g_prompter = nullptr;
bool g_hasDisplay = false;

// The test running now, for a crash's last words: the programs run with
// --gtest_brief, which names no test until one ends.
char g_running[512] = "";

void SayWhichTestDied(const char* how) {
  if (!g_running[0]) return;
  const char* parts[] = {"\n*** ", how, " in ", g_running, "\n"};
  for (const char* part : parts)
    if (::write(STDERR_FILENO, part, std::strlen(part)) < 0) return;
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_before[std::size(kFatalSignals)];

// Says which test died and gives the signal back to whoever had it before:
// a faulting instruction runs again and faults into that handler (the
// sanitizers' reports keep their context); a sent or raised signal (abort)
// is raised again.
void OnFatalSignal(int signal, siginfo_t* info, void*) {
  SayWhichTestDied(strsignal(signal));
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == signal) ::sigaction(signal, &g_before[i], nullptr);
  if (!info || info->si_code <= 0) std::raise(signal);
}

void WatchForCrashes() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigaction(kFatalSignals[i], &action, &g_before[i]);
  }
  static const std::terminate_handler previous = std::set_terminate([] {
    SayWhichTestDied("terminate");
    g_running[0] = '\0';  // the abort that follows says it once only
    if (previous) previous();
    std::abort();
  });
}

// Every test starts with no answers waiting and nothing recorded, and fails
// when it leaves an answer unused (the dialog it was meant for never came).
// Skipped tests are collected to be listed at the end.
class CPrompterCheck : public testing::EmptyTestEventListener {
 public:
  std::vector<std::string> skipped;

 private:
  void OnTestStart(const testing::TestInfo& info) override {
    std::snprintf(g_running, sizeof g_running, "%s.%s", info.test_suite_name(), info.name());
    g_prompter->Reset();
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    g_running[0] = '\0';
    const std::string name = std::string(info.test_suite_name()) + "." + info.name();
    for (const std::string& answer : g_prompter->PendingAnswers())
      ADD_FAILURE() << "A scripted " << answer << " was never used by " << name;
    g_prompter->Reset();
    const testing::TestResult* result = info.result();
    if (result && result->Skipped()) {
      std::string why;
      for (int i = 0; i < result->total_part_count(); ++i) {
        const testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.skipped() && part.message() && *part.message()) why = part.message();
      }
      skipped.push_back(name + (why.empty() ? std::string() : ": " + why));
    }
  }
};

}  // namespace

platform::ui::CTestPrompter& Prompter() { return *g_prompter; }
bool HasDisplay() { return g_hasDisplay; }

int RunAllTests(bool hasDisplay) {
  g_hasDisplay = hasDisplay;
  WatchForCrashes();
  auto prompter = std::make_unique<platform::ui::CTestPrompter>();
  prompter->SetUnansweredHandler([](const std::string& what) {
    ADD_FAILURE() << "A dialog was raised that no test answered: " << what;
  });
  g_prompter = prompter.get();
  platform::ui::SetPrompter(std::move(prompter));
  auto* check = new CPrompterCheck;  // owned by gtest's listener list
  testing::UnitTest::GetInstance()->listeners().Append(check);

  int result = RUN_ALL_TESTS();

  for (const std::string& s : check->skipped) std::printf("[  SKIPPED ] %s\n", s.c_str());
  std::fflush(stdout);
  const bool anySkipped = !check->skipped.empty();
  testing::UnitTest::GetInstance()->listeners().Release(check);
  delete check;
  platform::ui::SetPrompter(nullptr);
  g_prompter = nullptr;
  if (result == 0 && anySkipped) return kSkippedExitCode;
  return result;
}

}  // namespace nuvtest
