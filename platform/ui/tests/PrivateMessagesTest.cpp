/*
 * Sends and posts numbered messages to wxWidgets event handlers and checks who receives them, on
 * which thread and with what result. Sending runs the bound handler at once and returns its
 * result; posting queues the message until ProcessPendingEvents is called, which the tests do by
 * hand in place of a running event loop. Posts can name the window by pointer or by handle, and
 * the handle form can carry an owned payload. CCounted counts the live payloads, so the tests can
 * tell that handled, dropped and refused posts all free their data.
 */
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform::ui;

namespace {

struct CReceived {
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
};

TEST(PrivateMessages, NumbersAreCountedFromWmUser) {
  EXPECT_EQ(WM_USER, 0x0400u);
  EXPECT_EQ(WM_USER + 86, 1110u);
  EXPECT_EQ(WM_USER + 101, 1125u);
}

TEST(PrivateMessages, ASentMessageReachesItsHandlerWithBothParametersAndGivesItsResult) {
  wxEvtHandler window;
  std::vector<CReceived> got;
  BindMessage(window, 1125, [&](WPARAM w, LPARAM l) {
    got.push_back({1125, w, l});
    return LRESULT{100};
  });
  BindMessage(window, 1118, [&](WPARAM w, LPARAM l) {
    got.push_back({1118, w, l});
    return LRESULT{0};
  });
  std::string question = "Q1";
  // The parameter carries only the address of the local string. That works because the handler
  // runs before SendMessage returns; a posted message would need data that outlives the call.
  EXPECT_EQ(SendMessage(&window, 1125, ToWParam(&question), 0), 100);
  EXPECT_EQ(SendMessage(&window, 1118, 7, -3), 0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, 1125u);
  EXPECT_EQ(*FromParam<std::string>(got[0].wParam), "Q1");
  EXPECT_EQ(got[1].wParam, 7u);
  EXPECT_EQ(got[1].lParam, -3);
}

TEST(PrivateMessages, AMessageWithoutHandlerGivesZeroAndSaysSo) {
  wxEvtHandler window;
  BindMessage(window, 1125, [](WPARAM, LPARAM) { return LRESULT{1}; });
  // Starts at a value no handler here returns, so the 0 checked below proves that the failed send
  // overwrites it.
  LRESULT result = 55;
  EXPECT_FALSE(TrySendMessage(&window, 1126, 0, 0, result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SendMessage(&window, 1126), 0);
  EXPECT_EQ(SendMessage(nullptr, 1125), 0);
  EXPECT_FALSE(PostMessage(nullptr, 1125));
}

TEST(PrivateMessages, ARangeHandlerLearnsTheNumber) {
  wxEvtHandler window;
  std::vector<unsigned> got;
  BindMessageRange(window, 1110, 1123, [&](unsigned m, WPARAM, LPARAM) {
    got.push_back(m);
    return LRESULT{0};
  });
  SendMessage(&window, 1110);
  SendMessage(&window, 1123);
  // Both ends of the range belong to it: 1110 and 1123 are recorded, while 1124, one past the end,
  // is not.
  SendMessage(&window, 1124);
  EXPECT_EQ(got, (std::vector<unsigned>{1110, 1123}));
}

TEST(PrivateMessages, AMessageGoesToTheWindowOnlyNotToItsParent) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "parent");
  auto* child = new wxPanel(frame);
  int parentCalls = 0;
  BindMessage(*frame, 1125, [&](WPARAM, LPARAM) { return LRESULT{++parentCalls}; });
  LRESULT r = 0;
  EXPECT_FALSE(TrySendMessage(child, 1125, 0, 0, r));
  EXPECT_EQ(parentCalls, 0);
  frame->Destroy();
}

TEST(PrivateMessages, PostedMessagesWaitForTheLoopAndArriveInOrder) {
  wxEvtHandler window;
  std::vector<CReceived> got;
  BindMessageRange(window, 1110, 1129, [&](unsigned m, WPARAM w, LPARAM l) {
    got.push_back({m, w, l});
    return LRESULT{0};
  });
  EXPECT_TRUE(PostMessage(&window, 1128, 1, 2));
  EXPECT_TRUE(PostMessage(&window, 1121, 3, 4));
  // Nothing may have arrived yet: posting only queues, even on the window's own thread.
  EXPECT_TRUE(got.empty());
  wxTheApp->ProcessPendingEvents();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, 1128u);
  EXPECT_EQ(got[0].lParam, 2);
  EXPECT_EQ(got[1].message, 1121u);
  EXPECT_EQ(got[1].wParam, 3u);
}

TEST(PrivateMessages, AnotherThreadPostsAndTheWindowsThreadHandles) {
  wxEvtHandler window;
  std::vector<std::thread::id> threads;
  std::vector<LPARAM> got;
  BindMessage(window, 1129, [&](WPARAM, LPARAM l) {
    threads.push_back(std::this_thread::get_id());
    got.push_back(l);
    return LRESULT{0};
  });
  std::thread server([&] {
    for (LPARAM i = 1; i <= 3; ++i) PostMessage(&window, 1129, 0, i);
  });
  // Joining first means that all three posts are queued before the single pass below, so one call
  // is enough and the order 1, 2, 3 can be checked exactly.
  server.join();
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(got, (std::vector<LPARAM>{1, 2, 3}));
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(PrivateMessages, AMessagePostedToAWindowThatIsGoneIsDropped) {
  int calls = 0;
  auto window = std::make_unique<wxEvtHandler>();
  BindMessage(*window, 1129, [&](WPARAM, LPARAM) { return LRESULT{++calls}; });
  PostMessage(window.get(), 1129);
  // The handler is destroyed while its message is still queued, so the pass that follows has a
  // pending post with no receiver.
  window.reset();
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(calls, 0);
}

// Counts the payloads alive, so a dropped post shows whether it freed its own.
struct CCounted {
  // Atomic because payloads are made on worker threads and freed on the window's thread.
  static inline std::atomic<int> alive{0};
  std::string text;
  explicit CCounted(std::string t) : text(std::move(t)) { ++alive; }
  // Copies must count too, since the destructor lowers the count for each of them. For one post
  // the temporary makes 1, the copy inside the CPosted makes 2, and the end of the temporary
  // brings it back to 1. Declaring this constructor also suppresses the implicit move, so moves
  // are counted here as well.
  CCounted(const CCounted& other) : text(other.text) { ++alive; }
  ~CCounted() { --alive; }
};

TEST(PrivateMessages, PostsByHandleFromOtherThreadsReachALiveWindowWithTheirData) {
  wxEvtHandler window;
  const WindowHandle handle = HandleOf(window);
  EXPECT_EQ(HandleOf(window), handle);
  std::vector<std::string> got;
  std::vector<std::thread::id> threads;
  BindMessage(window, 1129, [&](WPARAM w, LPARAM l) {
    threads.push_back(std::this_thread::get_id());
    // The payload is freed once the post has been handled, so the handler copies the text out
    // instead of keeping the pointer.
    const CCounted* data = PostedValue<CCounted>(l);
    got.push_back(std::to_string(w) + (data ? ":" + data->text : ""));
    return LRESULT{0};
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([handle, t] {
      for (int i = 0; i < 25; ++i)
        PostMessage(handle, 1129, static_cast<WPARAM>(t),
                    std::make_unique<CPosted<CCounted>>(CCounted("m" + std::to_string(i))));
    });
  for (auto& worker : workers) worker.join();
  wxTheApp->ProcessPendingEvents();
  // 4 workers with 25 posts each give 100. Only the number is checked, as the workers' posts may
  // interleave in any order.
  EXPECT_EQ(got.size(), 100u);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(CCounted::alive.load(), 0) << "a handled post's data was not freed";
  // Handle 0 stands for no window: the post is refused at once and its payload is freed without
  // any pass of the loop.
  EXPECT_FALSE(PostMessage(WindowHandle{0}, 1129, 0, std::make_unique<CPosted<CCounted>>(CCounted("none"))));
  EXPECT_EQ(CCounted::alive.load(), 0);
}

// Posting to a handle whose window has gone still returns true, unlike handle 0: the post is
// accepted, then dropped when the queue is processed. Ten posts are made before the window goes
// and one after, and all eleven payloads must be freed.
TEST(PrivateMessages, APostByHandleToAWindowGoneIsDroppedAndItsDataFreed) {
  int calls = 0;
  auto window = std::make_unique<wxEvtHandler>();
  BindMessage(*window, 1129, [&](WPARAM, LPARAM) { return LRESULT{++calls}; });
  const WindowHandle handle = HandleOf(*window);
  std::thread worker([handle] {
    for (int i = 0; i < 10; ++i) PostMessage(handle, 1129, 0, std::make_unique<CPosted<CCounted>>(CCounted("late")));
  });
  worker.join();
  EXPECT_TRUE(IsLive(handle));
  window.reset();
  EXPECT_FALSE(IsLive(handle));
  // A later post to the same handle, after the window went.
  EXPECT_TRUE(PostMessage(handle, 1129, 0, std::make_unique<CPosted<CCounted>>(CCounted("after"))));
  // Another window made now never receives the old handle's posts.
  wxEvtHandler other;
  int otherCalls = 0;
  BindMessage(other, 1129, [&](WPARAM, LPARAM) { return LRESULT{++otherCalls}; });
  // A handle is not given again to a new window; otherwise the posts still queued for the old one
  // would reach this handler.
  EXPECT_NE(HandleOf(other), handle);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(otherCalls, 0);
  EXPECT_EQ(CCounted::alive.load(), 0);
}

TEST(PrivateMessages, TheLatestBindingOfANumberAnswers) {
  wxEvtHandler window;
  BindMessage(window, 1127, [](WPARAM, LPARAM) { return LRESULT{1}; });
  BindMessage(window, 1127, [](WPARAM, LPARAM) { return LRESULT{2}; });
  EXPECT_EQ(SendMessage(&window, 1127), 2);
}

}  // namespace
