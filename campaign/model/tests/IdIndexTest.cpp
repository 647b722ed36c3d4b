#include "campaign/model/IdIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace nuvra_wave {
namespace {

std::map<std::int32_t, int> Contents(const CIdIndex& index) {
  return std::map<std::int32_t, int>(index.begin(), index.end());
}

// Random adds, overwrites and removals checked against a map after each
// step: a slip in the shift that follows a removal loses or hides an entry
// only after particular runs of collisions, which these id sets provoke.
TEST(IdIndex, HoldsWhatAMapHoldsThroughAddsAndRemovals) {
  const std::vector<std::vector<std::int32_t>> idSets{
      {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
      [] {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < 300; ++i) ids.push_back(i * 4096);  // many share their low bits
        return ids;
      }(),
      [] {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < 2000; ++i) ids.push_back(i * 7 - 50);
        return ids;
      }()};
  std::mt19937 random(176);
  for (const auto& ids : idSets) {
    CIdIndex index;
    std::map<std::int32_t, int> expected;
    std::uniform_int_distribution<std::size_t> pick(0, ids.size() - 1);
    for (int step = 0; step < 20000; ++step) {
      const std::int32_t id = ids[pick(random)];
      switch (random() % 4) {
        case 0:
          EXPECT_EQ(index.emplace(id, step).second, expected.emplace(id, step).second);
          break;
        case 1:
          index[id] = step;
          expected[id] = step;
          break;
        default:
          EXPECT_EQ(index.erase(id), expected.erase(id));
      }
      ASSERT_EQ(index.size(), expected.size());
      const auto it = index.find(id);
      const auto want = expected.find(id);
      ASSERT_EQ(it == index.end(), want == expected.end()) << "id " << id << " at step " << step;
      if (want != expected.end()) ASSERT_EQ(it->second, want->second);
    }
    EXPECT_EQ(Contents(index), expected);
    for (std::int32_t id : ids) EXPECT_EQ(index.count(id), expected.count(id));

    // Positions moved down in place, then the odd ids taken out at once.
    for (auto& entry : index) --entry.second;
    for (auto& entry : expected) --entry.second;
    using std::erase_if;
    EXPECT_EQ(erase_if(index, [](const auto& e) { return e.first % 2 != 0; }),
              erase_if(expected, [](const auto& e) { return e.first % 2 != 0; }));
    EXPECT_EQ(Contents(index), expected);
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.begin(), index.end());
    EXPECT_EQ(index.find(ids.front()), index.end());
  }
}

}  // namespace
}  // namespace nuvra_wave
