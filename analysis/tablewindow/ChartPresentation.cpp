/*
 * Turns a computed table and its chart presentation into a filled chart control, and into a PNG
 * picture on request. FillAndDressChart is the usual way in: LoadChartData brings the values,
 * labels and series styles, then ApplyToChart sets kind, colours, borders and texts. The chart
 * gets a bare pointer to its data while the caller's holder owns it, so the chart has to let go of
 * the data before the holder frees it.
 */
#include "analysis/tablewindow/ChartPresentation.h"

#include <array>

#include "analysis/output/TableauGrid.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/chart/ChartPainter.h"

namespace zizuzoz {

using namespace platform::chart;

namespace {

// The control's own chart type and its inverted flag. Vertical and horizontal bars share type 2
// and differ only in the flag, as the two cumulated bars do with type 4.
struct CKind {
  int type, inverted;
};
// By chart type 0 to 6: vertical bars, horizontal bars, lines, pie, the two
// cumulated bars, surface.
constexpr std::array<CKind, 7> kKinds{{{2, 0}, {2, 1}, {1, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}}};

}  // namespace

// Areas are numbered 1 header, 2 graph and plot, 3 legend, 4 footer and 5 the chart as a whole.
void ApplyToChart(const CPresentationGraphique& p, CChart2D& chart, const std::string& title,
                  const std::vector<std::string>& footers) {
  // The chart stays hidden while its properties change one by one, and is shown again at the end.
  chart.Show(false);
  // A type outside the table leaves the chart's present kind alone and keeps the index within
  // kKinds.
  if (p.m_chartType >= 0 && p.m_chartType <= 6) {
    const CKind& kind = kKinds[static_cast<std::size_t>(p.m_chartType)];
    chart.SetValue(kPropType, kind.type);
    chart.SetValue(kPropInverted, kind.inverted);
  }
  chart.SetValue(kPropBackColour, p.GetAreaBackColour(5));
  chart.SetValue(kPropGraphBackColour, p.GetAreaBackColour(2));
  chart.SetValue(kPropPlotBackColour, p.GetAreaBackColour(2));
  chart.SetValue(kPropHeaderBackColour, p.GetAreaBackColour(1));
  chart.SetValue(kPropFooterBackColour, p.GetAreaBackColour(4));
  chart.SetValue(kPropLegendBackColour, p.GetAreaBackColour(3));
  chart.SetValue(kPropForeColour, p.GetAreaForeColour(5));
  chart.SetValue(kPropGraphForeColour, p.GetAreaForeColour(2));
  chart.SetValue(kPropPlotForeColour, p.GetAreaForeColour(2));
  chart.SetValue(kPropHeaderForeColour, p.GetAreaForeColour(1));
  chart.SetValue(kPropFooterForeColour, p.GetAreaForeColour(4));
  chart.SetValue(kPropLegendForeColour, p.GetAreaForeColour(3));
  chart.SetValue(kPropBorder, p.GetAreaBorder(5));
  chart.SetValue(kPropGraphBorder, p.GetAreaBorder(2));
  chart.SetValue(kPropHeaderBorder, p.GetAreaBorder(1));
  chart.SetValue(kPropFooterBorder, p.GetAreaBorder(4));
  chart.SetValue(kPropLegendBorder, p.GetAreaBorder(3));
  for (int property : {0x608, 0x60B, 0x609, 0x60A, 0x60C}) chart.SetValue(property, 2);
  chart.SetValue(0x908, 20);
  chart.SetValue(0x90A, 15);
  chart.SetValue(0x909, 10);
  chart.SetValue(kPropBorderWidthFixed, 1);
  // A hidden header or footer is set to no strings at all, which also removes the text of an
  // earlier call.
  chart.SetStrings(kPropHeaderStrings, p.GetAreaVisible(1) ? std::optional(std::vector<std::string>{title}) : std::nullopt);
  chart.SetStrings(kPropFooterStrings, p.GetAreaVisible(4) ? std::optional(footers) : std::nullopt);
  chart.SetValue(kPropLegendShow, p.GetAreaVisible(3));
  chart.SetPropString(kPropHeaderFont, "Arial, 12,Bold");
  chart.SetPropString(kPropAxisFont, "Arial, 8,Bold");
  chart.SetPropString(kPropFooterFont, "Arial, 8,Bold");
  chart.SetPropString(kPropLegendFont, "Arial, 8,Bold");
  chart.SetValue(kPropRepaint, 1);
  chart.Show(true);
}

// Gives n data sets their styles, starting again at the first series when the presentation's run
// out: with ten series, set 12 looks like set 2. A negative n is taken as 0 for the reservation
// and gives an empty list.
void ApplySeriesStyles(const CPresentationGraphique& p, CChart2D& chart, int n) {
  std::vector<CDataStyle> styles;
  styles.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    std::int32_t r[9];
    p.m_series[static_cast<std::size_t>(i % CPresentationGraphique::kSeriesCount)].GetStyleRecord(r);
    styles.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]});
  }
  chart.SetStyles(std::move(styles));
}

namespace {

// Searches from the deepest header level outwards. With three levels where only level 0 has a
// caption, levels 2 and 1 are passed over and level 0 is returned; with no caption at all the
// label is empty.
std::string Innermost(const CTableau& t, int levels, int i, bool line) {
  for (int level = levels - 1; level >= 0; --level) {
    const std::string& caption =
        line ? GetDisplayLineHeaderCaption(t, level, i) : GetDisplayColumnHeaderCaption(t, level, i);
    if (!caption.empty()) return caption;
  }
  return {};
}

// The marker for an empty cell is a number too, and would be plotted as one; it becomes 0.
double Plotted(const CTableau& t, int r, int c) {
  double v = GetDisplayValue(t, r, c);
  return v == kEmptyValue ? 0.0 : v;
}

}  // namespace

// Line captions stand in the header columns and column captions in the header rows, so each label
// takes its number of levels from the other direction.
std::string ChartLineLabel(const CTableau& t, int line) { return Innermost(t, GetHeaderColumnCount(t), line, true); }
std::string ChartColumnLabel(const CTableau& t, int column) { return Innermost(t, GetHeaderRowCount(t), column, false); }

void LoadChartData(const CPresentationGraphique& p, CChart2D& chart, std::unique_ptr<CChartData>& holder, const CTableau& t) {
  // The chart must drop its pointer first, or it would point to freed data after the reset.
  chart.SetData(nullptr);
  holder.reset();
  const int lines = GetDataRowCount(t), columns = GetDataColumnCount(t);
  std::vector<std::string> lineLabels, columnLabels;
  for (int i = 0; i < lines; ++i) lineLabels.push_back(ChartLineLabel(t, i));
  for (int i = 0; i < columns; ++i) columnLabels.push_back(ChartColumnLabel(t, i));
  // A pie of a single column turns the table round: each line becomes a set of one point, with its
  // own style and set label. Four lines give four sets instead of one set of four points.
  if (columns == 1 && p.m_chartType == 3) {
    holder = std::make_unique<CChartData>(lines, 1);
    for (int i = 0; i < lines; ++i) {
      holder->SetNPoints(i, 1);
      holder->SetFirstPoint(i, 0);
      holder->SetLastPoint(i, 0);
      holder->SetXElement(i, 0, 0);
      holder->SetYElement(i, 0, Plotted(t, i, 0));
      holder->SetDisplay(i, true);
    }
    chart.SetData(holder.get());
    // Clears the point labels that an earlier table may have left on this chart.
    chart.SetStrings(kPropPointLabels, std::nullopt);
    chart.SetStrings(kPropSetLabels, lineLabels);
    ApplySeriesStyles(p, chart, lines);
    return;
  }
  // Otherwise columns are the sets and lines their points: 3 columns by 5 lines give 3 sets with
  // points 0 to 4, x being the line's index.
  holder = std::make_unique<CChartData>(columns, lines);
  for (int i = 0; i < columns; ++i) {
    holder->SetNPoints(i, lines);
    holder->SetFirstPoint(i, 0);
    holder->SetLastPoint(i, lines - 1);
    for (int r = 0; r < lines; ++r) {
      holder->SetXElement(i, r, r);
      holder->SetYElement(i, r, Plotted(t, r, i));
    }
    holder->SetDisplay(i, true);
  }
  chart.SetData(holder.get());
  chart.SetStrings(kPropPointLabels, lineLabels);
  ApplySeriesStyles(p, chart, columns);
  // A single column needs no set label to tell it apart; passing none also removes older ones.
  chart.SetStrings(kPropSetLabels, columns < 2 ? std::nullopt : std::optional(columnLabels));
}

// The table's title becomes the chart's header, and the lines from GetTitleLines its footer.
void FillAndDressChart(CChart2D& chart, std::unique_ptr<CChartData>& holder, const CTableau& t) {
  LoadChartData(t.m_graphPresentation, chart, holder, t);
  std::vector<std::string> lines;
  GetTitleLines(t, lines);
  ApplyToChart(t.m_graphPresentation, chart, t.m_title, lines);
}

bool RenderTableChartPng(const CTableau& t, std::vector<std::uint8_t>& png, std::string* error) {
  CChart2D chart;
  std::unique_ptr<CChartData> data;
  FillAndDressChart(chart, data, t);
  const bool made = RenderChartPng(chart, png, error);
  // `data` is declared after `chart` and so destroyed first; the chart lets go of it before that.
  chart.SetData(nullptr);
  return made;
}

}  // namespace zizuzoz
