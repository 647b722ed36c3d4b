// Patching a reconciliation grid's rows after a command instead of
// reloading: a matching that ended splits its row in two, the source side
// going to a new row just below; a new matching joins the source-only row
// to its item. The page mirrors each step on its grid and mappers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tide {

// One row as the patches see it. A campaign key of 0 or below is a
// placeholder (no campaign item); an empty source key has no source side.
struct SPatchRow {
  long campaignKey = 0;
  std::string sourceKey;
  std::int32_t volume = -1;
  bool operator==(const SPatchRow&) const = default;
  auto operator<=>(const SPatchRow&) const = default;
};

// A step for the grid, in order: insert a row before `row` (or append),
// delete `row`, or repaint `row` from the patched list.
struct SRowStep {
  enum Kind { Insert, Delete, Rewrite } kind;
  int row;
  bool operator==(const SRowStep&) const = default;
};

// The rows, at their final places, that a sequence of steps leaves to be
// repainted: the rewritten and inserted ones that were not deleted later.
std::set<int> RowsToRepaint(const std::vector<SRowStep>& steps);

class CRowPatcher {
 public:
  // Placeholder keys are drawn downwards from `nextPlaceholder`.
  CRowPatcher(std::vector<SPatchRow>& rows, long& nextPlaceholder)
      : m_rows(rows), m_nextPlaceholder(nextPlaceholder) {}

  // The matching of `key` to (source, volume) ended. Its row keeps the
  // item unless the item is still shown on another row; the source goes
  // to a source-only row just below. Nothing when no row shows the pair.
  std::vector<SRowStep> MatchingRemoved(long key, const std::string& source, std::int32_t volume);
  // `key` is now matched to (source, volume): the item's row without a
  // source side takes it and the source-only row goes; without such a row
  // the source-only row takes the item. Nothing when the source has no
  // source-only row.
  std::vector<SRowStep> MatchingCreated(long key, const std::string& source, std::int32_t volume);
  // Brings the rows of each item to exactly its (source, volume) pairs as
  // the campaign now has them, every removal before any creation (a source
  // can pass from one item to another), so a command's record only has to
  // name the items it touched.
  using PairSet = std::set<std::pair<std::string, std::int32_t>>;
  std::vector<SRowStep> SyncItems(const std::map<long, PairSet>& items);

  // The rows `touched` selects become exactly `wanted`, as the display
  // options list them: a row not wanted goes, a wanted one missing is
  // inserted after the last row whose place comes before its own. A wanted
  // row with a key of 0 or below stands for any source-only row of its
  // source; one inserted takes a new placeholder key.
  using Place = std::tuple<int, long, long>;
  std::vector<SRowStep> KeepListed(const std::function<bool(const SPatchRow&)>& touched,
                                   const std::vector<SPatchRow>& wanted,
                                   const std::function<Place(const SPatchRow&)>& placeOf);

  int FindPair(long key, const std::string& source, std::int32_t volume) const;
  int FindSourceOnly(const std::string& source, std::int32_t volume) const;
  int FindItemWithoutSource(long key) const;
  int CountItemRows(long key) const;

 private:
  std::vector<SPatchRow>& m_rows;
  long& m_nextPlaceholder;
};

}  // namespace tide
