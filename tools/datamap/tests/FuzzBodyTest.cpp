// The fuzz target's body over its seeds and seeded random bytes, so the
// readers' oracles also run in the ordinary test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "fuzz/FuzzDataMap.cpp"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

TEST(DataMapFuzzBody, SeedsAndRandomBytes) {
  const std::string folder = nuvtest::SourceDir() + "fuzz/corpus/datamap";
  int seeds = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  EXPECT_GE(seeds, 3);
  std::mt19937 rng(17);
  const char alphabet[] = "0123456789 ;\t\"<>/=QuestionsShortcutStartLengthBinary\r\n\xFF\xFE\x00";
  for (int i = 0; i < 400; ++i) {
    std::string bytes(1 + rng() % 300, ' ');
    for (char& c : bytes) c = alphabet[rng() % (sizeof alphabet - 1)];
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}
