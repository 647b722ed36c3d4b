// The Dimensions interchange at size: N interviews of a 300-question
// questionnaire with a loop holding a counter loop, written to a .qes (not
// timed), then each timed step in a fresh process of its own (the program
// runs itself), so its peak memory is its own:
//   dimensions_bench --size=N [--folder=F]
// Steps: the export, the import into the column-wise store, the import
// interview by interview (column slices: the source has over 150 flat columns).
// Measured at 100,000 (RelWithDebInfo, load 10-12 on 8 shared cores): export
// 240 s, peak 273 MB; column-wise import 38 s, 105 MB; interview import 354 s,
// 675 MB (blocks grow to 5000 interviews held in memory).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "BenchSize.h"
#include "InvertedFixture.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/datastore/ToolsData.h"
#include "tools/dimensions/DimensionsColumnImport.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/dimensions/DimensionsImport.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace nuvratools;
using namespace nuvratools::dimensions;

std::string g_self, g_folder, g_only;

void Step(const char* what, long n, const std::function<bool()>& run) {
  std::fflush(stdout);
  if (g_only.empty()) {
    const std::string cmd =
        "'" + g_self + "' --size=" + std::to_string(n) + " --folder='" + g_folder + "' --step='" + what + "'";
    if (std::system(cmd.c_str()) != 0) std::printf("%s: FAILED\n", what);
    return;
  }
  if (g_only != what) return;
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

void Last(const SDimensionsImportResult& r) {
  if (!r.messages.empty()) std::printf("  (%zu reports, last: %s)\n", r.messages.size(), r.messages.back().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 1000);
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--folder=", 9) == 0) folder = argv[i] + 9;
    if (std::strncmp(argv[i], "--step=", 7) == 0) g_only = argv[i] + 7;
  }
  if (folder.empty()) folder = platform::files::CreateTempFolder("dimbench");
  g_self = platform::files::ProgramPath();
  g_folder = folder;
  // 300 questions: the case-level ones, a loop of three items holding two
  // questions and a counter loop of two questions, another counter loop.
  auto q = invtest::MakeLoopSurvey(286);
  const std::string qes = folder + "/bench.qes", mdd = folder + "/bench.mdd";
  if (g_only.empty()) {
    const auto start = Clock::now();
    CDBStructure db(qes);
    if (!db.CreateDatabase(q->GetFileVersion()) || !db.DoSaveQuestionnaire(*q) || !db.VerifyResponseStructure(*q) ||
        !db.Open(false)) {
      std::fprintf(stderr, "setup: %s\n", db.GetLastError().c_str());
      return 1;
    }
    std::mt19937 rng(33);
    std::vector<std::unique_ptr<CMasqueSaisie>> pool;
    for (int i = 0; i < 200; ++i) {
      pool.push_back(std::make_unique<CMasqueSaisie>(q.get()));
      invtest::FillRandom(*pool.back(), rng, i + 1);
    }
    for (long i = 0; i < n; ++i) {
      CMasqueSaisie a(*pool[static_cast<std::size_t>(i % 200)]);
      std::int32_t id = 0;
      if (!db.WriteMasque(*q, a, id, 1, 1, true, false)) {
        std::fprintf(stderr, "write: %s\n", db.GetLastError().c_str());
        return 1;
      }
    }
    std::printf("setup (not timed)      %8ld interviews  %8.2f s  (%d questions)\n", n,
                std::chrono::duration<double>(Clock::now() - start).count(), q->GetNbreQuestion());
  }
  CDBStructure::InstallQuestionnaireReader();
  q = std::make_unique<CQuestionnaire>();
  if (!q->Read(qes)) {
    std::fprintf(stderr, "cannot read %s\n", qes.c_str());
    return 1;
  }
  Step("export", n, [&] {
    CToolsData source(q.get(), qes, 0);
    SDimensionsExportResult r;
    const bool ok = ExportDimensions(mdd, source, *q, true, r);
    std::printf("  (%d exported, %d errors)\n", r.exported, r.errors);
    return ok && r.exported == n && r.errors == 0;
  });
  SDimensionsImportArgs args;
  args.connection = ExportConnectionString(mdd);
  args.idVariable = "RespondentSerial";
  Step("import by columns", n, [&] {
    args.target = folder + "/columns.qes";
    SDimensionsImportResult r;
    const bool ok = ImportDimensionsColumns(args, r);
    Last(r);
    return ok;
  });
  Step("import by interviews", n, [&] {
    args.target = folder + "/interviews.qes";
    SDimensionsImportResult r;
    const bool ok = ImportDimensionsInterviews(args, r);
    Last(r);
    std::printf("  (%s reader)\n", r.rowReader ? "row" : "column-slice");
    return ok && r.imported == n;
  });
  return 0;
}
