// The entry-information variables by kind of information: closed ones get a
// category per interview in order of first appearance, numeric ones keep
// their values with the not-asked value where the field is empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/variables/EntryInfo.h"

namespace zizuzoz {
namespace {

using Fields = std::vector<std::optional<double>>;

std::optional<std::string> Named(std::int32_t code) {
  if (code == 9) return std::nullopt;  // an agent the survey does not know
  return "n" + std::to_string(code);
}

TEST(EntryInfo, ClosedInformationByFirstAppearance) {
  const struct {
    int code;
    Fields fields;
    std::vector<std::int16_t> block;
    std::string captions;
  } cases[] = {
      // Completed: true is "Yes", false and empty are "No".
      {kEntryCompleted, {1.0, 0.0, std::nullopt, -1.0}, {0, 1, 1, 0}, "Yes|No"},
      {kEntryCompleted, {}, {}, "Yes|No"},
      // Languages and agents: the first one met is category 0.
      {kEntryLanguage, {12.0, 8.0, 12.0, std::nullopt, 8.0}, {0, 1, 0, -2, 1}, "n12|n8"},
      // An unknown agent has no category and makes none.
      {kEntryAgent, {9.0, 4.0, 9.0, 4.0, 2.0}, {-2, 0, -2, 0, 1}, "n4|n2"},
  };
  for (const auto& c : cases) {
    const SEntryInfoData data = ComputeEntryInfo(c.code, c.fields, Named, "Yes", "No");
    EXPECT_TRUE(data.closed) << c.code;
    EXPECT_EQ(data.block, c.block) << c.code;
    EXPECT_EQ(data.captions, c.captions) << c.code;
    EXPECT_TRUE(data.values.empty());
  }
}

TEST(EntryInfo, NumericInformationKeepsItsValues) {
  for (int code : {kEntryStart, kEntryEnd, kEntryNumber, kEntryCode}) {
    const SEntryInfoData data = ComputeEntryInfo(code, {46000.25, std::nullopt, 3.0}, Named, "Yes", "No");
    EXPECT_FALSE(data.closed) << code;
    EXPECT_EQ(data.values, (std::vector<double>{46000.25, -888888.88, 3.0})) << code;
    EXPECT_TRUE(data.block.empty() && data.captions.empty());
  }
  for (long code : {-1L, 5L, 8L}) EXPECT_FALSE(IsEntryInfoCode(code)) << code;
}

}  // namespace
}  // namespace zizuzoz
