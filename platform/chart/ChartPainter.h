// Drawing a laid-out chart with wxWidgets on any device context (window,
// printer, bitmap), its 600 x 400 PNG picture and the copy to the clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/chart/Chart2D.h"

class wxDC;

namespace platform::chart {

// The picture at the context's origin, in its logical units.
void DrawPicture(wxDC& dc, const CPicture& picture);
// Lays the chart out at width x height, measured on `dc`, and draws it at (x, y).
void DrawChart(wxDC& dc, const CChart2D& chart, int x, int y, int width, int height);
// A chart laid out at width x height scaled onto the whole page of `dc`
// (PlaceOnPage), keeping its proportions.
void PrintChart(wxDC& dc, const CChart2D& chart, int width, int height);

inline constexpr int kPictureWidth = 600;
inline constexpr int kPictureHeight = 400;
// The chart as PNG bytes; false with the reason when no picture can be made.
bool RenderChartPng(const CChart2D& chart, std::vector<std::uint8_t>& png, std::string* error = nullptr,
                    int width = kPictureWidth, int height = kPictureHeight);
// The chart as SVG laid out with the measures of a bitmap of that size.
std::string RenderChartSvg(const CChart2D& chart, int width, int height);
// PNG ("image/png") and SVG ("image/svg+xml") of the chart on the clipboard at once.
bool CopyChartToClipboard(const CChart2D& chart, int width, int height, std::string* error = nullptr);

}  // namespace platform::chart
