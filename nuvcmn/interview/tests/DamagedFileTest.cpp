// Damaged interview files and archives are refused with a reason and leave
// the engine as it was, or read into an interview the walk can go on with;
// a Save killed at any moment leaves the old file whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/testing/TestSupport.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;

namespace {

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the bytes exactly as they are on disk, which the cuts and flips depend on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each damaged copy is a new file: rewriting one file in place makes the
// file system flush it on every close.
std::string WriteAll(const std::string& folderFile, const std::string& bytes) {
  // The counter outlives the call, so names never repeat within a run; removing the file is left
  // to the caller.
  static int serial = 0;
  std::string path = folderFile + std::to_string(++serial);
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return path;
}

// Answers up to `steps` questions with the first modality, "60" or the given text, whichever suits
// the question, and stops early when Avancer has nowhere to go. Store errors are not looked at.
void WalkAnswering(CMasqueSaisie& e, int steps, const std::string& text = "texte") {
  const CQuestionnaire& q = *e.GetQuestionnaire();
  for (int k = 0; k < steps && e.Avancer(); ++k) {
    int s = e.m_currentPosition;
    const CQuestion& question = q.GetQuestion(e.GetReponse(s).GetQuestionIndex());
    Err err;
    if (question.GetNbreModalite() > 0) e.StockerReponseModalite(s, false, {question.GetModalite(0).GetCode()}, err);
    else if (question.GetTypeQuestion() == nuv::kTypeNumeric) e.StockerReponseNumerique(s, "60", false, err);
    else e.StockerReponseOuverte(s, text, false, err);
  }
}

// What a damaged read may give: a refusal that left the engine as it was,
// or an interview whose walk runs to an end.
void CheckReadOrRefused(CMasqueSaisie& e, const CMasqueSaisie& before, bool ok, const std::string& what) {
  if (!ok) {
    EXPECT_FALSE(e.GetLastError().empty()) << what;
    EXPECT_TRUE(e.EqualData(before)) << what;
    EXPECT_EQ(e.m_currentPosition, before.m_currentPosition) << what;
    return;
  }
  // The walk has to end by itself before the limit. With 30 slots the limit is 320 steps, so an
  // interview whose damaged links make it go round in circles fails here instead of hanging the
  // test.
  int steps = 0;
  while (steps < 10 * (e.GetNbreReponse() + 2) && e.Avancer()) ++steps;
  EXPECT_LT(steps, 10 * (e.GetNbreReponse() + 2)) << what;
  e.ReculerUpTo(0);
}

struct DamagedFileTest : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  nuvtest::CTempFolder dir;
};

TEST_F(DamagedFileTest, EveryTruncationAndByteFlipOfADataFileIsRefusedOrReadsSound) {
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(5));
  WalkAnswering(m, 9);
  const std::string path = dir.File("intvw1.dat");
  ASSERT_TRUE(m.Save(path));
  const std::string good = ReadAll(path);
  // Differs from the saved interview in number, length and text, so anything a refused read leaves
  // behind shows up in EqualData.
  CMasqueSaisie keeper(q.get());
  ASSERT_TRUE(keeper.Creer(77));
  WalkAnswering(keeper, 3, "gardé");
  const std::string damaged = dir.File("damaged.dat");
  // Runs from the empty file up to one byte short of the whole; the full length is left out
  // because it must read.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    const std::string file = WriteAll(damaged, good.substr(0, cut));
    CMasqueSaisie e = keeper;
    EXPECT_FALSE(e.Read(file)) << "cut at " << cut;
    std::remove(file.c_str());
    EXPECT_TRUE(e.EqualData(keeper)) << "cut at " << cut;
  }
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    // The mask is 1 to 255, never 0, so each flip really alters its byte: 0x41 with mask 0x01
    // becomes 0x40.
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255);
    const std::string file = WriteAll(damaged, bytes);
    CMasqueSaisie e = keeper;
    // Read runs before the call is entered, so the check sees `e` as the read left it.
    CheckReadOrRefused(e, keeper, e.Read(file), "flip round " + std::to_string(round));
    std::remove(file.c_str());
  }
}

TEST_F(DamagedFileTest, AnArchiveWithLyingCountsOrIndexesIsRefused) {
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(5));
  WalkAnswering(m, 6);
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    m.Serialize(ar);
    // The archive is closed before the bytes are taken from the stream.
    ar.Close();
  }
  const std::string good = stream.GetBytes();
  std::mt19937 rng(3);
  for (int round = 0; round < 600; ++round) {
    std::string bytes = good;
    // While `round` is below the archive's size it is the length to cut to; later rounds overwrite
    // bytes instead.
    if (round < static_cast<int>(good.size())) {
      bytes.resize(static_cast<std::size_t>(round));
    } else {
      // 0xFF runs make lengths and counts huge.
      std::size_t at = rng() % bytes.size();
      // The limit is drawn anew at each step, so a run is 1 to 6 bytes long and never passes the
      // end.
      for (std::size_t k = at; k < std::min(bytes.size(), at + 1 + rng() % 6); ++k) bytes[k] = static_cast<char>(0xFF);
    }
    CMemoryArchiveStream in(bytes);
    CArchiveVersion ar(&in, CArchiveVersion::load);
    CMasqueSaisie e(q.get());
    ASSERT_TRUE(e.Creer(1));
    bool ok = true;
    try {
      e.Serialize(ar);
    } catch (const CArchiveException&) {
      ok = false;
    }
    if (ok) {
      int steps = 0;
      while (steps < 10 * (e.GetNbreReponse() + 2) && e.Avancer()) ++steps;
      EXPECT_LT(steps, 10 * (e.GetNbreReponse() + 2)) << round;
    }
  }
}

TEST_F(DamagedFileTest, ABadParentIndexIsRefusedBeforeTheWalk) {
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(5));
  const std::string path = dir.File("intvw2.dat");
  // Written straight into the slot. Save has to accept the bad index, so that the refusal comes
  // from Read.
  m.GetAdrReponse(8)->m_parent = 200;
  ASSERT_TRUE(m.Save(path));
  CMasqueSaisie e(q.get());
  ASSERT_TRUE(e.Creer(1));
  EXPECT_FALSE(e.Read(path));
  EXPECT_FALSE(e.GetLastError().empty());
  EXPECT_TRUE(e.Avancer());
}

TEST_F(DamagedFileTest, ASaveKilledAtAnyMomentLeavesTheOldFileWhole) {
  const std::string path = dir.File("intvw3.dat");
  CMasqueSaisie old(q.get());
  ASSERT_TRUE(old.Creer(5));
  WalkAnswering(old, 5, "ancien");
  ASSERT_TRUE(old.Save(path));
  CMasqueSaisie fresh(q.get());
  ASSERT_TRUE(fresh.Creer(6));
  // The long text makes the file big, which gives the kill more chance to land inside a write.
  WalkAnswering(fresh, 9, std::string(20000, 'n'));
  std::mt19937 rng(5);
  for (int round = 0; round < 12; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // The child never leaves this loop, so it cannot run on into the rest of the test program;
      // only the SIGKILL ends it.
      for (int k = 0;; ++k) {
        fresh.Save(path);
        // Sent once the first Save has returned, so the kill falls at some point in the saves that
        // follow.
        if (k == 0) (void)!write(fds[1], "x", 1);
      }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking.
    close(fds[1]);
    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);  // the child is saving by now
    // A random wait of up to 199999 turns moves the kill around; the empty asm keeps the compiler
    // from dropping the loop.
    for (unsigned spin = rng() % 200000; spin > 0; --spin) asm volatile("");
    kill(pid, SIGKILL);
    // Waiting for the child's end makes sure nothing is still writing when the file is read back.
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    CMasqueSaisie back(q.get());
    ASSERT_TRUE(back.Read(path)) << round << ": " << back.GetLastError();
    // Either interview will do, but nothing in between: a finished Save has already put the new
    // one in place.
    EXPECT_TRUE(back.EqualData(old) || back.EqualData(fresh)) << round;
  }
}

}  // namespace
