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
#include <cstdio>

#include "ToolsBenchSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/dimensions/DimensionsColumnImport.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/dimensions/DimensionsImport.h"

namespace {

using namespace nuvratools;
using namespace nuvratools::dimensions;

void Last(const SDimensionsImportResult& r) {
  if (!r.messages.empty()) std::printf("  (%zu reports, last: %s)\n", r.messages.size(), r.messages.back().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const toolsbench::CBenchRun run(argc, argv, "dimbench");
  const long n = run.Size();
  const std::string& folder = run.Folder();
  auto q = toolsbench::MakeSurvey();
  const std::string qes = folder + "/bench.qes", mdd = folder + "/bench.mdd";
  if (run.Whole()) {
    const auto start = toolsbench::Clock::now();
    CDBStructure db(qes);
    if (!toolsbench::CreateSurvey(db, *q) || !db.Open(false)) {
      std::fprintf(stderr, "setup: %s\n", db.GetLastError().c_str());
      return 1;
    }
    if (!toolsbench::WriteInterviews(db, *q, toolsbench::AnswerPool(*q, 33), n)) return 1;
    std::printf("setup (not timed)      %8ld interviews  %8.2f s  (%d questions)\n", n, toolsbench::SecondsSince(start),
                q->GetNbreQuestion());
  }
  q = toolsbench::ReadSurvey(qes);
  if (!q) return 1;
  run.Step("export", [&] {
    CToolsData source(q.get(), qes, 0);
    SDimensionsExportResult r;
    const bool ok = ExportDimensions(mdd, source, *q, true, r);
    std::printf("  (%d exported, %d errors)\n", r.exported, r.errors);
    return ok && r.exported == n && r.errors == 0;
  });
  SDimensionsImportArgs args;
  args.connection = ExportConnectionString(mdd);
  args.idVariable = "RespondentSerial";
  run.Step("import by columns", [&] {
    args.target = folder + "/columns.qes";
    SDimensionsImportResult r;
    const bool ok = ImportDimensionsColumns(args, r);
    Last(r);
    return ok;
  });
  run.Step("import by interviews", [&] {
    args.target = folder + "/interviews.qes";
    SDimensionsImportResult r;
    const bool ok = ImportDimensionsInterviews(args, r);
    Last(r);
    std::printf("  (%s reader)\n", r.rowReader ? "row" : "column-slice");
    return ok && r.imported == n;
  });
  return 0;
}
