// A factorial map of --size=N line points (100,000 by default): colours and
// sizes by a coordinate, the whole drawing into a bitmap, and one hover
// test; and the significant cross-tabs screening of 30 x 30 closed questions
// of 5 responses over N interviews (cross counts, cells, chi-square).
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <vector>

#include "BenchSize.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/mvresults/IndependenceTest.h"
#include "analysis/mvresults/MapGeometry.h"
#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/study/MatriceReponses.h"
#include "platform/random/RandomSequence.h"

namespace {

// Number of points on the map, and of interviews in the cross-tabs screening. main replaces it
// before the benchmarks run, and each body reads it when it starts.
long g_size = 100000;

class CBenchSource : public zizuzoz::CSourceAnalyse {
 public:
  // Binds a reference rather than copying, so the source sees coordinates filled in after its
  // construction. SMapFixture relies on this: its vector is still empty when the source is built.
  // The vector must outlive the source.
  explicit CBenchSource(const std::vector<double>& c) : m_c(c) {}
  std::string GetLineCaption(int index) override { return "I" + std::to_string(index); }
  // Series 0 is the only one with data; the others get an empty optional. The flat vector holds
  // two values per point, so axis must be 0 or 1: point 3 on axis 1 is read at index 7.
  Values GetCoordinates(int series, int axis) override {
    if (series != 0) return std::nullopt;
    std::vector<double> v(m_c.size() / 2);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = m_c[2 * i + static_cast<std::size_t>(axis)];
    return v;
  }

 private:
  const std::vector<double>& m_c;
};

// The map keeps addresses inside this object (the source and the coordinate buffer), so a fixture
// is built in place and not copied: a copy's map would still point into the first one.
struct SMapFixture {
  std::vector<double> coordinates;
  CBenchSource source{coordinates};
  zizuzoz::CMapping map;
  SMapFixture() {
    CRandomSequence random(7);
    coordinates.resize(static_cast<std::size_t>(g_size) * 2);
    // Shifts and scales the draw about zero: 0.75 becomes 1.5, and 0.5 lands on the origin.
    for (auto& v : coordinates) v = (random.NextUnit() - 0.5) * 6;
    map = zizuzoz::CMapping(2, 0, 1, &source);
    // The raw pointer is taken after the resize; growing the vector later would leave it dangling.
    // Assigning a whole new map above also means these fields have to be set after it.
    map.m_lineCoordinates = coordinates.data();
    map.m_lineCount = static_cast<int>(g_size);
    map.m_centred = 1;
    map.m_colouring[0].m_kind = zizuzoz::kMapCoordinates;
    map.m_sizing[0].m_kind = zizuzoz::kMapCoordinates;
  }
};

// Times the colour and size passes together, both driven by coordinates; the fixture is built
// outside the loop.
void BM_MapColoursAndSizes(benchmark::State& state) {
  SMapFixture f;
  for (auto _ : state) {
    auto colours = f.map.ComputeColours(0);
    auto sizes = f.map.ComputeSizes(0);
    benchmark::DoNotOptimize(colours.data());
    benchmark::DoNotOptimize(sizes.data());
  }
  state.SetItemsProcessed(state.iterations() * g_size);
}

void BM_MapDraw(benchmark::State& state) {
  SMapFixture f;
  // The frame and view are made once, outside the timing. The frame owns the view as its child, so
  // Destroy below disposes of both and the view needs no delete.
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  auto* view = new zizuzoz::CMappingView(frame, f.map, {});
  wxBitmap bitmap(600, 555, 24);
  for (auto _ : state) {
    // Each pass makes its own device context and clears the bitmap, so the figure includes both
    // and no pass draws over the last one.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    view->Draw(dc);
  }
  frame->Destroy();
  state.SetItemsProcessed(state.iterations() * g_size);
}

void BM_MapHover(benchmark::State& state) {
  SMapFixture f;
  // Built before the loop, so only the lookup of the text at one fixed position is timed.
  zizuzoz::CMapGeometry geometry(f.map);
  for (auto _ : state) {
    std::string text = geometry.HoverText(300, 255);
    benchmark::DoNotOptimize(text.data());
  }
  // One lookup per pass counts as g_size items, which makes the rate points per second.
  state.SetItemsProcessed(state.iterations() * g_size);
}

void BM_CrossTabsScreening(benchmark::State& state) {
  constexpr int kQuestions = 30, kResponses = 5;
  const auto n = static_cast<std::int32_t>(g_size);
  CRandomSequence random(11);
  // The first 30 matrices are the row questions and the last 30 the column questions, giving 900
  // distinct pairs.
  std::vector<zizuzoz::CMatriceReponses> answers(2 * kQuestions);
  for (auto& m : answers) {
    m.SetRowCount(n);
    for (std::int32_t i = 0; i < n; ++i) m.SetAt(i, 0, static_cast<std::int16_t>(random.NextBelow(kResponses)));
  }
  const std::vector<double> weights(static_cast<std::size_t>(n), 1.0);
  std::vector<std::int16_t> map(kResponses);
  // Identity map, used for both rows and columns: response r is counted in cell r.
  for (int r = 0; r < kResponses; ++r) map[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(r);
  zizuzoz::CLecteurDonnees loader{zizuzoz::SParametresCalcul{}};
  for (auto _ : state) {
    int kept = 0;
    for (int i = 0; i < kQuestions; ++i)
      for (int j = 0; j < kQuestions; ++j) {
        std::vector<double> cells;
        zizuzoz::CLecteurDonnees::CrossAnswers(answers[static_cast<std::size_t>(i)],
                                               answers[static_cast<std::size_t>(kQuestions + j)], weights.data(),
                                               kResponses, map.data(), kResponses, map.data(), cells, nullptr);
        zizuzoz::SIndependenceTest t;
        zizuzoz::ComputeIndependenceTest(loader, cells, kResponses, kResponses, map.data(), -1, kResponses,
                                         kResponses, map.data(), -1, t);
        // Keeps tables whose distribution leaves at most 10% above it: 0.95 gives 5 and counts,
        // 0.85 gives 15 and does not. Without a verdict the distribution is not read.
        kept += t.hasVerdict && (1 - t.distribution) * 100 <= 10;
      }
    benchmark::DoNotOptimize(kept);
  }
  // Each interview is counted once per table, so 100,000 interviews make 90 million items a pass.
  state.SetItemsProcessed(state.iterations() * n * kQuestions * kQuestions);
}

}  // namespace

BENCHMARK(BM_MapColoursAndSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapHover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossTabsScreening)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_size = nuvbench::TakeSize(argc, argv, g_size);
  // The drawing needs the GUI toolkit up, as a program has it.
  wxApp::SetInstance(new wxApp());
  // A toolkit that cannot start, for want of a display for instance, ends the program with 1
  // before any timing.
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxEntryCleanup();
  return 0;
}
