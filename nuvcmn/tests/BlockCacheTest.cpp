// Model objects come from a per-thread cache of freed blocks: a list freed
// in order is reused in that order, objects cross threads, threads end with
// blocks cached, and a derived class of another size still gets its own size.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "nuvcmn/BlockCache.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace {

// A derived question of another size (as the analysis questions are).
class CWiderQuestion : public CQuestion {
 public:
  std::int64_t m_extra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};

}  // namespace

TEST(BlockCache, AListFreedInOrderIsReusedInOrder) {
  // Sanitizer builds give every block to the allocator, which chooses the
  // addresses: nothing to check there (a skip would mark the whole program).
  if (!nuv::detail::BlockCacheEnabled()) return;
  std::thread([] {
    std::vector<std::unique_ptr<CModalite>> first;
    std::vector<const void*> addresses;
    for (int i = 0; i < 500; ++i) {
      first.push_back(std::make_unique<CModalite>(i + 1, "r"));
      addresses.push_back(first.back().get());
    }
    first.clear();  // front to back
    std::vector<std::unique_ptr<CModalite>> again;
    for (int i = 0; i < 500; ++i) {
      again.push_back(std::make_unique<CModalite>());
      EXPECT_EQ(again.back().get(), addresses[static_cast<std::size_t>(i)]) << i;
    }
  }).join();
}

TEST(BlockCache, ObjectsCrossThreadsAndThreadsEndWithBlocksCached) {
  std::vector<std::unique_ptr<CModalite>> made;
  std::vector<std::unique_ptr<CQuestion>> questions;
  for (int round = 0; round < 4; ++round) {
    std::thread maker([&] {
      for (int i = 0; i < 2000; ++i) {
        made.push_back(i % 3 ? std::make_unique<CModalite>(i, "x") : std::unique_ptr<CModalite>(std::make_unique<CSemiOpen>(i, "y")));
        questions.push_back(i % 2 ? std::make_unique<CQuestion>() : std::unique_ptr<CQuestion>(std::make_unique<CWiderQuestion>()));
      }
      // Some die here, filling this thread's cache before it ends.
      made.resize(made.size() / 2);
      questions.resize(questions.size() / 2);
    });
    maker.join();
    std::thread dropper([&] {
      for (std::size_t i = 0; i < made.size(); i += 2) made[i].reset();
      auto screen = std::make_unique<CEcran>();
      for (int e = 0; e < 50; ++e) screen->AddElement(std::make_unique<CElement>(kElemLabel));
      CEcran copy(*screen);
      EXPECT_EQ(copy.GetNbreElement(), 50);
    });
    dropper.join();
  }
  for (const auto& q : questions) {
    if (auto* wide = dynamic_cast<CWiderQuestion*>(q.get())) EXPECT_EQ(wide->m_extra[7], 8);
  }
  for (const auto& m : made)
    if (m) EXPECT_TRUE(m->GetShortCaption(0) == "x" || m->GetShortCaption(0) == "y");
}
