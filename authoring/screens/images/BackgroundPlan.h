// Where a screen's background picture goes, in client pixels: plain
// arithmetic that the screen window and the test-run toolbar share.
#pragma once

#include <vector>

namespace duvodi {

struct SRectPx {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SRectPx&) const = default;
};

// The screen's background under its controls: whether the whole area
// (W x H, scrolled by x0, y0) is filled with the background colour first,
// and where a w x h picture is drawn, by placement (0 centred, 1 left,
// 2 right, 3 top, 4 bottom, 5 fitted, 6 tiled; others draw nothing).
struct SBackgroundPlan {
  bool m_fill = false;
  std::vector<SRectPx> m_pictures;  // left, top, right, bottom in client pixels
};
SBackgroundPlan PlanBackground(int placement, bool hasPicture, int W, int H, int x0, int y0, int w, int h);

}  // namespace duvodi
