// The fixed-length and delimited interchange at size: N interviews of the
// 300-question questionnaire with nested loops that bench/spss uses, written
// to a .qes (not timed), then each timed step in a fresh process of its own
// (the program runs itself), so its peak memory is its own:
//   interchange_bench --size=N [--folder=F]
// Steps: fixed-length export, fixed-length import, delimited export,
// delimited import into the survey, Triple-S XML export, Triple-S XML import
// into a new survey beside PSPP's DATA LIST FIXED and SAVE of its data file
// and the suite's .sav import of what PSPP saved, the SAS export (fixed-length data, guide and labels),
// the Word export of every interview to one document (text layout), a plain read of every interview and the stacked export of the first loop
// with every question inside it and the ten first outside loops.
#include <cstdio>
#include <cstdlib>

#include "ToolsBenchSurvey.h"
#include "authoring/settings/RTFExportOptions.h"
#include "nuvcmn/Liste.h"
#include "platform/profile/AppProfile.h"
#include "tools/app/InterviewRtf.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/Delimited.h"
#include "tools/datamap/SasExport.h"
#include "tools/datamap/StackedExport.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/IniFile.h"
#include "tools/spss/SPSSTools.h"
#include "tools/triples/TripleS.h"

namespace {

using namespace nuvratools;

bool MakeEmpty(const std::string& path, CQuestionnaire& q) {
  platform::files::RemoveFile(path);
  CDBStructure db(path);
  return toolsbench::CreateSurvey(db, q);
}

}  // namespace

int main(int argc, char** argv) {
  const toolsbench::CBenchRun run(argc, argv, "interchangebench");
  const long n = run.Size();
  const std::string& folder = run.Folder();
  const std::string qes = folder + "/bench.qes";
  // Settings of the benchmark's own, never the user's: its own folder, under
  // the program's name, which the settings need before they read or keep
  // anything (without it every option reads as its default).
  platform::files::CreateFolders(folder + "/profile");
  ::setenv("NUV_PROFILE_DIR", (folder + "/profile").c_str(), 1);
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTools");
  if (run.Whole()) {
    auto q = toolsbench::MakeSurvey();
    const auto start = toolsbench::Clock::now();
    CDBStructure db(qes);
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
  run.Step("fixed-length export", [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    map.Generate(o);
    return report(map.ExportFixedLength(source, fixed, false, o, ids, true));
  });
  run.Step("fixed-length import", [&] {
    const std::string into = folder + "/fixed_into.qes";
    if (!MakeEmpty(into, *q)) return false;
    CToolsData source(q.get(), into, 0);
    CDataMap map(q.get(), into, 0);
    map.LoadDefinition();
    map.Generate(o);
    return report(map.ImportFixedLength(source, fixed, o, true));
  });
  run.Step("delimited export", [&] {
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
  run.Step("delimited import", [&] {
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
  run.Step("triple-s export", [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    // The export takes the layout options from the settings: the
    // benchmark's own (the id column wide enough for N).
    CIniFile().SetDataMapOption(o);
    map.Generate(o);
    STripleSExport how;
    how.language = 1036;
    CTripleSTools tools;
    const bool ok = tools.Export(triples, source, *q, map, ids, how);
    if (!ok) std::printf("  (%s)\n", tools.GetLastError().c_str());
    return ok && report(tools.GetDataRun());
  });
  run.Step("triple-s import", [&] {
    CTripleSTools tools;
    const SDataMapRun r = tools.ImportXml(triples, folder + "/triples_into.qes", STripleSImport{});
    return report(r) && r.records == n;
  });
  // The peers of the Triple-S import: PSPP reading the same data file by the
  // XML's positions and saving it, then the suite's own .sav import of what
  // PSPP saved.
  const std::string pspp = folder + "/pspp.sav", sps = folder + "/read.sps";
  const bool havePspp = std::system("command -v pspp >/dev/null 2>&1") == 0;
  if (havePspp && run.Whole()) {
    const std::string make = "python3 '" + std::string(NUV_BENCH_SOURCE_DIR) + "/triples_pspp.py' '" + triples +
                             "' '" + folder + "/bench.asc' '" + pspp + "' > '" + sps + "'";
    if (std::system(make.c_str()) != 0) std::printf("PSPP syntax: FAILED\n");
  }
  if (havePspp) {
    run.Step("PSPP DATA LIST FIXED + SAVE", [&] {
      platform::files::RemoveFile(pspp);
      return std::system(("pspp '" + sps + "' >/dev/null").c_str()) == 0 && platform::files::FileExists(pspp);
    });
    run.Step("ImportSav of the PSPP .sav", [&] {
      return CSPSSTools().ImportSav(pspp, folder + "/sav_into.qes", false, 1036);
    });
  }
  run.Step("sas export", [&] {
    CToolsData source(q.get(), qes, 0);
    CDataMap map(q.get(), qes, 0);
    map.LoadDefinition();
    map.Generate(o);
    const SSasExportRun r = ExportSasFixed(map, source, SSasPaths::Beside(folder + "/sas.txt"), o);
    return r.guideWritten && r.labelsWritten && report(r.data);
  });
  run.Step("word export", [&] {
    CToolsData source(q.get(), qes, 0);
    SWordExport how;
    how.target = folder + "/interviews.rtf";
    const duvodi::CRTFExportOptions options;
    std::string error;
    const bool ok = ExportInterviewsToRtf(*q, source, ids, how, options, q->GetCurrentLanguage(), error);
    if (!ok) std::printf("  (%s)\n", error.c_str());
    return ok;
  });
  run.Step("read", [&] {
    CDBStructure db(qes);
    std::vector<std::int32_t> all;
    if (!db.Open(true) || !db.GetInterviewIds(all)) return false;
    for (const std::int32_t id : all) {
      CMasqueSaisie m(q.get());
      if (!db.ReadMasque(m, id, false)) return false;
    }
    return true;
  });
  run.Step("stacked export", [&] {
    SStackedDefinition def;
    for (int i = 0; i < q->GetNbreQuestion() && def.level < 0; ++i)
      if (q->GetQuestion(i).EstBoucle()) def.level = i;
    if (def.level < 0) return false;
    const int level = q->GetQuestion(def.level).GetLevel();
    for (int i = def.level + 1; i < q->GetNbreQuestion() && q->GetQuestion(i).GetLevel() > level; ++i)
      if (q->GetQuestion(i).EstQuestion()) def.selected.push_back(i);
    CListe loops;
    for (int i = 0, outside = 0; i < q->GetNbreQuestion() && outside < 10; ++i)
      if (q->GetQuestion(i).EstQuestion() && !q->IsQuestionInLoop(i, loops)) {
        def.selected.push_back(i);
        ++outside;
      }
    CToolsData source(q.get(), qes, 0);
    std::string error;
    const int r = RunStackedExport(source, folder + "/stacked.qes", def, error);
    if (r != 0) std::printf("  (%d: %s)\n", r, error.c_str());
    return r == 0;
  });
  return 0;
}
