/*
 * Checks an append-only array of strings kept in global memory: an index of 8-byte entries that
 * doubles when full, and text blocks that are filled one after another. The tests add strings,
 * read them back by number and look at the counters NbChaines, NumBloc and PosLibre to see where
 * each one landed. CArray initialises the array and releases it, so a test that stops early leaves
 * no blocks behind.
 */
#include "stats/StringArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace stx;
namespace mem = platform::memory;

namespace {

// Ties STRInitialiserTableau and STRLibererTableau to a scope, which matters because a failed
// ASSERT returns from the test at once.
struct CArray {
  TableauChaines t{};
  CArray() { STRInitialiserTableau(&t); }
  ~CArray() { STRLibererTableau(&t); }
};

std::int32_t IndexCapacityBytes(const TableauChaines& t) {
  return static_cast<std::int32_t>(mem::GlobalSize(t.hIndex));
}

}  // namespace

TEST(StringArray, AFreshArrayIsEmptyAndAStringComesBack) {
  CArray a;
  EXPECT_EQ(a.t.NbChaines, 0);
  EXPECT_EQ(a.t.NbMaxChaines, 16);
  EXPECT_EQ(IndexCapacityBytes(a.t), 128);
  EXPECT_EQ(mem::GlobalSize(a.t.hBlocs[0]), 32000u);
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 0), "");
  ASSERT_TRUE(STRAjouterChaine(&a.t, "abc"));
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 0), "abc");
  // Three characters and their terminating zero.
  EXPECT_EQ(a.t.PosLibre, 4);
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 1), "");
  EXPECT_EQ(STRRenvoyerChaine(&a.t, -1), "");
}

TEST(StringArray, TheIndexDoublesAtThe17thAndThe33rdString) {
  CArray a;
  struct Case { int strings, capacity; };
  const Case cases[] = {{16, 16}, {17, 32}, {32, 32}, {33, 64}};
  int added = 0;
  for (const Case& c : cases) {
    // added carries over between cases, so each one adds only the strings still lacking: 16, then
    // 1, 15 and 1.
    for (; added < c.strings; ++added) ASSERT_TRUE(STRAjouterTexte(&a.t, "x"));
    EXPECT_EQ(a.t.NbMaxChaines, c.capacity) << c.strings;
    EXPECT_EQ(IndexCapacityBytes(a.t), c.capacity * 8) << c.strings;
  }
}

TEST(StringArray, AStringNeverCrossesABlockAndTheLastByteStaysFree) {
  struct Case { std::size_t length; int block; int offset; };
  // From offset 31990, 8 characters and the zero end at 31999 and fit. With 9 they would end at
  // 32000, the block's full size, so the string moves to the start of block 1.
  const Case cases[] = {{9, 1, 0}, {8, 0, 31990}};
  for (const Case& c : cases) {
    CArray a;
    // Moves the write position by hand instead of filling the block; the skipped bytes belong to
    // no string.
    a.t.PosLibre = 31990;
    ASSERT_TRUE(STRAjouterChaine(&a.t, std::string(c.length, 'z')));
    EXPECT_EQ(a.t.NumBloc, c.block) << c.length;
    EXPECT_EQ(a.t.PosLibre, c.offset + c.length + 1) << c.length;
    EXPECT_EQ(STRRenvoyerChaine(&a.t, 0), std::string(c.length, 'z'));
    if (c.block == 1) {
      EXPECT_EQ(mem::GlobalSize(a.t.hBlocs[1]), 64000u);
    }
  }
}

TEST(StringArray, NullAndEmbeddedZeroStringsReserveTheirWholeLength) {
  CArray a;
  ASSERT_TRUE(STRAjouterTexte(&a.t, nullptr));
  EXPECT_EQ(a.t.PosLibre, 1);
  // The explicit length of 5 carries the zero inside the text. Six bytes are reserved, taking
  // PosLibre from 1 to 7, though reading stops at "ab".
  ASSERT_TRUE(STRAjouterChaine(&a.t, std::string_view("ab\0cd", 5)));
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 1), "ab");
  EXPECT_EQ(a.t.PosLibre, 7);
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 0), "");
}

TEST(StringArray, EmptyingAStringKeepsTheCount) {
  CArray a;
  for (const char* s : {"un", "deux", "trois"}) STRAjouterTexte(&a.t, s);
  STRViderChaine(&a.t, 1);
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 1), "");
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 2), "trois");
  EXPECT_EQ(a.t.NbChaines, 3);
  // An index past the last string changes nothing.
  STRViderChaine(&a.t, 7);
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 0), "un");
  EXPECT_EQ(a.t.NbChaines, 3);
}

TEST(StringArray, CopyingAStringRespectsTheBufferSize) {
  CArray a;
  STRAjouterTexte(&a.t, "abcdef");
  struct Case { std::int32_t index; std::size_t size; const char* expected; bool whole; };
  // expected: what the buffer holds afterwards ("########" untouched).
  const Case cases[] = {{0, 8, "abcdef", true},  {0, 7, "abcdef", true}, {0, 4, "abc", false},
                        {0, 1, "", false},       {0, 0, "########", false}, {1, 8, "########", false}};
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // Ends the run of # so that an untouched buffer can be compared as a string.
    buffer[8] = '\0';
    EXPECT_EQ(STRCopierChaine(&a.t, c.index, buffer, c.size), c.whole) << c.index << " " << c.size;
    EXPECT_STREQ(buffer, c.expected) << c.index << " " << c.size;
    // Nothing past the size given.
    for (std::size_t k = c.size; k < 8; ++k) EXPECT_EQ(buffer[k], '#') << c.size << " byte " << k;
  }
}

TEST(StringArray, TooLongStringsAndA21stBlockAreRefusedWithTheMemoryMessage) {
  CArray a;
  nuvtest::Prompter().AnswerMessage(IDOK, kMessageMemoire);
  // 63999 characters and the zero would take all 64000 bytes of a large block, whose last byte
  // must stay free. One character fewer is accepted.
  EXPECT_FALSE(STRAjouterChaine(&a.t, std::string(63999, 'a')));
  EXPECT_EQ(a.t.NbChaines, 0);
  EXPECT_EQ(nuvtest::Prompter().History().back().caption, kTitreMemoire);
  EXPECT_EQ(nuvtest::Prompter().History().back().type, MB_OK | MB_ICONSTOP);
  ASSERT_TRUE(STRAjouterChaine(&a.t, std::string(63998, 'b')));
  EXPECT_EQ(a.t.NumBloc, 1);
  // Fill to the 20th block, then one more string needs a 21st.
  const std::string big(40000, 'c');
  while (a.t.NumBloc < kMaxBlocs - 1) ASSERT_TRUE(STRAjouterChaine(&a.t, big));
  // 40001 + 20001 = 60002 bytes, still below 64000. Another 40001 would not fit, and that forces
  // the refusal below.
  ASSERT_TRUE(STRAjouterChaine(&a.t, std::string(20000, 'd')));  // still fits the 20th
  const std::int32_t count = a.t.NbChaines;
  nuvtest::Prompter().AnswerMessage(IDOK, kMessageMemoire);
  EXPECT_FALSE(STRAjouterChaine(&a.t, big));
  EXPECT_EQ(a.t.NbChaines, count);
  EXPECT_EQ(a.t.NumBloc, kMaxBlocs - 1);
  EXPECT_TRUE(STRRenvoyerChaine(&a.t, count - 1) == std::string(20000, 'd'));
}

TEST(StringArray, AFailedAllocationAddsNothing) {
  CArray a;
  for (int i = 0; i < 16; ++i) STRAjouterTexte(&a.t, "x");
  // Sets the limit to what is already in use, so the next allocation fails. The 16 entries are
  // taken, and the 17th string needs a larger index.
  mem::SetBudget(static_cast<std::int64_t>(mem::LiveBytes()));
  nuvtest::Prompter().AnswerMessage(IDOK, kMessageMemoire);
  EXPECT_FALSE(STRAjouterTexte(&a.t, "y"));  // the index cannot grow
  EXPECT_EQ(a.t.NbChaines, 16);
  EXPECT_EQ(a.t.NbMaxChaines, 16);
  // Lifts the limit, and the same string then goes in at index 16.
  mem::SetBudget(-1);
  EXPECT_TRUE(STRAjouterTexte(&a.t, "y"));
  EXPECT_EQ(STRRenvoyerChaine(&a.t, 16), "y");
}

TEST(StringArray, FreeingReleasesEveryBlockAndCopiesShareThem) {
  const std::size_t before = mem::LiveBlocks();
  {
    CArray a;
    // The first block holds one string of 30001 bytes, and the second holds the other two in
    // 60002.
    for (int i = 0; i < 3; ++i) STRAjouterChaine(&a.t, std::string(30000, 'q'));
    EXPECT_EQ(a.t.NumBloc, 1);
    TableauChaines copy;
    // The copy is never released here, since it holds the same handles as the original and a
    // second release would free them twice. Blocks of its own would show in the count below.
    STRDonnerTableauAdr(&copy, &a.t);
    EXPECT_EQ(STRRenvoyerChaine(&copy, 2), std::string(30000, 'q'));
  }
  EXPECT_EQ(mem::LiveBlocks(), before);
}

TEST(StringArray, SeededStringsReadBackAsAdded) {
  const char* env = std::getenv("NUV_SEEDS");
  const int seeds = env ? std::atoi(env) : 3;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    CArray a;
    std::vector<std::string> oracle;
    for (int i = 0; i < 2000; ++i) {
      // About nine lengths in ten are below 40 and the rest below 3000. The 2000 strings come to
      // roughly 340 KB, which spans several blocks but stays well short of the 20th.
      std::string s(rng() % (rng() % 10 == 0 ? 3000 : 40), 'a');
      for (char& ch : s) ch = static_cast<char>('a' + rng() % 26);
      ASSERT_TRUE(STRAjouterChaine(&a.t, s)) << "seed " << seed;
      oracle.push_back(s);
    }
    // Reading starts only after the last addition, so strings stored before the index grew are
    // checked too.
    for (std::size_t i = 0; i < oracle.size(); ++i)
      ASSERT_EQ(STRRenvoyerChaine(&a.t, static_cast<std::int32_t>(i)), oracle[i]) << "seed " << seed << " i " << i;
  }
}
