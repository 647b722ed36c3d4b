#include "campaign/shell/AutoRepeatButton.h"

#include <wx/utils.h>

namespace tide {

CAutoRepeatButton::CAutoRepeatButton(wxWindow* parent, int id, int firstDelay, int interval,
                                     const wxString& label)
    : wxButton(parent, id, label), m_core(firstDelay, interval), m_timer(this) {
  // The button's own click is not used: a press gives the repeats or one click.
  // The mouse is not captured: the press's own grab already brings the motion
  // and release here, and a capture on top of it kept the release away.
  auto press = [this](wxMouseEvent&) {
    OnPress();
    m_byPointer = true;
  };
  Bind(wxEVT_LEFT_DOWN, press);
  Bind(wxEVT_LEFT_DCLICK, press);
  Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    if (m_pressed) m_pointerOn = GetClientRect().Contains(event.GetPosition());
    event.Skip();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { OnRelease(); });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTick(); });
}

void CAutoRepeatButton::OnPress() {
  m_pressed = true;
  m_byPointer = false;
  m_pointerOn = true;
  m_timer.StartOnce(m_core.Press());
}

void CAutoRepeatButton::OnTick() {
  if (!m_pressed) return;
  // A release another window took (the grab lost) ends the press unclicked.
  if (m_byPointer && !wxGetMouseState().LeftIsDown()) {
    m_pressed = false;
    return;
  }
  int next = 0;
  if (m_core.Tick(m_pointerOn, next)) {
    m_timer.StartOnce(next);
    SendClick();
  } else if (!m_timer.IsRunning()) {
    // Off the button the timer keeps its pace, so the repeats resume on return.
    m_timer.StartOnce(m_timer.GetInterval());
  }
}

void CAutoRepeatButton::OnRelease() {
  m_timer.Stop();
  // Only a press this button saw counts.
  if (m_core.Release(m_pointerOn, m_pressed)) SendClick();
  m_pressed = false;
  m_byPointer = false;
}

void CAutoRepeatButton::SendClick() {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  ProcessWindowEvent(click);
}

}  // namespace tide
