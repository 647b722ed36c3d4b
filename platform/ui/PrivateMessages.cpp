#include "platform/ui/PrivateMessages.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/weakref.h>

#include <map>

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

// Handles to windows, used on the user-interface thread only; a weak
// reference empties itself when its window is destroyed.
struct CHandleTable {
  std::map<WindowHandle, wxWeakRef<wxEvtHandler>> live;
  WindowHandle next = 1;
};

CHandleTable& Handles() {
  static CHandleTable table;
  return table;
}

void Deliver(CHandlePost& post) {
  auto& live = Handles().live;
  auto it = live.find(post.target);
  if (it == live.end()) return;
  wxEvtHandler* target = it->second.get();
  if (!target) {
    live.erase(it);
    return;
  }
  const LPARAM lParam = post.data ? reinterpret_cast<LPARAM>(post.data.get()) : post.lParam;
  LRESULT ignored = 0;
  TrySendMessage(target, post.message, post.wParam, lParam, ignored);
}

// Posts by handle from every thread; the application drains them on the
// user-interface thread, one call per burst. What it never drains is freed
// with the queue at exit.
CPostQueue& Posts() {
  static CPostQueue queue([] {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->CallAfter([] { Posts().Drain(Deliver); });
  });
  return queue;
}

bool QueuePost(CHandlePost post) {
  if (post.target == 0 || !wxAppConsole::GetInstance()) return false;
  return Posts().Push(std::move(post));
}

}  // namespace

WindowHandle HandleOf(wxEvtHandler& target) {
  auto& table = Handles();
  for (auto it = table.live.begin(); it != table.live.end();) {
    if (!it->second) {
      it = table.live.erase(it);
    } else if (it->second.get() == &target) {
      return it->first;
    } else {
      ++it;
    }
  }
  const WindowHandle handle = table.next++;
  table.live.emplace(handle, wxWeakRef<wxEvtHandler>(&target));
  return handle;
}

bool IsLive(WindowHandle handle) {
  auto& live = Handles().live;
  auto it = live.find(handle);
  return it != live.end() && it->second;
}

bool PostMessage(WindowHandle target, unsigned message, WPARAM wParam, std::unique_ptr<CPostedData> data) {
  return QueuePost({target, message, wParam, 0, std::move(data)});
}

bool PostMessage(WindowHandle target, unsigned message, WPARAM wParam, LPARAM lParam) {
  return QueuePost({target, message, wParam, lParam, nullptr});
}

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
