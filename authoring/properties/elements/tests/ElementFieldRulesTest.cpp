// The number fields of the entry-field and list pages: which texts are
// stored, and what the list writes for a text that is not a number.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "authoring/properties/elements/ElementFieldRules.h"

namespace duvodi {
namespace {

TEST(ElementFieldRulesTest, EntryFieldNumbersAreTakenOnlyWithinTheirRange) {
  struct {
    const char* text;
    int low, high;
    std::optional<std::int16_t> taken;
  } const cases[] = {
      {"140", kEntryColumnsMin, kEntryColumnsMax, 140},
      {"1", kEntryColumnsMin, kEntryColumnsMax, 1},
      {" 12 ", kEntryColumnsMin, kEntryColumnsMax, 12},
      {"141", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"150", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"160", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"0", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"-3", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"12a", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"1.5", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"99999999999999999999", kEntryColumnsMin, kEntryColumnsMax, std::nullopt},
      {"20", kEntryLinesMin, kEntryLinesMax, 20},
      {"21", kEntryLinesMin, kEntryLinesMax, std::nullopt},
      {"0", kEntryLinesMin, kEntryLinesMax, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TakenNumber(c.text, c.low, c.high), c.taken) << '"' << c.text << '"';
  // The columns' up-down control stops where the stored range stops.
  EXPECT_EQ(kEntryColumnsMax, 140);
}

TEST(ElementFieldRulesTest, VisibleItemsShowAllForZeroAndWriteZeroForWords) {
  struct {
    std::int16_t lines;
    const char* shown;
  } const shown[] = {{0, "Tous"}, {-4, "Tous"}, {1, "1"}, {12, "12"}, {1000, "1000"}};
  for (const auto& c : shown) EXPECT_EQ(VisibleItemsText(c.lines), c.shown) << c.lines;
  struct {
    const char* text;
    std::int16_t lines;
  } const typed[] = {
      {"Tous", 0},       {"", 0},    {"abc", 0},       {"7", 7},
      {"1000", 1000},    {"-2", -2}, {"70000", 32767},  // past 16 bits: the nearest end, not 70000
                                                        // wrapped round to 4464
      {"-70000", -32768}};
  for (const auto& c : typed) EXPECT_EQ(VisibleItemsOf(c.text), c.lines) << '"' << c.text << '"';
}

}  // namespace
}  // namespace duvodi
