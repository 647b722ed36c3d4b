// The editing dialogs' jobs at size: N interviews of 300 questions (the loop
// survey) in a .qes, written once (not timed); then each step in a fresh
// process of its own:
//   edits_bench --size=N [--folder=F] [--step=S]
// A step that changes the survey works on a copy made before its clock
// starts. Steps:
//   read              every interview read
//   rewrite           every interview read and written back, one transaction
//   blank two         BlankAnswers of two questions in every interview (beside rewrite)
//   mark with value   every interview marked complete, N set to 7 (beside rewrite)
//   fast edits ten    ten set-value edit routings run over every interview (beside rewrite)
//   read open         the open question's table read, text and keys of each row
//   post-code open    the post-coding dialog's load of O's answers with their codes (beside read open)
//   post-code moves   100 moves, each writing one answer's two codes (the figure per move)
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ToolsBenchSurvey.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/PostCode.h"
#include "tools/edits/SelectionActions.h"

namespace {

using namespace nuvratools;

bool Copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// Reads every interview of `path`; with `rewrite`, writes each back, all in
// one transaction.
bool ReadAll(const std::string& path, bool rewrite) {
  auto q = toolsbench::ReadSurvey(path);
  if (!q) return false;
  q->PreparerSaisie();
  CDBStructure db(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!db.Open(!rewrite) || !db.GetInterviewIds(ids, seeds, agents, completed)) return false;
  dataops::COuterTransaction transaction(db);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(q.get());
    if (!db.ReadMasque(m, ids[i], false)) return false;
    std::int32_t id = ids[i];
    if (rewrite && !db.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, false)) return false;
  }
  std::string error;
  return !rewrite || transaction.Commit(error);
}

// The first `count` case-level closed questions.
std::vector<int> ClosedQuestions(const CQuestionnaire& q, std::size_t count) {
  std::vector<int> out;
  for (int i = 0; i < q.GetNbreQuestion() && out.size() < count; ++i)
    if (q.GetQuestion(i).EstQuestion() && q.GetQuestion(i).EstFermee() && q.GetQuestion(i).GetLevel() == 1)
      out.push_back(i);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  for (int i = 1; i < argc && argv[i]; ++i)
    if (std::strncmp(argv[i], "--step=", 7) == 0) only = argv[i] + 7;
  const toolsbench::CBenchRun run(argc, argv, "editsbench");
  const long n = run.Size();
  const std::string& folder = run.Folder();
  const std::string qes = folder + "/bench.qes", work = folder + "/work.qes", coded = folder + "/coded.qes";
  if (run.Whole()) {
    const auto start = toolsbench::Clock::now();
    auto q = toolsbench::MakeSurvey();
    {
      CDBStructure db(qes);
      if (!toolsbench::CreateSurvey(db, *q)) return 1;
    }
    q = toolsbench::ReadSurvey(qes);
    q->PreparerSaisie();
    {
      CDBStructure db(qes);
      if (!db.Open(false) || !db.VerifyResponseStructure(*q)) return 1;
      const auto pool = toolsbench::AnswerPool(*q, 95);
      dataops::COuterTransaction transaction(db);
      if (!toolsbench::WriteInterviews(db, *q, pool, n)) return 1;
      std::string error;
      if (!transaction.Commit(error)) return 1;
    }
    // The post-coding survey: O's coded question with five responses.
    if (!Copy(qes, coded)) return 1;
    auto c = toolsbench::ReadSurvey(coded);
    const int open = c->FindQuestionByShortcut("O");
    std::string error;
    if (!MakeCodedQuestion(coded, *c, open, "O_CODED", error)) {
      std::fprintf(stderr, "coded question: %s\n", error.c_str());
      return 1;
    }
    CQuestion& target = *c->GetAdrQuestion(open + 1);
    CDBStructure db(coded);
    if (!db.Open(false)) return 1;
    for (int r = 0; r < 5; ++r) {
      auto response = std::make_unique<CModalite>(c->NewResponseId(), "code " + std::to_string(r + 1));
      CModalite* added = response.get();
      target.AddModalite(std::move(response));
      if (!db.SaveResponse(*c, target, *added, r)) return 1;
    }
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n, toolsbench::SecondsSince(start));
  }
  auto prepare = [&](const char* step, const std::string& from, const std::string& to) {
    if (only == step) Copy(from, to);
  };
  auto q = toolsbench::ReadSurvey(qes);
  if (!q) return 1;
  q->PreparerSaisie();

  run.Step("read", [&] { return ReadAll(qes, false); });
  prepare("rewrite", qes, work);
  run.Step("rewrite", [&] { return ReadAll(work, true); });
  prepare("blank two", qes, work);
  run.Step("blank two", [&] {
    CToolsData data(q.get(), work, 0);
    CDBStructure db(work);
    std::vector<std::int32_t> ids;
    if (!db.Open(true) || !db.GetInterviewIds(ids)) return false;
    db.Close();
    CMergeSurvey engine;
    const int written = engine.BlankAnswers(data, ids, ClosedQuestions(*q, 2));
    if (written <= 0) std::fprintf(stderr, "blank: %d %s\n", written, engine.GetLastError().c_str());
    return written > 0;
  });
  prepare("mark with value", qes, work);
  run.Step("mark with value", [&] {
    const CToolsData data(q.get(), work, 0);
    SSelectionJob job;
    job.mode = kMarkComplete;
    job.completes = job.incompletes = true;
    job.setValue = true;
    job.question = q->FindQuestionByShortcut("N");
    job.expression = "7";
    SSelectionMessage refusal;
    SSelectionRun result;
    std::int32_t left = 0;
    const ESelectionEnd end = RunSelectionJob(data, job, nullptr, refusal, result, left);
    if (end != ESelectionEnd::done) std::fprintf(stderr, "mark: %s\n", refusal.text.c_str());
    return end == ESelectionEnd::done;
  });
  prepare("fast edits ten", qes, work);
  run.Step("fast edits ten", [&] {
    for (const int i : ClosedQuestions(*q, 10)) {
      const std::int32_t id = q->GetQuestion(i).GetCodeQuestion();
      auto edit = std::make_unique<CFiltre>();
      edit->SetCodeQuestionDepart(id);
      edit->SetTypeFiltre(CFiltre::kSpecifierValeur);
      edit->SetCodeQuestionArrivee(id);
      edit->SetValueIfTrue("1");
      edit->m_edits = true;
      edit->m_apres = false;
      q->AddFiltre(std::move(edit));
    }
    CToolsData data(q.get(), work, 0);
    CMergeSurvey engine;
    CMergeSurvey::SEditRun result;
    const bool ok = engine.RunEdits(data, -1, result);
    if (!ok) std::fprintf(stderr, "edits: %s\n", engine.GetLastError().c_str());
    return ok && result.read == n;
  });
  auto c = toolsbench::ReadSurvey(coded);
  if (!c) return 1;
  const int open = c->FindQuestionByShortcut("O");
  run.Step("read open", [&] {
    platform::jet::Database db = platform::jet::Database::Open(coded, true);
    const CQuestion& o = c->GetQuestion(open);
    platform::jet::Recordset rs =
        db.OpenRecordset(CDBStructureVirtual::GetQESResponseTableName(o.m_responseTable), platform::jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    const std::string field = CDBStructureVirtual::GetQESFieldName(o.GetCodeQuestion(), 1);
    std::size_t bytes = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      bytes += CDBStructure::GetFieldValueString(rs, field, "").size() +
               static_cast<std::size_t>(CDBStructure::GetFieldValueLong(rs, CDBStructureVirtual::GetQESKeyName(1), 0) > 0);
    return bytes > 0;
  });
  run.Step("post-code open", [&] {
    std::vector<CPostCodeValue> answers;
    std::string error;
    const bool ok = LoadPostCodeAnswers(coded, *c, open, answers, error);
    if (!ok) std::fprintf(stderr, "post-code: %s\n", error.c_str());
    std::printf("post-code open: %zu answers\n", answers.size());
    return ok && !answers.empty();
  });
  prepare("post-code moves", coded, work);
  run.Step("post-code moves", [&] {
    std::vector<CPostCodeValue> answers;
    std::string error;
    if (!LoadPostCodeAnswers(work, *c, open, answers, error) || answers.size() < 100) return false;
    const CQuestion& target = c->GetQuestion(open + 1);
    const auto start = toolsbench::Clock::now();
    for (std::size_t k = 0; k < 100; ++k) {
      CPostCodeEdit edit;
      edit.codes = {target.GetModalite(static_cast<int>(k % 5)).GetCode(),
                    target.GetModalite(static_cast<int>((k + 2) % 5)).GetCode()};
      edit.codesChanged = true;
      if (!SavePostCodeAnswer(work, *c, open, answers[k * (answers.size() / 100)], edit, error)) {
        std::fprintf(stderr, "post-code move: %s\n", error.c_str());
        return false;
      }
    }
    std::printf("post-code moves: %.2f ms a move\n", toolsbench::SecondsSince(start) * 10.0);
    return true;
  });
  return 0;
}
