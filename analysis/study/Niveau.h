// CNiveau: a level of the study (the interviews, or the records of a loop):
// its record keys in key order and, for every ancestor level, which ancestor
// record each of its records belongs to, so that answers of an ancestor level
// can be re-expressed with one row per record of this level.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/study/CleReponse.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CEtude;
class CMatriceReponses;
class CVecteur;

class CNiveau : public CQuestionAna {
 public:
  explicit CNiveau(CEtude* study);
  CNiveau(CEtude* study, const CQuestion& loop);
  ~CNiveau() override;

  // Loads the keys (once) and the counts under every ancestor; false with the reason.
  bool Load(CEtude& study, int index, SMessage& error);
  bool IsLoaded() const { return m_loaded; }
  // Forgets the keys and counts: the next Load reads them again.
  void Unload();
  std::int32_t GetRecordCount() const { return m_recordCount; }
  const std::map<CCleReponse, std::int32_t>& GetKeys() const { return m_keys; }

  // Counts per ancestor record; setting them drops what Load knew of that ancestor.
  void SetChildCounts(int ancestor, std::vector<std::int32_t> counts);
  bool GetChildCounts(int ancestor, std::vector<std::int32_t>& counts) const;

  // The source has one row per record of the ancestor level `from`; the
  // result one per record of this level. A record without an ancestor record
  // gets the empty value (-5 cells, -888888.88, an empty text).
  bool ConvertClosed(const CMatriceReponses& source, CMatriceReponses& result, int from, int to) const;
  bool ConvertNumeric(const CVecteur& source, CVecteur& result, int from, int to) const;
  bool ConvertOpen(const std::vector<std::string>& source, std::vector<std::string>& result, int from, int to) const;

 private:
  // Per record position of this level, the position of its record at `from`
  // (-1: none); built into `rows` from counts given from outside; null when unknown.
  const std::vector<std::int32_t>* AncestorRows(int from, std::vector<std::int32_t>& rows) const;

  bool m_loaded = false;
  std::map<int, std::vector<std::int32_t>> m_childCounts;
  std::map<int, std::vector<std::int32_t>> m_ancestorRows;
  std::map<CCleReponse, std::int32_t> m_keys;
  std::int32_t m_recordCount = 0;
};

// The nearest level before `index` with a smaller depth; 0 when none.
int GetParentLevelIndex(int index, const CEtude& study);
bool FindLevelByCode(std::int32_t code, int& index, const CEtude& study);
// True when the question lies at the interview level, at `level` or at one of its ancestors.
bool IsQuestionAtLevel(const CQuestionAna& question, int level, const CEtude& study);
bool IsQuestionAtCurrentLevel(const CQuestionAna& question, const CEtude& study);

}  // namespace zizuzoz
