// The colour flash that draws the eye to a changed row: its background moves
// from the old colour to the new one over a second, on a clock tests replace.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tide {

using Colour = std::uint32_t;                         // 0x00BBGGRR
inline constexpr Colour kDefaultColour = 0xFF000000;  // the grid's own colour
inline constexpr long long kFlashMilliseconds = 1000;

// The colour `elapsed` milliseconds into a flash (integer steps per channel).
Colour BlendColour(Colour start, Colour end, long long elapsed);

struct SFlash {
  long long start = 0;
  Colour from = 0, to = 0;
  int row = 0;
  int grid = 0;  // 1 questions grid, 0 responses grid
};

// One row to paint on a tick; `done`: the flash ended with this colour.
struct SFlashPaint {
  int row, grid;
  Colour colour;
  bool done;
};

class CColourFlashes {
 public:
  // Milliseconds of a monotonic clock; a steady clock when none is given.
  explicit CColourFlashes(std::function<long long()> clock = {});

  // False (nothing started) when the row already shows the target colour.
  bool Start(int grid, int row, Colour current, Colour target, Colour gridBackground);
  std::vector<SFlashPaint> Tick();
  // Rows inserted: flashes at or below `first` move down with them.
  void ShiftQuestionRows(int first, int count, int rowCount);
  void DropGrid(int grid);
  void DropRow(int grid, int row);
  // Every flash ended at once, each painted with its target.
  std::vector<SFlashPaint> FinishAll();
  void Clear() { m_flashes.clear(); }
  bool IsEmpty() const { return m_flashes.empty(); }
  const std::vector<SFlash>& Flashes() const { return m_flashes; }

 private:
  std::function<long long()> m_clock;
  std::vector<SFlash> m_flashes;
};

}  // namespace tide
