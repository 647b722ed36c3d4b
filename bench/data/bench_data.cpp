// bench_zizuzoz_data --size=N: a closed question of N interviews read from the
// response tables and from the data folder; the invert run of a 200-question
// survey of N/5 interviews. The files go to a temporary folder.
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "BenchSize.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/Inversion.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

using namespace zizuzoz;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

std::unique_ptr<CQuestionnaire> Survey(int count) {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  for (int i = 0; i < count; ++i) {
    const bool numeric = i % 4 == 3;
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, numeric ? nuv::kTypeNumeric : nuv::kTypeClosed,
                                         "Q" + std::to_string(i + 1));
    e->SetCodeQuestion(i + 1);
    e->SetLevel(1);
    if (!numeric) {
      for (int k = 0; k < 5; ++k) e->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), "r"));
      if (i % 4 == 1) {
        e->m_multiple = true;
        e->m_maxResponses = 3;
      }
    }
    q->AddQuestion(std::move(e));
  }
  return q;
}

// The survey file with `interviews` rows written straight into its response tables.
bool MakeFile(const std::string& path, CQuestionnaire& q, int interviews) {
  {
    CDBStructure store(path);
    if (!store.CreateDatabase(q.GetFileVersion()) || !store.DoSaveQuestionnaire(q) ||
        !store.VerifyResponseStructure(q)) {
      std::fprintf(stderr, "%s\n", store.GetLastError().c_str());
      return false;
    }
  }
  platform::jet::Database db = platform::jet::Database::Open(path);
  std::mt19937 rng(1);
  int tables = 1;
  for (int k = 0; k < q.GetNbreQuestion(); ++k) tables = std::max<int>(tables, q.GetQuestion(k).m_responseTable);
  db.BeginTrans();
  for (int t = 1; t <= tables; ++t) {
    platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(t));
    for (int i = 1; i <= interviews; ++i) {
      rs.AddNew();
      if (t > 1) rs.SetField("Cle1", i);
      if (t == 1) rs.SetField("Completed", true);
      for (int k = 0; k < q.GetNbreQuestion(); ++k) {
        const CQuestion& question = q.GetQuestion(k);
        if (question.m_responseTable != t) continue;
        if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
          rs.SetField(CTablesReponses::FieldName(question.GetCodeQuestion(), 1), static_cast<double>(rng() % 100));
          continue;
        }
        for (int p = 1; p <= question.GetNbMaxReponse(); ++p)
          rs.SetField(CTablesReponses::FieldName(question.GetCodeQuestion(), p),
                      question.GetModalite(static_cast<int>((rng() + static_cast<unsigned>(p)) % 5)).GetCode());
      }
      rs.Update();
    }
  }
  db.CommitTrans();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 100000);
  std::string dir = platform::files::CreateTempFolder("nuv-bench-data-");
  if (!dir.empty() && dir.back() == '/') dir.pop_back();

  // One closed question, N interviews.
  {
    const std::string path = dir + "/one.qes";
    auto q = Survey(1);
    auto t0 = Clock::now();
    if (!MakeFile(path, *q, static_cast<int>(size))) return 1;
    std::printf("write %ld interviews: %.0f ms\n", size, Ms(t0));
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    CQuestionAna question(nullptr, q->GetQuestion(0));
    InvertPlan plan;
    plan.levels.push_back(LevelInfo{0, 1, 0});
    plan.questions.push_back({&question, 0, {}, {}});
    t0 = Clock::now();
    KeyMap keys;
    CMatriceReponses m;
    if (!tables.BuildKeyMap(1, 0, false, keys) || !tables.ReadClosed(question, 0, keys, m)) return 1;
    std::printf("closed question from the tables (%zu rows): %.1f ms\n", keys.size(), Ms(t0));
    SMessage error;
    const std::string folder = datafolder::GetDataFolder(path);
    if (!InvertDatabase(tables, folder, plan, error)) return std::fprintf(stderr, "%s\n", Tx(error).c_str()), 1;
    t0 = Clock::now();
    CLecteurReponses reader(tables, folder, plan, false);  // no stamp check: no table walk
    KeyMap fileKeys;
    CMatriceReponses fm;
    if (!reader.UsesDataFolder() || !reader.BuildKeyMap(0, fileKeys) || !reader.ReadClosed(question, 0, fm)) return 1;
    std::printf("closed question from the data folder (%d rows): %.1f ms\n", fm.GetRowCount(), Ms(t0));
  }
  // The invert run of 200 questions, N/5 interviews.
  {
    const int interviews = static_cast<int>(std::max(1L, size / 5));
    const std::string path = dir + "/wide.qes";
    auto q = Survey(200);
    if (!MakeFile(path, *q, interviews)) return 1;
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    std::vector<std::unique_ptr<CQuestionAna>> questions;
    InvertPlan plan;
    plan.levels.push_back(LevelInfo{0, 1, 0});
    for (int k = 0; k < q->GetNbreQuestion(); ++k) {
      questions.push_back(std::make_unique<CQuestionAna>(nullptr, q->GetQuestion(k)));
      plan.questions.push_back({questions.back().get(), 0, {}, {}});
    }
    SMessage error;
    auto t0 = Clock::now();
    if (!InvertDatabase(tables, datafolder::GetDataFolder(path), plan, error))
      return std::fprintf(stderr, "%s\n", Tx(error).c_str()), 1;
    std::printf("invert run, 200 questions x %d interviews: %.0f ms\n", interviews, Ms(t0));
  }
  platform::files::RemoveFolder(dir);
  return 0;
}
