// The SPSS interchange and the selection at size: N interviews of a
// 300-question questionnaire with nested loops, written to a .qes and to an
// inverted store (not timed), then each timed step in a fresh process of its
// own (the program runs itself), so its peak memory is its own:
//   spss_bench --size=N [--folder=F]
// Steps: export from the .qes, export from the inverted store, ImportSav,
// ImportSavInverted, selection of "S = <code> Or N > 0" by SQL and per interview.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "BenchSize.h"
#include "InvertedFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace nuvratools;

std::string g_self, g_folder, g_only;

void Step(const char* what, long n, const std::function<bool()>& run) {
  std::fflush(stdout);
  if (g_only.empty()) {
    // Run this step alone in a new process of this program.
    const std::string cmd = "'" + g_self + "' --size=" + std::to_string(n) + " --folder='" + g_folder + "' --step='" + what + "'";
    if (std::system(cmd.c_str()) != 0) std::printf("%s: FAILED\n", what);
    return;
  }
  if (g_only != what) return;
  {
    const auto start = Clock::now();
    const bool ok = run();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%-22s %8ld interviews  %8.2f s  %8.1f us/interview  peak %5ld MB%s\n", what, n, s,
                s * 1e6 / static_cast<double>(n), u.ru_maxrss / 1024, ok ? "" : "  FAILED");
    std::fflush(stdout);
    std::exit(ok ? 0 : 1);
  }
}

std::set<std::string> All(const CQuestionnaire& q) {
  std::set<std::string> s;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) s.insert(q.GetQuestion(i).GetShortcut());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 1000);
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--folder=", 9) == 0) folder = argv[i] + 9;
    if (std::strncmp(argv[i], "--step=", 7) == 0) g_only = argv[i] + 7;
  }
  if (folder.empty()) folder = platform::files::CreateTempFolder("spssbench");
  g_self = platform::files::ProgramPath();
  g_folder = folder;
  auto q = invtest::MakeLoopSurvey(286);
  const std::string qes = folder + "/bench.qes", inv = folder + "/bench_inv.qes";
  if (g_only.empty()) {
    const auto start = Clock::now();
    CDBStructure db(qes), invQes(inv);
    if (!db.CreateDatabase(q->GetFileVersion()) || !db.DoSaveQuestionnaire(*q) || !db.VerifyResponseStructure(*q) ||
        !db.Open(false) || !invQes.CreateDatabase(q->GetFileVersion()) || !invQes.DoSaveQuestionnaire(*q)) {
      std::fprintf(stderr, "setup: %s\n", db.GetLastError().c_str());
      return 1;
    }
    CDBStructureInverted store(inv, 2);
    store.Open(false);
    std::mt19937 rng(29);
    std::vector<std::unique_ptr<CMasqueSaisie>> pool;
    for (int i = 0; i < 200; ++i) {
      pool.push_back(std::make_unique<CMasqueSaisie>(q.get()));
      invtest::FillRandom(*pool.back(), rng, i + 1);
    }
    for (long i = 0; i < n; ++i) {
      CMasqueSaisie a(*pool[static_cast<std::size_t>(i % 200)]), b(a);
      std::int32_t id = 0, id2 = 0;
      if (!db.WriteMasque(*q, a, id, 1, 1, true, false) || !store.WriteMasque(*q, b, id2, 1, 1, true, false)) {
        std::fprintf(stderr, "write: %s\n", db.GetLastError().c_str());
        return 1;
      }
    }
    if (!store.FlushPendingInterviews()) return 1;
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n,
                std::chrono::duration<double>(Clock::now() - start).count());
  }
  // The steps use the questionnaire as the file holds it (with its table numbers).
  CDBStructure::InstallQuestionnaireReader();
  q = std::make_unique<CQuestionnaire>();
  if (!q->Read(qes)) {
    std::fprintf(stderr, "cannot read %s\n", qes.c_str());
    return 1;
  }
  std::vector<std::int32_t> ids;
  for (long i = 1; i <= n; ++i) ids.push_back(static_cast<std::int32_t>(i));
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  const std::string sav = folder + "/bench.sav";
  Step("export from .qes", n, [&] {
    CToolsData source(q.get(), qes, 0);
    CSPSSTools tools;
    const bool ok = tools.ExportSav(sav, source, *q, All(*q), ids, o);
    if (!tools.GetMessages().empty())
      std::printf("  (%zu messages, first: %s)\n", tools.GetMessages().size(), tools.GetMessages()[0].c_str());
    return ok;
  });
  Step("export from inverted", n, [&] {
    CToolsData source(q.get(), inv, 0);
    source.SetSourceType(CToolsData::inverted);
    return CSPSSTools().ExportSav(folder + "/bench_inv.sav", source, *q, All(*q), ids, o);
  });
  Step("ImportSav", n, [&] { return CSPSSTools().ImportSav(sav, folder + "/back.qes", false, 1036); });
  Step("ImportSavInverted", n, [&] { return CSPSSTools().ImportSavInverted(sav, folder + "/back_inv.qes", false, 1036); });
  std::vector<std::int32_t> codes;
  q->GetQuestion(0).DonnerCodeModalites(codes, true);
  const std::string filter = "S = " + std::to_string(codes[1]) + " Or N > 0";
  // The same filter with a term the SQL does not take runs interview by interview.
  for (bool sql : {true, false})
    Step(sql ? "selection by SQL" : "selection per interview", n, [&] {
      CToolsData source(q.get(), qes, 0);
      CMergeSurvey engine;
      std::vector<std::int32_t> out;
      std::int32_t left = 0;
      const bool ok = engine.SelectInterviewsByCriteria(source, true, true, false, {}, false, {},
                                                        sql ? filter : "(" + filter + ") And 1 = 1", out, left);
      std::printf("  (%zu selected%s%s)\n", out.size(), engine.UsedSql() ? ", by SQL" : "",
                  ok ? "" : (": " + engine.GetLastError()).c_str());
      return ok && engine.UsedSql() == sql;
    });
  return 0;
}
