// A push button that repeats its click while held (the question tree page's
// move buttons): the first click after the first delay, then one every
// interval while the pointer stays on it; a short press clicks once.
#pragma once

#include <wx/button.h>
#include <wx/timer.h>

#include "campaign/views/AutoRepeat.h"

namespace tide {

class CAutoRepeatButton : public wxButton {
 public:
  CAutoRepeatButton(wxWindow* parent, int id, int firstDelay, int interval,
                    const wxString& label = {});

  // The parts of the press the toolkit drives, callable by tests.
  void OnPress();
  void OnTick();
  void OnRelease();
  void SetPointerOnButton(bool on) { m_pointerOn = on; }
  int RepeatCount() const { return m_core.RepeatCount(); }

 private:
  void SendClick();

  CAutoRepeatCore m_core;
  wxTimer m_timer;
  bool m_pressed = false;
  bool m_pointerOn = false;
  bool m_byPointer = false;  // pressed with the mouse, not by a test's call
};

}  // namespace tide
