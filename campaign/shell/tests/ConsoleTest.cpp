// The caller's console FIFOs are used only when they are the user's own in
// a private runtime folder; a forked child stands for the started program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "campaign/shell/Console.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Good is the accepted setup, and the other values change one thing against it: the folder's mode,
// what stands at the out path, the owner of the out FIFO, or whether the pipes exist.
enum class EPipes { Good, OpenFolder, RegularFile, Link, OtherOwner, NoPipes };

// Runs a child that attaches and prints; answers what the caller read from
// the out FIFO and whether the child said it was attached.
struct SRun {
  std::string received;
  bool attached = false;
};

// The order of the handshake is fixed by the pipe names: they contain the child's pid, so the
// caller can make them only after fork. The child therefore blocks on the go pipe until the setup
// is complete, then reports its answer through the said pipe.
SRun RunChild(EPipes setup) {
  nuvtest::CTempFolder home;
  const std::string runtime = home.File("run");
  // The mode create_directories gives depends on the umask, so the mode under test is set
  // explicitly afterwards.
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), setup == EPipes::OpenFolder ? 0755 : 0700);
  int go[2], said[2];
  if (::pipe(go) != 0 || ::pipe(said) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    char byte;
    (void)!::read(go[0], &byte, 1);
    // Standard output goes to /dev/null first, so after a refused attach the greeting vanishes
    // instead of mixing with the test's own output.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const bool attached = tide::AttachConsole(false);
    const char answer = attached ? 'y' : 'n';
    (void)!::write(said[1], &answer, 1);
    std::printf("hello from tide\n");
    // _exit does not flush stdio buffers, so without this flush the greeting would be lost. _exit
    // also skips destructors, which keeps the child from running the cleanup of the caller's
    // temporary folder.
    std::fflush(stdout);
    ::_exit(0);
  }
  const auto pipes = tide::ConsolePipePaths(runtime, child);
  int reader = -1, errReader = -1;
  if (setup != EPipes::NoPipes) {
    if (setup == EPipes::RegularFile) {
      std::FILE* f = std::fopen(pipes.out.c_str(), "w");
      if (f) std::fclose(f);
    } else if (setup == EPipes::Link) {
      ::mkfifo(home.File("elsewhere").c_str(), 0600);
      ::symlink(home.File("elsewhere").c_str(), pipes.out.c_str());
    } else {
      ::mkfifo(pipes.out.c_str(), 0600);
    }
    ::mkfifo(pipes.in.c_str(), 0600);
    ::mkfifo(pipes.err.c_str(), 0600);
    if (setup == EPipes::OtherOwner) ::chown(pipes.out.c_str(), 65534, 65534);
    const std::string readFrom = setup == EPipes::Link ? home.File("elsewhere") : pipes.out;
    // Opening a FIFO for reading with O_NONBLOCK returns at once although no writer exists yet.
    // With this reader in place before the go byte is sent, the child can open the other end for
    // writing without waiting.
    reader = ::open(readFrom.c_str(), O_RDONLY | O_NONBLOCK);
    errReader = ::open(pipes.err.c_str(), O_RDONLY | O_NONBLOCK);
  }
  (void)!::write(go[1], "g", 1);
  SRun run;
  // Starts as a refusal, so a failed read does not count as attached.
  char answer = 'n';
  (void)!::read(said[0], &answer, 1);
  run.attached = answer == 'y';
  int status = 0;
  ::waitpid(child, &status, 0);
  if (reader >= 0) {
    char buffer[256];
    // The child has already been waited for, so whatever it wrote is complete and one read
    // suffices for the 16-byte greeting. If nothing was written, read does not give a positive
    // count and received stays empty.
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) run.received.assign(buffer, static_cast<std::size_t>(n));
    ::close(reader);
  }
  if (errReader >= 0) ::close(errReader);
  for (int fd : {go[0], go[1], said[0], said[1]}) ::close(fd);
  return run;
}

}  // namespace

TEST(Console, PipesAreUsedOnlyWhenPrivateAndOwned) {
  struct Case {
    const char* name;
    EPipes setup;
    bool attached;
  } cases[] = {{"own FIFOs in a private folder", EPipes::Good, true},
               {"folder open to others", EPipes::OpenFolder, false},
               {"a plain file in place of the FIFO", EPipes::RegularFile, false},
               {"a link to a FIFO", EPipes::Link, false},
               {"no pipes", EPipes::NoPipes, false},
               {"a FIFO of another user", EPipes::OtherOwner, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setup == EPipes::OtherOwner && ::geteuid() != 0)
      continue;  // only root can give a FIFO away
    const SRun run = RunChild(c.setup);
    EXPECT_EQ(run.attached, c.attached);
    // The greeting must arrive exactly when the child reports being attached, so a child that
    // answers yes but prints elsewhere fails as well.
    EXPECT_EQ(run.received.find("hello from tide") != std::string::npos, c.attached)
        << run.received;
  }
}
