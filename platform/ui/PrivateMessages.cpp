#include "platform/ui/PrivateMessages.h"

#include <wx/event.h>

namespace platform::ui {

namespace {

// The message number travels as the event id, so handlers bind by number.
class CMessageEvent : public wxEvent {
 public:
  CMessageEvent(wxEventType type, unsigned message, WPARAM wParam, LPARAM lParam)
      : wxEvent(static_cast<int>(message), type), m_wParam(wParam), m_lParam(lParam) {}
  wxEvent* Clone() const override { return new CMessageEvent(*this); }

  WPARAM m_wParam;
  LPARAM m_lParam;
  LRESULT m_result = 0;
};

wxDEFINE_EVENT(EVT_NUV_MESSAGE, CMessageEvent);

}  // namespace

void BindMessage(wxEvtHandler& target, unsigned message, MessageHandler handler) {
  target.Bind(
      EVT_NUV_MESSAGE,
      [handler = std::move(handler)](CMessageEvent& e) { e.m_result = handler(e.m_wParam, e.m_lParam); },
      static_cast<int>(message));
}

void BindMessageRange(wxEvtHandler& target, unsigned first, unsigned last,
                      std::function<LRESULT(unsigned message, WPARAM, LPARAM)> handler) {
  target.Bind(
      EVT_NUV_MESSAGE,
      [handler = std::move(handler)](CMessageEvent& e) {
        e.m_result = handler(static_cast<unsigned>(e.GetId()), e.m_wParam, e.m_lParam);
      },
      static_cast<int>(first), static_cast<int>(last));
}

bool TrySendMessage(wxEvtHandler* target, unsigned message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  if (!target) return false;
  CMessageEvent event(EVT_NUV_MESSAGE, message, wParam, lParam);
  // Only the window itself: neither its parents nor the application.
  if (!target->ProcessEventLocally(event) || event.GetSkipped()) return false;
  result = event.m_result;
  return true;
}

LRESULT SendMessage(wxEvtHandler* target, unsigned message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  TrySendMessage(target, message, wParam, lParam, result);
  return result;
}

bool PostMessage(wxEvtHandler* target, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!target) return false;
  // The queue owns the copy and frees it with the window if it never runs.
  wxQueueEvent(target, new CMessageEvent(EVT_NUV_MESSAGE, message, wParam, lParam));
  return true;
}

}  // namespace platform::ui
