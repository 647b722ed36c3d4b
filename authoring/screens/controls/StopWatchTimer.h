// What the screen's stopwatch measures, apart from its window: runs started
// and stopped by its button, the seconds accumulated across runs, the value
// rounded to the question's decimals and the "mm:ss.mmm" text of its
// counter. The clock is replaceable, so tests need no waiting.
#pragma once

#include <functional>
#include <string>

#include "authoring/screens/controls/TickDateTime.h"

namespace duvodi {

class CStopWatchTimer {
 public:
  using Clock = std::function<CTickDateTime()>;
  explicit CStopWatchTimer(int decimals, Clock clock = {});

  // The button: starts a run, or stops the one running.
  void StartStop();
  void Stop();  // only while running
  bool IsRunning() const { return m_running; }
  // Accumulated plus the current run, rounded to the decimals.
  double GetElapsedSeconds() const;
  void SetElapsedSeconds(double seconds) { m_accumulated = seconds; }
  // What the counter shows now (unrounded), hours left out.
  std::string GetText() const;
  static std::string TimeText(double seconds);

 private:
  double Running() const;  // seconds of the current run
  CTickDateTime Now() const;
  int m_decimals;
  Clock m_clock;
  CTickDateTime m_start;
  bool m_running = false;
  double m_accumulated = 0;
};

}  // namespace duvodi
