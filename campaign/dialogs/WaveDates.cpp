/*
 * Turns a start or end date into limits on the other pickers and pulls dates into such limits;
 * valid presets take the same route as later changes.
 */
#include "campaign/dialogs/WaveDates.h"

#include <algorithm>

namespace tide {

void CWaveDateBounds::Preset(const nuvra_wave::SOleDate& start, const nuvra_wave::SOleDate& end) {
  if (start.Status == kDateStatusValid) StartChanged(start.Date);
  if (end.Status == kDateStatusValid) EndChanged(end.Date);
}

void CWaveDateBounds::StartChanged(double start) {
  m_mid.lower = start;
  m_end = {start, std::nullopt};
}

void CWaveDateBounds::EndChanged(double end) {
  m_mid.upper = end;
  m_start = {std::nullopt, end};
}

double ClampToRange(double date, const SDateRange& range) {
  if (range.lower) date = std::max(date, *range.lower);
  // Applied last, so the upper bound wins if lower lies above it.
  if (range.upper) date = std::min(date, *range.upper);
  return date;
}

}  // namespace tide
