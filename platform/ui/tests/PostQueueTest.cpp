// The cross-thread post queue: workers post while the user-interface thread
// drains; every post arrives once, in each worker's order, or is dropped,
// and its data is freed exactly once. Run under ThreadSanitizer by
// scripts/test (NUV_POST_ROUNDS=<n> for longer runs).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/PostQueue.h"

using platform::ui::CHandlePost;
using platform::ui::CPostedData;
using platform::ui::CPostQueue;

namespace {

std::atomic<int> g_freed{0};

// A payload that counts its destruction; it names its worker and its rank.
struct CCounted : CPostedData {
  CCounted(int w, int r) : worker(w), rank(r) {}
  ~CCounted() override { g_freed.fetch_add(1, std::memory_order_relaxed); }
  int worker, rank;
};

// What the user-interface thread's event loop does with the queue's wake:
// one flag and a condition, as the application's pending-event queue.
struct CLoop {
  std::mutex mutex;
  std::condition_variable woken;
  bool pending = false;
  std::atomic<int> wakes{0};
  void Wake() {
    wakes.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(mutex);
      pending = true;
    }
    woken.notify_one();
  }
  bool WaitWake() {
    std::unique_lock<std::mutex> lock(mutex);
    const bool got = woken.wait_for(lock, std::chrono::seconds(10), [&] { return pending; });
    pending = false;
    return got;
  }
};

int Rounds() {
  const char* env = std::getenv("NUV_POST_ROUNDS");
  return env && *env ? std::atoi(env) : 3;
}

}  // namespace

TEST(PostQueue, WorkersPostWhileTheInterfaceThreadDrainsAndEachPostArrivesOnceInOrder) {
  for (int round = 0; round < Rounds(); ++round) {
    constexpr int kWorkers = 4, kPosts = 2000;
    g_freed = 0;
    CLoop loop;
    CPostQueue queue([&] { loop.Wake(); });
    std::vector<int> next(kWorkers, 0);
    int delivered = 0, dropped = 0, drains = 0;
    bool inOrder = true;

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
      workers.emplace_back([&queue, w] {
        for (int r = 0; r < kPosts; ++r) {
          // Even handles stand for windows already gone: their posts are dropped.
          CHandlePost post{static_cast<platform::ui::WindowHandle>(1 + (r % 2)), 0x0400u + 7, 0, 0,
                           std::make_unique<CCounted>(w, r)};
          EXPECT_TRUE(queue.Push(std::move(post)));
        }
      });
    // The user-interface thread: drains on every wake until all have come.
    std::thread ui([&] {
      while (delivered + dropped < kWorkers * kPosts) {
        if (!loop.WaitWake()) return;
        ++drains;
        queue.Drain([&](CHandlePost& post) {
          auto* data = dynamic_cast<CCounted*>(post.data.get());
          if (!data) return;
          inOrder = inOrder && data->rank == next[data->worker];
          next[data->worker] = data->rank + 1;
          if (post.target % 2 == 1)
            ++delivered;
          else
            ++dropped;
        });
      }
    });
    for (auto& t : workers) t.join();
    ui.join();

    EXPECT_EQ(delivered + dropped, kWorkers * kPosts) << "round " << round;
    EXPECT_EQ(delivered, kWorkers * kPosts / 2) << "round " << round;
    EXPECT_TRUE(inOrder) << "round " << round;
    EXPECT_EQ(g_freed.load(), kWorkers * kPosts) << "round " << round;
    EXPECT_EQ(queue.Pending(), 0u);
    // A wake per idle spell, never one per post.
    EXPECT_LE(loop.wakes.load(), drains + 1) << "round " << round;
  }
}

TEST(PostQueue, OneWakePerIdleSpell) {
  int wakes = 0;
  CPostQueue queue([&] { ++wakes; });
  for (int i = 0; i < 3; ++i) queue.Push({5, 1, 0, 0, nullptr});
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queue.Drain([](CHandlePost&) {}), 3u);
  queue.Push({5, 1, 0, 0, nullptr});
  EXPECT_EQ(wakes, 2);
  // A post made while delivering wakes the drainer again.
  EXPECT_EQ(queue.Drain([&](CHandlePost&) { queue.Push({5, 2, 0, 0, nullptr}); }), 1u);
  EXPECT_EQ(wakes, 3);
  EXPECT_EQ(queue.Pending(), 1u);
}

TEST(PostQueue, PostsNeverDeliveredAreFreedAndAClosedQueueTakesNone) {
  g_freed = 0;
  {
    CPostQueue queue({});
    EXPECT_FALSE(queue.Push({0, 1, 0, 0, std::make_unique<CCounted>(0, 0)}));  // no window
    EXPECT_EQ(g_freed.load(), 1);
    for (int i = 0; i < 5; ++i) queue.Push({3, 1, 0, 0, std::make_unique<CCounted>(0, i)});
    queue.Close();
    EXPECT_EQ(g_freed.load(), 6);
    EXPECT_FALSE(queue.Push({3, 1, 0, 0, std::make_unique<CCounted>(0, 9)}));
    EXPECT_EQ(g_freed.load(), 7);
    queue.Push({3, 1, 0, 0, nullptr});
    EXPECT_EQ(queue.Pending(), 0u);
  }
  {
    CPostQueue queue({});
    queue.Push({3, 1, 0, 0, std::make_unique<CCounted>(0, 0)});
  }  // freed with the queue
  EXPECT_EQ(g_freed.load(), 8);
}
