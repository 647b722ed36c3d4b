// The chart's layout and its SVG for 12 sets of --size=N points (30 by
// default, the largest table a chart usually shows), in each kind.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSize.h"
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartSvg.h"
#include "platform/ui/TextMeasurer.h"

namespace {

long g_size = 30;
constexpr int kSets = 12;

struct CBenchChart {
  CBenchChart() : data(kSets, static_cast<int>(g_size)) {
    const int points = static_cast<int>(g_size);
    std::vector<std::string> sets, labels;
    for (int s = 0; s < kSets; ++s) {
      data.SetLastPoint(s, points - 1);
      data.SetDisplay(s, true);
      for (int p = 0; p < points; ++p) data.SetYElement(s, p, (s * 37 + p * 11) % 200 - 40);
      sets.push_back("Column " + std::to_string(s));
    }
    for (int p = 0; p < points; ++p) labels.push_back("Line " + std::to_string(p));
    chart.SetData(&data);
    chart.SetStrings(platform::chart::kPropSetLabels, sets);
    chart.SetStrings(platform::chart::kPropPointLabels, labels);
    chart.SetStrings(platform::chart::kPropHeaderStrings, std::vector<std::string>{"Title"});
  }
  platform::chart::CChartData data;
  platform::chart::CChart2D chart;
};

void BM_LayoutAndSvg(benchmark::State& state) {
  CBenchChart c;
  c.chart.SetValue(platform::chart::kPropType, state.range(0));
  platform::ui::CFixedTextMeasurer measurer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string svg = platform::chart::WriteSvg(c.chart.Layout(600, 400, measurer));
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_LayoutAndSvg)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
