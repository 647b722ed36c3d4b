// How a chart presentation fills and dresses the chart control: the kind,
// area colours and borders, titles and fonts (ApplyToChart), a computed
// table's cells as data sets with their labels (LoadChartData) and the
// series styles, repeating every ten sets (ApplySeriesStyles).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/Chart2D.h"

namespace zizuzoz {

class CPresentationGraphique;
class CTableau;

void ApplyToChart(const CPresentationGraphique& p, platform::chart::CChart2D& chart, const std::string& title,
                  const std::vector<std::string>& footers);
// The previous data object in `holder` goes first; the new one stays there.
void LoadChartData(const CPresentationGraphique& p, platform::chart::CChart2D& chart,
                   std::unique_ptr<platform::chart::CChartData>& holder, const CTableau& table);
void ApplySeriesStyles(const CPresentationGraphique& p, platform::chart::CChart2D& chart, int n);

// The innermost non-empty caption of a line or column as the table shows them.
std::string ChartLineLabel(const CTableau& table, int line);
std::string ChartColumnLabel(const CTableau& table, int column);

// A table's whole chart: data, then the title and heading lines.
void FillAndDressChart(platform::chart::CChart2D& chart, std::unique_ptr<platform::chart::CChartData>& holder,
                       const CTableau& table);

// A table's chart as the 600 x 400 PNG picture of the Word exports; false
// with the reason when no picture can be made.
bool RenderTableChartPng(const CTableau& table, std::vector<std::uint8_t>& png, std::string* error = nullptr);

}  // namespace zizuzoz
