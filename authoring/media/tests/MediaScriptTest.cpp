// The extended script's file: its forms, its bytes, and a save killed at any
// moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "authoring/media/MediaScript.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi::media {
namespace {

namespace files = platform::files;

std::string BigEndian(std::string bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

TEST(MediaScript, FileFormsReadAndTheWrittenBytes) {
  nuvtest::CTempFolder folder;
  const std::string script = "Dim x\r\nx = \"été\" ' 中";
  EXPECT_EQ(ScriptFileBytes("Aé").substr(0, 6), std::string("\xFF\xFE"
                                                            "A\0\xE9\0",
                                                            6));
  const struct {
    const char* name;
    std::string bytes;
  } forms[] = {
      {"le.ksx", ScriptFileBytes(script)},
      {"be.ksx", BigEndian(ScriptFileBytes(script))},
      {"bom8.ksx", "\xEF\xBB\xBF" + script},
      {"utf8.ksx", script},
      {"ansi.ksx", "Dim x\r\nx = \"\xE9t\xE9\" ' \xC3"},
  };
  for (const auto& f : forms) {
    ASSERT_TRUE(files::WriteFileAtomic(folder.File(f.name), f.bytes));
    std::string read, error;
    ASSERT_TRUE(ReadScriptFile(folder.File(f.name), read, error)) << error;
    EXPECT_EQ(read, std::string(f.name) == "ansi.ksx" ? "Dim x\r\nx = \"été\" ' Ã" : script)
        << f.name;
  }
  std::string read, error;
  EXPECT_FALSE(ReadScriptFile(folder.File("missing.ksx"), read, error));
  EXPECT_NE(error.find("missing.ksx"), std::string::npos);

  // A save that cannot be written names the file.
  EXPECT_FALSE(WriteScriptFile(folder.File("no/such/folder/x.ksx"), script, error));
  EXPECT_NE(error.find("no/such/folder/x.ksx"), std::string::npos) << error;
  EXPECT_TRUE(SameScript("a\r\nb\r\n", "a\nb\n"));
  EXPECT_FALSE(SameScript("a\r\nb", "a\nc"));
}

TEST(MediaScript, TheCheckGivesTheMessageAndTheFaultyPart) {
  CQuestionnaire q;
  std::string error;
  int start = -1, length = -1;
  EXPECT_TRUE(CheckResourceScript(q, "Dim x\nx = 1 + 2", error, start, length)) << error;
  EXPECT_TRUE(CheckResourceScript(q, "", error, start, length));
  EXPECT_FALSE(CheckResourceScript(q, "Dim x\nx = (1 + ", error, start, length));
  EXPECT_FALSE(error.empty());
  EXPECT_GE(start, 0);
}

TEST(MediaScript, ASaveKilledAtAnyMomentLeavesTheOldFileWhole) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("long.ksx");
  const std::string oldScript(300000, 'o'), newScript(600000, 'n');
  std::string error;
  ASSERT_TRUE(WriteScriptFile(path, oldScript, error)) << error;
  std::mt19937 random(151);
  for (int attempt = 0; attempt < 12; ++attempt) {
    const pid_t child = fork();
    if (child == 0) {
      std::string e;
      for (;;) {
        WriteScriptFile(path, newScript, e);
        WriteScriptFile(path, oldScript, e);
      }
    }
    usleep(1000 + static_cast<useconds_t>(random() % 40000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::string read;
    ASSERT_TRUE(ReadScriptFile(path, read, error)) << error;
    EXPECT_TRUE(read == oldScript || read == newScript)
        << "attempt " << attempt << ": " << read.size();
    files::RemoveDeadTemporaries(path);
  }
}

}  // namespace
}  // namespace duvodi::media
