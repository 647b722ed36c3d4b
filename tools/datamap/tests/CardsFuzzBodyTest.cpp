// The card fuzz target's body over its seeds and seeded random bytes, in
// the ordinary test build (renamed beside the data map's own body).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#define LLVMFuzzerTestOneInput CardsFuzzTestOneInput
#include "fuzz/FuzzCards.cpp"
#undef LLVMFuzzerTestOneInput
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

TEST(CardsFuzzBody, SeedsAndRandomBytes) {
  const std::string folder = nuvtest::SourceDir() + "fuzz/corpus/cards";
  int seeds = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
    CardsFuzzTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  EXPECT_GE(seeds, 3);
  std::mt19937 rng(48);
  const char alphabet[] = "0123456789.XYxyVZ \x04\x02\x01\x80\xFF";
  for (int i = 0; i < 300; ++i) {
    std::string bytes(1 + rng() % 400, ' ');
    for (char& c : bytes) c = alphabet[rng() % (sizeof alphabet - 1)];
    CardsFuzzTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}
