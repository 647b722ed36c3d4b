// bench_portfolio --size=N: 50 cross tables (Q1..Q25 by Q26 and Q27, counts
// and column percentages) on N interviews of the large survey, in a
// portfolio of five chapters: computing them, saving, opening again with
// every table computed, the Word and the workbook exports, and a chart of
// 12 sets of 30 points drawn to PNG as the Word exports draw it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchSize.h"
#include "ZizuzozBenchSurvey.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/portfolio/DossierExport.h"
#include "analysis/portfolio/DossierFile.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/ChartPresentation.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"

using namespace zizuzoz;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

// RUSAGE_SELF leaves child processes out; the kilobytes Linux reports are rounded down to whole
// megabytes.
long PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

// Adds one line per response of the question, in the question's order; the dimension owns the new
// lines.
void AllLines(CTraitement::Dimension& d, CQuestionAna& q) {
  for (int i = 0; i < q.GetNbreModalite(); ++i) d.lines.push_back(std::make_unique<CLigne>(q.ResponseAt(i)));
}

// The question pointers set here are not owned, so the study must outlive the treatment. Dimension
// 0 holds the lines and dimension 1 the columns.
std::unique_ptr<CTraitement> Cross(CEtude& study, CQuestionAna& lines, CQuestionAna& columns) {
  auto d = std::make_unique<CTraitement>(&study);
  d->m_tableKind = 2;
  d->m_lineKind = 0;
  d->m_columnKind = 0;
  d->m_dims[0].question = &lines;
  d->m_dims[1].question = &columns;
  AllLines(d->m_dims[0], lines);
  AllLines(d->m_dims[1], columns);
  // Both calculations go into one treatment, so a single engine run covers them.
  for (std::int32_t code : {0, 2}) d->m_calculations.push_back(std::make_unique<CCalcul>("c", code, true));
  d->m_mergeOptions.m_mergeType = 0;
  d->m_title = lines.GetDisplayCaption() + " x " + columns.GetDisplayCaption();
  return d;
}

// The portfolio's chart of 12 sets (columns) of 30 points (lines) drawn as
// the Word exports' 600 x 400 PNG, `rounds` times; false without a display.
bool TimeChartPng(int rounds) {
  int argc = 1;
  // A writable array, because wxEntryStart takes char** and a string literal could not be passed
  // that way.
  char name[] = "bench_portfolio";
  char* argv[] = {name, nullptr};
  // Set before wxEntryStart, which then uses this instance instead of creating one.
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return false;
  constexpr int kPoints = 30, kSets = 12;
  CTableau table(nullptr, 1, 1, kPoints, kSets, 2);
  for (int r = 0; r < kPoints; ++r) {
    CLigne l("Point " + std::to_string(r + 1));
    table.SetLineHeader(0, r, &l);
    // Repeatable values from 1 to 97, so no cell is zero or negative: r = 3, c = 2 gives 133 % 97
    // + 1 = 37.
    for (int c = 0; c < kSets; ++c) table.SetValue(r, c, (r * 37 + c * 11) % 97 + 1);
  }
  for (int c = 0; c < kSets; ++c) {
    CLigne l("Set " + std::to_string(c + 1));
    table.SetColumnHeader(0, c, &l);
  }
  table.m_asChart = 1;
  table.m_title = "12 x 30";
  std::vector<std::uint8_t> png;
  std::string error;
  const auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i)
    if (!RenderTableChartPng(table, png, &error)) {
      std::fprintf(stderr, "chart: %s\n", error.c_str());
      break;
    }
  std::printf("chart 12 x 30 to PNG: %.1f ms a picture (%zu bytes)\n", Ms(t0) / rounds, png.size());
  wxEntryCleanup();
  return true;
}

// The pointers are borrowed: they hold only while the elements vector keeps its objects, so the
// result is built afresh for each call that needs it.
DossierRefs Refs(const DossierElements& elements) {
  DossierRefs out;
  for (const auto& e : elements) out.push_back(e.get());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 100000);
  const std::string dir = BenchFolder("nuv-bench-portfolio-");

  const std::string path = dir + "/large.qes";
  auto q = Survey();
  auto t0 = Clock::now();
  // The comma operator prints the message and then makes 1 the exit code; the other failures below
  // use the same form.
  if (!MakeFileInChild(path, *q, static_cast<int>(size)))
    return std::fprintf(stderr, "the survey was not written\n"), 1;
  std::printf("write %ld interviews: %.0f ms\n", size, Ms(t0));

  CLargeEtude study;
  study.m_databasePath = path;
  if (!study.Load()) return std::fprintf(stderr, "%s\n", study.GetErrorText().c_str()), 1;
  // Returns the first question with this code at level index 0, or null when there is none. The
  // level test passes over questions that share the code at another level.
  auto question = [&](int code) -> CQuestionAna* {
    for (int i = 0; i < study.GetQuestionCount(); ++i)
      if (study.GetQuestionAt(i)->GetCodeQuestion() == code && study.GetQuestionLevelIndex(*study.GetQuestionAt(i)) == 0)
        return study.GetQuestionAt(i);
    return nullptr;
  };
  DossierElements elements;
  t0 = Clock::now();
  for (int chapter = 0; chapter < 5; ++chapter) {
    // Each chapter element is followed by its ten tables, so the flat list ends with 55 elements.
    elements.push_back(std::make_unique<CElementDossier>("Chapter " + std::to_string(chapter + 1)));
    for (int k = 0; k < 10; ++k) {
      const int line = 1 + chapter * 5 + k / 2;
      CQuestionAna* lines = question(line);
      CQuestionAna* columns = question(26 + k % 2);
      if (!lines || !columns) return std::fprintf(stderr, "no question %d\n", line), 1;
      CMoteurTraitement engine(study);
      engine.Run(Cross(study, *lines, *columns));
      auto results = engine.TakeResults();
      // Checked before front() is dereferenced below, which an empty vector would not allow.
      if (results.empty()) return std::fprintf(stderr, "no table\n"), 1;
      elements.push_back(std::make_unique<CElementDossier>(*results.front()));
      // Puts the table one level below its chapter, whose own level is left at its default.
      elements.back()->m_level = 1;
    }
  }
  std::printf("compute 50 cross tables: %.0f ms\n", Ms(t0));

  const std::string dos = dir + "/p.dos";
  std::string error;
  t0 = Clock::now();
  if (!SavePortfolioFile(dos, Refs(elements), error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  std::printf("save: %.1f ms (%lld bytes)\n", Ms(t0), static_cast<long long>(platform::files::FileSize(dos)));

  // Opened on a study of its own, as a new session opens it: every question read once.
  CLargeEtude next;
  next.m_databasePath = path;
  if (!next.Load()) return 1;
  // Declared after next, so the elements loaded against that study are destroyed before it.
  DossierElements read;
  t0 = Clock::now();
  if (!LoadPortfolioFile(dos, &next, read, error)) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
  // Taken before the refresh, while t0 keeps running: the second figure printed below therefore
  // includes this reading time as well as the computing.
  const double parsed = Ms(t0);
  const std::vector<std::string> missing = RefreshElements(next, read);
  std::printf("open: read %.1f ms, every table computed %.0f ms (%zu not computed)\n", parsed, Ms(t0),
              missing.size());
  t0 = Clock::now();
  // The same study and elements a second time, so this figure can be set against the first
  // refresh, which started from a freshly loaded study.
  RefreshElements(next, read);
  std::printf("computed again, answers loaded: %.0f ms\n", Ms(t0));

  t0 = Clock::now();
  SMessage failure;
  // The exports work on the portfolio read back from the file and refreshed, not on the elements
  // computed at the start.
  if (!WritePortfolioRtf(dir + "/p.rtf", Refs(read), {}, failure))
    return std::fprintf(stderr, "%s\n", Tx(failure).c_str()), 1;
  std::printf("Word: %.0f ms (%lld bytes)\n", Ms(t0), static_cast<long long>(platform::files::FileSize(dir + "/p.rtf")));
  t0 = Clock::now();
  if (!WritePortfolioWorkbook(dir + "/p.xlsx", Refs(read), failure))
    return std::fprintf(stderr, "%s\n", Tx(failure).c_str()), 1;
  std::printf("workbook: %.0f ms (%lld bytes)\n", Ms(t0),
              static_cast<long long>(platform::files::FileSize(dir + "/p.xlsx")));
  // wxWidgets is started only inside this call, so everything above runs without a display; a
  // false result prints a line and the run still ends with 0.
  if (!TimeChartPng(20)) std::printf("chart 12 x 30 to PNG: no display, not drawn\n");
  // A high-water mark for the whole process, with both studies still alive, not the memory in use
  // at this point.
  std::printf("peak memory: %ld MB\n", PeakMb());
  platform::files::RemoveFolder(dir);
  return 0;
}
