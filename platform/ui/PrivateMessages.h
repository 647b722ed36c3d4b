// Private window messages (WM_USER + n) as the programs number them: a
// message carries two integer parameters and is sent (handled at once, with
// a result) or posted (handled later by the window's event loop). A message
// goes to one window only; nothing passes it on to the parent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/PostQueue.h"

class wxEvtHandler;

namespace platform::ui {

inline constexpr unsigned WM_USER = 0x0400;

// Pointers travel in the parameters as they did: the sender owns what a
// sent message points to; a posted message's data must outlive the post.
template <class T>
LPARAM ToLParam(T* p) { return reinterpret_cast<LPARAM>(p); }
template <class T>
WPARAM ToWParam(T* p) { return reinterpret_cast<WPARAM>(p); }
template <class T>
T* FromParam(std::intptr_t v) { return reinterpret_cast<T*>(v); }
template <class T>
T* FromParam(std::uintptr_t v) { return reinterpret_cast<T*>(v); }

using MessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;

// Binds message number `message` (the full number, WM_USER + n) on a window
// or other event handler. A later binding of the same number runs instead.
void BindMessage(wxEvtHandler& target, unsigned message, MessageHandler handler);
void BindMessageRange(wxEvtHandler& target, unsigned first, unsigned last,
                      std::function<LRESULT(unsigned message, WPARAM, LPARAM)> handler);

// Handles the message now, on the user-interface thread (other threads
// post), and returns the handler's result: 0 when the window has no
// handler for it, or is null.
LRESULT SendMessage(wxEvtHandler* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
// The same, telling whether a handler took it.
bool TrySendMessage(wxEvtHandler* target, unsigned message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// Queues the message; false when there is no window. A message still queued
// when its window is destroyed is dropped. The pointer must stay valid while
// the call runs, so only the user-interface thread can use it: other threads
// post by handle.
bool PostMessage(wxEvtHandler* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

// A window's handle (PostQueue.h), taken on the user-interface thread.
WindowHandle HandleOf(wxEvtHandler& target);
// Whether the window of the handle still lives (user-interface thread).
bool IsLive(WindowHandle handle);

// Posts by handle, from any thread: the message reaches the window on the
// user-interface thread if it still lives, and is dropped otherwise. `data`
// (may be null) travels as the lParam (a CPostedData*) and is freed after the
// handler ran or when the post is dropped. False when the handle is 0 or no
// event loop can take the post; the data is freed then too.
bool PostMessage(WindowHandle target, unsigned message, WPARAM wParam, std::unique_ptr<CPostedData> data);
bool PostMessage(WindowHandle target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
// The value a handle post carried, or null.
template <class T>
T* PostedValue(LPARAM lParam) {
  auto* data = dynamic_cast<CPosted<T>*>(reinterpret_cast<CPostedData*>(lParam));
  return data ? &data->value : nullptr;
}

}  // namespace platform::ui
