// The row mappers: one-to-one refusals, multi-row walks that stop at their
// key, invalid answers, closing a gap after a deleted row, and a seeded run
// against a plain list of pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "campaign/views/MatchingRules.h"
#include "campaign/views/MultiRowMapper.h"
#include "campaign/views/RowMapper.h"

namespace {

using tide::kInvalidKey;
using tide::kInvalidRow;

// A pair is taken only while both its key and its row are free. The three refusals are a taken
// key, a taken row and the very same pair again; after each, both directions must still answer the
// first pair.
TEST(RowMapper, OneToOneRefusesAMappedKeyOrRowAndChangesNothing) {
  tide::CModalityRowMapper m(kInvalidKey, kInvalidRow);
  ASSERT_TRUE(m.AddMapping(7, 2));
  struct {
    long key;
    int row;
  } refused[] = {{7, 3}, {8, 2}, {7, 2}};
  for (const auto& c : refused) {
    EXPECT_FALSE(m.AddMapping(c.key, c.row)) << c.key << "," << c.row;
    EXPECT_EQ(m.GetCount(), 1u);
    EXPECT_EQ(m.GetRowOfKey(7), 2);
    EXPECT_EQ(m.GetKeyOfRow(2), 7);
  }
  // The two values given to the constructor are the answers for "not found", so neither may be
  // used as a real key or row.
  EXPECT_EQ(m.GetKeyOfRow(5), kInvalidKey);
  EXPECT_EQ(m.GetRowOfKey(9), kInvalidRow);
  // Removals answer how many pairs went, and an unknown key is no error.
  EXPECT_EQ(m.RemoveKey(9), 0);
  EXPECT_EQ(m.RemoveRow(2), 1);
  EXPECT_EQ(m.GetCount(), 0u);
}

// A key's rows are walked in the order they were added, not by row number, so 5 comes before 2.
// The mapper remembers the walk between calls: GetFirstRowOfKey starts it, and GetNextRowOfKey
// goes on only for that key, answering the invalid row again and again once the end is reached.
TEST(RowMapper, MultiWalkStopsAtTheKeysLastRowEvenWhenOtherKeysFollow) {
  tide::CQuestionRowMultiMapper m(kInvalidKey, kInvalidRow);
  m.AddMapping(10, 5);
  m.AddMapping(10, 2);  // added later: walked later
  m.AddMapping(11, 3);
  EXPECT_EQ(m.GetFirstRowOfKey(10), 5);
  EXPECT_EQ(m.GetNextRowOfKey(10), 2);
  EXPECT_EQ(m.GetNextRowOfKey(10), kInvalidRow);
  EXPECT_EQ(m.GetNextRowOfKey(10), kInvalidRow);
  EXPECT_EQ(m.GetNextRowOfKey(11), kInvalidRow);  // no walk under way for 11
  EXPECT_EQ(m.GetFirstRowOfKey(12), kInvalidRow);
  EXPECT_EQ(m.GetKeyOfRow(2), 10);
  EXPECT_EQ(m.GetKeyOfRow(4), kInvalidKey);
  // Key 11 and row 5 are both mapped, but not to each other; only an exact pair is removed.
  EXPECT_FALSE(m.RemoveMapping(11, 5));
  EXPECT_TRUE(m.RemoveMapping(10, 5));
  EXPECT_EQ(m.GetFirstRowOfKey(10), 2);

  tide::CQuestionSourceRowMultiMapper s(tide::kInvalidSourceKey, kInvalidRow);
  EXPECT_EQ(s.GetKeyOfRow(2), "-999999999");
  s.AddMapping("12", 2);
  s.AddMapping("12", 3);
  EXPECT_EQ(s.GetFirstRowOfKey("12"), 2);
  EXPECT_EQ(s.GetNextRowOfKey("12"), 3);
  s.RemoveAll();
  EXPECT_EQ(s.GetCount(), 0u);
}

TEST(RowMapper, ClosingTheGapMovesThePairsBelowUpOneRow) {
  // The arguments of the gap functions are the deleted row and the last row before the deletion.
  // With 4 and 6, the pair on row 6 moves to 5, and row 4 stays empty because row 5 had none to
  // give.
  tide::CQuestionRowMultiMapper multi(kInvalidKey, kInvalidRow);
  tide::CModalityRowMapper one(kInvalidKey, kInvalidRow);
  // Rows 2..6; row 4 deleted (its pairs removed first), row 5 without pair.
  for (int row : {2, 3, 4, 6}) {
    multi.AddMapping(100 + row, row);
    one.AddMapping(100 + row, row);
  }
  // The deleted row's own pairs must go first: a pair left there would keep the row taken, and the
  // one-to-one mapper refuses a second pair on a row.
  multi.RemoveMapping(104, 4);
  one.RemoveRow(4);
  tide::CloseMultiMapperGap(multi, 4, 6);
  tide::CloseRowMapperGap(one, 4, 6);
  EXPECT_EQ(multi.GetKeyOfRow(5), 106);
  EXPECT_EQ(one.GetKeyOfRow(5), 106);
  EXPECT_EQ(multi.GetKeyOfRow(6), kInvalidKey);
  EXPECT_EQ(one.GetKeyOfRow(6), kInvalidKey);
  EXPECT_EQ(multi.GetKeyOfRow(3), 103);

  // The last data row deleted: nothing moves, nothing left on it.
  tide::CModalityRowMapper last(kInvalidKey, kInvalidRow);
  last.AddMapping(1, 2);
  last.AddMapping(2, 3);
  last.RemoveRow(3);
  tide::CloseRowMapperGap(last, 3, 3);
  EXPECT_EQ(last.GetKeyOfRow(3), kInvalidKey);
  EXPECT_EQ(last.GetKeyOfRow(2), 1);
  EXPECT_EQ(last.GetCount(), 1u);
}

TEST(RowMapper, SeededOperationsAgreeWithAPlainListOfPairs) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    tide::CQuestionRowMultiMapper multi(kInvalidKey, kInvalidRow);
    tide::CModalityRowMapper one(kInvalidKey, kInvalidRow);
    // The plain lists keep the order of adding, also after an erase, so they can check the order
    // of a walk as well as its rows.
    std::vector<std::pair<long, int>> multiPairs, onePairs;
    for (int step = 0; step < 300; ++step) {
      // Eight keys on twelve rows collide often, so refused additions and removals of absent pairs
      // come up along with the successful ones.
      const long key = static_cast<long>(random() % 8);
      const int row = static_cast<int>(random() % 12);
      switch (random() % 3) {
        case 0: {
          const bool free = std::none_of(onePairs.begin(), onePairs.end(), [&](auto& p) {
            return p.first == key || p.second == row;
          });
          ASSERT_EQ(one.AddMapping(key, row), free) << "seed " << seed;
          if (free) onePairs.emplace_back(key, row);
          // The multi mapper is given a row only while it is free, since GetKeyOfRow can answer
          // just one key; a key may repeat.
          if (std::none_of(multiPairs.begin(), multiPairs.end(),
                           [&](auto& p) { return p.second == row; })) {
            multi.AddMapping(key, row);
            multiPairs.emplace_back(key, row);
          }
          break;
        }
        case 1: {
          auto it = std::find(multiPairs.begin(), multiPairs.end(), std::make_pair(key, row));
          ASSERT_EQ(multi.RemoveMapping(key, row), it != multiPairs.end()) << "seed " << seed;
          if (it != multiPairs.end()) multiPairs.erase(it);
          break;
        }
        default: {
          auto it = std::find_if(onePairs.begin(), onePairs.end(),
                                 [&](auto& p) { return p.first == key; });
          ASSERT_EQ(one.RemoveKey(key), it != onePairs.end() ? 1 : 0) << "seed " << seed;
          if (it != onePairs.end()) onePairs.erase(it);
        }
      }
      // After each step all twelve rows are compared, so a change to an unrelated pair shows at
      // once and with its seed.
      for (int r = 0; r < 12; ++r) {
        auto m = std::find_if(multiPairs.begin(), multiPairs.end(),
                              [&](auto& p) { return p.second == r; });
        ASSERT_EQ(multi.GetKeyOfRow(r), m == multiPairs.end() ? kInvalidKey : m->first)
            << "seed " << seed;
        auto o =
            std::find_if(onePairs.begin(), onePairs.end(), [&](auto& p) { return p.second == r; });
        ASSERT_EQ(one.GetKeyOfRow(r), o == onePairs.end() ? kInvalidKey : o->first)
            << "seed " << seed;
      }
      std::vector<int> expected, walked;
      for (auto& p : multiPairs)
        if (p.first == key) expected.push_back(p.second);
      // The walk is run to its end for the key just used, and must give the list's rows in the
      // same order.
      for (int r = multi.GetFirstRowOfKey(key); r != kInvalidRow; r = multi.GetNextRowOfKey(key))
        walked.push_back(r);
      ASSERT_EQ(walked, expected) << "seed " << seed;
    }
  }
}

// Shifting rows in place against closing the gap one row at a time, and
// against inserting: seeded rows of keys with holes.
TEST(RowMapper, ShiftingRowsAgreesWithMovingEachPair) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    // "none" is the answer for an unmapped row and cannot clash with the keys, which run from "k0"
    // to "k5".
    tide::CQuestionSourceRowMultiMapper shifted("none", kInvalidRow), moved("none", kInvalidRow);
    const int count = 5 + static_cast<int>(random() % 20);
    for (int row = 0; row < count; ++row)
      if (random() % 4) {
        // About three rows in four get a key, and with only six keys several rows share one.
        const std::string key = "k" + std::to_string(random() % 6);
        shifted.AddMapping(key, row);
        moved.AddMapping(key, row);
      }
    const int at = static_cast<int>(random() % count);
    if (seed % 2) {
      // A row deleted at `at`: its pair goes, the rows below come up.
      const std::string gone = shifted.GetKeyOfRow(at);
      if (gone != "none") {
        shifted.RemoveMapping(gone, at);
        moved.RemoveMapping(gone, at);
      }
      // ShiftRows takes the first row that moves, here the one below the deleted row. With five
      // rows and `at` 2, rows 3 and 4 become 2 and 3; with `at` on the last row nothing moves.
      shifted.ShiftRows(at + 1, -1);
      tide::CloseMultiMapperGap(moved, at, count - 1);
    } else {
      // A row inserted before `at`: the rows from it go down.
      shifted.ShiftRows(at, 1);
      // From the bottom up, so that row + 1 has been vacated before a pair is put on it; from the
      // top down a pair would land on a row still in use.
      for (int row = count - 1; row >= at; --row) {
        const std::string key = moved.GetKeyOfRow(row);
        if (key != "none" && moved.RemoveMapping(key, row)) moved.AddMapping(key, row + 1);
      }
    }
    // Two rows past the old end are checked too: an insertion may fill row `count`, and the one
    // after it must be empty in both.
    for (int row = 0; row <= count + 1; ++row)
      ASSERT_EQ(shifted.GetKeyOfRow(row), moved.GetKeyOfRow(row))
          << "seed " << seed << " row " << row;
    for (int k = 0; k < 6; ++k) {
      const std::string key = "k" + std::to_string(k);
      std::vector<int> a, b;
      for (int r = shifted.GetFirstRowOfKey(key); r != kInvalidRow;
           r = shifted.GetNextRowOfKey(key))
        a.push_back(r);
      for (int r = moved.GetFirstRowOfKey(key); r != kInvalidRow; r = moved.GetNextRowOfKey(key))
        b.push_back(r);
      // Sorted because a pair removed and added again is walked last, so moving pairs one by one
      // can change a key's order; only the set of rows has to agree.
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      ASSERT_EQ(a, b) << "seed " << seed;
    }
  }
}

}  // namespace
