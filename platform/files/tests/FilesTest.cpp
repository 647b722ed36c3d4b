#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace platform::files;

TEST(Files, AtomicWriteReplacesWholeFileAndKeepsPermissions) {
  nuvtest::CTempFolder dir;
  std::string target = dir.File("a.txt");
  ASSERT_TRUE(WriteFileAtomic(target, "first"));
  ::chmod(target.c_str(), 0600);
  ASSERT_TRUE(WriteFileAtomic(target, "second, longer"));
  std::string content;
  ASSERT_TRUE(ReadFile(target, content));
  EXPECT_EQ(content, "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FileSize(target), 14);
}

TEST(Files, AtomicWriteIntoMissingFolderFailsAndSaysWhy) {
  nuvtest::CTempFolder dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(dir.File("no/such/a.txt"), "x", &error));
  EXPECT_NE(error.find("no/such"), std::string::npos);
}

TEST(Files, ExistenceAndSizeChecks) {
  nuvtest::CTempFolder dir;
  EXPECT_TRUE(FolderExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_EQ(FileSize(dir.File("missing")), -1);
  EXPECT_EQ(FileSize(dir.Path()), -1);
  EXPECT_FALSE(FileExists(""));
}

TEST(Files, TempNamesAreNewEachTime) {
  nuvtest::CTempFolder dir;
  std::string a = CreateTempFile("QES", ".tmp", dir.Path());
  std::string b = CreateTempFile("QES", ".tmp", dir.Path());
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(FileExists(a));
  EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
  std::string folder = CreateTempFolder("work", dir.Path());
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(RemoveFolder(folder));
}

TEST(Files, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(FileExists(ProgramPath()));
  EXPECT_EQ(FolderOf(ProgramPath()), folder);
}

// The suite's other programs are found where the build puts them; no name
// leads anywhere else.
TEST(Files, SuiteProgramsAreFoundWhereTheBuildPutsThem) {
  namespace fs = std::filesystem;
  // This program stands in <build>/platform/files/.
  const fs::path build = fs::path(ProgramFolder()).parent_path().parent_path().parent_path();
  ASSERT_TRUE(fs::exists(build / "CMakeCache.txt")) << build;
  const fs::path tide = build / "campaign/shell/Tide";
  EXPECT_EQ(SuiteProgramPath("Tide"), fs::exists(tide) ? tide.string() : std::string());
  for (const char* name : {"", "../Tide", "/bin/sh", "sh", "platform_files_tests", "NoSuchProgram"})
    EXPECT_EQ(SuiteProgramPath(name), "") << name;
}

TEST(Files, TheAssociatedProgramOpenerCanBeReplaced) {
  std::vector<std::string> opened;
  auto previous =
      platform::files::SetAssociatedProgramOpener([&](const std::string& path, std::string*) {
        opened.push_back(path);
        return true;
      });
  EXPECT_TRUE(platform::files::OpenWithAssociatedProgram("/tmp/x.rtf"));
  EXPECT_EQ(opened, std::vector<std::string>{"/tmp/x.rtf"});
  platform::files::SetAssociatedProgramOpener(std::move(previous));
}

// The lock is one holder's at a time; a child started the plain way (fork
// and exec, keeping whatever is not close-on-exec) does not keep it held
// once its parent lets go, and a file a killed holder left is taken over.
TEST(Files, InstanceLockIsOneHoldersAndNotInheritedByChildren) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("Duvodi-x.lock");
  {
    std::FILE* stale = std::fopen(path.c_str(), "w");
    ASSERT_NE(stale, nullptr);
    std::fputs("12345\n", stale);
    std::fclose(stale);
  }
  EXPECT_FALSE(CInstanceLock::IsHeldElsewhere(path)) << "a left file is no lock";
  auto lock = std::make_unique<CInstanceLock>();
  ASSERT_TRUE(lock->Acquire(path));
  CInstanceLock other;
  EXPECT_FALSE(other.Acquire(path));
  EXPECT_TRUE(CInstanceLock::IsHeldElsewhere(path));
  lock.reset();
  EXPECT_FALSE(FileExists(path)) << "the file goes with the lock";
  EXPECT_FALSE(CInstanceLock::IsHeldElsewhere(path));

  // A holder that dies without letting go, after starting a child.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(pipeFds[0]);
    CInstanceLock mine;
    if (!mine.Acquire(path)) ::_exit(2);
    const pid_t child = ::fork();
    if (child == 0) {
      ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string text = std::to_string(child);
    (void)!::write(pipeFds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char buffer[32] = {};
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ASSERT_GT(n, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const pid_t child = std::stoi(buffer);
  // Once the child runs its program, what it was to keep is settled.
  for (int i = 0; i < 500; ++i) {
    std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "sleep") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(FileExists(path)) << "a killed holder leaves its file";
  // The kernel drops the closed descriptor's lock a moment after the new
  // program is named, so wait for it (a kept lock would stay for 30 s).
  bool held = true;
  for (int i = 0; i < 500 && held; ++i) {
    held = CInstanceLock::IsHeldElsewhere(path);
    if (held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(held) << "the child keeps the lock held";
  EXPECT_TRUE(other.Acquire(path));
  ::kill(child, SIGKILL);
}

// One holder at a time, across processes; a holder that dies leaves no lock.
TEST(Files, ALockHasOneHolderAndDiesWithItsProcess) {
  nuvtest::CTempFolder folder;
  const std::string file = folder.Path() + "/campaign.vad";
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "x"));
  {
    platform::files::CFileLock first, second;
    ASSERT_TRUE(first.Acquire(file));
    std::string error;
    EXPECT_FALSE(second.Acquire(file, &error));
    EXPECT_EQ(error, "in use");
    EXPECT_TRUE(platform::files::CFileLock::IsLockedElsewhere(file));
    first.Release();
    EXPECT_FALSE(platform::files::PathExists(platform::files::CFileLock::LockPathFor(file)));
    EXPECT_TRUE(second.Acquire(file));
  }
  EXPECT_FALSE(platform::files::CFileLock::IsLockedElsewhere(file));

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::files::CFileLock held;
    const char ok = held.Acquire(file) ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, '1');
  platform::files::CFileLock mine;
  EXPECT_FALSE(mine.Acquire(file));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(mine.Acquire(file)) << "a killed holder left its lock";
  ::close(ready[0]);
  ::close(ready[1]);
}

// A holder's word is written just after its lock is taken: one who asks in
// between is told the word, not that nobody named holds it.
TEST(Files, TheHolderAskedBetweenItsLockAndItsWordIsWaitedFor) {
  nuvtest::CTempFolder folder;
  const std::string file = folder.Path() + "/campaign.vad";
  const std::string lockPath = platform::files::CFileLock::LockPathFor(file);
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::thread writer([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string line = "4242 unattended\n";
    (void)!::write(fd, line.data(), line.size());
  });
  EXPECT_EQ(platform::files::CFileLock::HolderOf(file), "unattended");
  writer.join();
  ::close(fd);
  EXPECT_EQ(platform::files::CFileLock::HolderOf(file), "");
}

TEST(Files, AStampChangesWithEachWriteAndReplacement) {
  nuvtest::CTempFolder folder;
  const std::string file = folder.Path() + "/f";
  platform::files::SFileStamp none;
  EXPECT_FALSE(platform::files::GetFileStamp(file, none));
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "one"));
  platform::files::SFileStamp a, b, c;
  ASSERT_TRUE(platform::files::GetFileStamp(file, a));
  ASSERT_TRUE(platform::files::GetFileStamp(file, b));
  EXPECT_EQ(a, b);
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "two"));  // same size, new file
  ASSERT_TRUE(platform::files::GetFileStamp(file, c));
  EXPECT_NE(a, c);
}

// A page's address from a relative path, a path with ".." and one with
// characters an address escapes: always absolute, always one file:// form.
TEST(Files, PageAddressesAreMadeFromAbsolutePaths) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    std::string path, url;
  } cases[] = {
      {"/tmp/cafe.tmp/nuvFindRes.htm", "file:///tmp/cafe.tmp/nuvFindRes.htm"},
      {"work/cafe.tmp/nuv1A.htm", "file://" + cwd + "/work/cafe.tmp/nuv1A.htm"},
      {"/a/b/../c/./page.htm", "file:///a/c/page.htm"},
      {"/tmp/mon caf\xC3\xA9 #1?.htm", "file:///tmp/mon%20caf%C3%A9%20%231%3F.htm"},
      {"/tmp/50%.htm", "file:///tmp/50%25.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::files::FileUrl(c.path), c.url) << c.path;
  EXPECT_EQ(platform::files::AbsolutePath("work/cafe.qes"), cwd + "/work/cafe.qes");
  EXPECT_EQ(platform::files::AbsolutePath("work/../cafe.tmp/"), cwd + "/cafe.tmp/");
  EXPECT_EQ(platform::files::AbsolutePath(""), "");
}
