/*
 * Works out positions within the whole area, then subtracts the scroll offsets x0 and y0 to get
 * client pixels. Once there is a picture, tiled and unknown placements leave the fill off.
 */
#include "authoring/screens/images/BackgroundPlan.h"

namespace duvodi {

SBackgroundPlan PlanBackground(int placement, bool hasPicture, int W, int H, int x0, int y0, int w, int h) {
  SBackgroundPlan plan;
  if (!hasPicture) {
    plan.m_fill = true;
    return plan;
  }
  auto at = [&](int x, int y, int width, int height) { plan.m_pictures.push_back({x, y, x + width, y + height}); };
  switch (placement) {
    case 0: plan.m_fill = true; at((W - w) / 2 - x0, (H - h) / 2 - y0, w, h); break;
    case 1: plan.m_fill = true; at(-x0, (H - h) / 2 - y0, w, h); break;
    case 2: plan.m_fill = true; at(W - x0 - w, (H - h) / 2 - y0, w, h); break;
    case 3: plan.m_fill = true; at((W - w) / 2 - x0, -y0, w, h); break;
    case 4: plan.m_fill = true; at((W - w) / 2 - x0, H - y0 - h, w, h); break;
    case 5: {
      plan.m_fill = true;
      if (w <= 0 || h <= 0 || W <= 0 || H <= 0) break;
      // An 800 x 600 area and a 400 x 200 picture: the width fills first, so dh becomes 400 and
      // the picture sits 100 pixels down, before scrolling.
      int dw = W, dh = H;
      // The side that fills first decides the scale.
      if (static_cast<double>(h) / H > static_cast<double>(w) / W)
        dw = static_cast<int>(static_cast<double>(H) / h * w);
      else
        dh = static_cast<int>(static_cast<double>(W) / w * h);
      at((W - dw) / 2 - x0, (H - dh) / 2 - y0, dw, dh);
      break;
    }
    case 6:
      // A side of zero would keep the tiling loops from ever ending.
      if (w <= 0 || h <= 0) break;
      for (int j = 0; j * h < H; ++j)
        for (int i = 0; i * w < W; ++i) at(i * w - x0, j * h - y0, w, h);
      break;
    default:
      break;
  }
  return plan;
}

}  // namespace duvodi
