// The laid-out chart as an SVG document. Every element carries its role as
// its class and, for data, the set, point and value it shows (data-set,
// data-point, data-value), so another program can read the chart back.
#pragma once

#include <string>

#include "platform/chart/Chart2D.h"

namespace platform::chart {

std::string WriteSvg(const CPicture& picture);

}  // namespace platform::chart
