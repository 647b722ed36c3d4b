// Window timers by id, as the programs set them: SetTimer(id, ms) starts or
// restarts a repeating timer, KillTimer(id) stops it, and each expiry calls
// the window's OnTimer(id). Other code reaches a window's timers through the
// window (SetTimer(window, id, ms)), as it did through the window handle.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

class wxTimer;
class wxWindow;

namespace platform::ui {

class CWindowTimers {
 public:
  using TimerHandler = std::function<void(unsigned id)>;

  // `onTimer` is the window's OnTimer; the timers belong to `window`.
  CWindowTimers(wxWindow& window, TimerHandler onTimer);
  ~CWindowTimers();
  CWindowTimers(const CWindowTimers&) = delete;
  CWindowTimers& operator=(const CWindowTimers&) = delete;

  // A second SetTimer of a running id restarts it with the new period.
  void SetTimer(unsigned id, unsigned milliseconds);
  // True when the timer was running.
  bool KillTimer(unsigned id);
  bool IsRunning(unsigned id) const;
  // The period of a running timer; 0 when it is not running.
  unsigned Period(unsigned id) const;
  std::vector<unsigned> Running() const;

  // One expiry of a running timer now, as its period would give (tests and
  // code that must not wait); nothing when the timer is not running.
  void Fire(unsigned id);

  // The timers of a window, when it has them.
  static CWindowTimers* Of(const wxWindow* window);

 private:
  class CTimer;
  void Expired(unsigned id);

  wxWindow& m_window;
  TimerHandler m_onTimer;
  // Stopped timers are kept: a handler may kill its own timer mid-call.
  std::map<unsigned, std::unique_ptr<CTimer>> m_timers;
};

// Through the window's timers; false when the window has none.
bool SetTimer(wxWindow* window, unsigned id, unsigned milliseconds);
bool KillTimer(wxWindow* window, unsigned id);

}  // namespace platform::ui
