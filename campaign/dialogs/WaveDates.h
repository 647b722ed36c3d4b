// The bounds of the new-wave dialog's three date pickers. A start date bounds
// the mid-point and the end from below, an end date bounds the mid-point and
// the start from above, so the dates keep start <= mid-point <= end.
#pragma once

#include <optional>
#include <string>

#include "campaign/model/CampaignTypes.h"

namespace tide {

inline constexpr std::int32_t kDateStatusValid = 0;
inline constexpr std::int32_t kDateStatusNull = 2;

// Days since 30 December 1899; no value is no bound.
struct SDateRange {
  std::optional<double> lower, upper;
  bool operator==(const SDateRange&) const = default;
};

class CWaveDateBounds {
 public:
  // Presets that are valid dates bound the others, as a change would.
  void Preset(const nuvra_wave::SOleDate& start, const nuvra_wave::SOleDate& end);
  void StartChanged(double start);
  void EndChanged(double end);

  const SDateRange& Start() const { return m_start; }
  const SDateRange& Mid() const { return m_mid; }
  const SDateRange& End() const { return m_end; }

 private:
  SDateRange m_start, m_mid, m_end;
};

// A date moved into a range.
double ClampToRange(double date, const SDateRange& range);

// "OK" of the new-wave dialog can be pressed once the name is not empty; the
// length itself is checked on OK.
inline bool NewWaveCanFinish(const std::string& name) { return !name.empty(); }

}  // namespace tide
