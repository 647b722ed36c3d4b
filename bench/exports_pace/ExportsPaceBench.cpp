// The Triple-S XML and fixed-length exports at size, beside the .sav export
// of the same survey and R's haven reading that .sav and writing the same
// fixed-width lines:
//   exports_pace_bench --size=N [--questions=Q] [--folder=F] [--step=S]
// The whole run writes N interviews of Q closed questions (300 by default)
// to a .qes (not timed), then runs each step in a fresh process of its own,
// so its peak memory is its own. With --folder of an earlier run and
// --step, one step alone runs (for an outside timer).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "ToolsBenchSurvey.h"
#include "tools/datamap/DataMap.h"
#include "platform/profile/AppProfile.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/IniFile.h"
#include "tools/spss/SPSSTools.h"
#include "tools/triples/TripleS.h"

namespace {

using namespace nuvratools;

int Questions(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i]; ++i)
    if (std::strncmp(argv[i], "--questions=", 12) == 0) return std::max(1, std::atoi(argv[i] + 12));
  return 300;
}

}  // namespace

int main(int argc, char** argv) {
  const int questions = Questions(argc, argv);
  const toolsbench::CBenchRun run(argc, argv, "exportspace");
  const long n = run.Size();
  const std::string& folder = run.Folder();
  const std::string qes = folder + "/bench.qes";
  // The settings the Triple-S export reads are the run's own.
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTools");
  if (run.Whole()) {
    auto q = toolsbench::MakeClosedSurvey(questions);
    const auto start = toolsbench::Clock::now();
    CDBStructure db(qes);
    platform::files::RemoveFile(qes);
    if (!toolsbench::CreateSurvey(db, *q) || !db.Open(false)) {
      std::fprintf(stderr, "setup: %s\n", db.GetLastError().c_str());
      return 1;
    }
    if (!toolsbench::WriteInterviews(db, *q, toolsbench::AnswerPool(*q, 29), n)) return 1;
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n, toolsbench::SecondsSince(start));
  }
  auto q = toolsbench::ReadSurvey(qes);
  if (!q) return 1;
  q->PreparerSaisie();
  const std::vector<std::int32_t> ids = toolsbench::Ids(n);
  const std::string sav = folder + "/bench.sav";
  run.Step("sav export", [&] {
    std::set<std::string> all;
    for (int i = 0; i < q->GetNbreQuestion(); ++i) all.insert(q->GetQuestion(i).GetShortcut());
    SSavExportOptions o;
    o.language = 1036;
    o.silent = true;
    CToolsData source(q.get(), qes, 0);
    return CSPSSTools().ExportSav(sav, source, *q, all, ids, o);
  });
  CDataMapOption o;
  o.isOpen = true;
  o.openSize = 30;
  o.idSize = 7;
  o.numericInEnglish = true;
  if (run.Whole()) CIniFile().SetDataMapOption(o);
  run.Step("triple-s export", [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    map.Generate(o);
    STripleSExport how;
    how.language = 1036;
    CTripleSTools tools;
    const bool ok = tools.Export(folder + "/bench.xml", source, *q, map, ids, how);
    if (!ok) std::printf("  (%s)\n", tools.GetLastError().c_str());
    return ok && tools.GetDataRun().errors == 0;
  });
  run.Step("fixed-length export", [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    map.Generate(o);
    const SDataMapRun r = map.ExportFixedLength(source, folder + "/bench.txt", false, o, ids, true);
    if (r.errors) std::printf("  (%d errors, first: %s)\n", r.errors, r.error.c_str());
    return r.ok && r.errors == 0;
  });
  // R beside them: the .sav read by haven, each column right-justified in its
  // widest value's width (a blank for a missing one), the lines written.
  run.Step("R sav to fixed", [&] {
    const std::string script = folder + "/fixed.R";
    if (std::FILE* f = std::fopen(script.c_str(), "w")) {
      std::fprintf(f,
                   "d <- haven::read_sav('%s')\n"
                   "cols <- lapply(d, function(x) { x <- as.numeric(x); t <- ifelse(is.na(x), '', format(x, trim = TRUE));"
                   " formatC(t, width = max(1, nchar(t))) })\n"
                   "writeLines(do.call(paste0, cols), '%s/r.txt')\n",
                   sav.c_str(), folder.c_str());
      std::fclose(f);
    }
    return std::system(("Rscript '" + script + "' >/dev/null").c_str()) == 0;
  });
  return 0;
}
