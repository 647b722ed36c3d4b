// The survey data operations at size: N interviews of 300 questions (the
// loop survey: nested loops, open, numeric and date answers) in a .qes, and a
// second survey of N interviews whose key names one of N/10 target
// interviews, written once (not timed); then each step in a fresh process
// of its own (the program runs itself), so its peak memory is its own:
//   dataops_bench --size=N [--folder=F] [--step=S]
// A step that changes a survey first copies it (not timed). Steps, each
// beside its plain counterpart:
//   read               every interview read
//   xml export         ExportInterviewsToXml                (beside read)
//   write              N interviews written to an empty survey, one transaction
//   xml import         ImportXmlInterviews of those files   (beside write)
//   rewrite            every interview read and written back, one transaction
//   duplicates by key  DeleteDuplicatesByQuestion on O      (beside rewrite)
//   level baseline     the N source interviews read, and the N/10 targets as
//                      the import leaves them (ten iterations each) read and
//                      written back, one transaction
//   level import       ImportInNewLevel, ten iterations a target (beside level baseline)
//   blank ten          BlankAnswers of ten questions in every interview (beside rewrite)
//   merge baseline     every interview of the source survey read, the first N/10
//                      (one of each key) written back; the N/10 targets read
//   merge by id        MergeQuestionnaireUsingId of the targets into the source
//                      survey by its O and their K (beside merge baseline)
// The restructuring, each beside rewrite (every interview read and written):
//   loop               TransformIntoLoop of the closed X15, X19, X23
//   multiple           TransformIntoMultiple of the same (one list)
//   closed             CreateClosedQuestion of the numeric X16
//   inversion          InvertLoop of LQ in its loop L
//   reduction          ReduceMultiples (beside read)
//   edits              RunEdits of 20 edit routings, each setting a numeric
//                      question outside the loops (beside rewrite)
//   overwrite ten      OverwriteFromDelimited of ten columns into the source
//                      survey, each line's key naming ten interviews (beside rewrite)
//   recode             RecodeThroughTable of O into X17 in every interview (beside rewrite)
//   timing export      ExportTiming of every interview         (beside read)
//   import interviews  MergeInterviews of every interview into an empty survey
//                      (beside read and write)
// The same survey as a column-wise folder (written once, not timed):
//   inv read           every interview read from the folder
//   inv rewrite        every interview read from the folder and written
//                      whole into an empty folder
//   inv loop, inv multiple, inv closed, inv inversion
//                      as above on a copy of the folder (beside inv rewrite;
//                      the reduction takes survey files only)
//   inv ids            every loop's level ids and answers read, the level
//                      ids written back
//   inv repair         FixInverted with every third interview's items
//                      shifted in L and K (beside inv ids)
//   overwrite survey   OverwriteFromSurvey of the source survey into a copy of
//                      itself by O: the first interview of each key rewritten
//                      from the same one (beside merge baseline)
//   multimedia export  ExportMultimedia of O holding a 2,000-byte media answer
//                      in every interview of a survey written for the step
//                      (not timed; beside read and media read)
//   media read         every interview of that survey read
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "ToolsBenchSurvey.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "tools/dataops/MergeSurveyInvert.h"
#include "tools/dataops/MergeSurveyLevel.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/ToolsData.h"
#include "tools/datastore/Vectors.h"

namespace {

using namespace nuvratools;

// The key question K of the level target; each interview a key of its own.
std::unique_ptr<CQuestionnaire> MakeTarget() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  invtest::Add(*q, 1, nuv::kElementQuestion, nuv::kTypeOpen, 1, "K");
  invtest::Add(*q, 2, nuv::kElementQuestion, nuv::kTypeClosed, 1, "A", 5);
  invtest::Add(*q, 3, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "N");
  return q;
}

void SetOpen(CMasqueSaisie& m, std::int32_t questionId, const std::string& text) {
  CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(questionId, 2, 0));
  r.SetReponse(text);
  r.SetState(CReponse::kAnswered);
}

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
    if (rewrite && !db.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, false))
      return false;
  }
  std::string error;
  return !rewrite || transaction.Commit(error);
}

// Every interview of `path` read, the first `rewritten` written back, one
// transaction.
bool ReadRewriteFirst(const std::string& path, long rewritten) {
  auto q = toolsbench::ReadSurvey(path);
  if (!q) return false;
  q->PreparerSaisie();
  CDBStructure db(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!db.Open(false) || !db.GetInterviewIds(ids, seeds, agents, completed)) return false;
  dataops::COuterTransaction transaction(db);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(q.get());
    if (!db.ReadMasque(m, ids[i], false)) return false;
    std::int32_t id = ids[i];
    if (static_cast<long>(i) < rewritten &&
        !db.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, false))
      return false;
  }
  std::string error;
  return transaction.Commit(error);
}

// The source survey imported as a level of the target at `path`.
bool LevelImport(const std::string& path, const std::string& source, long targets) {
  auto t = toolsbench::ReadSurvey(path);
  auto s = toolsbench::ReadSurvey(source);
  if (!t || !s) return false;
  t->PreparerSaisie();
  s->PreparerSaisie();
  CToolsData targetData(t.get(), path, 0), sourceData(s.get(), source, 0);
  CMergeSurveyLevel engine;
  int matched = 0;
  const bool ok =
      engine.ImportInNewLevel(targetData, t->GetQuestion(0), sourceData,
                              s->GetQuestion(s->FindQuestionByShortcut("O")), "", &matched);
  if (!ok) std::fprintf(stderr, "level import: %s\n", engine.GetLastError().c_str());
  return ok && matched == targets;
}

// A column-wise survey: its questionnaire file and its folder together.
bool CopyFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  const std::string fromDir = CInvertedDB::FolderOf(from), toDir = CInvertedDB::FolderOf(to);
  std::filesystem::remove_all(toDir, ec);
  if (!Copy(from, to)) return false;
  std::filesystem::copy(fromDir, toDir, std::filesystem::copy_options::recursive, ec);
  return !ec;
}

// Every interview of the survey file `from` written into a new column-wise
// survey at `to` (its questionnaire copied first).
bool WriteFolder(const std::string& from, const std::string& to, bool fromFolder) {
  auto q = toolsbench::ReadSurvey(from);
  if (!q) return false;
  q->PreparerSaisie();
  {
    std::error_code ec;
    std::filesystem::remove_all(CInvertedDB::FolderOf(to), ec);
    std::filesystem::remove(to, ec);
    CDBStructure copy(to);
    if (!copy.CreateDatabase(q->GetFileVersion()) || !copy.DoSaveQuestionnaire(*q)) return false;
  }
  CToolsData data(q.get(), from, 0);
  if (fromFolder && !data.SetSourceType(CToolsData::inverted)) return false;
  auto store = data.CreateStructure();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  if (!store || !store->Open(true) || !store->GetInterviewIds(ids, seeds, agents, completed))
    return false;
  CDBStructureInverted inv(to, 2);
  if (!inv.Open(false)) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(q.get());
    if (!store->ReadMasque(m, ids[i], false)) return false;
    m.SetInterviewId(0);
    std::int32_t id = 0;
    if (!inv.WriteMasque(*q, m, id, seeds[i], agents[i], completed[i] != 0, false)) {
      std::fprintf(stderr, "folder: %s\n", inv.GetLastError().c_str());
      return false;
    }
  }
  return inv.FlushPendingInterviews();
}

bool ReadFolder(const std::string& path) {
  auto q = toolsbench::ReadSurvey(path);
  if (!q) return false;
  q->PreparerSaisie();
  CToolsData data(q.get(), path, 0);
  if (!data.SetSourceType(CToolsData::inverted)) return false;
  auto store = data.CreateStructure();
  std::vector<std::int32_t> ids;
  if (!store || !store->Open(true) || !store->GetInterviewIds(ids)) return false;
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(q.get());
    if (!store->ReadMasque(m, id, false)) return false;
  }
  return true;
}

// Each loop's level ids (and a closed loop's answers) read; with `shift`,
// every third interview's items moved off in L and K, else written back.
bool LevelIds(const std::string& path, bool shift) {
  auto q = toolsbench::ReadSurvey(path);
  if (!q) return false;
  q->PreparerSaisie();
  CInvertedDB store(path, 2);
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& loop = q->GetQuestion(i);
    if (!loop.EstBoucle()) continue;
    const std::string name = loop.GetShortcut();
    if (shift && name != "L" && name != "K") continue;
    CListe outer;
    q->IsQuestionInLoop(i, outer);
    const int width = static_cast<int>(outer.size()) + 2;
    CVectorLevelID ids(width);
    if (!store.ReadLevelIdVector(loop.GetCodeQuestion(), width, ids)) return false;
    if (!shift && loop.GetTypeQuestion() != nuv::kLoopCounter) {
      CVectorResponse answers;
      if (!store.ReadLoopResponseVector(loop, answers)) return false;
    }
    if (shift)
      for (std::int32_t r = 0; r < ids.GetRows(); ++r)
        if (ids.GetAt(r, 0) % 3 == 0) ids.SetAt(r, 1, ids.GetAt(r, 1) + 1000);
    if (!store.WriteLevelIdVector(loop.GetCodeQuestion(), width, ids)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The step this process runs, read before the size is taken off the arguments.
  std::string only;
  for (int i = 1; i < argc && argv[i]; ++i)
    if (std::strncmp(argv[i], "--step=", 7) == 0) only = argv[i] + 7;
  const toolsbench::CBenchRun run(argc, argv, "dataopsbench");
  const long n = run.Size();
  const long targets = std::max(1L, n / 10);
  const std::string& folder = run.Folder();
  const std::string qes = folder + "/bench.qes", empty = folder + "/empty.qes",
                    work = folder + "/work.qes";
  const std::string source = folder + "/source.qes", target = folder + "/target.qes",
                    levelWork = folder + "/level.qes", xml = folder + "/xml",
                    levelDone = folder + "/level_done.qes";
  const std::string inv = folder + "/inv.qes", invWork = folder + "/invwork.qes",
                    invPlanted = folder + "/invplanted.qes";
  if (run.Whole()) {
    const auto start = toolsbench::Clock::now();
    auto q = toolsbench::MakeSurvey();
    {
      CDBStructure e(empty);
      if (!toolsbench::CreateSurvey(e, *q)) return 1;
    }
    if (!Copy(empty, qes) || !Copy(empty, source)) return 1;
    q = toolsbench::ReadSurvey(qes);
    q->PreparerSaisie();
    const auto pool = toolsbench::AnswerPool(*q, 92);
    {
      CDBStructure db(qes), src(source);
      if (!db.Open(false) || !src.Open(false) || !db.VerifyResponseStructure(*q) ||
          !src.VerifyResponseStructure(*q))
        return 1;
      dataops::COuterTransaction a(db), b(src);
      for (long i = 0; i < n; ++i) {
        CMasqueSaisie m(*pool[static_cast<std::size_t>(i % 200)]), s(m);
        std::int32_t id = 0, sid = 0;
        SetOpen(s, 4, "k" + std::to_string(i % targets));
        if (!db.WriteMasque(*q, m, id, static_cast<std::int32_t>(i + 1), 1, m.IsCompleted(),
                            false) ||
            !src.WriteMasque(*q, s, sid, static_cast<std::int32_t>(i + 1), 1, s.IsCompleted(),
                             false)) {
          std::fprintf(stderr, "write: %s\n", db.GetLastError().c_str());
          return 1;
        }
      }
      std::string error;
      if (!a.Commit(error) || !b.Commit(error)) return 1;
    }
    auto t = MakeTarget();
    {
      CDBStructure db(target);
      if (!toolsbench::CreateSurvey(db, *t)) return 1;
    }
    t = toolsbench::ReadSurvey(target);
    t->PreparerSaisie();
    {
      CDBStructure db(target);
      if (!db.Open(false) || !db.VerifyResponseStructure(*t)) return 1;
      dataops::COuterTransaction a(db);
      std::mt19937 rng(93);
      for (long i = 0; i < targets; ++i) {
        CMasqueSaisie m(t.get());
        invtest::FillRandom(m, rng, static_cast<std::int32_t>(i + 1));
        SetOpen(m, 1, "k" + std::to_string(i));
        std::int32_t id = 0;
        if (!db.WriteMasque(*t, m, id, static_cast<std::int32_t>(i + 1), 1, m.IsCompleted(), false))
          return 1;
      }
      std::string error;
      if (!a.Commit(error)) return 1;
    }
    // The targets as the import leaves them, for the baseline.
    if (!Copy(target, levelDone) || !LevelImport(levelDone, source, targets)) return 1;
    // The column-wise copy, and one with planted level ids for the repair.
    if (!WriteFolder(qes, inv, false) || !CopyFolder(inv, invPlanted) ||
        !LevelIds(invPlanted, true))
      return 1;
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n,
                toolsbench::SecondsSince(start));
  }
  // A step that changes a survey works on a copy made before its clock starts.
  auto prepare = [&](const char* step, const std::string& from, const std::string& to) {
    if (only == step) Copy(from, to);
  };
  auto q = toolsbench::ReadSurvey(qes);
  if (!q) return 1;
  q->PreparerSaisie();

  run.Step("read", [&] { return ReadAll(qes, false); });
  // The whole run empties the folder of an earlier run's files before it
  // starts the export's process, so that no measure of the step counts the
  // removal; a step run alone writes over the files there.
  if (run.Whole()) std::filesystem::remove_all(xml);
  if (only == "xml export") std::filesystem::create_directories(xml);
  run.Step("xml export", [&] {
    CToolsData data(q.get(), qes, 0);
    CMergeSurvey engine;
    std::string summary;
    return engine.ExportInterviewsToXml(data, xml, summary);
  });
  prepare("write", empty, work);
  run.Step("write", [&] {
    CDBStructure db(work);
    if (!db.Open(false) || !db.VerifyResponseStructure(*q)) return false;
    const auto pool = toolsbench::AnswerPool(*q, 92);
    dataops::COuterTransaction transaction(db);
    for (long i = 0; i < n; ++i) {
      CMasqueSaisie m(*pool[static_cast<std::size_t>(i % 200)]);
      std::int32_t id = 0;
      if (!db.WriteMasque(*q, m, id, static_cast<std::int32_t>(i + 1), 1, m.IsCompleted(), false))
        return false;
    }
    std::string error;
    return transaction.Commit(error);
  });
  prepare("xml import", empty, work);
  run.Step("xml import", [&] {
    CToolsData data(q.get(), work, 0);
    CMergeSurvey engine;
    std::string summary;
    return engine.ImportXmlInterviews(data, xml, true, summary);
  });
  prepare("rewrite", qes, work);
  run.Step("rewrite", [&] { return ReadAll(work, true); });
  prepare("duplicates by key", qes, work);
  run.Step("duplicates by key", [&] {
    CToolsData data(q.get(), work, 0);
    CMergeSurvey engine;
    std::string summary;
    return engine.DeleteDuplicatesByQuestion(data, q->FindQuestionByShortcut("O"), summary);
  });
  prepare("level baseline", levelDone, levelWork);
  run.Step("level baseline", [&] { return ReadAll(source, false) && ReadAll(levelWork, true); });
  prepare("level import", target, levelWork);
  run.Step("level import", [&] { return LevelImport(levelWork, source, targets); });
  prepare("blank ten", qes, work);
  run.Step("blank ten", [&] {
    CToolsData data(q.get(), work, 0);
    CDBStructure db(work);
    std::vector<std::int32_t> ids;
    if (!db.Open(true) || !db.GetInterviewIds(ids)) return false;
    db.Close();
    std::vector<int> positions;
    for (int i = 0; i < q->GetNbreQuestion() && positions.size() < 10; ++i)
      if (q->GetQuestion(i).EstQuestion() && q->GetQuestion(i).GetTypeElement() == 1)
        positions.push_back(i);
    CMergeSurvey engine;
    const int written = engine.BlankAnswers(data, ids, positions);
    if (written <= 0)
      std::fprintf(stderr, "blank: %d %s\n", written, engine.GetLastError().c_str());
    return written > 0;
  });
  prepare("merge baseline", source, work);
  run.Step("merge baseline",
           [&] { return ReadAll(target, false) && ReadRewriteFirst(work, targets); });
  prepare("merge by id", source, work);
  run.Step("merge by id", [&] {
    auto t = toolsbench::ReadSurvey(target);
    if (!t) return false;
    t->PreparerSaisie();
    CToolsData into(q.get(), work, 0), from(t.get(), target, 0);
    CMergeSurvey engine;
    const bool ok = engine.MergeQuestionnaireUsingId(into, q->FindQuestionByShortcut("O"), from,
                                                     t->FindQuestionByShortcut("K"));
    if (!ok) std::fprintf(stderr, "merge: %s\n", engine.GetLastError().c_str());
    return ok && engine.MergedCount() == targets;
  });
  // The restructuring, each on a copy of the survey.
  const auto positions = [&](std::initializer_list<const char*> names) {
    std::vector<int> out;
    for (const char* name : names) out.push_back(q->FindQuestionByShortcut(name));
    return out;
  };
  const auto restructure = [&](const char* step,
                               const std::function<bool(CMergeSurveyTransform&, CToolsData&)>& op) {
    prepare(step, qes, work);
    run.Step(step, [&] {
      auto copy = toolsbench::ReadSurvey(work);
      if (!copy) return false;
      copy->PreparerSaisie();
      CToolsData data(copy.get(), work, 0);
      CMergeSurveyTransform engine;
      const bool ok = op(engine, data);
      if (!ok) std::fprintf(stderr, "%s: %s\n", step, engine.GetLastError().c_str());
      return ok;
    });
  };
  restructure("loop", [&](CMergeSurveyTransform& e, CToolsData& d) {
    return e.TransformIntoLoop(d, positions({"X15", "X19", "X23"}), false, "", "", "", true);
  });
  restructure("multiple", [&](CMergeSurveyTransform& e, CToolsData& d) {
    return e.TransformIntoMultiple(d, positions({"X15", "X19", "X23"}), false, "", "", "", true,
                                   true);
  });
  restructure("closed", [&](CMergeSurveyTransform& e, CToolsData& d) {
    return e.CreateClosedQuestion(d, q->FindQuestionByShortcut("X16"), false, "", "", false, true);
  });
  restructure("inversion", [&](CMergeSurveyTransform&, CToolsData& d) {
    CMergeSurveyInvert invert;
    std::string error;
    const bool ok = invert.InvertLoop(d, q->FindQuestionByShortcut("LQ"), "",
                                      q->FindQuestionByShortcut("L"), "", false, error);
    if (!ok) std::fprintf(stderr, "inversion: %s\n", error.c_str());
    return ok;
  });
  restructure("reduction", [&](CMergeSurveyTransform& e, CToolsData& d) {
    int removed = 0;
    return e.ReduceMultiples(d, removed);
  });
  prepare("edits", qes, work);
  run.Step("edits", [&] {
    auto copy = toolsbench::ReadSurvey(work);
    if (!copy) return false;
    int added = 0;
    for (int i = 0; i < copy->GetNbreQuestion() && added < 20; ++i) {
      const CQuestion& question = copy->GetQuestion(i);
      CListe loops;
      if (!question.EstNumeriqueLibre() || copy->IsQuestionInLoop(i, loops)) continue;
      auto edit = std::make_unique<CFiltre>();
      edit->SetCodeQuestionDepart(question.GetCodeQuestion());
      edit->SetTypeFiltre(CFiltre::kSpecifierValeur);
      edit->SetCodeQuestionArrivee(question.GetCodeQuestion());
      edit->SetValueIfTrue("7");
      edit->m_edits = true;
      edit->m_apres = false;
      copy->AddFiltre(std::move(edit));
      ++added;
    }
    copy->PreparerSaisie();
    CToolsData data(copy.get(), work, 0);
    CMergeSurvey engine;
    CMergeSurvey::SEditRun edited;
    const bool ok = added == 20 && engine.RunEdits(data, -1, edited) && edited.rewritten > 0;
    if (!ok) std::fprintf(stderr, "edits: %d %s\n", added, engine.GetLastError().c_str());
    return ok;
  });
  // Ten columns for every key of the source survey, written once.
  const std::string delimited = folder + "/overwrite.txt";
  if (only == "overwrite ten" || run.Whole()) {
    std::ofstream out(delimited, std::ios::binary);
    out << "O";
    for (int k = 0; k < 5; ++k) out << "\tX" << 16 + 4 * k << "\tX" << 17 + 4 * k;
    out << "\n";
    for (long i = 0; i < targets; ++i) {
      out << "k" << i;
      for (int k = 0; k < 5; ++k) out << "\t" << i * 7 + k << ".5\tnouveau " << i << "-" << k;
      out << "\n";
    }
  }
  prepare("overwrite ten", source, work);
  run.Step("overwrite ten", [&] {
    CToolsData data(q.get(), work, 0);
    CMergeSurvey engine;
    CMergeSurvey::SOverwriteRun result;
    const bool ok = engine.OverwriteFromDelimited(data, delimited, q->GetQuestion(q->FindQuestionByShortcut("O")), "\t",
                                                  ";", 0, true, false, 0, true, result);
    if (!ok) std::fprintf(stderr, "overwrite: %s\n", engine.GetLastError().c_str());
    return ok && result.processed == n;
  });
  prepare("recode", qes, work);
  run.Step("recode", [&] {
    CToolsData data(q.get(), work, 0);
    CDBStructure db(work);
    std::vector<std::int32_t> ids;
    if (!db.Open(true) || !db.GetInterviewIds(ids)) return false;
    db.Close();
    std::map<std::string, std::string> table;
    for (const auto& m : toolsbench::AnswerPool(*q, 92)) {
      const CReponse& o = m->GetReponse(m->TrouverCodeQuestion(4, 2, -1));
      table[o.GetReponse()] = "code " + std::to_string(table.size());
    }
    CMergeSurvey engine;
    const int result = engine.RecodeThroughTable(data, ids, "O", "X17", table, true);
    if (result != 0) std::fprintf(stderr, "recode: %d %s\n", result, engine.GetLastError().c_str());
    return result == 0;
  });
  run.Step("timing export", [&] {
    CToolsData data(q.get(), qes, 0);
    CDBStructure db(qes);
    std::vector<std::int32_t> ids;
    if (!db.Open(true) || !db.GetInterviewIds(ids)) return false;
    db.Close();
    CMergeSurvey engine;
    return engine.ExportTiming(data, folder + "/timing.txt", ids, "");
  });
  prepare("import interviews", empty, work);
  run.Step("import interviews", [&] {
    CToolsData into(q.get(), work, 0), from(q.get(), qes, 0);
    CDBStructure db(qes);
    std::vector<std::int32_t> ids;
    if (!db.Open(true) || !db.GetInterviewIds(ids)) return false;
    db.Close();
    CMergeSurvey engine;
    std::string summary;
    const bool ok = engine.MergeInterviews(into, from, ids, 0, 0, false, summary);
    if (!ok) std::fprintf(stderr, "import: %s\n", engine.GetLastError().c_str());
    return ok;
  });
  // The column-wise folder.
  run.Step("inv read", [&] { return ReadFolder(inv); });
  run.Step("inv rewrite", [&] { return WriteFolder(inv, invWork, true); });
  const auto restructureFolder =
      [&](const char* step, const std::function<bool(CMergeSurveyTransform&, CToolsData&)>& op) {
        if (only == step) CopyFolder(inv, invWork);
        run.Step(step, [&] {
          auto copy = toolsbench::ReadSurvey(invWork);
          if (!copy) return false;
          copy->PreparerSaisie();
          CToolsData data(copy.get(), invWork, 0);
          if (!data.SetSourceType(CToolsData::inverted)) return false;
          CMergeSurveyTransform engine;
          const bool ok = op(engine, data);
          if (!ok) std::fprintf(stderr, "%s: %s\n", step, engine.GetLastError().c_str());
          return ok;
        });
      };
  restructureFolder("inv loop", [&](CMergeSurveyTransform& e, CToolsData& d) {
    return e.TransformIntoLoop(d, positions({"X15", "X19", "X23"}), false, "", "", "", true);
  });
  restructureFolder("inv multiple", [&](CMergeSurveyTransform& e, CToolsData& d) {
    return e.TransformIntoMultiple(d, positions({"X15", "X19", "X23"}), false, "", "", "", true,
                                   true);
  });
  restructureFolder("inv closed", [&](CMergeSurveyTransform& e, CToolsData& d) {
    return e.CreateClosedQuestion(d, q->FindQuestionByShortcut("X16"), false, "", "", false, true);
  });
  restructureFolder("inv inversion", [&](CMergeSurveyTransform&, CToolsData& d) {
    CMergeSurveyInvert invert;
    std::string error;
    const bool ok = invert.InvertLoop(d, q->FindQuestionByShortcut("LQ"), "",
                                      q->FindQuestionByShortcut("L"), "", false, error);
    if (!ok) std::fprintf(stderr, "inv inversion: %s\n", error.c_str());
    return ok;
  });
  if (only == "inv ids") CopyFolder(inv, invWork);
  run.Step("inv ids", [&] { return LevelIds(invWork, false); });
  if (only == "inv repair") CopyFolder(invPlanted, invWork);
  run.Step("inv repair", [&] {
    auto copy = toolsbench::ReadSurvey(invWork);
    if (!copy) return false;
    copy->PreparerSaisie();
    CToolsData data(copy.get(), invWork, 0);
    if (!data.SetSourceType(CToolsData::inverted)) return false;
    CMergeSurvey engine;
    int repaired = 0;
    const bool ok = engine.FixInverted(data, repaired) && repaired > 0;
    if (!ok) std::fprintf(stderr, "inv repair: %d %s\n", repaired, engine.GetLastError().c_str());
    return ok;
  });
  // ---- The overwrite from a second survey and the multimedia export -----
  prepare("overwrite survey", source, work);
  run.Step("overwrite survey", [&] {
    CToolsData into(q.get(), work, 0), from(q.get(), source, 0);
    CMergeSurvey engine;
    CMergeSurvey::SOverwriteRun result;
    const bool ok = engine.OverwriteFromSurvey(into, from, "O", result);
    if (!ok) std::fprintf(stderr, "overwrite survey: %s\n", engine.GetLastError().c_str());
    return ok && result.processed == targets;
  });
  const std::string media = folder + "/media.qes", mediaFiles = folder + "/media";
  if (only == "multimedia export") {
    std::error_code ec;
    std::filesystem::remove_all(mediaFiles, ec);
    std::filesystem::create_directories(mediaFiles, ec);
    if (!Copy(empty, media)) return 1;
    const auto pool = toolsbench::AnswerPool(*q, 92);
    CDBStructure db(media);
    if (!db.Open(false) || !db.VerifyResponseStructure(*q)) return 1;
    dataops::COuterTransaction a(db);
    std::string bytes(2000, '\0');
    for (long i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((i * 31 + static_cast<long>(k)) & 0xff);
      CMasqueSaisie m(*pool[static_cast<std::size_t>(i % 200)]);
      SetOpen(m, 4, "jpg:" + CStaticTools::EncodeFromBinary(bytes));
      std::int32_t id = 0;
      if (!db.WriteMasque(*q, m, id, static_cast<std::int32_t>(i + 1), 1, m.IsCompleted(), false)) return 1;
    }
    std::string error;
    if (!a.Commit(error)) return 1;
  }
  run.Step("multimedia export", [&] {
    CToolsData data(q.get(), media, 0);
    CDBStructure db(media);
    std::vector<std::int32_t> ids;
    if (!db.Open(true) || !db.GetInterviewIds(ids)) return false;
    db.Close();
    CMergeSurvey engine;
    const int files = engine.ExportMultimedia(data, ids, mediaFiles, "??shortcut????id??", {q->FindQuestionByShortcut("O")});
    if (files != n) std::fprintf(stderr, "multimedia: %d %s\n", files, engine.GetLastError().c_str());
    return files == n;
  });
  // Left by the export's step before it.
  run.Step("media read", [&] { return ReadAll(media, false); });
  return 0;
}
