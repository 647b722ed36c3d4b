// Real pointer gestures for the grid tests: steps played from a timer, so
// that they go on inside a drag's own loop once it has started.
#pragma once

#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/testing/DialogUser.h"

namespace rtest {

class CPointerScript : public wxTimer {
 public:
  using Step = std::function<void(wxUIActionSimulator&)>;
  explicit CPointerScript(std::vector<Step> steps) : m_steps(std::move(steps)) {
    Start(40, wxTIMER_ONE_SHOT);
  }
  bool Done() const { return m_next >= m_steps.size(); }
  // The next step is armed first: a step can block in the drag's loop,
  // where a fresh timer still fires.
  void Notify() override {
    if (Done()) return;
    const std::size_t step = m_next++;
    if (!Done()) Start(40, wxTIMER_ONE_SHOT);
    m_steps[step](m_pointer);
  }

 private:
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  wxUIActionSimulator m_pointer;
};

// Presses at `from` (screen), moves by `nudge` pixels to the right, then to
// `to` in a few steps and lets go there. False when the steps did not end.
inline bool PointerDrag(wxWindow& window, wxPoint from, wxPoint to, int nudge) {
  using Step = CPointerScript::Step;
  const wxPoint start = from + wxPoint(nudge, 0);
  std::vector<Step> steps = {[=](wxUIActionSimulator& p) { p.MouseMove(from); },
                             [](wxUIActionSimulator& p) { p.MouseDown(); },
                             [=](wxUIActionSimulator& p) { p.MouseMove(from + wxPoint(1, 0)); },
                             [=](wxUIActionSimulator& p) { p.MouseMove(start); }};
  for (int k = 1; k <= 4; ++k)
    steps.push_back([=](wxUIActionSimulator& p) { p.MouseMove(start + (to - start) * k / 4); });
  steps.push_back([=](wxUIActionSimulator& p) { p.MouseMove(to); });
  steps.push_back([](wxUIActionSimulator& p) { p.MouseUp(); });
  steps.push_back([](wxUIActionSimulator&) {});
  CPointerScript script(std::move(steps));
  const bool ended = nuvtest::PumpUntil([&] { return script.Done(); });
  nuvtest::PumpRounds(5);
  (void)window;
  return ended;
}

// Past the system's drag distance.
inline int DragNudge(wxWindow& window) {
  return std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_X, &window)) + 4;
}

}  // namespace rtest
