/*
 * Edits the caller's row list in place and returns the same edits as grid steps. Each step's row
 * number holds for the list as it stands after the steps before it, so they must be replayed in
 * order. SyncItems builds on MatchingRemoved and MatchingCreated, while KeepListed edits the list
 * directly to fit a wanted set. RowsToRepaint then reduces a step list to final row numbers.
 */
#include "campaign/views/RowPatch.h"

#include <algorithm>

namespace tide {

std::set<int> RowsToRepaint(const std::vector<SRowStep>& steps) {
  std::set<int> rows;
  for (const SRowStep& step : steps) {
    std::set<int> moved;
    switch (step.kind) {
      case SRowStep::Insert:
        // Rows already collected are renumbered as the grid shifts: a rewrite of 3 followed by an
        // insert at 2 leaves 2 and 4.
        for (int row : rows) moved.insert(row >= step.row ? row + 1 : row);
        moved.insert(step.row);
        break;
      case SRowStep::Delete:
        for (int row : rows)
          if (row != step.row) moved.insert(row > step.row ? row - 1 : row);
        break;
      case SRowStep::Rewrite:
        moved = rows;
        moved.insert(step.row);
        break;
    }
    rows = std::move(moved);
  }
  return rows;
}

int CRowPatcher::FindPair(long key, const std::string& source, std::int32_t volume) const {
  for (std::size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r].campaignKey == key && m_rows[r].sourceKey == source && m_rows[r].volume == volume)
      return static_cast<int>(r);
  return -1;
}

int CRowPatcher::FindSourceOnly(const std::string& source, std::int32_t volume) const {
  for (std::size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r].campaignKey <= 0 && m_rows[r].sourceKey == source && m_rows[r].volume == volume)
      return static_cast<int>(r);
  return -1;
}

int CRowPatcher::FindItemWithoutSource(long key) const {
  for (std::size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r].campaignKey == key && m_rows[r].sourceKey.empty()) return static_cast<int>(r);
  return -1;
}

int CRowPatcher::CountItemRows(long key) const {
  int count = 0;
  for (const SPatchRow& row : m_rows) count += row.campaignKey == key;
  return count;
}

std::vector<SRowStep> CRowPatcher::MatchingRemoved(long key, const std::string& source,
                                                   std::int32_t volume) {
  std::vector<SRowStep> steps;
  const int b = key > 0 && !source.empty() ? FindPair(key, source, volume) : -1;
  if (b < 0) return steps;
  // Inserting below b leaves b valid for the steps that follow. The new row's fresh placeholder
  // key is not `key`, so it does not add to the count below.
  m_rows.insert(m_rows.begin() + b + 1, SPatchRow{m_nextPlaceholder--, source, volume});
  steps.push_back({SRowStep::Insert, b + 1});
  steps.push_back({SRowStep::Rewrite, b + 1});
  // The count still includes row b itself, so more than 1 means another row shows the item.
  if (CountItemRows(key) > 1) {
    // The item is still shown with another volume: a source-less row of
    // it would be one a fresh load never shows.
    m_rows.erase(m_rows.begin() + b);
    steps.push_back({SRowStep::Delete, b});
  } else {
    m_rows[b] = SPatchRow{key, {}, -1};
    steps.push_back({SRowStep::Rewrite, b});
  }
  return steps;
}

std::vector<SRowStep> CRowPatcher::MatchingCreated(long key, const std::string& source,
                                                   std::int32_t volume) {
  std::vector<SRowStep> steps;
  const int g = key > 0 && !source.empty() ? FindSourceOnly(source, volume) : -1;
  if (g < 0) return steps;
  // An item without a free row keeps its other matchings, and the source-only row becomes one more
  // row of it.
  const int h = FindItemWithoutSource(key);
  if (h < 0) {
    m_rows[g].campaignKey = key;
    steps.push_back({SRowStep::Rewrite, g});
    return steps;
  }
  // Row h is written before g is erased, as the erasure may shift it: with g = 2 and h = 5 the
  // steps are rewrite 5, delete 2, and the joined row ends at 4.
  m_rows[h] = SPatchRow{key, source, volume};
  steps.push_back({SRowStep::Rewrite, h});
  m_rows.erase(m_rows.begin() + g);
  steps.push_back({SRowStep::Delete, g});
  return steps;
}

std::vector<SRowStep> CRowPatcher::SyncItems(const std::map<long, PairSet>& items) {
  std::vector<SRowStep> steps;
  auto append = [&steps](std::vector<SRowStep> more) {
    steps.insert(steps.end(), more.begin(), more.end());
  };
  for (const auto& [key, pairs] : items) {
    // The pairs are copied out first because MatchingRemoved inserts and erases in m_rows, which
    // would upset a loop over it.
    std::vector<std::pair<std::string, std::int32_t>> shown;
    for (const SPatchRow& row : m_rows)
      if (row.campaignKey == key && !row.sourceKey.empty())
        shown.emplace_back(row.sourceKey, row.volume);
    for (const auto& [source, volume] : shown)
      if (!pairs.count({source, volume})) append(MatchingRemoved(key, source, volume));
  }
  // MatchingCreated needs a source-only row to take from. For a source passing from one item to
  // another, the removals above have just made that row.
  for (const auto& [key, pairs] : items)
    for (const auto& [source, volume] : pairs)
      if (FindPair(key, source, volume) < 0) append(MatchingCreated(key, source, volume));
  return steps;
}

std::vector<SRowStep> CRowPatcher::KeepListed(
    const std::function<bool(const SPatchRow&)>& touched, const std::vector<SPatchRow>& wanted,
    const std::function<Place(const SPatchRow&)>& placeOf) {
  // Placeholder keys differ from row to row, so they are all brought to 0 before comparing;
  // otherwise no listed source-only row would match a wanted one.
  auto plain = [](SPatchRow row) {
    if (row.campaignKey <= 0) row.campaignKey = 0;
    return row;
  };
  std::multiset<SPatchRow> missing;
  for (const SPatchRow& row : wanted) missing.insert(plain(row));
  std::vector<int> unwanted;
  for (std::size_t r = 0; r < m_rows.size(); ++r) {
    if (!touched(m_rows[r])) continue;
    const auto found = missing.find(plain(m_rows[r]));
    if (found != missing.end())
      missing.erase(found);
    else
      unwanted.push_back(static_cast<int>(r));
  }
  std::vector<SRowStep> steps;
  // Deleted from the bottom up, so the indexes still to come stay valid: 5 goes before 2.
  for (auto r = unwanted.rbegin(); r != unwanted.rend(); ++r) {
    m_rows.erase(m_rows.begin() + *r);
    steps.push_back({SRowStep::Delete, *r});
  }
  std::vector<std::pair<Place, SPatchRow>> inserts;
  // Source-only rows reach `placeOf` with key 0 here but with their placeholder keys in the loop
  // below, so it must rank both alike.
  for (const SPatchRow& row : missing) inserts.emplace_back(placeOf(row), row);
  // Inserted in ascending place, so rows already put in can serve as the row to follow for later
  // ones.
  std::sort(inserts.begin(), inserts.end());
  for (auto& [place, row] : inserts) {
    int at = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r)
      if (placeOf(m_rows[r]) < place) at = static_cast<int>(r) + 1;
    if (row.campaignKey <= 0) row.campaignKey = m_nextPlaceholder--;
    m_rows.insert(m_rows.begin() + at, row);
    steps.push_back({SRowStep::Insert, at});
    steps.push_back({SRowStep::Rewrite, at});
  }
  return steps;
}

}  // namespace tide
