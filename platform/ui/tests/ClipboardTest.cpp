#include "platform/ui/Clipboard.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform::ui;

namespace {

std::vector<std::uint8_t> Pattern(size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 8));
  return bytes;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Helper() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "platform_ui_clipboard_helper").string();
}

// The helper program as a second running process; stopped by its id.
class CHelperProcess {
 public:
  explicit CHelperProcess(std::vector<std::string> args) {
    args.insert(args.begin(), Helper());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_out = out[0];
  }
  ~CHelperProcess() {
    if (m_pid > 0 && !m_done) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
  }
  bool Started() const { return m_pid > 0; }
  // The first line the helper prints (blocks until it does or ends).
  std::string ReadLine() {
    std::string line;
    char c;
    while (::read(m_out, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Serves this process's clipboard while the helper runs, then gives its
  // exit code. The pass limit only keeps a stuck helper from hanging us.
  int ServeUntilExit() {
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int pass = 0; pass < 600; ++pass) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_done = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      loop.DispatchTimeout(50);
    }
    return -2;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  bool m_done = false;
};

class Clipboard : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (nuvtest::HasDisplay()) EmptyClipboard();
  }
  unsigned m_question = RegisterClipboardFormat("NuvraQuestion");
  unsigned m_response = RegisterClipboardFormat("NuvraResponse");
  unsigned m_routing = RegisterClipboardFormat("NuvraRouting");
  unsigned m_control = RegisterClipboardFormat("NuvraControl");
};

TEST(ClipboardFormats, ANameGivesOneIdForTheLifeOfTheProgram) {
  unsigned a = RegisterClipboardFormat("NuvraQuestion");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("NuvraQuestion"), a);
  unsigned b = RegisterClipboardFormat("NuvraRouting");
  EXPECT_NE(a, b);
  EXPECT_EQ(ClipboardFormatName(a), "NuvraQuestion");
  EXPECT_EQ(ClipboardFormatName(b), "NuvraRouting");
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(ClipboardFormatName(0xBFFF), "");
  EXPECT_EQ(ClipboardFormatName(0xFFFF), "");
}

TEST_F(Clipboard, SeveralFormatsPutAtOnceReadBackByteForByte) {
  const std::vector<CClipboardItem> items = {
      {m_question, Pattern(300000, 1)},  // larger than one X transfer
      {m_response, {0, 0, 0, 255, 13, 10, 0}},
      {m_routing, Pattern(4097, 3)},
      {CF_UNICODETEXT, Bytes("Très satisfait\r\nPlutôt satisfait\r\n")},
  };
  std::string error;
  ASSERT_TRUE(SetClipboardData(items, &error)) << error;
  for (const auto& item : items) {
    EXPECT_TRUE(IsClipboardFormatAvailable(item.format));
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(GetClipboardData(item.format, got)) << ClipboardFormatName(item.format);
    EXPECT_EQ(got, item.bytes) << ClipboardFormatName(item.format);
  }
  EXPECT_FALSE(IsClipboardFormatAvailable(m_control));
  std::vector<std::uint8_t> none{42};
  EXPECT_FALSE(GetClipboardData(m_control, none));
  EXPECT_EQ(none, (std::vector<std::uint8_t>{42}));
}

TEST_F(Clipboard, PuttingReplacesEverythingThatWasThere) {
  ASSERT_TRUE(SetClipboardData({{m_question, {1}}, {m_routing, {2}}}));
  ASSERT_TRUE(SetClipboardData({{m_control, {3}}}));
  EXPECT_FALSE(IsClipboardFormatAvailable(m_question));
  EXPECT_FALSE(IsClipboardFormatAvailable(m_routing));
  EXPECT_TRUE(IsClipboardFormatAvailable(m_control));
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(m_control));
}

TEST_F(Clipboard, AnUnregisteredFormatIsRefusedAndNothingChanges) {
  ASSERT_TRUE(SetClipboardData({{m_question, {7}}}));
  std::string error;
  EXPECT_FALSE(SetClipboardData({{m_routing, {1}}, {0xC7FF, {2}}}, &error));
  EXPECT_NE(error.find("unregistered"), std::string::npos);
  EXPECT_TRUE(IsClipboardFormatAvailable(m_question));
  EXPECT_FALSE(IsClipboardFormatAvailable(0xC7FF));
}

TEST_F(Clipboard, AnotherProgramReadsWhatThisOnePut) {
  nuvtest::CTempFolder folder;
  const auto question = Pattern(70000, 5), control = Pattern(3, 9);
  ASSERT_TRUE(SetClipboardData({{m_question, question}, {m_control, control}}));
  struct Case {
    std::string format;
    std::vector<std::uint8_t> expected;
    int exitCode;
  };
  const Case cases[] = {{"NuvraQuestion", question, 0}, {"NuvraControl", control, 0}, {"NuvraRouting", {}, 2}};
  for (const auto& c : cases) {
    std::string out = folder.File(c.format + ".bin");
    CHelperProcess helper({"get", c.format, out});
    ASSERT_TRUE(helper.Started());
    EXPECT_EQ(helper.ServeUntilExit(), c.exitCode) << c.format;
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadFile(out), c.expected) << c.format;
    }
  }
}

TEST_F(Clipboard, ThisProgramReadsWhatAnotherOnePut) {
  nuvtest::CTempFolder folder;
  const auto question = Pattern(200000, 11), routing = Bytes(std::string("<Routings/>\0tail", 16));
  WriteFile(folder.File("q"), question);
  WriteFile(folder.File("r"), routing);
  WriteFile(folder.File("t"), Bytes("Réponse 1\r\n"));
  CHelperProcess helper({"put", "NuvraQuestion", folder.File("q"), "NuvraRouting", folder.File("r"), "text",
                         folder.File("t")});
  ASSERT_TRUE(helper.Started());
  ASSERT_EQ(helper.ReadLine(), "ready");
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(GetClipboardData(m_question, got));
  EXPECT_EQ(got, question);
  ASSERT_TRUE(GetClipboardData(m_routing, got));
  EXPECT_EQ(got, routing);
  ASSERT_TRUE(GetClipboardData(CF_UNICODETEXT, got));
  EXPECT_EQ(got, Bytes("Réponse 1\r\n"));
  EXPECT_FALSE(IsClipboardFormatAvailable(m_control));
}

}  // namespace
