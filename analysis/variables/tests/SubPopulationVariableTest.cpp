// The variable by sub-populations: its stored texts both ways and each
// interview's categories, "Other" taking the interviews in no other one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/variables/SubPopulationVariable.h"

namespace zizuzoz {
namespace {

TEST(SubPopulationVariable, TextsBothWaysAndUnknownCodesDropped) {
  const std::vector<SSubPopulationItem> items = {{"AB", 0, {12, 15}}, {"Seven", 7, {}}, {"Other", 0, {}}};
  std::string captions, codes;
  SubPopulationTexts(items, captions, codes);
  EXPECT_EQ(captions, "AB|Seven|Other|");
  EXPECT_EQ(codes, "0@12@15@|7|0@|");
  auto all = [](std::int32_t) { return true; };
  const auto back = ReadSubPopulationTexts(captions, codes, all);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].members, (std::vector<std::int32_t>{12, 15}));
  EXPECT_EQ(back[1].code, 7);
  EXPECT_TRUE(back[2].IsOther());
  // 15 and 7 gone: the total keeps 12, the lone one becomes an empty category.
  const auto kept = ReadSubPopulationTexts(captions, codes, [](std::int32_t c) { return c == 12; });
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].members, std::vector<std::int32_t>{12});
  EXPECT_TRUE(kept[1].IsOther());
  // Different counts: every caption an empty category.
  for (const auto& item : ReadSubPopulationTexts("A|B|", "7|", all)) EXPECT_TRUE(item.IsOther());
}

TEST(SubPopulationVariable, CategoriesOfEachInterview) {
  // Five interviews; A holds 0 and 1, B holds 1 and 2, C holds 3.
  const std::map<std::int32_t, std::vector<double>> members = {
      {1, {1, 1, 0, 0, 0}}, {2, {0, 1, 1, 0, 0}}, {3, {0, 0, 0, 1, 0}}};
  auto of = [&](std::int32_t code, std::vector<double>& m) {
    const auto at = members.find(code);
    if (at == members.end()) return false;
    m = at->second;
    return true;
  };
  std::vector<std::int16_t> block;
  int width = 0;
  // A total of A and B (an interview in both counts once), C alone, and Other.
  ASSERT_TRUE(SubPopulationData({{"AB", 0, {1, 2}}, {"C", 3, {}}, {"Other", 0, {}}}, 5, of, block, width));
  EXPECT_EQ(width, 1);
  EXPECT_EQ(block, (std::vector<std::int16_t>{0, 0, 0, 1, 2}));
  // A and B apart: interview 1 is in both.
  ASSERT_TRUE(SubPopulationData({{"A", 1, {}}, {"B", 2, {}}}, 5, of, block, width));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(block, (std::vector<std::int16_t>{0, -2, 0, 1, 1, -2, -2, -2, -2, -2}));
  // A sub-population that cannot be applied gives no data.
  EXPECT_FALSE(SubPopulationData({{"X", 9, {}}}, 5, of, block, width));
}

}  // namespace
}  // namespace zizuzoz
