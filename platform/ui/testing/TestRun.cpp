#include "platform/ui/testing/TestRun.h"

#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace nuvtest {

void UseUtf8Locale() {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("LANGUAGE");
}

namespace {

platform::ui::CTestPrompter* g_prompter = nullptr;
bool g_hasDisplay = false;

// Every test starts with no answers waiting and nothing recorded, and fails
// when it leaves an answer unused (the dialog it was meant for never came).
// Skipped tests are collected to be listed at the end.
class CPrompterCheck : public testing::EmptyTestEventListener {
 public:
  std::vector<std::string> skipped;

 private:
  void OnTestStart(const testing::TestInfo&) override { g_prompter->Reset(); }
  void OnTestEnd(const testing::TestInfo& info) override {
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
