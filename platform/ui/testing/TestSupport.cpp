/*
 * Gives tests controlled surroundings: a second run of the current test bound by file modes, a
 * file that refuses writes, a temporary folder, paths from the environment and free ports. Modes
 * alone do not stop root, so a test run as root needs RerunBoundByModes before CUnwritableFile by
 * modes has an effect. Both classes undo their work in the destructor and ignore errors there. The
 * set of ports already given is the only state kept between calls.
 */
#include "platform/ui/testing/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

namespace nuvtest {

// The second run executes the same test, so the test must check `variable` and not call this again
// when it is set, or each run would start another.
bool RerunBoundByModes(const char* variable, const std::string& log) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return false;
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return false;
  // Its own display, its own report, and this one test whatever shard runs it.
  const std::string command = std::string("setpriv --bounding-set -dac_override,-dac_read_search ") +
                              "env -u NUV_TEST_DISPLAY -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS " +
                              "-u GTEST_SHARD_STATUS_FILE -u GTEST_OUTPUT " + variable + "=1 '" + self +
                              "' '--gtest_filter=" + test->test_suite_name() + "." + test->name() + "' >'" + log +
                              "' 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // Run and passed, not skipped (a run without its display skips).
  std::ifstream in(log);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A filter that matches nothing also exits with 0 but reports 0 tests, so the count is read from
  // the log.
  return said.find("[  PASSED  ] 1 test.") != std::string::npos && said.find("[  SKIPPED ]") == std::string::npos;
}

CUnwritableFile::CUnwritableFile(std::string file, bool byModes) : m_file(std::move(file)) {
  namespace fs = std::filesystem;
  if (byModes) {
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without write permission on the folder the file cannot be deleted or replaced by a rename,
    // which its own modes do not prevent.
    fs::permissions(fs::path(m_file).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    m_made = true;
  } else {
    m_made = std::system(("chattr +i '" + m_file + "' 2>/dev/null").c_str()) == 0;
  }
}

// Undoes both ways, whichever was used. The immutable flag goes first because an immutable file's
// modes cannot be changed. Folder and file end as 0700 and 0600, whatever they were before.
CUnwritableFile::~CUnwritableFile() {
  namespace fs = std::filesystem;
  std::error_code ec;
  (void)std::system(("chattr -i '" + m_file + "' 2>/dev/null").c_str());
  fs::permissions(fs::path(m_file).parent_path(), fs::perms::owner_all, ec);
  fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write, ec);
}

CTempFolder::CTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/nuvtest.XXXXXX";
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
  m_path = templ + "/";
}

CTempFolder::~CTempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

namespace {
std::string EnvFolder(const char* name) {
  const char* dir = std::getenv(name);
  // An empty variable counts as unset; otherwise it would become "/", the root folder.
  return dir && *dir ? std::string(dir) + "/" : std::string();
}
}  // namespace

std::string SharedFixtures() {
  std::string shared = EnvFolder("NUV_SHARED_DIR");
  return shared.empty() ? std::string() : shared + "fixtures/";
}

std::string SourceDir() { return EnvFolder("NUV_SOURCE_DIR"); }
std::string TestDir() { return EnvFolder("NUV_TEST_DIR"); }
std::string BuildDir() { return EnvFolder("NUV_BUILD_DIR"); }

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

namespace {

// True when a socket could be bound to the port on every address: nothing
// listens there, nothing is connected from it, nothing waits on it.
bool Bindable(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // SO_REUSEADDR is not set, so a port with an old connection in TIME_WAIT fails here as well.
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace

int FreePort(int highest) {
  static std::mutex guard;
  static std::set<int> given;
  const std::lock_guard<std::mutex> lock(guard);
  // With 32768 the range is 16384 to 32768, a span of 16385; with 1500 the floor of 1024 applies
  // and the span is 477. Below 1024 the result is -1.
  const int lowest = std::max(1024, highest / 2);
  if (highest < lowest) return -1;
  const int span = highest - lowest + 1;
  std::random_device device;
  std::mt19937 random(device() ^ static_cast<unsigned>(::getpid()));
  const int start = std::uniform_int_distribution<int>(0, span - 1)(random);
  for (int n = 0; n < span; ++n) {
    // Wraps round so that no port is tried twice: start 16000 and n 400 give 16384 + 16400 % 16385
    // = 16399.
    const int port = lowest + (start + n) % span;
    // A port given earlier may not be bound yet and would still look free, so the set is checked
    // too.
    if (given.count(port) || !Bindable(port)) continue;
    given.insert(port);
    return port;
  }
  return -1;
}

}  // namespace nuvtest
