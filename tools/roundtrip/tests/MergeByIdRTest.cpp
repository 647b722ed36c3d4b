// The merge of a second survey by id read back by R: both surveys and the
// merged one exported to .sav, and R's merge of the first two by ID equal to
// the merged survey cell for cell (tests/merge_equal.R). The benchmark in
// bench/merge_by_id runs the same check at 100,000 interviews.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "InvertedFixture.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

using namespace nuvratools;

namespace {

constexpr std::int32_t kIdQuestion = 1000;

// `count` closed questions of five responses, every fifth a multiple, and a numeric ID.
std::unique_ptr<CQuestionnaire> MakeWithId(int count) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  for (int id = 1; id <= count; ++id) {
    CQuestion* c = invtest::Add(*q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1, "Q" + std::to_string(id), 5);
    c->m_allowDK = true;
    if (id % 5 == 0) {
      c->m_multiple = true;
      c->m_maxResponses = 3;
    }
  }
  invtest::Add(*q, kIdQuestion, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "ID")->m_length = 9;
  return q;
}

// The survey `path`, interview i random from `seed` and holding the ID keys[i].
void WriteSurvey(const std::string& path, CQuestionnaire& q, const std::vector<std::int32_t>& keys, unsigned seed) {
  CDBStructure db(path);
  ASSERT_TRUE(db.CreateDatabase(q.GetFileVersion()) && db.DoSaveQuestionnaire(q) && db.VerifyResponseStructure(q) &&
              db.Open(false))
      << db.GetLastError();
  q.PreparerSaisie();
  std::mt19937 rng(seed);
  db.GetDatabase().BeginTrans();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    CMasqueSaisie a(&q);
    invtest::FillRandom(a, rng, static_cast<std::int32_t>(i) + 1);
    CMasqueSaisie::ErrorPtr error;
    a.StockerReponseNumerique(a.TrouverCodeQuestion(kIdQuestion, 2, 0), std::to_string(keys[i]), false, error);
    std::int32_t id = 0;
    ASSERT_TRUE(db.WriteMasque(q, a, id, 1, 1, true, false)) << db.GetLastError();
  }
  db.GetDatabase().CommitTrans();
}

std::unique_ptr<CQuestionnaire> ReadSurvey(const std::string& qes) {
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  if (!q->Read(qes)) return nullptr;
  q->PreparerSaisie();
  return q;
}

// Every question of the survey `qes` (interviews 1..n) to `sav`.
void ExportSav(const std::string& qes, const std::string& sav, int n) {
  auto q = ReadSurvey(qes);
  ASSERT_NE(q, nullptr) << qes;
  std::set<std::string> all;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) all.insert(q->GetQuestion(i).GetShortcut());
  std::vector<std::int32_t> ids(static_cast<std::size_t>(n));
  std::iota(ids.begin(), ids.end(), 1);
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  CToolsData source(q.get(), qes, 0);
  CSPSSTools tools;
  ASSERT_TRUE(tools.ExportSav(sav, source, *q, all, ids, o)) << sav;
}

}  // namespace

TEST(MergeByIdThroughR, TheMergedSurveyEqualsRsMergeCellForCell) {
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "R's haven is not installed (scripts/install-deps installs it)";
  nuvtest::CTempFolder dir;
  constexpr int n = 3000;
  std::vector<std::int32_t> keys(n);
  std::iota(keys.begin(), keys.end(), 100001);  // ids above 100,000, as agencies number them
  const std::string target = dir.File("target.qes"), source = dir.File("source.qes");
  {
    auto t = MakeWithId(30);
    WriteSurvey(target, *t, keys, 31);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    auto s = MakeWithId(15);
    WriteSurvey(source, *s, keys, 37);
  }
  if (HasFatalFailure()) return;
  ExportSav(target, dir.File("target.sav"), n);
  ExportSav(source, dir.File("source.sav"), n);
  {
    auto to = ReadSurvey(target), from = ReadSurvey(source);
    ASSERT_TRUE(to && from);
    CToolsData t(to.get(), target, 0), s(from.get(), source, 0);
    CMergeSurvey engine;
    ASSERT_TRUE(engine.MergeQuestionnaireUsingId(t, to->FindQuestionByShortcut("ID"), s,
                                                 from->FindQuestionByShortcut("ID")))
        << engine.GetLastError();
    EXPECT_EQ(engine.MergedCount(), n);
  }
  ExportSav(target, dir.File("merged.sav"), n);
  const std::string out = dir.File("r.txt");
  const std::string cmd = "Rscript '" + nuvtest::SourceDir() + "tools/roundtrip/tests/merge_equal.R' '" + dir.File("target.sav") +
                          "' '" + dir.File("source.sav") + "' '" + dir.File("merged.sav") + "' >'" + out + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::string said;
  if (std::FILE* f = std::fopen(out.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) said += buffer;
    std::fclose(f);
  }
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "3000 rows x 91 columns, 0 cells differ\n");
}
