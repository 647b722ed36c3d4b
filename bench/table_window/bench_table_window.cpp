// The table window's layout and the Word export of a table of --size=N lines
// (5,000 by default) by 40 columns of percentages, two header levels a side.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "BenchSize.h"
#include "analysis/output/RtfFile.h"
#include "analysis/study/Ligne.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableLayout.h"
#include "platform/files/Files.h"
#include "platform/ui/TextMeasurer.h"

namespace {

// Times the layout and pagination of a synthetic table, and its export to an RTF file, whole or in
// pieces. MakeTable builds the table from g_size before the timed loop starts, so its cost stays
// out of the results. The two export benchmarks share WriteRtf and differ only in the limits they
// pass.
long g_size = 5000;
constexpr int kColumns = 40;

std::unique_ptr<zizuzoz::CTableau> MakeTable() {
  const int rows = static_cast<int>(g_size);
  auto t = std::make_unique<zizuzoz::CTableau>(nullptr, 2, 2, rows, kColumns, 2);
  t->m_presentation = zizuzoz::CPresentationTableau(zizuzoz::CPresentationTableau::NoDefaults{});
  for (int r = 0; r < rows; ++r) {
    // Braces are RTF syntax and é lies outside ASCII, so these captions cannot go into the file as
    // they stand.
    zizuzoz::CLigne line("Answer {" + std::to_string(r) + "} café");
    t->SetLineHeader(1, r, &line);
    if (r % 20 == 0) {
      zizuzoz::CLigne group("Group " + std::to_string(r / 20));
      t->SetLineHeader(0, r, &group);
    }
    for (int c = 0; c < kColumns; ++c) {
      // Percentages from 0.0 to 99.9 with one decimal: r = 40, c = 2 gives 1274, then 274, then
      // 27.4.
      t->SetValue(r, c, (r * 31 + c * 17) % 1000 / 10.0);
      t->SetCellCode(r, c, 1);
    }
  }
  for (int c = 0; c < kColumns; ++c) {
    zizuzoz::CLigne column("Column " + std::to_string(c));
    t->SetColumnHeader(1, c, &column);
    if (c % 5 == 0) {
      zizuzoz::CLigne group("Brand " + std::to_string(c / 5));
      t->SetColumnHeader(0, c, &group);
      // The 2 skips the line-header columns, and 4 is one less than the five columns of a group.
      // For c = 35 the group starts at 37 and ends at 41, the last column.
      t->m_columnSpans->Set(0, 2 + c, 4);
    }
  }
  zizuzoz::CFusion::MergeCorner(*t->m_rowSpans, *t->m_columnSpans, 2, 2);
  return t;
}

void BM_Layout(benchmark::State& state) {
  auto t = MakeTable();
  platform::ui::CFixedTextMeasurer measurer;
  for (auto _ : state) {
    // A new layout per iteration, so that no pass starts from the cells of the one before.
    zizuzoz::CTableLayout layout;
    layout.Build(*t, measurer, 1600, false);
    layout.Paginate(3508);
    benchmark::DoNotOptimize(layout.cells.data());
  }
  state.counters["cells"] = static_cast<double>(g_size) * kColumns;
}

void WriteRtf(benchmark::State& state, zizuzoz::CPieceLimits limits) {
  auto t = MakeTable();
  // The process id keeps two simultaneous runs from writing to the same file.
  const std::string path = platform::files::TempFolder() + "bench_table_window_" +
                           std::to_string(getpid()) + ".rtf";
  for (auto _ : state) {
    zizuzoz::CRtfFile rtf(path);
    if (!rtf.Open()) {
      state.SkipWithError("cannot write");
      break;
    }
    zizuzoz::CPoliceAna normal;
    // Defined before the header is written, because RTF keeps its style sheet in the header.
    rtf.DefineStyle("Normal", normal);
    rtf.WriteHeader(false);
    rtf.WriteTable(*t, "", "", limits);
    rtf.Close();
  }
  // Size of the file left by the last iteration; it must be read before the removal below.
  state.counters["bytes"] = static_cast<double>(platform::files::FileSize(path));
  platform::files::RemoveFile(path);
}

void BM_WriteRtfWhole(benchmark::State& state) { WriteRtf(state, {}); }
void BM_WriteRtfPieces(benchmark::State& state) { WriteRtf(state, {32, 10}); }

BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtfWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtfPieces)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
