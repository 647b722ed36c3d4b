// A document's views: every view but the sender is told, in order, and views
// that die, kill another or join during an update neither crash nor get
// told twice. Seeded runs (NUV_SEEDS=n for more) against a plain record of
// who is alive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/ui/DocumentViews.h"

namespace {

using platform::ui::CDocumentView;
using platform::ui::CViewList;
using platform::ui::CViewUpdate;

struct CProbe : CDocumentView {
  explicit CProbe(int id) : id(id) {}
  void OnUpdate(CDocumentView* sender, const CViewUpdate& update) override {
    told.push_back(update.hint);
    lastSender = sender;
    if (action) action(*this);
  }
  int id;
  std::vector<long> told;
  CDocumentView* lastSender = nullptr;
  std::function<void(CProbe&)> action;
};

}  // namespace

TEST(DocumentViews, EveryViewButTheSenderIsToldWithTheHintsObject) {
  CViewList views;
  CProbe a(1), b(2), c(3);
  for (CProbe* p : {&a, &b, &c}) views.AddView(*p);
  views.AddView(a);  // once only
  EXPECT_EQ(views.GetViewCount(), 3u);
  int payload = 0;
  b.action = [&payload](CProbe&) { ++payload; };
  views.UpdateAllViews(&a, 7, &payload);
  EXPECT_TRUE(a.told.empty());
  EXPECT_EQ(b.told, std::vector<long>{7});
  EXPECT_EQ(c.told, std::vector<long>{7});
  EXPECT_EQ(b.lastSender, &a);
  EXPECT_EQ(payload, 1);
  // A view moved to another list leaves this one; a list gone leaves its views free.
  {
    CViewList other;
    other.AddView(c);
    EXPECT_EQ(views.GetViewCount(), 2u);
    EXPECT_EQ(c.GetDocumentViews(), &other);
  }
  EXPECT_EQ(c.GetDocumentViews(), nullptr);
}

TEST(DocumentViews, ViewsDyingOrJoiningDuringAnUpdateAreSafe) {
  const unsigned seeds = std::getenv("NUV_SEEDS") ? static_cast<unsigned>(std::atoi(std::getenv("NUV_SEEDS"))) : 50;
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(seed);
    CViewList views;
    std::map<int, std::unique_ptr<CProbe>> alive;
    int next = 0;
    auto add = [&] {
      auto probe = std::make_unique<CProbe>(next);
      views.AddView(*probe);
      alive[next++] = std::move(probe);
    };
    for (int i = 0; i < 8; ++i) add();
    for (int round = 0; round < 20; ++round) {
      const int joinedBefore = next;
      for (auto& [id, probe] : alive) {
        probe->told.clear();
        probe->action = [&, id = id](CProbe&) {
          switch (random() % 4) {
            case 0: alive.erase(id); break;  // dies in its own update
            case 1:
              if (!alive.empty()) alive.erase(std::next(alive.begin(), static_cast<long>(random() % alive.size())));
              break;
            case 2: add(); break;
            default: break;
          }
        };
      }
      views.UpdateAllViews(nullptr, round);
      for (auto& [id, probe] : alive) {
        EXPECT_LE(probe->told.size(), 1u) << "seed " << seed << " view " << id;
        if (id >= joinedBefore) { EXPECT_TRUE(probe->told.empty()) << "seed " << seed << ": a view that joined was told"; }
      }
      ASSERT_EQ(views.GetViewCount(), alive.size()) << "seed " << seed;
      if (alive.size() < 4) add();
    }
    for (auto& [id, probe] : alive) probe->action = nullptr;
  }
}
