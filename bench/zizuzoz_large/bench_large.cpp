// bench_zizuzoz_large --size=N: N interviews x 50 questions (30 closed single,
// 10 multiple of up to 3, 6 numeric, 4 open) opened as a study the way the
// program opens it; each step's time and the peak memory are printed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "ZizuzozBenchSurvey.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/DBSources.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/Inversion.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/tables/CalculEvolue.h"
#include "analysis/tables/Traitement.h"
#include "analysis/variables/SousPopulation.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Columns.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/spssio/SpssIo.h"
#include "platform/strings/StringTable.h"

using namespace zizuzoz;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;

double Ms(Clock::time_point a) {
  return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// The resident peak since the last call (the kernel's high-water mark, reset
// after reading), printed under each step.
long g_largestPeak = 0;

void StepPeak(const char* step) {
  long peak = -1;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6) / 1024;
  std::ofstream("/proc/self/clear_refs") << "5";
  std::printf("  peak memory of %s: %ld MB\n", step, peak);
  g_largestPeak = std::max(g_largestPeak, peak);
}

struct Counts {
  double flat = 0, cross = 0;
  // The figures, for the peer's to be checked against.
  std::vector<double> flatCounts;
  double base = 0, total = 0, pairs = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A flat count of Q1 and a cross-tab Q2 x Q31 (all its mentions) with its chi-square.
bool Tables(CEtude& study, double& chi, Counts& t) {
  CLecteurDonnees loader(study);
  std::string error;
  const CQuestionAna *a = nullptr, *b = nullptr, *c = nullptr;
  for (int i = 0; i < study.GetQuestionCount(); ++i) {
    const CQuestionAna* q = study.GetQuestionAt(i);
    if (q->GetShortcut() == "Q1") a = q;
    if (q->GetShortcut() == "Q2") b = q;
    if (q->GetShortcut() == "Q31") c = q;
  }
  if (!a || !b || !c) return std::fprintf(stderr, "questions missing\n"), false;
  // Every response shown, in its own line.
  auto shown = [](const CQuestionAna& q) {
    std::vector<std::int16_t> map(q.GetModalites().size());
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::int16_t>(i);
    return map;
  };
  const std::vector<std::int16_t> mapA = shown(*a), mapB = shown(*b), mapC = shown(*c);
  auto t0 = Clock::now();
  std::vector<double> counts;
  double base = 0, total = 0;
  if (!loader.CountResponses(*a, counts, base, total, mapA.data(), 0, -1, -1, error))
    return std::fprintf(stderr, "%s\n", error.c_str()), false;
  t.flat = Ms(t0);
  t.flatCounts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(mapA.size()));
  t.base = base;
  t.total = total;
  t0 = Clock::now();
  std::vector<double> cells;
  double grand = 0;
  if (!loader.CrossCounts(*b, *c, cells, grand, mapB.data(), mapC.data(), 0, -1, -1, error))
    return std::fprintf(stderr, "%s\n", error.c_str()), false;
  const std::int32_t L = static_cast<std::int32_t>(b->GetModalites().size()),
                     C = static_cast<std::int32_t>(c->GetModalites().size());
  std::vector<double> figures;
  loader.ComputeCrossCells(figures, cells, L, L, mapB.data(), -1, C, C, mapC.data(), -1);
  std::int32_t degrees = 0;
  double p = 0;
  ComputeChiSquare(figures, L, C, -1, -1, chi, degrees, p);
  t.cross = Ms(t0);
  t.pairs = 0;
  for (std::int32_t l = 0; l < L; ++l)
    for (std::int32_t c = 0; c < C; ++c) t.pairs += figures[static_cast<std::size_t>(c) + static_cast<std::size_t>(C) * l];
  return true;
}

// Once loaded: the median of `runs` runs of each.
bool LoadedTables(CEtude& study, double& chi, Counts& t, int runs) {
  std::vector<double> flat, cross;
  for (int i = 0; i < runs; ++i) {
    if (!Tables(study, chi, t)) return false;
    flat.push_back(t.flat);
    cross.push_back(t.cross);
  }
  t.flat = Median(flat);
  t.cross = Median(cross);
  return true;
}

// numpy on the same loaded answers (numpy_counts.py beside this file): its
// median times, after its figures are checked equal to Zizuzoz's. False when
// they differ or numpy cannot run.
bool Numpy(CEtude& study, const std::string& dir, const Counts& ours, double chi, int runs, double& flat,
           double& cross) {
  std::unique_ptr<CSourceReponses> source = study.CreateResponseSource(true);
  std::ofstream shapes(dir + "/counts.txt");
  std::int32_t rows = -1;
  for (const char* name : {"Q1", "Q2", "Q31"}) {
    const CQuestionAna* q = nullptr;
    for (int i = 0; i < study.GetQuestionCount(); ++i)
      if (study.GetQuestionAt(i)->GetShortcut() == name) q = study.GetQuestionAt(i);
    CMatriceReponses m(1);
    if (!q || !source->ReadClosedAtLevel(*q, 0, m)) return std::fprintf(stderr, "%s not read\n", name), false;
    rows = m.GetRowCount();
    std::ofstream out(dir + "/" + name + ".bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(m.GetCells()),
              static_cast<std::streamsize>(sizeof(std::int16_t)) * m.GetRowCount() * m.GetColumnCount());
    shapes << name << ' ' << m.GetColumnCount() << ' ' << q->GetModalites().size() << '\n';
  }
  shapes.close();
  const std::string output = dir + "/numpy.txt";
  const std::string command = "/usr/bin/python3 " NUV_BENCH_DIR "/numpy_counts.py " + dir + " " +
                              std::to_string(rows) + " " + std::to_string(runs) + " > " + output + " 2>&1";
  if (std::system(command.c_str()) != 0) return std::fprintf(stderr, "numpy did not run\n"), false;
  std::ifstream in(output);
  std::string word, line;
  in >> word >> word >> flat >> word >> cross;
  std::vector<double> counts;
  in >> word;
  double base = 0, total = 0, pairs = 0, numpyChi = 0;
  while (in >> word && word != "base") counts.push_back(std::stod(word));
  in >> base >> word >> total >> word >> pairs >> word >> numpyChi;
  if (!in) return std::fprintf(stderr, "numpy's figures do not read\n"), false;
  if (counts != ours.flatCounts || base != ours.base || total != ours.total)
    return std::fprintf(stderr, "numpy's flat count differs from Zizuzoz's\n"), false;
  if (pairs != ours.pairs || std::abs(numpyChi - chi) > 1e-9 * std::max(1.0, std::abs(chi)))
    return std::fprintf(stderr, "numpy's cross-tab differs from Zizuzoz's (chi-square %.12g against %.12g)\n",
                        numpyChi, chi),
           false;
  return true;
}

// A flat count of Q50 at the loop's level: the first (its records loaded too), then again.
bool LoopCount(CEtude& study, const char* from) {
  const CQuestionAna* q = nullptr;
  for (int i = 0; i < study.GetQuestionCount(); ++i)
    if (study.GetQuestionAt(i)->GetShortcut() == "Q50") q = study.GetQuestionAt(i);
  const int level = q ? study.GetQuestionLevelIndex(*q) : -1;
  if (level < 1)
    return std::fprintf(stderr, "the loop's question is not at the loop's level\n"), false;
  std::vector<std::int16_t> map(q->GetModalites().size());
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::int16_t>(i);
  double times[2] = {0, 0};
  for (double& time : times) {
    CLecteurDonnees loader(study);
    std::string error;
    std::vector<double> counts;
    double base = 0, total = 0;
    const auto t0 = Clock::now();
    if (!loader.CountResponses(*q, counts, base, total, map.data(), level, -1, -1, error))
      return std::fprintf(stderr, "%s\n", error.c_str()), false;
    time = Ms(t0);
  }
  std::printf("%s, loop level (%d records): flat count of Q50 first %.1f ms, loaded %.1f ms\n",
              from, study.GetNiveau(level).GetRecordCount(), times[0], times[1]);
  return true;
}

// The evolved table OK hands to the engine: Q2 and Q3 by Q31, twelve
// operations, at each of the two levels a cross count on each of three
// sub-populations (one per response of Q1, stored in the survey the way
// the Variables menu makes them), two cross percentages and a total. Timed
// from the definition to the computed table, first (levels and weights
// read) and again.
bool EvolvedTable(CEtude& study, const std::string& path) {
  CQuestionAna *q1 = nullptr, *q2 = nullptr, *q3 = nullptr, *q31 = nullptr, *q50 = nullptr;
  for (int i = 0; i < study.GetQuestionCount(); ++i) {
    CQuestionAna* q = study.GetQuestionAt(i);
    if (q->GetShortcut() == "Q1") q1 = q;
    if (q->GetShortcut() == "Q2") q2 = q;
    if (q->GetShortcut() == "Q3") q3 = q;
    if (q->GetShortcut() == "Q31") q31 = q;
    if (q->GetShortcut() == "Q50") q50 = q;
  }
  if (!q1 || !q2 || !q3 || !q31 || !q50) return std::fprintf(stderr, "questions missing\n"), false;
  const std::int32_t loopLevel = study.GetQuestionLevelIndex(*q50);
  std::vector<std::int32_t> subPopulations;
  {
    platform::jet::Database db = platform::jet::Database::Open(path);
    const int made = CreateSubPopulationPerResponse(
        *q1, study, [&](CChampEtude& s, std::string& error) {
          if (!SaveSubPopulation(db, s, error)) return false;
          if (subPopulations.size() < 3) subPopulations.push_back(s.m_code);
          return true;
        });
    if (subPopulations.size() < 3)
      return std::fprintf(stderr, "%d sub-populations stored\n", made), false;
  }
  auto definition = [&] {
    auto d = std::make_unique<CTraitement>(&study);
    d->m_lineKind = 2;
    d->m_columnKind = 2;
    d->m_tableKind = 14;
    d->m_title = "Evolved";
    auto responses = [&](const CQuestionAna& q) {
      Responses out;
      for (const auto& m : q.GetModalites()) {
        auto r = std::make_unique<CModaliteAna>(&study);
        r->SetCode(m->GetCode());
        out.push_back(std::move(r));
      }
      return out;
    };
    CProfil lines, columns;
    lines.AddItem(q2, responses(*q2));
    lines.AddItem(q3, responses(*q3));
    columns.AddItem(q31, responses(*q31));
    d->SetProfile(lines, 0);
    d->SetProfile(columns, 1);
    auto list = std::make_unique<CListeCalculsEvolues>(&study);
    for (const std::int32_t level : {0, loopLevel}) {
      auto add = [&](std::int16_t type, std::int32_t code, std::int32_t sub) {
        auto o = std::make_unique<CCalculEvolue>(&study);
        o->m_type = type;
        o->m_code = code;
        o->m_position = 2;
        o->m_subPopulationId = sub;
        o->m_levelIndex = level;
        o->m_caption = "op";
        list->Add(std::move(o));
      };
      for (const std::int32_t sub : subPopulations) add(0, 0, sub);
      add(0, 2, subPopulations[0]);
      add(0, 2, subPopulations[1]);
      add(1, 0, subPopulations[2]);
    }
    d->SetEvolvedCalculations(std::move(list));
    return d;
  };
  double times[2] = {0, 0};
  std::int32_t rows = 0, columns = 0, filled = 0;
  for (double& time : times) {
    CMoteurTraitement engine(study);
    auto d = definition();
    const auto t0 = Clock::now();
    if (engine.Run(std::move(d)) != 1 || engine.GetResultCount() != 1)
      return std::fprintf(stderr, "the evolved table was not computed\n"), false;
    time = Ms(t0);
    const CTableau& table = *engine.GetResult(0);
    rows = table.m_rows;
    columns = table.m_columns;
    filled = 0;
    for (std::int32_t r = 0; r < rows; ++r)
      for (std::int32_t c = 0; c < columns; ++c) filled += table.GetValue(r, c) != 0;
  }
  std::printf(
      "evolved table, 12 operations, 3 sub-populations, 2 levels (%d x %d cells, %d not 0): "
      "first %.1f ms, again %.1f ms\n",
      rows, columns, filled, times[0], times[1]);
  return true;
}

// The interview table's answers as a .sav, one variable per answer field
// ("Q<question>_<position>"; open answers as texts), through platform/spssio.
bool WriteSav(const std::string& qes, const std::string& sav) {
  platform::jet::Database db = platform::jet::Database::Open(qes, true);
  const platform::jet::TableDef def = db.GetTableDef(CTablesReponses::ResponseTableName(1));
  std::vector<platform::jet::ColumnRequest> fields;
  std::vector<std::string> names;
  for (const auto& f : def.fields) {
    const auto semicolon = f.name.find(';');
    if (semicolon == std::string::npos) continue;
    names.push_back("Q" + f.name.substr(0, semicolon) + "_" + f.name.substr(semicolon + 1));
    fields.push_back({f.name,
                      f.type == platform::jet::FieldType::Text ? platform::jet::ColumnType::Text
                      : f.type == platform::jet::FieldType::Long
                          ? platform::jet::ColumnType::Long
                          : platform::jet::ColumnType::Double,
                      0, 0});
  }
  const platform::jet::ColumnSet read =
      platform::jet::ReadColumns(db, CTablesReponses::ResponseTableName(1), "PrimaryKey", fields);
  int h = 0;
  if (spssio::spssOpenWrite(sav, &h) != spssio::SPSS_OK) return false;
  for (std::size_t i = 0; i < fields.size(); ++i)
    spssio::spssSetVarName(h, names[i], fields[i].type == platform::jet::ColumnType::Text ? 50 : 0);
  if (spssio::spssCommitHeader(h) != spssio::SPSS_OK) return spssio::spssAbandonWrite(h), false;
  std::vector<double> handles(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
    spssio::spssGetVarHandle(h, names[i], &handles[i]);
  for (std::size_t r = 0; r < read.rows; ++r) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const platform::jet::Column& c = read.columns[i];
      if (c.null[r]) continue;
      if (c.type == platform::jet::ColumnType::Text)
        spssio::spssSetValueChar(h, handles[i], c.texts[r]);
      else
        spssio::spssSetValueNumeric(
            h, handles[i], c.type == platform::jet::ColumnType::Long ? c.longs[r] : c.doubles[r]);
    }
    if (spssio::spssCommitCaseRecord(h) != spssio::SPSS_OK)
      return spssio::spssAbandonWrite(h), false;
  }
  return spssio::spssCloseWrite(h) == spssio::SPSS_OK;
}

// PSPP running `commands` after GET FILE of `sav`, timed whole (its start included).
double Pspp(const std::string& dir, const std::string& sav, const std::string& commands) {
  const std::string syntax = dir + "/run.sps";
  {
    std::ofstream out(syntax);
    out << "GET FILE='" << sav << "'.\n" << commands << "\n";
  }
  const auto t0 = Clock::now();
  const int rc = std::system(
      ("pspp -b -O format=txt -o " + dir + "/out.txt " + syntax + " >/dev/null 2>&1").c_str());
  return rc == 0 ? Ms(t0) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 100000);
  const std::string dir = BenchFolder("nuv-bench-large-");

  const std::string path = dir + "/large.qes";
  auto q = Survey();
  auto t0 = Clock::now();
  if (!MakeFileInChild(path, *q, static_cast<int>(size)))
    return std::fprintf(stderr, "the survey was not written\n"), 1;
  // The questionnaire as stored, with the response tables the writer gave it.
  q = std::make_unique<CQuestionnaire>();
  if (!q->ReadFromQesFormat(path))
    return std::fprintf(stderr, "the questionnaire does not read\n"), 1;
  std::printf("write %ld interviews x 50 questions: %.0f ms\n", size, Ms(t0));
  StepPeak("the survey's writing");

  // The parts of a first read: the interviews' key map and one question's answers.
  {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    CQuestionAna question(nullptr, q->GetQuestion(0));
    KeyMap keys;
    CMatriceReponses m;
    t0 = Clock::now();
    std::int32_t count = 0;
    if (!tables.CountKeys(1, true, count))
      return std::fprintf(stderr, "%s\n", tables.GetErrorText().c_str()), 1;
    const double counted = Ms(t0);
    t0 = Clock::now();
    if (!tables.BuildKeyMap(1, 0, true, keys)) return 1;
    const double mapped = Ms(t0);
    t0 = Clock::now();
    if (!tables.ReadClosed(question, 0, keys, m)) return 1;
    std::printf("parts: count %.1f ms, key map %.1f ms, one closed question %.1f ms\n", counted,
                mapped, Ms(t0));
    StepPeak("the parts");
  }

  double chi = 0, again = 0;
  {
    CLargeEtude study;
    study.m_databasePath = path;
    study.m_completedOnly = true;
    t0 = Clock::now();
    if (!study.Load()) return std::fprintf(stderr, "%s\n", study.m_errorText.c_str()), 1;
    std::printf("open: %.0f ms (%d interviews)\n", Ms(t0), study.GetInterviewCount());
    StepPeak("the opening");
    Counts first, loaded;
    if (!Tables(study, chi, first) || !LoadedTables(study, again, loaded, kRuns)) return 1;
    std::printf("tables, first: flat %.1f ms, cross with chi-square %.1f ms (chi-square %.6g)\n",
                first.flat, first.cross, chi);
    std::printf("tables, loaded (median of %d): flat %.2f ms, cross with chi-square %.2f ms\n", kRuns, loaded.flat,
                loaded.cross);
    StepPeak("the counts from the tables");

    if (!LoopCount(study, "tables")) return 1;
    StepPeak("the loop level's count");

    CDBReponses source(study, path, false);
    InvertPlan plan;
    if (!source.BuildInvertPlan(plan))
      return std::fprintf(stderr, "%s\n", source.GetErrorText().c_str()), 1;
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    std::string error;
    t0 = Clock::now();
    if (!InvertDatabase(tables, datafolder::GetDataFolder(path), plan, error))
      return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    std::printf("inversion: %.0f ms\n", Ms(t0));
    StepPeak("the inversion");
  }
  {
    CLargeEtude study;
    study.m_databasePath = path;
    study.m_completedOnly = true;
    t0 = Clock::now();
    if (!study.Load()) return std::fprintf(stderr, "%s\n", study.m_errorText.c_str()), 1;
    std::printf("open with the data folder: %.0f ms\n", Ms(t0));
    StepPeak("the opening with the data folder");
    Counts first, loaded;
    double folderChi = 0;
    if (!Tables(study, folderChi, first) || !LoadedTables(study, again, loaded, kRuns)) return 1;
    std::printf("data folder, first: flat %.1f ms, cross with chi-square %.1f ms%s\n", first.flat,
                first.cross, folderChi == chi ? "" : " (A DIFFERENT CHI-SQUARE)");
    double numpyFlat = 0, numpyCross = 0;
    if (!Numpy(study, dir, loaded, again, kRuns, numpyFlat, numpyCross)) return 1;
    std::printf(
        "data folder, loaded (median of %d): flat %.2f ms beside numpy bincount %.2f ms (%.2fx); "
        "cross with chi-square %.2f ms beside numpy %.2f ms (%.2fx); figures equal\n",
        kRuns, loaded.flat, numpyFlat, loaded.flat / numpyFlat, loaded.cross, numpyCross,
        loaded.cross / numpyCross);
    if (!LoopCount(study, "data folder")) return 1;
    StepPeak("the counts from the data folder, numpy's and the loop level's");
    if (!EvolvedTable(study, path)) return 1;
    StepPeak("the evolved table");
  }
  std::printf("peak memory of the above: %ld MB (the largest step's)\n", g_largestPeak);
  // The same answers as a .sav, and PSPP beside when it is installed.
  {
    const std::string sav = dir + "/large.sav";
    t0 = Clock::now();
    if (!WriteSav(path, sav)) return std::fprintf(stderr, "the .sav was not written\n"), 1;
    std::printf(".sav written: %.0f ms\n", Ms(t0));
    StepPeak("the .sav's writing");
    if (std::system("command -v pspp >/dev/null 2>&1") == 0) {
      const double read = Pspp(dir, sav, "EXECUTE.");
      const double cross = Pspp(dir, sav, "CROSSTABS /TABLES=Q2_1 BY Q31_1 /STATISTICS=CHISQ.");
      const double nothing = Pspp(dir, sav, "");
      std::printf(
          "pspp, its start included: GET FILE alone %.0f ms, GET FILE + EXECUTE %.0f ms, "
          "GET FILE + CROSSTABS with CHISQ %.0f ms\n",
          nothing, read, cross);
    } else {
      std::printf("pspp: not installed\n");
    }
  }

  platform::files::RemoveFolder(dir);
  return 0;
}
