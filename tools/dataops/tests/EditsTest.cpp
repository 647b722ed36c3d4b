// Edits over stored interviews: the interviews written and their answers
// against a fresh edit pass of the engine over each interview read before;
// other routings take no part; a stop keeps nothing; the report's summary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "InvertedFixture.h"
#include "SeededSurvey.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;

namespace {

CFiltre& EditRouting(CQuestionnaire& q, int from, int to, const char* value, bool edit) {
  auto f = std::make_unique<CFiltre>();
  f->SetCodeQuestionDepart(from);
  f->SetTypeFiltre(CFiltre::kSpecifierValeur);
  f->SetCodeQuestionArrivee(to);
  f->SetValueIfTrue(value);
  f->m_edits = edit;
  f->m_apres = !edit;
  CFiltre* raw = f.get();
  q.AddFiltre(std::move(f));
  return *raw;
}

struct SEdited {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
};

// An edit setting N to 7 at S, and an ordinary routing setting O that an
// edit run must not apply.
SEdited WriteEditedSurvey(const std::string& path, int interviews, unsigned seed) {
  SEdited s;
  s.path = path;
  auto built = invtest::MakeLoopSurvey(2);
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(path));
  // The routings of the open questionnaire.
  EditRouting(*s.q, 1, 3, "7", true);
  EditRouting(*s.q, 1, 4, "\"not an edit\"", false);
  s.q->PreparerSaisie();
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::mt19937 rng(seed);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, m.GetAgentId(), m.IsCompleted(), false))
        << db.GetLastError();
    s.ids.push_back(id);
  }
  return s;
}

std::vector<std::string> EditedViews(const SEdited& s) {
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true));
  std::vector<std::string> out;
  for (const std::int32_t id : s.ids) {
    CMasqueSaisie m(s.q.get());
    EXPECT_TRUE(db.ReadMasque(m, id, false)) << id;
    out.push_back(invtest::View(m));
  }
  return out;
}

struct SEditStop : IProgress {
  int at, pos = 0;
  explicit SEditStop(int a) : at(a) {}
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {}
  void SetPos(int p) override { pos = p; }
  bool IsCancelRequested() const override { return pos >= at; }
};

}  // namespace

TEST(RunEdits, AgainstAFreshEditPassPerInterview) {
  nuvtest::CTempFolder dir;
  const SEdited s = WriteEditedSurvey(dir.File("e.qes"), 40, 9);
  const std::vector<std::string> before = EditedViews(s);
  // The oracle: each interview read afresh and given the engine's edit pass.
  std::vector<std::string> expected;
  int changed = 0;
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(true));
    for (const std::int32_t id : s.ids) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      const CMasqueSaisie was(m);
      const int n = m.GetNbreReponse();
      m.IntegrerFiltre(-1, true, 3, false);
      for (int i = 0; i < n; ++i) m.IntegrerFiltre(i, true, 3, false);
      bool differs = false;
      for (int i = 0; i < n; ++i) differs = differs || m.GetReponse(i) != was.GetReponse(i);
      changed += m.IsModified() && differs ? 1 : 0;
      expected.push_back(invtest::View(m));
    }
  }
  ASSERT_GT(changed, 5);
  CToolsData data(s.q.get(), s.path, 0);
  {
    SEditStop stop(25);
    CMergeSurvey engine;
    engine.SetProgress(&stop);
    CMergeSurvey::SEditRun run;
    EXPECT_FALSE(engine.RunEdits(data, -1, run));
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(EditedViews(s), before);
  }
  CMergeSurvey engine;
  CMergeSurvey::SEditRun run;
  ASSERT_TRUE(engine.RunEdits(data, -1, run)) << engine.GetLastError();
  EXPECT_EQ(run.read, 40);
  EXPECT_EQ(run.rewritten, changed);
  EXPECT_EQ(run.errors, 0);
  const std::vector<std::string> after = EditedViews(s);
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], expected[i]) << i;
  // The ordinary routing did not run: no open answer reads "not an edit".
  for (const std::string& v : after) EXPECT_EQ(v.find("not an edit"), std::string::npos);
  std::ifstream in(dir.File("EditReport.txt"), std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(report, "Edits terminés\r\nInterview(s) lu(s) 40\r\nInterview(s) modifié(s) " +
                        std::to_string(changed) + "\r\nErreur(s) 0");
  // Run again: nothing left to edit.
  ASSERT_TRUE(engine.RunEdits(data, 10, run));
  EXPECT_EQ(run.read, 10);
  EXPECT_EQ(run.rewritten, 0);
}

// The edit pass killed at seeded random interviews: every interview reads
// as before (the run is one transaction), and a whole run after it gives
// the edited interviews.
TEST(RunEdits, KilledPartWayEveryInterviewIsAsBefore) {
  nuvtest::CTempFolder dir;
  const SEdited s = WriteEditedSurvey(dir.File("e.qes"), 30, 13);
  const std::vector<std::string> before = EditedViews(s);
  CToolsData data(s.q.get(), s.path, 0);
  std::mt19937 rng(77);
  for (int round = 0; round < 5; ++round) {
    const int at = 1 + static_cast<int>(rng() % 30);
    SCOPED_TRACE("killed at interview " + std::to_string(at));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      seeded::CStopAt kill(at, true);
      CMergeSurvey engine;
      engine.SetProgress(&kill);
      CMergeSurvey::SEditRun run;
      engine.RunEdits(data, -1, run);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(EditedViews(s), before);
  }
  CMergeSurvey engine;
  CMergeSurvey::SEditRun run;
  ASSERT_TRUE(engine.RunEdits(data, -1, run)) << engine.GetLastError();
  EXPECT_GT(run.rewritten, 0);
  EXPECT_NE(EditedViews(s), before);
}
