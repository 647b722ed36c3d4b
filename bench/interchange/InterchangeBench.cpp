// The fixed-length and delimited interchange at size: N interviews of the
// 300-question questionnaire with nested loops that bench/spss uses, written
// to a .qes (not timed), then each timed step in a fresh process of its own
// (the program runs itself), so its peak memory is its own:
//   interchange_bench --size=N [--folder=F]
// Steps: fixed-length export, fixed-length import, delimited export,
// delimited import into the survey, Triple-S XML export, Triple-S XML import
// into a new survey.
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
#include "tools/datamap/DataMap.h"
#include "tools/datamap/Delimited.h"
#include "tools/datastore/ToolsData.h"
#include "tools/triples/TripleS.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace nuvratools;

std::string g_self, g_folder, g_only;

void Step(const char* what, long n, const std::function<bool()>& run) {
  std::fflush(stdout);
  if (g_only.empty()) {
    const std::string cmd = "'" + g_self + "' --size=" + std::to_string(n) + " --folder='" + g_folder + "' --step='" + what + "'";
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

bool MakeEmpty(const std::string& path, CQuestionnaire& q) {
  platform::files::RemoveFile(path);
  CDBStructure db(path);
  return db.CreateDatabase(q.GetFileVersion()) && db.DoSaveQuestionnaire(q) && db.VerifyResponseStructure(q);
}

}  // namespace

int main(int argc, char** argv) {
  const long n = nuvbench::TakeSize(argc, argv, 1000);
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--folder=", 9) == 0) folder = argv[i] + 9;
    if (std::strncmp(argv[i], "--step=", 7) == 0) g_only = argv[i] + 7;
  }
  if (folder.empty()) folder = platform::files::CreateTempFolder("interchangebench");
  g_self = platform::files::ProgramPath();
  g_folder = folder;
  const std::string qes = folder + "/bench.qes";
  if (g_only.empty()) {
    auto q = invtest::MakeLoopSurvey(286);
    const auto start = Clock::now();
    CDBStructure db(qes);
    if (!db.CreateDatabase(q->GetFileVersion()) || !db.DoSaveQuestionnaire(*q) || !db.VerifyResponseStructure(*q) ||
        !db.Open(false)) {
      std::fprintf(stderr, "setup: %s\n", db.GetLastError().c_str());
      return 1;
    }
    std::mt19937 rng(29);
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
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n,
                std::chrono::duration<double>(Clock::now() - start).count());
  }
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  if (!q->Read(qes)) {
    std::fprintf(stderr, "cannot read %s\n", qes.c_str());
    return 1;
  }
  q->PreparerSaisie();
  std::vector<std::int32_t> ids;
  for (long i = 1; i <= n; ++i) ids.push_back(static_cast<std::int32_t>(i));
  CDataMapOption o;
  o.isOpen = true;
  o.openSize = 30;
  o.idSize = 7;  // room for the sequence numbers of every interview
  o.numericInEnglish = true;
  const std::string fixed = folder + "/bench.txt", delimited = folder + "/bench.csv";
  auto report = [](const SDataMapRun& r) {
    if (r.errors) std::printf("  (%d errors, first: %s)\n", r.errors, r.error.c_str());
    return r.ok;
  };
  Step("fixed-length export", n, [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    map.Generate(o);
    return report(map.ExportFixedLength(source, fixed, false, o, ids, true));
  });
  Step("fixed-length import", n, [&] {
    const std::string into = folder + "/fixed_into.qes";
    if (!MakeEmpty(into, *q)) return false;
    CToolsData source(q.get(), into, 0);
    CDataMap map(q.get(), into, 0);
    map.LoadDefinition();
    map.Generate(o);
    return report(map.ImportFixedLength(source, fixed, o, true));
  });
  Step("delimited export", n, [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    std::vector<int> all;
    for (int i = 0; i < q->GetNbreQuestion(); ++i) all.push_back(i);
    const int cells = PrepareDelimitedMap(map, *q, all, false);
    SDelimitedExportSettings s;
    s.target = delimited;
    s.ids = ids;
    s.language = 1036;
    s.silent = true;
    s.semiOpen = false;
    std::string why;
    const std::int16_t r = ExportDelimitedAscii(source, map, *q, cells, s, &why);
    if (r != 0) std::printf("  (%d: %s)\n", r, why.c_str());
    return r == 0;
  });
  Step("delimited import", n, [&] {
    const std::string into = folder + "/delimited_into.qes";
    if (!MakeEmpty(into, *q)) return false;
    CToolsData source(q.get(), into, 0);
    SDelimitedImportSettings s;
    s.source = delimited;
    s.questionSeparator = "{TAB}";
    s.multipleSeparator = ",";
    s.closedRule = 0;
    s.silent = true;
    const SDelimitedImportResult r = ImportDelimitedIntoSurvey(source, s);
    if (r.errors) std::printf("  (%d errors, see %s)\n", r.errors, r.reportPath.c_str());
    return r.ok && r.interviews == n;
  });
  const std::string triples = folder + "/bench.xml";
  Step("triple-s export", n, [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    map.Generate(o);
    STripleSExport how;
    how.language = 1036;
    CTripleSTools tools;
    const bool ok = tools.Export(triples, source, *q, map, ids, how);
    if (!ok) std::printf("  (%s)\n", tools.GetLastError().c_str());
    return ok && report(tools.GetDataRun());
  });
  Step("triple-s import", n, [&] {
    CTripleSTools tools;
    const SDataMapRun r = tools.ImportXml(triples, folder + "/triples_into.qes", STripleSImport{});
    return report(r) && r.records == n;
  });
  return 0;
}
