// A writer killed with SIGKILL mid-way, and a second store reading beside a
// writer: what is on disk is always a whole flush of interviews 1..count.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "InvertedFixture.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"

using nuvratools::CDBStructureInverted;

namespace {

// WriterChild flushes when i % 5 is 4. As 150 is a multiple of five, its last flush, at i = 149,
// covers the whole set; with 152 the last two interviews would stay pending.
constexpr int kTotal = 150;

// /dev/shm is Linux's memory-backed file system. What a process wrote there outlives its SIGKILL,
// which is enough here: the tests try the death of the writer, not a loss of power.
std::string TempParent() { return platform::files::FolderExists("/dev/shm") ? "/dev/shm" : ""; }

// The views of the interviews the writer makes, in order.
std::vector<std::string> ExpectedViews(CQuestionnaire& q) {
  // Seed and drawing order must stay those of WriterChild: one generator runs through the
  // interviews, so a single extra draw here would change the views that follow.
  std::mt19937 rng(77);
  std::vector<std::string> views;
  for (int i = 0; i < kTotal; ++i) {
    CMasqueSaisie m(&q);
    invtest::FillRandom(m, rng, i);
    // The child passes id 0 and lets the store number its interviews. ExpectConsistent expects
    // those ids to start at 1, so interview i carries i + 1 here.
    m.SetInterviewId(i + 1);
    views.push_back(invtest::View(m));
  }
  return views;
}

[[noreturn]] void WriterChild(const std::string& path, std::int32_t mode) {
  auto q = invtest::MakeLoopSurvey();
  std::mt19937 rng(77);
  CDBStructureInverted store(path, mode);
  store.Open(false);
  for (int i = 0; i < kTotal; ++i) {
    CMasqueSaisie m(q.get());
    invtest::FillRandom(m, rng, i);
    m.SetInterviewId(0);
    std::int32_t id = 0;
    store.WriteMasque(*q, m, id, 0, 0, true, true);
    // Exit code 3 lets the parent tell a failed flush from a normal end.
    if (i % 5 == 4 && !store.FlushPendingInterviews()) _exit(3);
  }
  // _exit runs no destructor and no atexit handler, so the store gets no closing work beyond its
  // explicit flushes, and the forked copy of the test runner ends without touching the parent's
  // output or folders.
  _exit(0);
}

// Whatever the store shows is a prefix of the writer's interviews, each whole.
void ExpectConsistent(const std::string& path, std::int32_t mode, CQuestionnaire& q,
                      const std::vector<std::string>& views, int& seen) {
  CDBStructureInverted store(path, mode);
  store.Open(true);
  std::vector<std::int32_t> ids;
  store.GetInterviewIds(ids);
  // A failed ASSERT returns from this helper alone: the caller goes on, and `seen` keeps the value
  // it had before the call.
  ASSERT_LE(ids.size(), views.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(ids[i], static_cast<std::int32_t>(i + 1));
    CMasqueSaisie m(&q);
    ASSERT_TRUE(store.ReadMasque(m, ids[i], false));
    ASSERT_EQ(invtest::View(m), views[i]) << "interview " << ids[i];
  }
  seen = static_cast<int>(ids.size());
}

}  // namespace

TEST(InvertedStoreKill, KilledWriterLeavesWholeFlushes) {
  auto q = invtest::MakeLoopSurvey();
  const auto views = ExpectedViews(*q);
  for (std::int32_t mode : {1, 2}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " round " + std::to_string(round));
      std::string dir = platform::files::CreateTempFolder("invkill", TempParent());
      std::string path = dir + "/s.qes";
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) WriterChild(path, mode);
      // Kill once the writer has flushed a little more each round.
      const int target = 10 + 40 * round;
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      std::int32_t count = 0, m = 0;
      while (std::chrono::steady_clock::now() < until) {
        // The count in the header is the writer's visible progress. The kill follows the first
        // poll that sees 10, 50 or 90 interviews, so it lands at an arbitrary point of the work
        // after that flush.
        if (nuvratools::CInvertedDB::ReadStoreHeader(path, count, m) && count >= target) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
      }
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      int seen = 0;
      ExpectConsistent(path, mode, *q, views, seen);
      // One flush of five is allowed as slack: in the last round the target is 90 and at least 85
      // interviews must be readable.
      EXPECT_GE(seen, std::min(target, kTotal) - 5);
      platform::files::RemoveFolder(dir);
    }
  }
}

TEST(InvertedStoreKill, ASecondStoreReadsWholeFlushesBesideTheWriter) {
  auto q = invtest::MakeLoopSurvey();
  const auto views = ExpectedViews(*q);
  std::string dir = platform::files::CreateTempFolder("invpair", TempParent());
  std::string path = dir + "/s.qes";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) WriterChild(path, 2);
  int reads = 0, seen = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    ExpectConsistent(path, 2, *q, views, seen);
    ++reads;
    int status = 0;
    // With WNOHANG the call returns 0 while the child runs, and the loop reads again. Once it
    // returns the pid the child is reaped and its exit status can be judged.
    if (waitpid(child, &status, WNOHANG) == child) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
    if (std::chrono::steady_clock::now() > until) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
  }
  // The loop's last read may have begun before the final flush, so the full count is checked on a
  // fresh read after the writer's end.
  ExpectConsistent(path, 2, *q, views, seen);
  EXPECT_EQ(seen, kTotal);
  // A second read takes place only if the writer was still running after the first, so this proves
  // that the two overlapped.
  EXPECT_GT(reads, 1);
  platform::files::RemoveFolder(dir);
}

namespace {
// The hook is handed nothing but a path, so the awaited file and its content reach it through
// these strings.
std::string g_appearsAt, g_appearingBytes;
// The writer beside the reader creates the file just after the reader's
// open found nothing there.
void CreateAfterRead(const std::string& path) {
  if (path != g_appearsAt || platform::files::FileExists(path)) return;
  platform::files::WriteFileAtomic(path, g_appearingBytes, nullptr);
  // The emptied path tells the test that the hook fired.
  g_appearsAt.clear();
}
}  // namespace

TEST(InvertedStoreKill, AVectorFileCreatedJustAfterItsReadMissedItIsAnEmptyVectorNotDamage) {
  auto q = invtest::MakeLoopSurvey();
  const auto views = ExpectedViews(*q);
  std::string dir = platform::files::CreateTempFolder("invlate", TempParent());
  std::string path = dir + "/s.qes";
  {
    std::mt19937 rng(77);
    CDBStructureInverted store(path, 2);
    store.Open(false);
    for (int i = 0; i < 5; ++i) {
      CMasqueSaisie m(q.get());
      invtest::FillRandom(m, rng, i);
      m.SetInterviewId(0);
      std::int32_t id = 0;
      store.WriteMasque(*q, m, id, 0, 0, true, true);
    }
    ASSERT_TRUE(store.FlushPendingInterviews());
  }
  // The open question's file as the next flush of a writer would bring it.
  CDBStructureInverted probe(path, 2);
  const std::string vector = probe.GetOpenVectorPath(q->GetQuestion(3), {});
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(vector, bytes));
  platform::files::RemoveFile(vector);
  g_appearingBytes = bytes;
  g_appearsAt = vector;
  nuvratools::CInvertedDB::g_afterVectorRead = CreateAfterRead;
  CDBStructureInverted reader(path, 2);
  reader.Open(true);
  CMasqueSaisie m(q.get());
  const bool read = reader.ReadMasque(m, 1, false);
  // Unhooked before the assertions: a failing ASSERT leaves the test at once and would otherwise
  // keep the hook on for later tests.
  nuvratools::CInvertedDB::g_afterVectorRead = nullptr;
  EXPECT_TRUE(g_appearsAt.empty()) << "the reader never read " << vector;
  ASSERT_TRUE(read) << reader.GetLastError();
  platform::files::RemoveFolder(dir);
}
