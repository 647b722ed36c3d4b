// The overview bar's arithmetic without a window: its boxes, the bands of
// runs of equal row states squeezed into its height, the row under a click
// and where the marker goes for a row.
#pragma once

#include <cstdint>
#include <vector>

namespace tide {

struct SBarRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct SBarGeometry {
  SBarRect top, bar, bottom, inner;
};

SBarGeometry ComputeBarGeometry(const SBarRect& client, int headerHeight, int barHeight);

// One run of rows [first, last) of one state: `offset` pixels below the
// inner rectangle's top, `height` pixels high (0 for a run that got none).
struct SBarBand {
  int first, last;
  std::uint32_t state;
  int offset, height;
};

// Runs of states 1 and 2 get at least one pixel, so a single red row among
// thousands still shows.
std::vector<SBarBand> ComputeBands(const std::vector<std::uint32_t>& states, int innerHeight);

// The row under pixel row `y` (client coordinates), or -1. Runs of height 0
// own no pixel and are skipped, so the answer is always a row in range or -1.
int HitTestBarRow(const std::vector<std::uint32_t>& states, int headerHeight, int innerHeight,
                  int y);

// The marker's new place for `row`: unchanged when already within the row's
// band, else the middle of the band; -2 when the row is out of range.
int MarkerForRow(const std::vector<std::uint32_t>& states, int headerHeight, int innerHeight,
                 int row, int marker);

// The colour of a state (0x00BBGGRR), or 0xFFFFFFFF for none.
std::uint32_t BarStateColour(std::uint32_t state);

}  // namespace tide
