// The "NuvraControl" block: what the designer copies reads back the same;
// blocks any program could have left there are refused whole, quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "authoring/screens/designer/ControlClipboard.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Questionnaire.h"

using namespace duvodi;

namespace {

std::vector<std::uint8_t> Block(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

// A block written by hand: the version, a count as the archive writes it, then `tail`.
std::vector<std::uint8_t> Forged(std::int32_t version, std::uint32_t count,
                                 const std::vector<std::uint8_t>& tail = {}) {
  // The count is written without the elements it announces; only `tail` can supply bytes for them.
  // A case can thus promise more than the block holds.
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar << version;
    ar.WriteCount(count);
    ar.Close();
  }
  std::vector<std::uint8_t> block = Block(stream.GetBytes());
  block.insert(block.end(), tail.begin(), tail.end());
  return block;
}

CElement Label(const char* caption, double x) {
  CElement e;
  e.SetLibelle(caption);
  e.m_rect = CRectDouble(x, 150, 1500, 300);
  e.m_police.SetBold(true);
  return e;
}

}  // namespace

TEST(ControlClipboard, CopiedElementsReadBackEqualInOrder) {
  const CElement a = Label("Bonjour", 150), b = Label("<b>Merci</b>", 3000);
  // b is passed first although a stands further left, so a block sorted by position would fail the
  // comparisons below.
  std::vector<std::uint8_t> block = StoreControlBlock({&b, &a});
  ObArray<CElement> read;
  std::string error;
  ASSERT_TRUE(ReadControlBlock(block, read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(*read[0], b);
  EXPECT_EQ(*read[1], a);
  // `read` still holds the two elements from above, so this also checks that reading an empty list
  // clears the output. A block with no elements is valid, unlike the block with no bytes in the
  // next test.
  ASSERT_TRUE(ReadControlBlock(StoreControlBlock({}), read, error)) << error;
  EXPECT_TRUE(read.empty());
}

TEST(ControlClipboard, HostileBlocksAreRefusedWholeWithinBoundedTime) {
  const CElement a = Label("Bonjour", 150);
  std::vector<std::uint8_t> good = StoreControlBlock({&a, &a, &a});
  // 1e300 is an ordinary finite number, so a test for NaN alone would let it through; the two
  // labels exercise different conditions.
  CElement far = Label("Loin", 1e300), nan = Label("NaN", 0);
  nan.m_rect.m_width = std::nan("");
  CElement kind = Label("Kind", 0);
  kind.m_type = 99;
  std::vector<std::uint8_t> flipped = good;
  // XOR with a nonzero mask changes every byte it touches, and the fixed start and stride damage
  // the same bytes on each run, so a failure can be repeated.
  for (std::size_t i = 8; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  const struct {
    const char* name;
    std::vector<std::uint8_t> block;
  } cases[] = {
      {"empty", {}},
      {"three bytes", {1, 2, 3}},
      {"unknown version", Forged(99999, 0)},
      {"negative version", Forged(-1, 0)},
      {"a lying count", Forged(CQuestionnaire::kNewestFileVersion, 5)},
      {"a huge count", Forged(CQuestionnaire::kNewestFileVersion, 0xFFFFFFF0u)},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 9)},
      {"flipped bytes", flipped},
      {"an element far away", StoreControlBlock({&a, &far})},
      {"a rectangle not a number", StoreControlBlock({&nan})},
      {"an unknown kind", StoreControlBlock({&kind})},
      {"a lying string size", Forged(CQuestionnaire::kNewestFileVersion, 1,
                                     {0xFF, 0xFF, 0xFF, 0x01, 0x00, 'C',  'E',  'l',  'e',  'm',
                                      'e',  'n',  't',  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"too large", std::vector<std::uint8_t>(kMaxControlBlock + 1, 0)},
  };
  for (const auto& c : cases) {
    // Fresh outputs for each case keep an element or message of an earlier one from affecting the
    // checks.
    ObArray<CElement> read;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadControlBlock(c.block, read, error)) << c.name;
    // In the far-away case a valid element comes before the bad one, so this fails if elements are
    // handed over as they are read.
    EXPECT_TRUE(read.empty()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // The limit catches a reader that works through a claimed count, such as 0xFFFFFFF0, before
    // noticing that the bytes have run out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
  }
}
