// A kill at any moment of an export leaves the file before it whole: the
// document is written beside its target and renamed over it at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/tests/ExportFixture.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Starts the helper on `path` and returns once it has built its questionnaire.
pid_t StartHelper(const std::string& path) {
  const std::string helper = platform::files::ProgramFolder() + "duvodi_export_kill_helper";
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv{const_cast<char*>(helper.c_str()), const_cast<char*>(path.c_str()),
                          nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char c = 0;
  while (pid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') {
  }
  ::close(out[0]);
  return pid;
}

TEST(ExportKill, AKilledExportLeavesThePreviousFileWhole) {
  nuvtest::CTempFolder dir;
  const std::string reference = dir.File("reference.rtf");
  ASSERT_TRUE(duvodi::ExportToRTF(reference, *exporttest::MakeLargeQuestionnaire(3000, 1000),
                                  exporttest::DefaultOptions(), {}, {}));
  const std::string full = exporttest::Read(reference);
  ASSERT_GT(full.size(), 500000u);

  const std::string path = dir.File("out.rtf");
  const std::string old = "{\\rtf1 the previous document}\r\n";
  int previous = 0, replaced = 0;
  // Fixed delays, spread over a few exports, so the kills fall at every stage.
  for (int delay : {0, 1, 2, 3, 5, 7, 11, 13, 17, 23, 29, 37, 43, 53, 61, 71, 83, 97}) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, old));
    const pid_t pid = StartHelper(path);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string now = exporttest::Read(path);
    if (now == old)
      ++previous;
    else if (now == full)
      ++replaced;
    else
      ADD_FAILURE() << "a broken document after a kill " << delay << " ms in: " << now.size()
                    << " bytes";
  }
  RecordProperty("previous", previous);
  RecordProperty("replaced", replaced);
  EXPECT_GT(previous, 0);
}

}  // namespace
