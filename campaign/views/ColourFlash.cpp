/*
 * Keeps a list of running colour flashes and answers, for a given moment, which rows to paint in
 * which colour; nothing is painted here. Start stamps a flash with the clock, Tick blends it by
 * its age and removes it once it is over. The shift and drop methods keep the stored row numbers
 * in step with the grids between ticks.
 */
#include "campaign/views/ColourFlash.h"

#include <algorithm>
#include <chrono>

namespace tide {

namespace {

int Channel(Colour colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

Colour BlendColour(Colour start, Colour end, long long elapsed) {
  // Clamped so that a late tick, or a clock reading before the start, never overshoots either
  // colour.
  const long long percent = std::clamp<long long>(elapsed * 100 / kFlashMilliseconds, 0, 100);
  Colour out = 0;
  for (int shift : {0, 8, 16}) {
    const int from = Channel(start, shift), to = Channel(end, shift);
    // Both divisions round down, so a channel lags towards its start: 200 to 100 after 250 ms
    // gives 25 percent, a step of 25 and the value 175.
    const int step = static_cast<int>(std::abs(to - from) * percent / 100);
    const int value = to >= from ? from + step : from - step;
    out |= static_cast<Colour>(value) << shift;
  }
  return out;
}

CColourFlashes::CColourFlashes(std::function<long long()> clock) : m_clock(std::move(clock)) {
  if (!m_clock)
    m_clock = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
}

bool CColourFlashes::Start(int grid, int row, Colour current, Colour target,
                           Colour gridBackground) {
  if (current == target) return false;
  // The default marker has zero in all three colour channels and would blend as black, so the real
  // background stands in for it.
  if (current == kDefaultColour) current = gridBackground;
  if (target == kDefaultColour) target = gridBackground;
  m_flashes.push_back(SFlash{m_clock(), current, target, row, grid});
  return true;
}

std::vector<SFlashPaint> CColourFlashes::Tick() {
  const long long now = m_clock();
  std::vector<SFlashPaint> paints;
  for (auto it = m_flashes.begin(); it != m_flashes.end();) {
    if (now - it->start > kFlashMilliseconds) {
      paints.push_back({it->row, it->grid, it->to, true});
      // erase already returns the next flash; advancing here as well would skip one.
      it = m_flashes.erase(it);
    } else {
      paints.push_back({it->row, it->grid, BlendColour(it->from, it->to, now - it->start), false});
      ++it;
    }
  }
  return paints;
}

void CColourFlashes::ShiftQuestionRows(int first, int count, int rowCount) {
  for (SFlash& flash : m_flashes)
    if (flash.grid == 1 && flash.row >= first && flash.row + count <= rowCount) flash.row += count;
}

std::vector<SFlashPaint> CColourFlashes::FinishAll() {
  std::vector<SFlashPaint> paints;
  for (const SFlash& flash : m_flashes) paints.push_back({flash.row, flash.grid, flash.to, true});
  m_flashes.clear();
  return paints;
}

void CColourFlashes::DropRow(int grid, int row) {
  std::erase_if(m_flashes, [grid, row](const SFlash& f) { return f.grid == grid && f.row == row; });
}

void CColourFlashes::DropGrid(int grid) {
  std::erase_if(m_flashes, [grid](const SFlash& flash) { return flash.grid == grid; });
}

}  // namespace tide
