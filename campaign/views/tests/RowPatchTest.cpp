// Row patches against a fresh load: seeded sequences of broken, created
// and moved matchings, each undone and redone, patch only the items they
// touched and must give the rows a load of the same matchings gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "campaign/views/RowPatch.h"

namespace {

using tide::CRowPatcher;
using tide::SPatchRow;
using tide::SRowStep;

// (source, volume) -> item; an item has at most one source per volume.
using Matchings = std::map<std::pair<std::string, std::int32_t>, long>;

// Items are numbered from 1, and each volume has sources "s1" up to the count. The same name in
// two volumes means two sources, so a source is identified only together with its volume.
struct SPatchWorld {
  int items, volumes, sources;
};

// What a load shows: each item with each of its matchings, or alone; then
// every volume's sources left over.
std::vector<SPatchRow> LoadRows(const SPatchWorld& w, const Matchings& m, long& nextPlaceholder) {
  // An item without a matching has an empty source and volume -1. A leftover source gets a
  // negative placeholder key of its own, counted down through the caller's `nextPlaceholder`.
  std::vector<SPatchRow> rows;
  for (long key = 1; key <= w.items; ++key) {
    bool any = false;
    for (const auto& [pair, item] : m)
      if (item == key) {
        rows.push_back({key, pair.first, pair.second});
        any = true;
      }
    if (!any) rows.push_back({key, {}, -1});
  }
  for (int v = 1; v <= w.volumes; ++v)
    for (int s = 1; s <= w.sources; ++s) {
      const std::string source = "s" + std::to_string(s);
      if (!m.count({source, v})) rows.push_back({nextPlaceholder--, source, v});
    }
  return rows;
}

// Patching and loading number their placeholders differently and may order rows differently, so
// each placeholder key becomes 0 and the rows are sorted: {-5, "s1", 1} and {-1, "s1", 1} compare
// equal. Duplicates stay, so a row shown twice is still caught.
std::vector<SPatchRow> AsSet(std::vector<SPatchRow> rows) {
  for (SPatchRow& row : rows) row.campaignKey = std::max(row.campaignKey, 0L);
  std::sort(rows.begin(), rows.end());
  return rows;
}

CRowPatcher::PairSet PairsOf(const Matchings& m, long key) {
  CRowPatcher::PairSet pairs;
  for (const auto& [pair, item] : m)
    if (item == key) pairs.insert(pair);
  return pairs;
}

// The items whose matchings differ between two states, with their new pairs.
std::map<long, CRowPatcher::PairSet> Touched(const SPatchWorld& w, const Matchings& before,
                                             const Matchings& after) {
  // An item that lost its last matching is included with an empty set, which tells the patcher to
  // show it alone. Moving a matching touches two items, the old one and the new one.
  std::map<long, CRowPatcher::PairSet> items;
  for (long key = 1; key <= w.items; ++key)
    if (PairsOf(before, key) != PairsOf(after, key)) items[key] = PairsOf(after, key);
  return items;
}

// Guards the rule that an item has at most one source per volume; creating and moving both ask it
// first.
bool ItemInVolume(const Matchings& m, long key, std::int32_t volume) {
  for (const auto& [pair, item] : m)
    if (item == key && pair.second == volume) return true;
  return false;
}

// One command: break, create or move a matching; false when none applies.
bool RandomCommand(const SPatchWorld& w, Matchings& m, std::mt19937& random) {
  // All four numbers are drawn before any return, so a command that does not apply uses up as much
  // of the random sequence as one that does.
  const int kind = static_cast<int>(random() % 3);
  const std::int32_t volume = static_cast<std::int32_t>(1 + random() % w.volumes);
  const std::string source = "s" + std::to_string(1 + random() % w.sources);
  const long key = static_cast<long>(1 + random() % w.items);
  auto it = m.find({source, volume});
  if (kind == 0) {
    if (it == m.end()) return false;
    m.erase(it);
  } else if (kind == 1) {
    if (it != m.end() || ItemInVolume(m, key, volume)) return false;
    m[{source, volume}] = key;
  } else {
    // A move needs a matched source and another item that is still free in that volume.
    if (it == m.end() || it->second == key || ItemInVolume(m, key, volume)) return false;
    it->second = key;
  }
  return true;
}

// Returns void because the ASSERT macros need it; a failed one leaves only this helper, and the
// test goes on.
void Patch(std::vector<SPatchRow>& rows, long& next, const SPatchWorld& w, const Matchings& before,
           const Matchings& after) {
  // Copied before the patcher gets `rows`, which it changes in place.
  const std::vector<SPatchRow> old = rows;
  CRowPatcher patcher(rows, next);
  const auto steps = patcher.SyncItems(Touched(w, before, after));
  // The grid follows the steps; a row not left to repaint must be the old
  // row that moved there, so only the rows concerned change.
  std::vector<int> origin(old.size());
  for (std::size_t i = 0; i < old.size(); ++i) origin[i] = static_cast<int>(i);
  for (const SRowStep& step : steps) {
    if (step.kind == SRowStep::Insert) {
      // An insertion may go one past the last row, a deletion may not.
      ASSERT_LE(step.row, static_cast<int>(origin.size()));
      origin.insert(origin.begin() + step.row, -1);
    } else if (step.kind == SRowStep::Delete) {
      ASSERT_LT(step.row, static_cast<int>(origin.size()));
      origin.erase(origin.begin() + step.row);
    }
  }
  ASSERT_EQ(origin.size(), rows.size());
  // These are row numbers after all steps, so they can be compared with the final rows.
  const std::set<int> repaint = tide::RowsToRepaint(steps);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (!repaint.count(static_cast<int>(i))) {
      // An inserted row must be among the repainted ones, and a row that is not must equal the old
      // row that moved there; otherwise the grid would go on showing stale text.
      ASSERT_GE(origin[i], 0) << i;
      EXPECT_EQ(rows[i], old[origin[i]]) << i;
    }
}

TEST(RowPatch, SeededCommandsUndoAndRedoAgreeWithAFreshLoad) {
  // NUV_SEEDS sets the number of seeds for a longer or shorter run; text that is no number gives 0
  // and is raised to 1.
  const char* env = std::getenv("NUV_SEEDS");
  const int seeds = env ? std::max(1, std::atoi(env)) : 40;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    // Values in a braced list are evaluated from left to right, so a seed builds the same world
    // each time.
    const SPatchWorld w{static_cast<int>(1 + random() % 6), static_cast<int>(1 + random() % 3),
                        static_cast<int>(1 + random() % 6)};
    Matchings m;
    for (int i = 0; i < 10; ++i) RandomCommand(w, m, random);
    // The load and all later patches count down the same `next`, so a new placeholder does not
    // repeat an earlier one.
    long next = -1;
    std::vector<SPatchRow> rows = LoadRows(w, m, next);
    std::vector<Matchings> history{m};
    for (int step = 0; step < 40; ++step) {
      Matchings after = m;
      // A command that does not apply is no step and leaves no entry in the history.
      if (!RandomCommand(w, after, random)) continue;
      Patch(rows, next, w, m, after);  // execute
      // The fresh loads number their placeholders from a counter of their own, so they do not
      // disturb the patched rows' `next`.
      long scratch = -1;
      ASSERT_EQ(AsSet(rows), AsSet(LoadRows(w, after, scratch)))
          << "seed " << seed << " step " << step;
      Patch(rows, next, w, after, m);  // undo
      ASSERT_EQ(AsSet(rows), AsSet(LoadRows(w, m, scratch))) << "seed " << seed << " undo " << step;
      Patch(rows, next, w, m, after);  // redo
      ASSERT_EQ(AsSet(rows), AsSet(LoadRows(w, after, scratch)))
          << "seed " << seed << " redo " << step;
      m = after;
      history.push_back(m);
    }
    // The whole sequence undone to its start.
    for (std::size_t i = history.size() - 1; i > 0; --i)
      Patch(rows, next, w, history[i], history[i - 1]);
    long scratch = -1;
    ASSERT_EQ(AsSet(rows), AsSet(LoadRows(w, history.front(), scratch))) << "seed " << seed;
  }
}

TEST(RowPatch, ASplitRowStaysBesideItsPartnerAndAJoinTakesTheItemsOwnRow) {
  // Item 1 matched to s1 in volume 1 only; item 2 in volumes 1 and 2.
  struct SCase {
    // `remove` picks MatchingRemoved or MatchingCreated, and `steps` lists the changes in the
    // order in which a grid has to apply them, each row number counting the steps before it.
    const char* name;
    std::vector<SPatchRow> rows;
    bool remove;
    long key;
    std::string source;
    std::int32_t volume;
    std::vector<SPatchRow> expected;
    std::vector<SRowStep> steps;
  };
  // A split puts the freed source right below the old row. In the first case that row stays and
  // shows item 1 alone; in the second, item 2 still has its row for "b", so after the insertion at
  // 1 the old row 0 is deleted and the source moves up to 0.
  const std::vector<SCase> cases{
      {"split the only matching",
       {{1, "s1", 1}, {-1, "s2", 1}},
       true,
       1,
       "s1",
       1,
       {{1, "", -1}, {-5, "s1", 1}, {-1, "s2", 1}},
       {{SRowStep::Insert, 1}, {SRowStep::Rewrite, 1}, {SRowStep::Rewrite, 0}}},
      {"split one of two volumes",
       {{2, "a", 1}, {2, "b", 2}, {3, "", -1}},
       true,
       2,
       "a",
       1,
       {{-5, "a", 1}, {2, "b", 2}, {3, "", -1}},
       {{SRowStep::Insert, 1}, {SRowStep::Rewrite, 1}, {SRowStep::Delete, 0}}},
      {"pair not shown", {{1, "s1", 1}}, true, 1, "s1", 2, {{1, "s1", 1}}, {}},
      {"join onto the item's own row",
       {{1, "", -1}, {-1, "s1", 1}},
       false,
       1,
       "s1",
       1,
       {{1, "s1", 1}},
       {{SRowStep::Rewrite, 0}, {SRowStep::Delete, 1}}},
      {"join where the item has no free row",
       {{1, "s1", 1}, {-1, "s9", 2}},
       false,
       1,
       "s9",
       2,
       {{1, "s1", 1}, {1, "s9", 2}},
       {{SRowStep::Rewrite, 1}}},
      {"source already matched",
       {{1, "s1", 1}, {2, "", -1}},
       false,
       2,
       "s1",
       1,
       {{1, "s1", 1}, {2, "", -1}},
       {}},
  };
  for (const SCase& c : cases) {
    std::vector<SPatchRow> rows = c.rows;
    // Starting at -5 sets the placeholder made by a split apart from the -1 already in the rows.
    long next = -5;
    CRowPatcher patcher(rows, next);
    const auto steps = c.remove ? patcher.MatchingRemoved(c.key, c.source, c.volume)
                                : patcher.MatchingCreated(c.key, c.source, c.volume);
    EXPECT_EQ(rows, c.expected) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
  }
  // Later steps shift the rows marked earlier: row 1 is inserted and rewritten, then the deletion
  // of row 0 moves it to 0.
  EXPECT_EQ(
      tide::RowsToRepaint({{SRowStep::Insert, 1}, {SRowStep::Rewrite, 1}, {SRowStep::Delete, 0}}),
      (std::set<int>{0}));
  // Rewritten row 3 becomes 4 through the insertion at 0 and is then deleted, which leaves only
  // the inserted row.
  EXPECT_EQ(
      tide::RowsToRepaint({{SRowStep::Rewrite, 3}, {SRowStep::Insert, 0}, {SRowStep::Delete, 4}}),
      (std::set<int>{0}));
}

}  // namespace

namespace {

// Listing options as the page's: pairs shown by a "differs" stand-in,
// items without a source, sources left over.
struct SListing {
  bool oddPairs, evenPairs, itemsAlone, sourcesAlone;
  bool Shows(long key, std::int32_t volume) const {
    // Parity makes the choice differ by item and volume: item 2 in volume 1 gives 3 and follows
    // `oddPairs`, in volume 2 it gives 4 and follows `evenPairs`. One item can so have shown and
    // hidden pairs.
    return (key + volume) % 2 ? oddPairs : evenPairs;
  }
};

std::vector<SPatchRow> ListedRows(const SPatchWorld& w, const Matchings& m, const SListing& l) {
  long next = -1;
  std::vector<SPatchRow> rows;
  // Filtering a full load means that an item whose pairs are all hidden gets no row of its own
  // either: it is not an item alone.
  for (const SPatchRow& row : LoadRows(w, m, next)) {
    if (row.campaignKey <= 0    ? l.sourcesAlone
        : row.sourceKey.empty() ? l.itemsAlone
                                : l.Shows(row.campaignKey, row.volume))
      rows.push_back(row);
  }
  return rows;
}

void PatchListed(std::vector<SPatchRow>& rows, long& next, const SPatchWorld& w,
                 const Matchings& before, const Matchings& after, const SListing& l) {
  const auto items = Touched(w, before, after);
  // Sources are gathered from before and after the change, as a broken matching's source appears
  // only in the first and a new one's only in the second.
  std::set<std::pair<std::string, std::int32_t>> sources;
  for (const auto& [key, pairs] : items) {
    for (const auto& pair : PairsOf(before, key)) sources.insert(pair);
    for (const auto& pair : pairs) sources.insert(pair);
  }
  // The rows that the touched items and sources should have under the listing options, worked out
  // without looking at the present rows.
  std::vector<SPatchRow> wanted;
  for (const auto& [key, pairs] : items) {
    for (const auto& [source, volume] : pairs)
      if (l.Shows(key, volume)) wanted.push_back({key, source, volume});
    // Tests for no matchings at all, not for none shown.
    if (pairs.empty() && l.itemsAlone) wanted.push_back({key, {}, -1});
  }
  // Key 0 marks a leftover source here, since its placeholder number is not known at this point.
  for (const auto& pair : sources)
    if (!after.count(pair) && l.sourcesAlone) wanted.push_back({0, pair.first, pair.second});
  // SyncItems comes first and treats the matchings as if all were listed; KeepListed then brings
  // the rows concerned in line with `wanted`.
  CRowPatcher patcher(rows, next);
  patcher.SyncItems(items);
  patcher.KeepListed(
      [&](const SPatchRow& row) {
        // Picks the rows that the change concerns, by item or, for a placeholder, by source and
        // volume; the others are outside the comparison with `wanted`.
        return row.campaignKey > 0 ? items.count(row.campaignKey) > 0
                                   : sources.count({row.sourceKey, row.volume}) > 0;
      },
      wanted,
      [](const SPatchRow& row) -> CRowPatcher::Place {
        // Places follow the order of a load: items by key, then leftover sources by volume and
        // number. The + 1 skips the "s", so "s12" counts as 12 and would come after "s2".
        if (row.campaignKey > 0) return {0, row.campaignKey, row.volume};
        return {1, row.volume, std::atol(row.sourceKey.c_str() + 1)};
      });
}

}  // namespace

TEST(RowPatch, UnderEachListingOptionPatchedRowsAgreeWithAFreshListing) {
  // All on, then each option off by itself, and last only the even pairs, where most changes move
  // rows into or out of the list.
  const SListing listings[] = {{true, true, true, true},  {false, true, true, true},
                               {true, false, true, true}, {true, true, false, true},
                               {true, true, true, false}, {false, true, false, false}};
  for (const SListing& l : listings)
    for (int seed = 1; seed <= 20; ++seed) {
      std::mt19937 random(static_cast<unsigned>(seed));
      const SPatchWorld w{static_cast<int>(1 + random() % 6), static_cast<int>(1 + random() % 3),
                          static_cast<int>(1 + random() % 6)};
      Matchings m;
      for (int i = 0; i < 10; ++i) RandomCommand(w, m, random);
      long next = -1;
      std::vector<SPatchRow> rows = ListedRows(w, m, l);
      for (int step = 0; step < 30; ++step) {
        Matchings after = m;
        if (!RandomCommand(w, after, random)) continue;
        // Phase 0 executes, 1 undoes and 2 redoes, so only the middle one goes from `after` back
        // to `m`.
        for (int phase = 0; phase < 3; ++phase) {
          const Matchings& from = phase == 1 ? after : m;
          const Matchings& to = phase == 1 ? m : after;
          PatchListed(rows, next, w, from, to, l);
          ASSERT_EQ(AsSet(rows), AsSet(ListedRows(w, to, l)))
              << "seed " << seed << " step " << step << " phase " << phase;
        }
        m = after;
      }
    }
}
