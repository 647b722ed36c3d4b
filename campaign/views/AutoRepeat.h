// The auto-repeat button's timing without a window: a press arms the first
// delay; each timer tick while the button shows pushed sends one click and
// re-arms the interval; a release sends the single click of a short press
// only, so a press gives either the repeats or that one click, never both.
#pragma once

namespace tide {

class CAutoRepeatCore {
 public:
  CAutoRepeatCore(int firstDelay, int interval) : m_firstDelay(firstDelay), m_interval(interval) {}

  // The delay to arm the timer with.
  int Press() {
    m_repeats = 0;
    return m_firstDelay;
  }
  // A tick: true when a click goes out (then `nextDelay` is the interval);
  // while the pointer is off the button nothing is sent and the timer runs on.
  bool Tick(bool pushed, int& nextDelay) {
    if (!pushed) return false;
    nextDelay = m_interval;
    ++m_repeats;
    return true;
  }
  // The release: true when the short press's single click goes out.
  bool Release(bool pushed, bool captured) const { return captured && m_repeats == 0 && pushed; }
  int RepeatCount() const { return m_repeats; }

 private:
  int m_firstDelay, m_interval;
  int m_repeats = 0;
};

}  // namespace tide
