#include "platform/ui/PostQueue.h"

#include <utility>

namespace platform::ui {

CPostQueue::CPostQueue(std::function<void()> wake) : m_wake(std::move(wake)) {}

CPostQueue::~CPostQueue() { Close(); }

bool CPostQueue::Push(CHandlePost post) {
  if (post.target == 0) return false;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    m_posts.push_back(std::move(post));
    wake = !m_wakePending;
    m_wakePending = true;
  }
  if (wake && m_wake) m_wake();
  return true;
}

size_t CPostQueue::Drain(const std::function<void(CHandlePost&)>& deliver) {
  std::deque<CHandlePost> posts;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    posts.swap(m_posts);
    // Posts pushed from here on wake the drainer again.
    m_wakePending = false;
  }
  for (CHandlePost& post : posts) {
    deliver(post);
    post.data.reset();
  }
  return posts.size();
}

void CPostQueue::Close() {
  std::deque<CHandlePost> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    dropped.swap(m_posts);
  }
  // Freed outside the lock: a payload's destructor may post again.
}

size_t CPostQueue::Pending() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_posts.size();
}

}  // namespace platform::ui
