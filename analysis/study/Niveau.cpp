/*
 * Matches the records of one study level to those of the levels above it, so that answers held per
 * ancestor record can be spread over this level's records. Loading reads the keys, then climbs the
 * parent chain to level 0 and derives two tables per ancestor: a child count per ancestor record
 * and an ancestor row per own record. The conversions share the row table, which is rebuilt from
 * the counts when only those were supplied. Load must come before a conversion between different
 * levels, because it sets the record count that sizes the result. The free functions climb the
 * same chain to tell whether a question applies at a level.
 */
#include "analysis/study/Niveau.h"

#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

CNiveau::CNiveau(CEtude* study) : CQuestionAna(study) {}

CNiveau::CNiveau(CEtude* study, const CQuestion& loop) : CQuestionAna(study, loop) {}

CNiveau::~CNiveau() = default;

// Ancestors are loaded by recursion, which ends because a parent's index is smaller than its
// child's. Level 0 reads its keys and has nothing to match.
bool CNiveau::Load(CEtude& study, int n, SMessage& error) {
  if (m_loaded) return true;
  m_keys.clear();
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(true);
  if (!reader) {
    error = {64263, {}, {}};
    return false;
  }
  if (!reader->BuildKeyMap(n, m_keys)) {
    error = reader->GetError();
    // Drops whatever the failed read put in the map, so no partial key list stays behind.
    m_keys.clear();
    return false;
  }
  m_loaded = true;
  m_recordCount = static_cast<std::int32_t>(m_keys.size());
  // Climbs to level 0, not just to the direct parent: with depths 0, 1, 2 at indexes 0, 1, 2,
  // level 2 is matched against 1 and then 0.
  for (int a = n; a > 0;) {
    int b = GetParentLevelIndex(a, study);
    CNiveau& ancestor = study.GetNiveau(b);
    if (!ancestor.Load(study, b, error)) return false;
    std::vector<std::int32_t> counts(static_cast<std::size_t>(ancestor.m_recordCount), 0);
    std::vector<std::int32_t> rows(static_cast<std::size_t>(m_recordCount), -1);
    // The comparison length follows the ancestor's depth (depth 0 gives 1, depth 1 gives 2), so
    // the deeper part of this level's keys does not count in the match.
    std::size_t length = static_cast<std::size_t>(ancestor.GetLevel()) + 1;
    auto at = ancestor.m_keys.begin();
    // One merge pass over two key-ordered maps: `at` only moves forward, and stays put on a match
    // because the next record may have the same ancestor. Ancestor keys 1, 2, 3 and own keys 1.1,
    // 1.2, 3.1, with positions in key order, give counts {2, 0, 1} and rows {0, 0, 2}.
    for (const auto& [key, position] : m_keys) {
      while (at != ancestor.m_keys.end() && CCleReponse::Compare(at->first, key, length) < 0) ++at;
      // No ancestor is left for this key or the later ones; their rows keep -1.
      if (at == ancestor.m_keys.end()) break;
      if (CCleReponse::Compare(at->first, key, length) == 0) {
        ++counts[static_cast<std::size_t>(at->second)];
        rows[static_cast<std::size_t>(position)] = at->second;
      }
    }
    // Replaces counts that SetChildCounts gave for this ancestor before the load.
    m_childCounts[b] = std::move(counts);
    m_ancestorRows[b] = std::move(rows);
    a = b;
  }
  return true;
}

// Counts given through SetChildCounts are lost here too, not only those Load derived.
void CNiveau::Unload() {
  m_loaded = false;
  m_keys.clear();
  m_childCounts.clear();
  m_ancestorRows.clear();
  m_recordCount = 0;
}

// The derived rows must go, because AncestorRows prefers them and would ignore the new counts.
void CNiveau::SetChildCounts(int ancestor, std::vector<std::int32_t> counts) {
  m_childCounts[ancestor] = std::move(counts);
  m_ancestorRows.erase(ancestor);
}

bool CNiveau::GetChildCounts(int ancestor, std::vector<std::int32_t>& counts) const {
  auto it = m_childCounts.find(ancestor);
  if (it == m_childCounts.end()) return false;
  counts = it->second;
  return true;
}

// The returned pointer refers either to the member table or to the caller's `rows`, so that vector
// must outlive its use.
const std::vector<std::int32_t>* CNiveau::AncestorRows(int from, std::vector<std::int32_t>& rows) const {
  if (auto it = m_ancestorRows.find(from); it != m_ancestorRows.end()) return &it->second;
  // Counts given from outside: the records follow their ancestors in order.
  auto it = m_childCounts.find(from);
  if (it == m_childCounts.end()) return nullptr;
  // Counts {2, 0, 1} with 4 records give rows {0, 0, 2, -1}: records beyond the sum of the counts
  // keep -1, and counts beyond the record number are cut off by the test on j.
  rows.assign(static_cast<std::size_t>(m_recordCount), -1);
  std::size_t j = 0;
  for (std::size_t i = 0; i < it->second.size(); ++i)
    for (std::int32_t c = 0; c < it->second[i] && j < rows.size(); ++c) rows[j++] = static_cast<std::int32_t>(i);
  return &rows;
}

// `to` serves only to detect the plain copy; the result is sized for this level whatever its
// value. When the ancestor is unknown, false is returned before the result is touched.
bool CNiveau::ConvertClosed(const CMatriceReponses& source, CMatriceReponses& result, int from, int to) const {
  if (from == to) {
    result = source;
    return true;
  }
  std::vector<std::int32_t> built;
  const std::vector<std::int32_t>* found = AncestorRows(from, built);
  if (!found) return false;
  const std::vector<std::int32_t>& rows = *found;
  result.Reset(static_cast<std::int16_t>(source.GetColumnCount()));
  result.SetRowCount(m_recordCount);
  for (std::size_t j = 0; j < rows.size(); ++j)
    if (rows[j] >= 0 && rows[j] < source.GetRowCount())
      result.CopyRow(static_cast<std::int32_t>(j), source, rows[j]);
  return true;
}

bool CNiveau::ConvertNumeric(const CVecteur& source, CVecteur& result, int from, int to) const {
  if (from == to) {
    result = source;
    return true;
  }
  std::vector<std::int32_t> built;
  const std::vector<std::int32_t>* found = AncestorRows(from, built);
  if (!found) return false;
  const std::vector<std::int32_t>& rows = *found;
  result.SetSize(m_recordCount);
  // A row past the end of the source is treated like a record without an ancestor.
  for (std::size_t j = 0; j < rows.size(); ++j)
    result.SetAt(static_cast<std::int32_t>(j),
                 rows[j] >= 0 && rows[j] < source.GetSize() ? source.GetAt(rows[j]) : kMissingValue);
  return true;
}

bool CNiveau::ConvertOpen(const std::vector<std::string>& source, std::vector<std::string>& result, int from,
                          int to) const {
  // Emptied before the source is read, so both arguments must be different vectors; a false return
  // leaves it empty.
  result.clear();
  if (from == to) {
    result = source;
    return true;
  }
  std::vector<std::int32_t> built;
  const std::vector<std::int32_t>* found = AncestorRows(from, built);
  if (!found) return false;
  const std::vector<std::int32_t>& rows = *found;
  result.resize(static_cast<std::size_t>(m_recordCount));
  for (std::size_t j = 0; j < rows.size(); ++j)
    if (rows[j] >= 0 && static_cast<std::size_t>(rows[j]) < source.size())
      result[j] = source[static_cast<std::size_t>(rows[j])];
  return true;
}

// With depths 0, 1, 2, 1, the parent of level 3 is 0, since levels 2 and 1 are not shallower,
// while the parent of level 2 is 1. For n > 0 the result is below n, which lets the climbing loops
// end.
int GetParentLevelIndex(int n, const CEtude& study) {
  if (n <= 0 || n >= study.GetNiveauCount()) return 0;
  int depth = study.GetNiveau(n).GetLevel();
  for (int i = n - 1; i >= 0; --i)
    if (study.GetNiveau(i).GetLevel() < depth) return i;
  return 0;
}

// When nothing matches, `index` is left equal to the level count, which is not a valid level;
// callers must reset it.
bool FindLevelByCode(std::int32_t code, int& index, const CEtude& study) {
  for (index = 0; index < study.GetNiveauCount(); ++index)
    if (study.GetNiveau(index).GetCodeQuestion() == code) return true;
  return false;
}

bool IsQuestionAtLevel(const CQuestionAna& question, int a, const CEtude& study) {
  int b = 0;
  // An unknown level code is treated as the interview level, so the question then counts as
  // present at every level.
  if (!FindLevelByCode(question.m_levelCode, b, study)) b = 0;
  if (b == 0 || a == b) return true;
  while (a >= 1) {
    a = GetParentLevelIndex(a, study);
    if (a == b) return true;
    // b is not 0 at this point, so reaching level 0 means the chain does not contain it.
    if (a == 0) break;
  }
  return false;
}

bool IsQuestionAtCurrentLevel(const CQuestionAna& question, const CEtude& study) {
  return IsQuestionAtLevel(question, study.m_currentLevel, study);
}

}  // namespace zizuzoz
