/*
 * Keeps the total of finished runs and adds the current one, measured from its start time,
 * whenever a value is asked for; reading changes nothing, so a running watch can be polled.
 */
#include "authoring/screens/controls/StopWatchTimer.h"

#include <cmath>
#include <cstdint>

namespace duvodi {

CStopWatchTimer::CStopWatchTimer(int decimals, Clock clock) : m_decimals(decimals), m_clock(std::move(clock)) {}

CTickDateTime CStopWatchTimer::Now() const { return m_clock ? m_clock() : CTickDateTime::GetCurrentTime(); }

double CStopWatchTimer::Running() const {
  if (!m_running) return 0;
  return static_cast<double>((Now() - m_start).GetTicks()) / CTickDateTime::kTicksPerSecond;
}

void CStopWatchTimer::StartStop() {
  if (m_running) {
    Stop();
    return;
  }
  m_start = Now();
  m_running = true;
}

void CStopWatchTimer::Stop() {
  if (!m_running) return;
  // The run must be added before the flag is cleared, since Running() gives 0 once it is off.
  m_accumulated += Running();
  m_running = false;
}

double CStopWatchTimer::GetElapsedSeconds() const {
  const double value = m_accumulated + Running();
  const double scale = std::pow(10.0, m_decimals);
  // With one decimal, 1.26 becomes trunc(13.1) / 10 = 1.3.
  return std::trunc(scale * value + 0.5) / scale;
}

std::string CStopWatchTimer::TimeText(double seconds) {
  const auto ticks = static_cast<std::int64_t>(seconds * CTickDateTime::kTicksPerSecond);
  return CTickDateTimeSpan(ticks).Format("%M:%S.%s");
}

std::string CStopWatchTimer::GetText() const { return TimeText(m_accumulated + Running()); }

}  // namespace duvodi
