// Writers of the mailer's files killed at any moment leave the old file or
// the new one, never a half-made one.
#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/ProtectedStore.h"
#include "mailer/sending/tests/MailerTestEnv.h"
#include "platform/jet/Database.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using namespace postrel;

namespace {

// Runs `work` in a child that reports each round on a pipe, and kills it
// with SIGKILL after `rounds` reports and `spin` more iterations of waiting.
void RunAndKill(const std::function<void()>& work, int rounds, unsigned spin) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    for (;;) {
      work();
      char c = 'x';
      if (::write(fds[1], &c, 1) != 1) ::_exit(1);
    }
  }
  ::close(fds[1]);
  char c;
  for (int i = 0; i < rounds; ++i) ASSERT_EQ(::read(fds[0], &c, 1), 1);
  volatile unsigned sink = 0;
  for (unsigned i = 0; i < spin; ++i) sink = sink + i;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fds[0]);
}

}  // namespace

using KillTest = MailerTest;

TEST_F(KillTest, AConfigCreationKilledAtAnyMomentLeavesNoHalfMadeFile) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    RunAndKill([] {
      ::unlink(ConfigPath().c_str());
      CreateConfigDatabase();
    }, 1, seed * 400000u);
    if (!platform::files::PathExists(ConfigPath())) continue;
    platform::jet::Database db = platform::jet::Database::Open(ConfigPath());
    auto names = db.TableNames();
    EXPECT_EQ(names.size(), 7u);
  }
}

TEST_F(KillTest, APasswordStoreKilledAtAnyMomentLeavesAReadablePassword) {
  ASSERT_TRUE(StoreSmtpPassword("first"));
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    RunAndKill([] { StoreSmtpPassword("second-password"); }, 1, seed * 200000u);
    std::string pw = ReadSmtpPassword();
    EXPECT_TRUE(pw == "first" || pw == "second-password") << pw;
  }
}
