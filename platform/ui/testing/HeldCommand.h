// A command of a program's run while another program (Python's sqlite3)
// holds its file, as the window tests of several programs run it: the
// holder takes the file, the command is started by the test's own hands
// (menus, keys, dialogs), the user meets the shared wait window and leaves
// it by its Cancel button, or lets the wait run past the store's limit;
// then one box tells the case in the program's language, the other
// program lets go and the file is byte for byte as it was.
// Header-only: the test programs that link the wait window use it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvtest {

using HeldMode = CPythonLockHolder::Mode;

struct SHeldCommand {
  std::string file;     // the file the other program holds
  HeldMode mode = HeldMode::kWrite;
  std::string said;     // what the box says of the case, before its detail
  std::string detail;   // where the box's detail starts ("Détail :", " (")
  std::string picture;  // the wait window's picture
  bool cancel = true;   // false: the wait runs past the store's limit
  std::string then;     // a box the program shows after the case's, when it has one
};

// The texts of the message boxes that tell (not those that ask) shown
// from `from` on.
inline std::vector<std::string> BoxesSince(std::size_t from) {
  std::vector<std::string> boxes;
  const auto& history = Prompter().History();
  for (std::size_t i = from; i < history.size(); ++i)
    if (history[i].kind == platform::ui::CTestPrompter::Kind::Message && (history[i].type & 0xF) == MB_OK)
      boxes.push_back(history[i].text);
  return boxes;
}

// The box a held file left, as the user reads it: the file named and its
// case said before the detail, in French no English sentence there and
// nowhere a name from the code.
inline void ExpectHeldBox(const SHeldCommand& c, const std::string& box) {
  const std::size_t cut = c.detail.empty() ? std::string::npos : box.rfind(c.detail);
  const std::string head = box.substr(0, cut);
  EXPECT_NE(head.find(c.file), std::string::npos) << box;
  EXPECT_NE(head.find(c.said), std::string::npos) << box;
  for (const char* word : {"::", "()", "Could not", "currently locked", "database is locked", "locked", "Error",
                           "error", "failed", "WriteMasque", "Open", "SaveAll", "' in '", "' dans '"})
    EXPECT_EQ(head.find(word), std::string::npos) << "'" << word << "' in: " << box;
  for (const char* code : {"::", "WriteMasque", "' in '", "' dans '"})
    EXPECT_EQ(box.find(code), std::string::npos) << box;
}

// Python's sqlite3 shell's verdict on the file.
inline std::string IntegrityOf(const std::string& file) {
  FILE* shell = ::popen(("sqlite3 '" + file + "' 'PRAGMA integrity_check' 2>&1").c_str(), "r");
  if (!shell) return "no sqlite3 shell";
  std::string verdict;
  char line[256];
  while (std::fgets(line, sizeof line, shell)) verdict += line;
  ::pclose(shell);
  return verdict;
}

// Runs `command` (the program's command started by the test's hands; it
// returns once the command is done) while `c.file` is held: `answers`
// first queues what the command's own dialogs are answered, then the box
// the wait leaves is answered. `painted` finds a window of the program's
// that must paint during the wait (null until it is there); `top`, when
// given, is the window the user gets back.
inline void ExpectHeldCommand(const SHeldCommand& c, const std::function<wxWindow*()>& painted, wxWindow* top,
                              const std::function<void()>& answers, const std::function<void()>& command) {
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(c.file, before)) << c.file;
  CPythonLockHolder holder(c.file, c.mode);
  ASSERT_TRUE(holder.Holds()) << "Python's sqlite3 could not hold " << c.file;
  const std::size_t from = Prompter().History().size();
  {
    CLockWaitWatch watch(painted, c.picture, c.cancel);
    if (answers) answers();
    Prompter().AnswerMessage(IDOK);
    if (!c.then.empty()) Prompter().AnswerMessage(IDOK, c.then);
    command();
    ASSERT_TRUE(PumpUntil([] { return Prompter().Pending() == 0u; }, 30000)) << "no box after the wait";
    EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
    EXPECT_LT(watch.ShownAtMs(), 1000);
    EXPECT_TRUE(watch.Painted()) << "the program's window did not paint during the wait";
    EXPECT_FALSE(watch.TopTookInput());
  }
  EXPECT_TRUE(PumpUntil([] { return LockWaitWindowShown() == nullptr; })) << "the wait window stayed";
  if (top) {
    EXPECT_TRUE(PumpUntil([top] { return top->IsEnabled(); })) << "the window was not given back";
  }
  std::vector<std::string> boxes = BoxesSince(from);
  if (!c.then.empty() && !boxes.empty() && boxes.back() == c.then) boxes.pop_back();
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  ExpectHeldBox(c, boxes[0]);
  EXPECT_TRUE(holder.Release());
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(c.file, after));
  EXPECT_TRUE(after == before) << c.file << " changed under the other program's lock";
}

}  // namespace nuvtest
