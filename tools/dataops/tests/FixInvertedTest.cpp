// Repair of the loop level ids of the column-wise store: planted wrong
// item codes come back to the codes the loop's answers give, the
// interviews read as before; a repair that cannot be made writes nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;

namespace {

struct SInverted {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
};

SInverted WriteInverted(const std::string& path, int interviews, unsigned seed) {
  SInverted s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey(2);
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  s.q->PreparerSaisie();
  CDBStructureInverted inv(path, 2);
  EXPECT_TRUE(inv.Open(false));
  std::mt19937 rng(seed);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    std::int32_t id = 0;
    EXPECT_TRUE(inv.WriteMasque(*s.q, m, id, i + 1, m.GetAgentId(), m.IsCompleted(), false));
  }
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return s;
}

std::vector<std::string> Views(CToolsData& data, const CQuestionnaire& q) {
  auto store = data.CreateStructure();
  EXPECT_TRUE(store && store->Open(true));
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(store->GetInterviewIds(ids));
  std::vector<std::string> out;
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(const_cast<CQuestionnaire*>(&q));
    EXPECT_TRUE(store->ReadMasque(m, id, false)) << id;
    out.push_back(invtest::View(m));
  }
  return out;
}

CVectorLevelID ReadIds(const SInverted& s, const char* loop) {
  const CQuestion& question = s.q->GetQuestion(s.q->FindQuestionByShortcut(loop));
  CListe outer;
  s.q->IsQuestionInLoop(s.q->FindQuestionByShortcut(loop), outer);
  const int width = static_cast<int>(outer.size()) + 2;
  CInvertedDB db(s.path, 2);
  CVectorLevelID v(width);
  EXPECT_TRUE(db.ReadLevelIdVector(question.GetCodeQuestion(), width, v)) << loop;
  return v;
}

void WriteIds(const SInverted& s, const char* loop, const CVectorLevelID& v) {
  CInvertedDB db(s.path, 2);
  ASSERT_TRUE(db.WriteLevelIdVector(
      s.q->GetQuestion(s.q->FindQuestionByShortcut(loop)).GetCodeQuestion(), v.GetWidth(), v));
}

bool Same(const CVectorLevelID& a, const CVectorLevelID& b) {
  if (a.GetRows() != b.GetRows() || a.GetWidth() != b.GetWidth()) return false;
  for (std::int32_t r = 0; r < a.GetRows(); ++r)
    for (std::int32_t c = 0; c < a.GetWidth(); ++c)
      if (a.GetAt(r, c) != b.GetAt(r, c)) return false;
  return true;
}

}  // namespace

TEST(FixInverted, PlantedItemCodesComeBackAndTheLoopsInsideFollow) {
  nuvtest::CTempFolder dir;
  const SInverted s = WriteInverted(dir.File("inv.qes"), 30, 7);
  CToolsData data(s.q.get(), s.path, 0);
  ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
  const std::vector<std::string> before = Views(data, *s.q);
  const CVectorLevelID loop = ReadIds(s, "L"), counter = ReadIds(s, "K");
  ASSERT_GT(loop.GetRows(), 10);
  CMergeSurvey engine;
  int repaired = -1;
  ASSERT_TRUE(engine.FixInverted(data, repaired)) << engine.GetLastError();
  EXPECT_EQ(repaired, 0);  // coherent: nothing written

  // Every item of every third interview shifted, in the loop and in the
  // rows of the loop inside it, as a damaged store has them.
  CVectorLevelID badLoop = loop, badCounter = counter;
  int planted = 0;
  for (std::int32_t r = 0; r < badLoop.GetRows(); ++r)
    if (badLoop.GetAt(r, 0) % 3 == 0) {
      badLoop.SetAt(r, 1, badLoop.GetAt(r, 1) + 1000);
      ++planted;
    }
  for (std::int32_t r = 0; r < badCounter.GetRows(); ++r)
    if (badCounter.GetAt(r, 0) % 3 == 0) badCounter.SetAt(r, 1, badCounter.GetAt(r, 1) + 1000);
  ASSERT_GT(planted, 0);
  WriteIds(s, "L", badLoop);
  WriteIds(s, "K", badCounter);
  ASSERT_TRUE(engine.FixInverted(data, repaired)) << engine.GetLastError();
  EXPECT_EQ(repaired, 1);
  EXPECT_TRUE(Same(ReadIds(s, "L"), loop));
  EXPECT_TRUE(Same(ReadIds(s, "K"), counter));
  EXPECT_EQ(Views(data, *s.q), before);
  ASSERT_TRUE(engine.FixInverted(data, repaired));
  EXPECT_EQ(repaired, 0);
}

TEST(FixInverted, RefusalsWriteNothing) {
  nuvtest::CTempFolder dir;
  const SInverted s = WriteInverted(dir.File("inv.qes"), 20, 5);
  CMergeSurvey engine;
  int repaired = -1;
  {
    CToolsData file(s.q.get(), s.path, 0);
    EXPECT_FALSE(engine.FixInverted(file, repaired));
    EXPECT_EQ(engine.GetLastError(),
              "Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  }
  CToolsData data(s.q.get(), s.path, 0);
  ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
  // Two items of one record given the same wrong code: the loop inside
  // cannot tell which is which, so nothing is written, not even the loop.
  CVectorLevelID bad = ReadIds(s, "L");
  std::int32_t first = -1;
  for (std::int32_t r = 0; r + 1 < bad.GetRows() && first < 0; ++r)
    if (bad.GetAt(r, 0) == bad.GetAt(r + 1, 0)) first = r;
  ASSERT_GE(first, 0);
  bad.SetAt(first, 1, 999);
  bad.SetAt(first + 1, 1, 999);
  WriteIds(s, "L", bad);
  EXPECT_FALSE(engine.FixInverted(data, repaired));
  EXPECT_EQ(engine.GetLastError(), "Fichier trop complexe - veuillez contacter le support!");
  EXPECT_TRUE(Same(ReadIds(s, "L"), bad));
}

// A repair killed between the two renames of its swap (a file system that
// cannot exchange two folders) leaves the live folder aside; the next plain
// open, whichever way the store is opened, puts it back, and an open after
// a finished swap clears its leftover.
TEST(FixInverted, AnOpenFinishesASwapKilledBetweenItsRenames) {
  for (const bool throughHeader : {true, false}) {
    SCOPED_TRACE(throughHeader ? "opened through the tools' data" : "the store opened alone");
    nuvtest::CTempFolder dir;
    const SInverted s = WriteInverted(dir.File("inv.qes"), 25, 3);
    const std::string live = CInvertedDB::FolderOf(s.path),
                      aside = CInvertedDB::AsideFolderOf(live);
    CVectorLevelID bad = ReadIds(s, "L");
    for (std::int32_t r = 0; r < bad.GetRows(); ++r) bad.SetAt(r, 1, bad.GetAt(r, 1) + 1000);
    WriteIds(s, "L", bad);

    std::vector<std::string> before;
    {
      CToolsData data(s.q.get(), s.path, 0);
      ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
      before = Views(data, *s.q);
    }
    ASSERT_FALSE(before.empty());

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dataops::CInvertedSwap::g_renamePair = true;
      dataops::CInvertedSwap::g_betweenRenames = [] { raise(SIGKILL); };
      CToolsData data(s.q.get(), s.path, 0);
      int repaired = 0;
      data.SetSourceType(CToolsData::inverted);
      CMergeSurvey().FixInverted(data, repaired);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_FALSE(platform::files::FolderExists(live));
    ASSERT_TRUE(platform::files::FolderExists(aside));

    if (throughHeader) {
      CToolsData data(s.q.get(), s.path, 0);
      ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
      EXPECT_EQ(Views(data, *s.q), before);
    } else {
      CDBStructureInverted store(s.path, 2);
      ASSERT_TRUE(store.Open(true));
      std::vector<std::int32_t> ids;
      ASSERT_TRUE(store.GetInterviewIds(ids));
      EXPECT_EQ(ids.size(), before.size());
    }
    EXPECT_FALSE(platform::files::FolderExists(aside));
    EXPECT_TRUE(Same(ReadIds(s, "L"), bad));  // rolled back: the repair never happened

    // A swap killed after its second rename left the old folder beside.
    platform::files::CreateFolders(aside);
    ASSERT_TRUE(platform::files::WriteFileAtomic(aside + "/Nuvra.dat", std::string(8, '\0')));
    CToolsData data(s.q.get(), s.path, 0);
    ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
    EXPECT_FALSE(platform::files::FolderExists(aside));
    EXPECT_EQ(Views(data, *s.q), before);

    // A reset of the copy (the survey file's interviews changed) made while
    // the folder lies aside must reach it, or the stale copy comes back.
    ASSERT_TRUE(platform::files::ReplaceFile(live, aside));
    data.ResetInvertedDB();
    CToolsData reopened(s.q.get(), s.path, 0);
    EXPECT_FALSE(reopened.SetSourceType(CToolsData::inverted));
  }
}
