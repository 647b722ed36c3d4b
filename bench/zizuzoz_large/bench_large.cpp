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
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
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
#include "analysis/study/Niveau.h"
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

// Being odd, it makes Median return the time of an actual run: v[7 / 2] is v[3], the fourth of
// seven sorted times.
constexpr int kRuns = 7;

// Elapsed milliseconds from a to now, with the fraction kept. The steady clock does not move when
// the system time is set.
double Ms(Clock::time_point a) {
  return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

// The resident peak since the last call (the kernel's high-water mark, reset
// after reading), printed under each step with what is resident at its end:
// the heap's and the database file's pages SQLite maps.
long g_largestPeak = 0;
// Kept apart from the largest peak because main sets the inversion's own peak beside R's memory at
// the very end.
long g_inversionPeak = 0;

// Reads this process's own status file, so a child's memory is not in the figures. Each value
// stays at -1 when its line is missing. The reading must come before the reset, which would
// otherwise wipe the peak about to be reported.
long StepPeak(const char* step) {
  long peak = -1, anonymous = -1, file = -1;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The offset is the label's length, 6 here and 8 below. atol skips the blanks and stops at the
    // unit, so "VmHWM:  204800 kB" gives 204800 / 1024 = 200 MB, rounded down.
    if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6) / 1024;
    if (line.rfind("RssAnon:", 0) == 0) anonymous = std::atol(line.c_str() + 8) / 1024;
    if (line.rfind("RssFile:", 0) == 0) file = std::atol(line.c_str() + 8) / 1024;
  }
  // Writing 5 sets the high-water mark back to what is resident now, so the next call reports only
  // its own step. The temporary stream is flushed and closed at the end of this statement.
  std::ofstream("/proc/self/clear_refs") << "5";
  std::printf("  peak memory of %s: %ld MB (at its end %ld MB anonymous, %ld MB of mapped files)\n", step,
              peak, anonymous, file);
  g_largestPeak = std::max(g_largestPeak, peak);
  return peak;
}

// The data folder's files, names and bytes, as one number to compare runs by
// (the stamp and the answers' mark, which carry the survey's dates, left out).
std::uint64_t FolderDigest(const std::string& folder, std::size_t& files) {
  // The digest depends on the order in which bytes are fed in, while a directory is listed in no
  // set order. The names are therefore gathered first and sorted before anything is hashed.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (path != datafolder::StampPath(folder) && path != datafolder::AnswersMarkPath(folder))
      names.push_back(path);
  }
  std::sort(names.begin(), names.end());
  // h runs on through all the names and contents. Its multiplication wraps modulo 2^64, which is
  // defined for unsigned integers, so equal input gives an equal digest.
  std::uint64_t h = 1469598103934665603ull;
  const auto add = [&h](const std::string& bytes) {
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
  };
  for (const std::string& name : names) {
    // Only the file's own name goes in, not its path, so two runs in differently named folders can
    // give the same digest.
    add(std::filesystem::path(name).filename().string());
    std::ifstream in(name, std::ios::binary);
    add(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  files = names.size();
  return h;
}

// What one call of Tables yields: flat and cross are times in milliseconds, the rest are figures.
// LoadedTables replaces the two times by medians and leaves the figures as the last run set them.
struct Counts {
  double flat = 0, cross = 0;
  // The figures, for the peer's to be checked against.
  std::vector<double> flatCounts;
  // base and total come from the flat count. pairs is the sum of all the cells of the cross-tab,
  // so it counts a respondent once for each mention.
  double base = 0, total = 0, pairs = 0;
};

// Takes its own copy, since it sorts. An even number of values gives the upper of the middle two,
// so {1, 2, 3, 4} gives v[2] = 3, and an empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A flat count of Q1 and a cross-tab Q2 x Q31 (all its mentions) with its chi-square.
bool Tables(CEtude& study, double& chi, Counts& t) {
  // The loader lives for this call only. What makes a later call on the same study faster must
  // therefore be held outside it.
  CLecteurDonnees loader(study);
  SMessage error;
  const CQuestionAna *a = nullptr, *b = nullptr, *c = nullptr;
  for (int i = 0; i < study.GetQuestionCount(); ++i) {
    const CQuestionAna* q = study.GetQuestionAt(i);
    if (q->GetShortcut() == "Q1") a = q;
    if (q->GetShortcut() == "Q2") b = q;
    if (q->GetShortcut() == "Q31") c = q;
  }
  // The comma operator prints the message and then yields false; the other error returns here work
  // the same way.
  if (!a || !b || !c) return std::fprintf(stderr, "questions missing\n"), false;
  // Every response shown, in its own line.
  auto shown = [](const CQuestionAna& q) {
    // An identity map: response i goes to line i, so none is merged or left out. The indexes are
    // 16-bit, which bounds the number of responses a question may have here.
    std::vector<std::int16_t> map(q.GetModalites().size());
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::int16_t>(i);
    return map;
  };
  const std::vector<std::int16_t> mapA = shown(*a), mapB = shown(*b), mapC = shown(*c);
  // The clock starts once the questions are found and the maps built, so only the counting is
  // timed.
  auto t0 = Clock::now();
  std::vector<double> counts;
  double base = 0, total = 0;
  if (!loader.CountResponses(*a, counts, base, total, mapA.data(), 0, -1, -1, error))
    return std::fprintf(stderr, "%s\n", Tx(error).c_str()), false;
  t.flat = Ms(t0);
  // One entry per response is kept, in response order. Numpy compares this whole vector with its
  // own, so any entry beyond the responses would make the two unequal. The time is taken before
  // this copy.
  t.flatCounts.assign(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(mapA.size()));
  t.base = base;
  t.total = total;
  t0 = Clock::now();
  std::vector<double> cells;
  double grand = 0;
  if (!loader.CrossCounts(*b, *c, cells, grand, mapB.data(), mapC.data(), 0, -1, -1, error))
    return std::fprintf(stderr, "%s\n", Tx(error).c_str()), false;
  const std::int32_t L = static_cast<std::int32_t>(b->GetModalites().size()),
                     C = static_cast<std::int32_t>(c->GetModalites().size());
  std::vector<double> figures;
  // CrossCounts gives the raw cells and this turns them into the figures the chi-square is
  // computed from. Both steps and the chi-square fall within the cross time.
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

// The chi-square of the cross-tab of two questions, every response shown.
bool CrossChiSquare(CEtude& study, const char* lineName, const char* columnName, double& chi) {
  // The same path as the cross part of Tables, for two questions chosen by name and without
  // timing. It prints nothing on failure; the caller reports it.
  const CQuestionAna *a = nullptr, *b = nullptr;
  for (int i = 0; i < study.GetQuestionCount(); ++i) {
    if (study.GetQuestionAt(i)->GetShortcut() == lineName) a = study.GetQuestionAt(i);
    if (study.GetQuestionAt(i)->GetShortcut() == columnName) b = study.GetQuestionAt(i);
  }
  if (!a || !b) return false;
  auto shown = [](const CQuestionAna& q) {
    std::vector<std::int16_t> map(q.GetModalites().size());
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::int16_t>(i);
    return map;
  };
  // The maps' sizes serve below as the numbers of lines and columns, which holds because each map
  // has one entry per response.
  const std::vector<std::int16_t> mapA = shown(*a), mapB = shown(*b);
  CLecteurDonnees loader(study);
  std::vector<double> cells, figures;
  double grand = 0, p = 0;
  SMessage error;
  if (!loader.CrossCounts(*a, *b, cells, grand, mapA.data(), mapB.data(), 0, -1, -1, error)) return false;
  const auto L = static_cast<std::int32_t>(mapA.size()), C = static_cast<std::int32_t>(mapB.size());
  loader.ComputeCrossCells(figures, cells, L, L, mapA.data(), -1, C, C, mapB.data(), -1);
  std::int32_t degrees = 0;
  ComputeChiSquare(figures, L, C, -1, -1, chi, degrees, p);
  return true;
}

// Once loaded: the median of `runs` runs of each.
bool LoadedTables(CEtude& study, double& chi, Counts& t, int runs) {
  // Each run goes through the whole of Tables and overwrites chi and t. The first failure ends the
  // series, leaving t with whatever that run had set.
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
  // The exchange goes through dir: a raw .bin file per question, their shapes in counts.txt, and
  // the script's answer in numpy.txt. The figures are compared before the caller prints any time.
  std::unique_ptr<CSourceReponses> source = study.CreateResponseSource(true);
  std::ofstream shapes(dir + "/counts.txt");
  std::int32_t rows = -1;
  for (const char* name : {"Q1", "Q2", "Q31"}) {
    const CQuestionAna* q = nullptr;
    for (int i = 0; i < study.GetQuestionCount(); ++i)
      if (study.GetQuestionAt(i)->GetShortcut() == name) q = study.GetQuestionAt(i);
    CMatriceReponses m(1);
    if (!q || !source->ReadClosedAtLevel(*q, 0, m)) return std::fprintf(stderr, "%s not read\n", name), false;
    // Overwritten for each question, so the script gets the row count of the last one. The three
    // matrices must therefore have the same number of rows.
    rows = m.GetRowCount();
    std::ofstream out(dir + "/" + name + ".bin", std::ios::binary);
    // The cells go out as bare 16-bit integers in the machine's byte order, with no header. 100000
    // rows of 3 columns make 2 * 100000 * 3 = 600000 bytes. Casting the first factor makes the
    // whole product 64-bit.
    out.write(reinterpret_cast<const char*>(m.GetCells()),
              static_cast<std::streamsize>(sizeof(std::int16_t)) * m.GetRowCount() * m.GetColumnCount());
    // One line per question: name, columns per row, number of responses. Without it the script
    // could not tell the shape of the raw file.
    shapes << name << ' ' << m.GetColumnCount() << ' ' << q->GetModalites().size() << '\n';
  }
  // Closed by hand because the script reads the file while this stream is still in scope; buffered
  // lines would be missing. Each .bin stream closes by itself at the end of its loop pass.
  shapes.close();
  const std::string output = dir + "/numpy.txt";
  const std::string command = "/usr/bin/python3 " NUV_BENCH_DIR "/numpy_counts.py " + dir + " " +
                              std::to_string(rows) + " " + std::to_string(runs) + " > " + output + " 2>&1";
  if (std::system(command.c_str()) != 0) return std::fprintf(stderr, "numpy did not run\n"), false;
  // The output is read by position: two words, the flat time, a word, the cross time, a word, the
  // counts up to the word "base", then four figures with a word between each two. The labels other
  // than "base" are skipped unchecked, so a change in the script's order must be made here too.
  std::ifstream in(output);
  std::string word, line;
  in >> word >> word >> flat >> word >> cross;
  std::vector<double> counts;
  in >> word;
  double base = 0, total = 0, pairs = 0, numpyChi = 0;
  while (in >> word && word != "base") counts.push_back(std::stod(word));
  in >> base >> word >> total >> word >> pairs >> word >> numpyChi;
  // A failed extraction leaves the stream failed, so this one test covers all the reads above.
  if (!in) return std::fprintf(stderr, "numpy's figures do not read\n"), false;
  // Counts are compared exactly, since whole numbers of this size are held exactly in a double.
  if (counts != ours.flatCounts || base != ours.base || total != ours.total)
    return std::fprintf(stderr, "numpy's flat count differs from Zizuzoz's\n"), false;
  // The chi-square adds up fractions, and another order of additions rounds differently, hence a
  // tolerance: relative above 1, absolute below. A chi-square of 500 may differ by 5e-7, one of
  // 0.2 by 1e-9.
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
  // Level 0 is the interviews' own, as in Tables, and -1 stands for a question not found, so one
  // test below 1 refuses both.
  const int level = q ? study.GetQuestionLevelIndex(*q) : -1;
  if (level < 1)
    return std::fprintf(stderr, "the loop's question is not at the loop's level\n"), false;
  std::vector<std::int16_t> map(q->GetModalites().size());
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::int16_t>(i);
  double times[2] = {0, 0};
  // The reference writes each time back into the array. Each pass has a new loader but the same
  // study, so the second pass finds the level's records already loaded.
  for (double& time : times) {
    CLecteurDonnees loader(study);
    SMessage error;
    std::vector<double> counts;
    double base = 0, total = 0;
    const auto t0 = Clock::now();
    if (!loader.CountResponses(*q, counts, base, total, map.data(), level, -1, -1, error))
      return std::fprintf(stderr, "%s\n", Tx(error).c_str()), false;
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
  // Stores its sub-populations in the survey file itself, so the file is changed from here on. It
  // then runs the same definition twice on the study.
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
  // Not checked here: main calls LoopCount on the same study first, and that fails when Q50 is not
  // at a level of 1 or more.
  const std::int32_t loopLevel = study.GetQuestionLevelIndex(*q50);
  std::vector<std::int32_t> subPopulations;
  {
    // The block destroys this database object before any table is timed.
    platform::jet::Database db = platform::jet::Database::Open(path);
    // The callback runs for each sub-population made. It saves it, then notes its code, and hands
    // back false with the error's text when the save fails. Q1 may have more than three responses:
    // all are saved, but only the first three codes are kept.
    const int made = CreateSubPopulationPerResponse(
        *q1, study, [&](CChampEtude& s, std::string& error) {
          if (SMessage failure; !SaveSubPopulation(db, s, failure)) return error = Tx(failure), false;
          if (subPopulations.size() < 3) subPopulations.push_back(s.m_code);
          return true;
        });
    // The operations below index entries 0 to 2 directly, so fewer than three must stop here.
    if (subPopulations.size() < 3)
      return std::fprintf(stderr, "%d sub-populations stored\n", made), false;
  }
  // Run takes ownership of the definition it is given, so each run needs a newly built one. The
  // codes and the level are captured by reference and stay the same for both.
  auto definition = [&] {
    auto d = std::make_unique<CTraitement>(&study);
    d->m_lineKind = 2;
    d->m_columnKind = 2;
    d->m_tableKind = 14;
    d->m_title = "Evolved";
    // Makes new response objects that carry only the code, rather than handing over the question's
    // own, which stay with the question.
    auto responses = [&](const CQuestionAna& q) {
      Responses out;
      for (const auto& m : q.GetModalites()) {
        auto r = std::make_unique<CModaliteAna>(&study);
        r->SetCode(m->GetCode());
        out.push_back(std::move(r));
      }
      return out;
    };
    // Q2 and Q3 both go in the line profile, so their responses follow one another as lines, with
    // the mentions of Q31 across. Slot 0 takes the lines and slot 1 the columns.
    CProfil lines, columns;
    lines.AddItem(q2, responses(*q2));
    lines.AddItem(q3, responses(*q3));
    columns.AddItem(q31, responses(*q31));
    d->SetProfile(lines, 0);
    d->SetProfile(columns, 1);
    auto list = std::make_unique<CListeCalculsEvolues>(&study);
    // Each pass adds 3 + 2 + 1 = 6 operations, so the two levels make the twelve. They differ
    // between passes only in their level index.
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
      // Type 0 with code 0 is the cross count and type 0 with code 2 the cross percentage; type 1
      // is the total.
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
    // A new engine each time, so what the second run is spared must be held by the study and not
    // by the engine.
    CMoteurTraitement engine(study);
    // Built before the clock starts: the time printed covers Run alone.
    auto d = definition();
    const auto t0 = Clock::now();
    if (engine.Run(std::move(d)) != 1 || engine.GetResultCount() != 1)
      return std::fprintf(stderr, "the evolved table was not computed\n"), false;
    time = Ms(t0);
    // A reference into the engine's result, which goes with the engine at the end of the pass. Its
    // sizes are therefore copied out to the variables the message prints.
    const CTableau& table = *engine.GetResult(0);
    rows = table.m_rows;
    columns = table.m_columns;
    // Reset on each pass, or the second would add its cells to the first's.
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

// The interviews Zizuzoz counts (the completed ones), a case each, with the
// answers of every response table through platform/spssio: an interview
// table's fields as "Q<question>_<position>" (open answers as texts), the
// loop table's as one variable per loop item, "Q<question>_<position>_<item>".
bool WriteSav(const std::string& qes, const std::string& sav) {
  using platform::jet::ColumnType;
  // Works in stages: read every table whole, declare the variables, commit the header, fetch the
  // handles, then walk the tables side by side and write one case per completed interview.
  platform::jet::Database db = platform::jet::Database::Open(qes, true);
  // The first two entries of fields are key columns, so the answer named names[i] is at fields[i +
  // 2] and read.columns[i + 2]. The code below relies on that offset throughout.
  struct Table {
    std::vector<std::string> names;  // one per answer field
    std::vector<platform::jet::ColumnRequest> fields;
    platform::jet::ColumnSet read;
    bool loop = false;
    std::vector<std::int32_t> items;  // the loop's items, ascending
  };
  std::vector<Table> tables;
  // Tables are numbered from 1 and the walk stops at the first number missing.
  for (int t = 1; db.TableExists(CTablesReponses::ResponseTableName(t)); ++t) {
    const platform::jet::TableDef def = db.GetTableDef(CTablesReponses::ResponseTableName(t));
    Table table;
    table.fields.push_back({"Cle1", ColumnType::Long, 0, 0});
    for (const auto& f : def.fields) table.loop = table.loop || f.name == "Cle2";
    // The second column is the loop item for a loop table and the completion flag for table 1. For
    // the others it repeats the key, just to keep the answers starting at column 2.
    table.fields.push_back({table.loop ? "Cle2" : t == 1 ? "Completed" : "Cle1", ColumnType::Long, 0, 0});
    for (const auto& f : def.fields) {
      // Answer fields are the ones with a semicolon in their name: "12;3" becomes "Q12_3". Keys
      // and other fields have none and are passed over.
      const auto semicolon = f.name.find(';');
      if (semicolon == std::string::npos) continue;
      table.names.push_back("Q" + f.name.substr(0, semicolon) + "_" + f.name.substr(semicolon + 1));
      table.fields.push_back({f.name,
                              f.type == platform::jet::FieldType::Text   ? ColumnType::Text
                              : f.type == platform::jet::FieldType::Long ? ColumnType::Long
                                                                         : ColumnType::Double,
                              0, 0});
    }
    // Read in primary key order, which the side-by-side walk below depends on: its cursors only
    // move forward.
    table.read = platform::jet::ReadColumns(db, CTablesReponses::ResponseTableName(t), "PrimaryKey", table.fields);
    if (table.loop) {
      // The set drops repeats and sorts, so items seen as 2, 1, 2, 3 become 1, 2, 3. Each item
      // then has a fixed place, found later by binary search.
      std::set<std::int32_t> items(table.read.columns[1].longs.begin(), table.read.columns[1].longs.end());
      table.items.assign(items.begin(), items.end());
    }
    tables.push_back(std::move(table));
  }
  if (tables.empty()) return false;
  int h = 0;
  if (spssio::spssOpenWrite(sav, &h) != spssio::SPSS_OK) return false;
  // Each table's variables, in order: one handle per field (and item).
  std::vector<std::vector<double>> handles(tables.size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const Table& table = tables[t];
    for (std::size_t i = 0; i < table.names.size(); ++i) {
      // The last argument of spssSetVarName is 0 for a numeric variable and the width for a text
      // one.
      const bool text = table.fields[i + 2].type == ColumnType::Text;
      if (!table.loop) {
        spssio::spssSetVarName(h, table.names[i], text ? 50 : 0);
        continue;
      }
      for (std::int32_t item : table.items)
        spssio::spssSetVarName(h, table.names[i] + "_" + std::to_string(item), text ? 50 : 0);
    }
  }
  // The header must be committed before handles are asked for or values set, and no variable can
  // be added after it.
  if (spssio::spssCommitHeader(h) != spssio::SPSS_OK) return spssio::spssAbandonWrite(h), false;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const Table& table = tables[t];
    for (std::size_t i = 0; i < table.names.size(); ++i) {
      const std::size_t n = table.loop ? table.items.size() : 1;
      for (std::size_t k = 0; k < n; ++k) {
        double handle = 0;
        spssio::spssGetVarHandle(
            h, table.loop ? table.names[i] + "_" + std::to_string(table.items[k]) : table.names[i], &handle);
        // Stored name by name, and within a name item by item, so the handle of name i and item k
        // is at i * n + k. With 3 items, name 1 and item 2 is at 1 * 3 + 2 = 5.
        handles[t].push_back(handle);
      }
    }
  }
  // A null is left unset, so the case has no answer for that variable. Numbers go out as doubles
  // whether the column was read as long or double.
  auto put = [&](const platform::jet::Column& c, std::size_t r, double handle) {
    if (c.null[r]) return;
    if (c.type == ColumnType::Text)
      spssio::spssSetValueChar(h, handle, c.texts[r]);
    else
      spssio::spssSetValueNumeric(h, handle, c.type == ColumnType::Long ? c.longs[r] : c.doubles[r]);
  };
  // The other tables' rows follow table 1's interviews in key order.
  std::vector<std::size_t> at(tables.size(), 0);
  const platform::jet::ColumnSet& first = tables[0].read;
  // A merge on the interview's key: table 1 leads and each other table keeps its own cursor in
  // `at`, so each table is gone through once.
  for (std::size_t r = 0; r < first.rows; ++r) {
    const std::int32_t id = first.columns[0].longs[r];
    const bool completed = first.columns[1].longs[r] != 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const Table& table = tables[t];
      std::size_t& row = at[t];
      // Table 1 has one row per interview, the row being visited. The other tables first skip rows
      // whose key is below this interview's.
      if (t == 0) row = r;
      while (t > 0 && row < table.read.rows && table.read.columns[0].longs[row] < id) ++row;
      // The cursor moves past this interview's rows even when it is not completed; only the
      // writing is skipped. An interview may have no row here, or several in a loop table. With
      // items 1, 2, 3, rows for items 1 and 3 fill places 0 and 2 and leave place 1 unset.
      for (; row < table.read.rows && table.read.columns[0].longs[row] == id; ++row) {
        if (completed) {
          // The search finds the item, since the list was built from this same column. For a table
          // without loop the place stays 0 and n is 1, so the handle's index is just i.
          std::size_t item = 0;
          if (table.loop)
            item = static_cast<std::size_t>(std::lower_bound(table.items.begin(), table.items.end(),
                                                             table.read.columns[1].longs[row]) -
                                            table.items.begin());
          const std::size_t n = table.loop ? table.items.size() : 1;
          for (std::size_t i = 0; i < table.names.size(); ++i)
            put(table.read.columns[i + 2], row, handles[t][i * n + item]);
        }
        if (t == 0) break;
      }
    }
    // Nothing was set for this interview, and committing would add an empty case.
    if (!completed) continue;
    if (spssio::spssCommitCaseRecord(h) != spssio::SPSS_OK) return spssio::spssAbandonWrite(h), false;
  }
  // Closing completes the file, so its result counts as much as the commits'.
  return spssio::spssCloseWrite(h) == spssio::SPSS_OK;
}

// R (haven) on the .sav: its read, then the cross-tab of the single Q2 by
// every mention of the multiple Q31 with Zizuzoz's margins (a line counts a
// respondent once, a column each mention) and its chi-square, timed around
// the call, and R's memory: its resident peak (the kernel's high-water mark)
// and what it holds once the file is read. False when R or haven cannot run.
bool RCross(const std::string& dir, const std::string& sav, bool noAnswerA, bool noAnswerB, double& chi,
            double& readMs, double& crossMs, double& peakMb, double& heldMb) {
  const std::string script = dir + "/cross.R", output = dir + "/cross.txt";
  // The expected cell is the line's respondents times the column's mentions over all respondents:
  // 40 of 100 in the line and 60 mentions give 24. Cells expecting 0 are left out, as they would
  // divide by 0. An interview without a mention gets -2 in the first column only, so it counts
  // once. The stream closes with the statement, before Rscript reads the file.
  std::ofstream(script)
      << "suppressMessages(library(haven))\n"
      << "t0 <- proc.time()[['elapsed']]\n"
      << "d <- read_sav('" << sav << "')\n"
      << "t1 <- proc.time()[['elapsed']]\n"
      // What R holds once the file is read, its garbage collected.
      << "invisible(gc())\n"
      << "held <- grep('^VmRSS:', readLines('/proc/self/status'), value = TRUE)\n"
      << "held <- as.numeric(gsub('[^0-9]', '', held)) / 1024\n"
      // Zizuzoz reads an interview without answer as its no-answer response (-2), when the question has one.
      << "cross <- function(a, m) {\n"
      << (noAnswerA ? "  a[is.na(a)] <- -2\n" : "")
      << (noAnswerB ? "  m[rowSums(!is.na(m)) == 0, 1] <- -2\n" : "")
      << "  ok <- !is.na(a) & rowSums(!is.na(m)) > 0\n"
      << "  lines <- sort(unique(a[ok])); columns <- sort(unique(as.vector(m[ok, ][!is.na(m[ok, ])])))\n"
      << "  counts <- matrix(0, length(lines), length(columns))\n"
      << "  for (j in seq_len(ncol(m))) {\n"
      << "    keep <- ok & !is.na(m[, j])\n"
      << "    counts <- counts + table(factor(a[keep], levels = lines), factor(m[keep, j], levels = columns))\n"
      << "  }\n"
      << "  e <- outer(as.vector(table(factor(a[ok], levels = lines))), colSums(counts)) / sum(ok)\n"
      << "  sum(((e - counts)^2 / e)[e > 0])\n"
      << "}\n"
      << "t2 <- proc.time()[['elapsed']]\n"
      << "chi <- cross(as.vector(d$Q2_1), cbind(as.vector(d$Q31_1), as.vector(d$Q31_2), as.vector(d$Q31_3)))\n"
      << "t3 <- proc.time()[['elapsed']]\n"
      << "hwm <- grep('^VmHWM:', readLines('/proc/self/status'), value = TRUE)\n"
      << "hwm <- as.numeric(gsub('[^0-9]', '', hwm)) / 1024\n"
      << "cat(sprintf('%.17g %.1f %.1f %.1f %.1f\\n', chi, 1000 * (t1 - t0), 1000 * (t3 - t2), hwm, held), file = '"
      << output << "')\n";
  // Any exit status other than 0 gives false, whether Rscript, haven or the script itself failed,
  // and the caller then does without R's figures.
  if (std::system(("Rscript '" + script + "' >/dev/null 2>&1").c_str()) != 0) return false;
  std::ifstream in(output);
  // True only when all five numbers were read, in the order the script's sprintf writes them.
  return static_cast<bool>(in >> chi >> readMs >> crossMs >> peakMb >> heldMb);
}

// The Pearson chi-square PSPP's CROSSTABS printed (its text output), or -1.
double PsppChiSquare(const std::string& dir) {
  // Reads the output file that each call of Pspp writes over, so it must be called after the
  // CROSSTABS run and before the next one.
  std::ifstream in(dir + "/out.txt");
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find("Pearson Chi-Square");
    if (at == std::string::npos) continue;
    // 18 is the length of the label searched for, so what remains is the row's cells. From "
    // |12.35|  6|" the blank first cell makes stod throw and is passed over, and the next gives
    // 12.35; the cells after it are not reached.
    std::istringstream rest(line.substr(at + 18));
    for (std::string cell; std::getline(rest, cell, '|');) {
      try {
        return std::stod(cell);
      } catch (...) {
        continue;  // the label's spaces
      }
    }
  }
  return -1;
}

// PSPP running `commands` after GET FILE of `sav`, timed whole (its start included).
double Pspp(const std::string& dir, const std::string& sav, const std::string& commands) {
  // Returns the milliseconds, or -1 when PSPP does not exit with 0, so a caller must test the sign
  // before using the time.
  const std::string syntax = dir + "/run.sps";
  {
    // The inner block closes the stream, so the whole syntax is on disk when PSPP opens it.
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
  // Every file of the run goes in this folder. It is removed on the last lines of main, so an
  // earlier return leaves the files in place.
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
  // The time is taken here, so it includes reading the questionnaire back as well as the writing.
  std::printf("write %ld interviews x 50 questions: %.0f ms\n", size, Ms(t0));
  StepPeak("the survey's writing");

  // The parts of a first read: the interviews' key map and one question's answers.
  {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    CTablesReponses tables(db);
    CQuestionAna question(nullptr, q->GetQuestion(0));
    // Filled by BuildKeyMap and then needed by ReadClosed, which fixes the order of the steps
    // below.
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
    // Called inside the block, so the key map and the matrix are still held when the resident
    // memory is read.
    StepPeak("the parts");
  }

  double chi = 0, again = 0, singles = 0, loadedCross = 0;
  bool noAnswer[4] = {false, false, false, false};  // Q1, Q2, Q3, Q31 have a no-answer response
  {
    // The scope ends this study before the next one opens, so nothing it loaded can serve the
    // timings with the data folder.
    CLargeEtude study;
    study.m_databasePath = path;
    // WriteSav keeps only completed interviews as well. The peers' figures can match only if both
    // sides count the same ones.
    study.m_completedOnly = true;
    t0 = Clock::now();
    if (!study.Load()) return std::fprintf(stderr, "%s\n", study.GetErrorText().c_str()), 1;
    std::printf("open: %.0f ms (%d interviews)\n", Ms(t0), study.GetInterviewCount());
    StepPeak("the opening");
    Counts first, loaded;
    // The order matters: the first call meets a study with nothing counted yet and gives the
    // "first" times, and the repeated runs then find the answers loaded.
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
    SMessage error;
    t0 = Clock::now();
    // As the invert dialog runs it: the levels the study holds loaded serve the run.
    std::vector<const KeyMap*> loadedLevels;
    // One entry per level, in level order, with a null for a level not loaded. The pointers lead
    // into the study, which must outlive the inversion.
    for (int l = 0; l < study.GetNiveauCount(); ++l)
      loadedLevels.push_back(study.GetNiveau(l).IsLoaded() ? &study.GetNiveau(l).GetKeys() : nullptr);
    // Writes the data folder beside the survey, which the second study is then opened with.
    if (!InvertDatabase(tables, datafolder::GetDataFolder(path), plan, error, {}, loadedLevels))
      return std::fprintf(stderr, "%s\n", Tx(error).c_str()), 1;
    std::printf("inversion: %.0f ms\n", Ms(t0));
    g_inversionPeak = StepPeak("the inversion");
    std::size_t files = 0;
    // Taken after the inversion's peak is read, so reading whole files into memory does not count
    // in it.
    const std::uint64_t digest = FolderDigest(datafolder::GetDataFolder(path), files);
    std::printf("data folder: %zu files, digest %016llx\n", files, static_cast<unsigned long long>(digest));
  }
  {
    CLargeEtude study;
    study.m_databasePath = path;
    study.m_completedOnly = true;
    t0 = Clock::now();
    if (!study.Load()) return std::fprintf(stderr, "%s\n", study.GetErrorText().c_str()), 1;
    std::printf("open with the data folder: %.0f ms\n", Ms(t0));
    StepPeak("the opening with the data folder");
    Counts first, loaded;
    // Compared exactly with the chi-square from the tables. A difference is flagged on the printed
    // line and does not end the run.
    double folderChi = 0;
    if (!Tables(study, folderChi, first) || !LoadedTables(study, again, loaded, kRuns)) return 1;
    std::printf("data folder, first: flat %.1f ms, cross with chi-square %.1f ms%s\n", first.flat,
                first.cross, folderChi == chi ? "" : " (A DIFFERENT CHI-SQUARE)");
    // `again` is by now the chi-square of the last loaded run from the data folder, the one that
    // belongs with the figures in `loaded`.
    double numpyFlat = 0, numpyCross = 0;
    if (!Numpy(study, dir, loaded, again, kRuns, numpyFlat, numpyCross)) return 1;
    // Copied out because `loaded` ends with this block, while the time is printed beside R's
    // further down.
    loadedCross = loaded.cross;
    std::printf(
        "data folder, loaded (median of %d): flat %.2f ms beside numpy bincount %.2f ms (%.2fx); "
        "cross with chi-square %.2f ms beside numpy %.2f ms (%.2fx); figures equal\n",
        kRuns, loaded.flat, numpyFlat, loaded.flat / numpyFlat, loaded.cross, numpyCross,
        loaded.cross / numpyCross);
    // Q2 and Q3 are single questions, so each fits in one variable and PSPP's plain CROSSTABS
    // gives a comparable chi-square.
    if (!CrossChiSquare(study, "Q2", "Q3", singles)) return std::fprintf(stderr, "Q2 x Q3 not computed\n"), 1;
    for (int i = 0; i < study.GetQuestionCount(); ++i) {
      const CQuestionAna& q = *study.GetQuestionAt(i);
      const char* names[] = {"Q1", "Q2", "Q3", "Q31"};
      // k is both the place in names and in noAnswer, so 0 to 3 stand for Q1, Q2, Q3 and Q31. The
      // peers' recoding below indexes by the same places.
      for (int k = 0; k < 4; ++k)
        if (q.GetShortcut() == names[k])
          for (const auto& m : q.GetModalites()) noAnswer[k] = noAnswer[k] || m->GetCode() == -2;
    }
    if (!LoopCount(study, "data folder")) return 1;
    StepPeak("the counts from the data folder, numpy's and the loop level's");
    if (!EvolvedTable(study, path)) return 1;
    StepPeak("the evolved table");
  }
  std::printf("peak memory of the above: %ld MB (the largest step's)\n", g_largestPeak);
  // The same answers as a .sav, and PSPP beside when it is installed.
  {
    const std::string sav = dir + "/large.sav";
    // The peers' input, written by a child process: its memory is no step of Zizuzoz's.
    t0 = Clock::now();
    // The child leaves by _exit, which runs no exit handlers and does not flush the stdio buffers
    // it shares a copy of. With a plain exit, output still buffered at the fork could be printed
    // twice.
    const pid_t writer = fork();
    if (writer == 0) _exit(WriteSav(path, sav) ? 0 : 1);
    int status = 0;
    // The order of the tests matters: status means something only once waitpid has returned the
    // child, and the exit code only if the child exited normally.
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return std::fprintf(stderr, "the .sav was not written\n"), 1;
    std::printf(".sav of the completed interviews written (by a child process): %.0f ms\n", Ms(t0));
    // The peers on the same interviews, their figures checked against Zizuzoz's first.
    if (std::system("command -v pspp >/dev/null 2>&1") == 0) {
      // EXECUTE makes PSPP pass over the data, so this time includes reading the cases.
      const double read = Pspp(dir, sav, "EXECUTE.");
      // An interview without answer has a missing value in the .sav, and CROSSTABS would leave it
      // out. Where the question has a no-answer response it is given that code, -2, so both sides
      // count the same interviews.
      std::string recode;
      for (int k : {1, 2})
        if (noAnswer[k]) recode += std::string("RECODE Q") + (k == 1 ? "2" : "3") + "_1 (SYSMIS=-2).\n";
      const double cross = Pspp(dir, sav, recode + "CROSSTABS /TABLES=Q2_1 BY Q3_1 /STATISTICS=CHISQ.");
      // Read before the next Pspp call replaces the output. The comparison allows half of the last
      // printed decimal: 12.3456 shows as 12.35, which is 0.0044 away and passes.
      const double psppChi = PsppChiSquare(dir);
      // PSPP prints the statistic to two decimals.
      if (cross < 0 || std::abs(psppChi - singles) > 0.005 + 1e-9 * singles)
        return std::fprintf(stderr, "PSPP's chi-square of Q2 x Q3 (%.4f) differs from Zizuzoz's (%.6f)\n", psppChi,
                            singles),
               1;
      const double nothing = Pspp(dir, sav, "");
      std::printf(
          "pspp, its start included: GET FILE alone %.0f ms, GET FILE + EXECUTE %.0f ms, "
          "GET FILE + CROSSTABS Q2 x Q3 with CHISQ %.0f ms (chi-square %.2f, Zizuzoz's %.4f)\n",
          nothing, read, cross, psppChi, singles);
    } else {
      std::printf("pspp: not installed\n");
    }
    double rChi = 0, rRead = 0, rCross = 0, rPeak = 0, rHeld = 0;
    // Places 1 and 3 are Q2 and Q31, the line and the columns of this cross-tab.
    if (RCross(dir, sav, noAnswer[1], noAnswer[3], rChi, rRead, rCross, rPeak, rHeld)) {
      if (std::abs(rChi - again) > 1e-9 * std::max(1.0, again))
        return std::fprintf(stderr, "R's chi-square of Q2 x Q31 (%.12g) differs from Zizuzoz's (%.12g)\n", rChi,
                            again),
               1;
      std::printf(
          "R (haven): read_sav %.0f ms; cross-tab Q2 x Q31 (all mentions) with chi-square %.0f ms beside Zizuzoz's "
          "%.2f ms once loaded; chi-square %.6g equal to Zizuzoz's\n",
          rRead, rCross, loadedCross, rChi);
      // The ratios divide by what R holds after reading, not by its peak: 300 MB against 200 MB
      // held shows as 1.50x.
      std::printf("R's memory on the same data: peak %.0f MB, holding it once read %.0f MB; Zizuzoz's inversion "
                  "%ld MB (%.2fx R's hold), largest step %ld MB (%.2fx)\n",
                  rPeak, rHeld, g_inversionPeak, g_inversionPeak / rHeld, g_largestPeak, g_largestPeak / rHeld);
    } else {
      std::printf("R with haven: not installed\n");
    }
  }

  platform::files::RemoveFolder(dir);
  return 0;
}
