/*
 * Lays out the bar's boxes and converts between grid rows and pixels. ComputeBands is the one
 * place where rows are given pixels; HitTestBarRow and MarkerForRow both rebuild the bands from
 * the same states and height, so a click and the marker agree with what the bands describe.
 * Nothing is cached between calls.
 */
#include "campaign/views/OverviewGeometry.h"

#include <algorithm>

namespace tide {

SBarGeometry ComputeBarGeometry(const SBarRect& client, int headerHeight, int barHeight) {
  SBarGeometry g;
  const int height = client.Height();
  g.top = {client.left, client.top, client.right, std::min(client.bottom, headerHeight)};
  if (height >= barHeight && barHeight != 0) {
    // Neighbouring boxes share their edge pixels: with a client top of 0, a header of 20 and a bar
    // of 100, the header ends at 20, the bar runs from 19 to 118 and the bottom box starts at 117.
    const int top = client.top + headerHeight - 1;
    g.bar = {client.left, top, client.right, std::min(client.bottom, top + barHeight - 1)};
  }
  if (height >= headerHeight + barHeight)
    g.bottom = {client.left, client.top + barHeight + headerHeight - 3, client.right,
                client.bottom};
  if (!g.bar.IsEmpty())
    g.inner = {g.bar.left + 1, g.bar.top + 1, g.bar.right - 1, g.bar.bottom - 1};
  return g;
}

std::vector<SBarBand> ComputeBands(const std::vector<std::uint32_t>& states, int innerHeight) {
  std::vector<SBarBand> bands;
  const int n = static_cast<int>(states.size());
  if (innerHeight < 1 || n == 0) return bands;
  int used = 0;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && states[j] == states[i]) ++j;
    // Each run takes its share of the pixels still left, not of the whole, so rounding does not
    // pile up: three one-row runs in 10 pixels get 3, 4 and 3.
    int height =
        static_cast<int>(static_cast<double>(j - i) / (n - i) * (innerHeight - used) + 0.5);
    // One such row at the head of 1000 in 100 pixels works out at 0.6, which is cut to 0 and
    // raised to 1 here.
    if ((states[i] == 1 || states[i] == 2) && height < 1) height = 1;
    bands.push_back({i, j, states[i], used, height});
    used += height;
    i = j;
  }
  return bands;
}

int HitTestBarRow(const std::vector<std::uint32_t>& states, int headerHeight, int innerHeight,
                  int y) {
  if (states.empty()) return -1;
  const int r = y - headerHeight - 1;
  if (r < 0) return -1;
  const std::vector<SBarBand> bands = ComputeBands(states, innerHeight);
  const SBarBand* lastShown = nullptr;
  for (const SBarBand& band : bands) {
    if (band.height <= 0) continue;
    lastShown = &band;
    if (r >= band.offset && r < band.offset + band.height) {
      // With 10 rows squeezed into 4 pixels, pixel 3 of the band gives 3 / 4 * 10 = 7.5, so the
      // eighth row of the band; the clamp keeps float rounding inside the run.
      const int row =
          band.first + static_cast<int>(static_cast<float>(r - band.offset) / band.height *
                                        static_cast<float>(band.last - band.first));
      return std::clamp(row, band.first, band.last - 1);
    }
  }
  // The bottom edge of the last band still belongs to its last row.
  if (lastShown && r == lastShown->offset + lastShown->height) return lastShown->last - 1;
  return -1;
}

int MarkerForRow(const std::vector<std::uint32_t>& states, int headerHeight, int innerHeight,
                 int row, int marker) {
  if (row < 0 || row >= static_cast<int>(states.size())) return -2;
  for (const SBarBand& band : ComputeBands(states, innerHeight)) {
    if (row < band.first || row >= band.last) continue;
    const float perRow =
        static_cast<float>(band.height) / static_cast<float>(band.last - band.first);
    const int s = static_cast<int>(static_cast<float>(row - band.first) * perRow);
    const int e = static_cast<int>(static_cast<float>(row - band.first + 1) * perRow);
    const int v = band.offset + headerHeight + s + 1;
    const int w = band.offset + headerHeight + e + 1;
    // For the second row of a two-row band 10 pixels high at offset 0 under a header of 20, v is
    // 26 and w is 31, so a marker at 10 moves to 28.
    if (marker < v || marker > w) return static_cast<int>((e - s) * 0.5f + static_cast<float>(v));
    return marker;
  }
  // Reached when the inner height is below 1: there are no bands, so the marker stays.
  return marker;
}

std::uint32_t BarStateColour(std::uint32_t state) {
  switch (state) {
    case 0:
    case 3:
      return 0xFFFFFF;
    case 1:
      return 0x5FF2FE;
    case 2:
      return 0x0000FF;
    default:
      return 0xFFFFFFFF;
  }
}

}  // namespace tide
