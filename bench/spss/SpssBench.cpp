// The SPSS interchange and the selection at size: N interviews of 300
// closed questions (a tenth of them multiples), written to a .qes and to an
// inverted store (not timed), then each timed step in a fresh process of its
// own (the program runs itself), so its peak memory is its own:
//   spss_bench --size=N [--folder=F]
// Steps: export from the .qes as the store wrote it, from a compacted copy
// of it and from the inverted store, PSPP making
// the same compressed labelled .sav from a CSV of its data (when pspp is
// installed), R's read.csv and haven's write_sav of the same CSV, ImportSav, ImportSavInverted, selection of "S = <code> Or
// Q2 = <code>" by SQL and per interview.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "ToolsBenchSurvey.h"
#include <sstream>

#include "platform/jet/Database.h"
#include "tools/app/BatchVerbs.h"
#include "tools/shell/BatchProcessor.h"
#include "platform/spssio/SpssIo.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

namespace {

using namespace nuvratools;

std::set<std::string> All(const CQuestionnaire& q) {
  std::set<std::string> s;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) s.insert(q.GetQuestion(i).GetShortcut());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const toolsbench::CBenchRun run(argc, argv, "spssbench");
  const long n = run.Size();
  const std::string& folder = run.Folder();
  auto q = toolsbench::MakeClosedSurvey();
  const std::string qes = folder + "/bench.qes", inv = folder + "/bench_inv.qes",
                    compacted = folder + "/bench_compacted.qes";
  if (run.Whole()) {
    const auto start = toolsbench::Clock::now();
    CDBStructure db(qes), invQes(inv);
    if (!toolsbench::CreateSurvey(db, *q) || !db.Open(false) ||
        !invQes.CreateDatabase(q->GetFileVersion()) || !invQes.DoSaveQuestionnaire(*q)) {
      std::fprintf(stderr, "setup: %s\n", db.GetLastError().c_str());
      return 1;
    }
    CDBStructureInverted store(inv, 2);
    store.Open(false);
    const auto pool = toolsbench::AnswerPool(*q, 29);
    for (long i = 0; i < n; ++i) {
      CMasqueSaisie a(*pool[static_cast<std::size_t>(i % 200)]), b(a);
      std::int32_t id = 0, id2 = 0;
      if (!db.WriteMasque(*q, a, id, 1, 1, true, false) ||
          !store.WriteMasque(*q, b, id2, 1, 1, true, false)) {
        std::fprintf(stderr, "write: %s\n", db.GetLastError().c_str());
        return 1;
      }
    }
    if (!store.FlushPendingInterviews()) return 1;
    std::printf("setup (not timed)      %8ld interviews  %8.2f s\n", n,
                toolsbench::SecondsSince(start));
  }
  if (run.Whole()) {
    // The same file once compacted, beside the file as the store wrote it.
    try {
      platform::jet::Database::Compact(qes, compacted);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "compaction: %s\n", e.what());
      return 1;
    }
  }
  q = toolsbench::ReadSurvey(qes);
  if (!q) return 1;
  const std::vector<std::int32_t> ids = toolsbench::Ids(n);
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  const std::string sav = folder + "/bench.sav";
  run.Step("export from .qes", [&] {
    CToolsData source(q.get(), qes, 0);
    CSPSSTools tools;
    const bool ok = tools.ExportSav(sav, source, *q, All(*q), ids, o);
    if (!tools.GetMessages().empty())
      std::printf("  (%zu messages, first: %s)\n", tools.GetMessages().size(),
                  tools.GetMessages()[0].c_str());
    return ok;
  });
  // Compacted, the interviews lie in the order they are read.
  run.Step("export from compacted", [&] {
    CToolsData source(q.get(), compacted, 0);
    return CSPSSTools().ExportSav(folder + "/bench_compacted.sav", source, *q, All(*q), ids, o);
  });
  // The batch verb as a script runs it: the survey opened, the interviews
  // selected, the sub-questionnaire and the export, on both files.
  for (const bool packed : {false, true})
    run.Step(packed ? "exportsav verb, compacted" : "exportsav verb", [&] {
      std::ostringstream messages;
      const auto outcome = nuvratools::RunBatchCommand(
          {"NuvraTools", packed ? compacted : qes, "exportsav", "completes", "incompletes",
           "datafile:" + folder + "/verb.sav"},
          nuvratools::StandardBatchOperations(), messages);
      if (outcome.exitCode != 0) std::printf("  (%s)\n", messages.str().c_str());
      return outcome.handled && outcome.exitCode == 0;
    });
  run.Step("export from inverted", [&] {
    CToolsData source(q.get(), inv, 0);
    source.SetSourceType(CToolsData::inverted);
    return CSPSSTools().ExportSav(folder + "/bench_inv.sav", source, *q, All(*q), ids, o);
  });
  // PSPP side by side: the export's data as CSV (not timed), then PSPP reads
  // it, takes the export's dictionary (labels, value labels, missing values)
  // and writes a compressed .sav.
  const bool pspp =
      std::system("command -v pspp >/dev/null 2>&1 && command -v pspp-convert >/dev/null 2>&1") ==
      0;
  const std::string csv = folder + "/bench.csv", sps = folder + "/bench.sps";
  if (pspp && run.Whole()) {
    if (std::system(("pspp-convert '" + sav + "' '" + csv + "'").c_str()) != 0) return 1;
    int h = 0, count = 0;
    if (spssio::spssOpenRead(sav, &h) != 0 || spssio::spssGetNumberofVariables(h, &count) != 0)
      return 1;
    std::ofstream out(sps);
    out << "GET DATA /TYPE=TXT /FILE='" << csv
        << "' /ARRANGEMENT=DELIMITED /DELCASE=LINE /FIRSTCASE=2 /DELIMITERS=\",\" /QUALIFIER='\"' "
           "/VARIABLES=";
    for (int v = 0; v < count; ++v) {
      std::string name;
      int type = 0;
      spssio::spssGetVarInfo(h, v, name, &type);
      int format = 0, decimals = 0, width = 0;
      spssio::spssGetVarPrintFormat(h, name, &format, &decimals, &width);
      const char* numeric = format == spssio::SPSS_FMT_DATE        ? " DATE11"
                            : format == spssio::SPSS_FMT_TIME      ? " TIME11"
                            : format == spssio::SPSS_FMT_DATE_TIME ? " DATETIME20"
                                                                   : " F12.2";
      out << "\n  " << name << (type == 0 ? std::string(numeric) : " A" + std::to_string(type));
    }
    out << ".\nAPPLY DICTIONARY FROM '" << sav << "'.\nSAVE OUTFILE='" << folder
        << "/pspp.sav' /COMPRESSED.\n";
    spssio::spssCloseRead(h);
  }
  if (pspp)
    run.Step("PSPP CSV to .sav", [&] {
      const bool ok = std::system(("pspp '" + sps + "' >/dev/null").c_str()) == 0;
      rusage u{};
      getrusage(RUSAGE_CHILDREN, &u);
      std::printf("  (pspp's own peak %ld MB)\n", u.ru_maxrss / 1024);
      return ok;
    });
  // R beside it: read.csv of the same CSV and haven's write_sav, its start included.
  const bool haven = pspp && std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") == 0;
  if (haven)
    run.Step("R read.csv + haven write_sav", [&] {
      return std::system(("Rscript -e \"suppressMessages(library(haven)); write_sav(read.csv('" + csv +
                          "'), '" + folder + "/r.sav')\" >/dev/null")
                             .c_str()) == 0;
    });
  run.Step("ImportSav",
           [&] { return CSPSSTools().ImportSav(sav, folder + "/back.qes", false, 1036); });
  run.Step("ImportSavInverted", [&] {
    return CSPSSTools().ImportSavInverted(sav, folder + "/back_inv.qes", false, 1036);
  });
  std::vector<std::int32_t> codes, second;
  q->GetQuestion(0).DonnerCodeModalites(codes, true);
  q->GetQuestion(1).DonnerCodeModalites(second, true);
  const std::string filter =
      "S = " + std::to_string(codes[1]) + " Or Q2 = " + std::to_string(second[0]);
  // The same filter with a term the SQL does not take runs interview by interview.
  for (bool sql : {true, false})
    run.Step(sql ? "selection by SQL" : "selection per interview", [&] {
      CToolsData source(q.get(), qes, 0);
      CSurveySelection selection;
      selection.filter = sql ? filter : "(" + filter + ") And 1 = 1";
      std::vector<std::int32_t> out;
      const bool ok = selection.Choose(source, out);
      std::printf("  (%zu selected%s%s)\n", out.size(), selection.UsedSql() ? ", by SQL" : "",
                  ok ? "" : (": " + selection.GetLastError()).c_str());
      return ok && selection.UsedSql() == sql;
    });
  return 0;
}
