// The cross-thread part of posting by window handle, without the toolkit:
// any thread pushes, the user-interface thread drains the posts in order and
// hands each to a deliverer that knows which windows live. A post's owned
// data is freed exactly once: after delivery, when dropped, or with the queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::ui {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window's handle: stays valid as a number after the window is gone, and
// then reaches nothing. 0 is no window.
using WindowHandle = std::uint64_t;

// Data a post owns: freed once handled, or when the post is dropped.
struct CPostedData {
  virtual ~CPostedData() = default;
};
template <class T>
struct CPosted : CPostedData {
  explicit CPosted(T v) : value(std::move(v)) {}
  T value;
};

struct CHandlePost {
  WindowHandle target = 0;
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::unique_ptr<CPostedData> data;
};

class CPostQueue {
 public:
  // `wake` runs (on the pushing thread, outside the lock) when a push finds
  // the queue idle; it must make the user-interface thread call Drain. One
  // wake per idle spell, so a burst of posts costs one.
  explicit CPostQueue(std::function<void()> wake);
  ~CPostQueue();
  CPostQueue(const CPostQueue&) = delete;
  CPostQueue& operator=(const CPostQueue&) = delete;

  // Any thread. False (the data freed) for handle 0 or a closed queue.
  bool Push(CHandlePost post);
  // The draining thread: every post queued so far, in order, to `deliver`;
  // the data of each is freed when `deliver` returns. Returns the count.
  size_t Drain(const std::function<void(CHandlePost&)>& deliver);
  // Takes no more posts; those queued are dropped.
  void Close();
  size_t Pending() const;

 private:
  mutable std::mutex m_mutex;
  std::deque<CHandlePost> m_posts;
  std::function<void()> m_wake;
  bool m_wakePending = false;
  bool m_closed = false;
};

}  // namespace platform::ui
