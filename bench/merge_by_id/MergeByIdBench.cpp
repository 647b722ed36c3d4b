// The merge by id at size: a target survey of N interviews of 300 closed
// questions and a source survey of N interviews of 150, each with a numeric
// ID (the source's in a shuffled order), written once with their .sav
// copies (not timed); then each step in a fresh process of its own (the
// program runs itself), so its peak memory is its own:
//   merge_by_id_bench --size=N [--folder=F] [--step=S]
// Steps:
//   merge by id   MergeQuestionnaireUsingId of the source into a copy of the
//                 target by ID (the copy not timed)
//   R merge       Rscript: haven's read_sav of both files, merge by ID,
//                 write_sav of the result (when R and haven are installed)
//   R equal       the merged survey exported to .sav and read back by haven
//                 beside R's merge of the two .sav files (the roundtrip
//                 test's merge_equal.R): any cell that differs fails the step
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <set>

#include "ToolsBenchSurvey.h"
#include "nuvcmn/interview/Reponse.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

namespace {

using namespace nuvratools;

constexpr std::int32_t kIdQuestion = 1000;

// `count` closed questions and the numeric ID.
std::unique_ptr<CQuestionnaire> MakeWithId(int count) {
  auto q = toolsbench::MakeClosedSurvey(count);
  CQuestion* id = invtest::Add(*q, kIdQuestion, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "ID");
  id->m_length = 9;
  return q;
}

// The survey `path` of `n` interviews from a pool, interview i holding the ID keys[i].
bool WriteSurvey(const std::string& path, CQuestionnaire& q, long n, const std::vector<std::int32_t>& keys,
                 unsigned seed) {
  CDBStructure db(path);
  if (!toolsbench::CreateSurvey(db, q) || !db.Open(false)) return false;
  q.PreparerSaisie();
  const auto pool = toolsbench::AnswerPool(q, seed);
  db.GetDatabase().BeginTrans();
  for (long i = 0; i < n; ++i) {
    CMasqueSaisie a(*pool[static_cast<std::size_t>(i % 200)]);
    CMasqueSaisie::ErrorPtr error;
    const std::string key = std::to_string(keys[static_cast<std::size_t>(i)]);
    a.StockerReponseNumerique(a.TrouverCodeQuestion(kIdQuestion, 2, 0), key, false, error);
    std::int32_t id = 0;
    if (!db.WriteMasque(q, a, id, 1, 1, true, false)) {
      std::fprintf(stderr, "write: %s\n", db.GetLastError().c_str());
      return false;
    }
  }
  db.GetDatabase().CommitTrans();
  return true;
}

bool ExportSav(const std::string& qes, const std::string& sav, long n) {
  auto q = toolsbench::ReadSurvey(qes);
  if (!q) return false;
  q->PreparerSaisie();
  std::set<std::string> all;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) all.insert(q->GetQuestion(i).GetShortcut());
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  CToolsData source(q.get(), qes, 0);
  return CSPSSTools().ExportSav(sav, source, *q, all, toolsbench::Ids(n), o);
}

}  // namespace

int main(int argc, char** argv) {
  const toolsbench::CBenchRun run(argc, argv, "mergebench");
  const long n = run.Size();
  const std::string& folder = run.Folder();
  const std::string target = folder + "/target.qes", source = folder + "/source.qes";
  if (run.Whole()) {
    const auto start = toolsbench::Clock::now();
    std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), 1);
    auto t = MakeWithId(300);
    if (!WriteSurvey(target, *t, n, keys, 31)) return 1;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    auto s = MakeWithId(150);
    if (!WriteSurvey(source, *s, n, keys, 37)) return 1;
    if (!ExportSav(target, folder + "/target.sav", n) || !ExportSav(source, folder + "/source.sav", n)) return 1;
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n, toolsbench::SecondsSince(start));
  }
  run.Step("merge by id", [&] {
    const std::string copy = folder + "/merged.qes";
    std::error_code ec;
    std::filesystem::copy_file(target, copy, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    auto tq = toolsbench::ReadSurvey(copy), sq = toolsbench::ReadSurvey(source);
    if (!tq || !sq) return false;
    tq->PreparerSaisie();
    sq->PreparerSaisie();
    CToolsData to(tq.get(), copy, 0), from(sq.get(), source, 0);
    CMergeSurvey engine;
    const bool ok = engine.MergeQuestionnaireUsingId(to, tq->FindQuestionByShortcut("ID"), from,
                                                     sq->FindQuestionByShortcut("ID"));
    if (!ok) std::fprintf(stderr, "merge: %s\n", engine.GetLastError().c_str());
    return ok && engine.MergedCount() == n;
  });
  run.Step("R merge", [&] {
    const std::string script = "library(haven); a <- read_sav('" + folder + "/target.sav'); b <- read_sav('" +
                               folder + "/source.sav'); m <- merge(a, b, by = 'ID'); stopifnot(nrow(m) == " +
                               std::to_string(n) + "); write_sav(m, '" + folder + "/merged_r.sav')";
    return std::system(("Rscript -e \"" + script + "\" >/dev/null 2>&1").c_str()) == 0;
  });
  run.Step("R equal", [&] {
    const std::string merged = folder + "/merged.qes", sav = folder + "/merged.sav";
    if (!ExportSav(merged, sav, n)) return false;
    const std::string cmd = "Rscript '" NUV_SOURCE_DIR "/tools/roundtrip/tests/merge_equal.R' '" + folder +
                            "/target.sav' '" + folder + "/source.sav' '" + sav + "'";
    std::printf("R equal: ");
    std::fflush(stdout);
    return std::system(cmd.c_str()) == 0;
  });
  return 0;
}
