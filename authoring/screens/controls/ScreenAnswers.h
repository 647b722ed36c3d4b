// What a screen window decides about its answers without drawing anything:
// the answers kept per interview position, the clearing command, the level
// table and filter of a hierarchical question, the gauge's reading and the
// typed entry codes. The windows call these and show the outcome.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CQuestion;

namespace duvodi {

class CScreenAnswers {
 public:
  // Codes below -3 are semi-open responses; -3 the semi-open companion
  // response while no text is chosen.
  void AppendAnswer(int position, std::int32_t value);
  void SetAnswer(int position, std::int32_t value);
  void ReplaceSemiOpenAnswer(int position, std::int32_t value);  // the first value below -2
  void RemoveAnswer(int position, std::int32_t value);           // its first occurrence
  void ClearAnswers(int position);
  // The answers of a position (empty when it has none).
  const std::vector<std::int32_t>& Get(int position) const;
  bool Has(int position) const { return m_answers.count(position) != 0; }

  void MarkChanged(int position) { m_changed.insert(position); }
  bool IsChanged(int position) const { return m_changed.count(position) != 0; }
  void ResetChanged() { m_changed.clear(); }

  // "Effacer les réponses" on a control of element kind `kind`: true when the
  // kind has answers to clear (responses, semi-open list, response combo and
  // list), which leaves the position with no answer at all and marks it
  // changed. Never -1: the engine reads that as "don't know".
  bool Clear(int position, std::int16_t kind);

 private:
  std::map<int, std::vector<std::int32_t>> m_answers;
  std::set<int> m_changed;
};

// The response controls of one position as a click sees them.
struct SResponseControl {
  std::int16_t m_kind = 0;     // 2 exclusive, 3 non-exclusive, 20 no-answer button
  std::int32_t m_value = 0;    // its answer value (the response code, or the semi-open choice)
  bool m_ticked = false;
};

// A click on control `clicked` of `position`: the ticks and the answers
// change as the screen's rules say. False when nothing changed (an exclusive
// response clicked again), so nothing is stored; `entriesDisabled` tells,
// after a no-answer button, whether the position's entries are disabled.
bool ClickResponse(CScreenAnswers& answers, int position, std::vector<SResponseControl>& controls, int clicked,
                   bool* entriesDisabled = nullptr);

// A hierarchical question's captions split at its level separator: one
// array per level, one text per response (empty past a response's depth).
struct SLevelTable {
  std::vector<std::vector<std::string>> m_levels;
  std::vector<std::int32_t> m_codes;  // the responses' codes, in response order

  static SLevelTable Build(const CQuestion& question);
  int ResponseCount() const { return static_cast<int>(m_codes.size()); }
  // The number of the last level with text (1 for the first), 0 for none.
  int Depth(int response) const;
  const std::string& Text(int level, int response) const;
  // The response's level texts joined with spaces.
  std::string Joined(int response) const;
  // The distinct texts of `level` of the responses deep enough to have a
  // level below it (depth at least level + 2), ascending; `masked` responses
  // (excluded by links) are left out.
  std::vector<std::string> FilterTexts(int level, const std::vector<std::uint8_t>& masked) const;
};

struct SHierarchicalFilter {
  // In: the choice of each filter level ("" none). Out: choices that the
  // refilled levels no longer offer are forgotten.
  std::vector<std::string> m_choices;
  // Out: the texts of every level after the changed one, ascending.
  std::vector<std::vector<std::string>> m_levelTexts;
  // Out: the codes of the responses that remain for the target list.
  std::vector<std::int32_t> m_remaining;
};

// The filter after the control of level `changedLevel` changed (-1: none
// changed, only the filter text); `filterText` is matched without case.
void ApplyHierarchicalFilter(const SLevelTable& table, const std::vector<std::uint8_t>& masked,
                             int changedLevel, const std::string& filterText,
                             SHierarchicalFilter& filter);

// The answer a gauge at `position` (0 to 100) gives a numeric question.
std::string GaugeText(int position, double minimum, double maximum, int decimals);

// The typed entry code so far against the codes of a position's responses
// (in element order): -1 while it is shorter than `codeLength`, else the
// index of the first equal code or -2 when none is; the caller then starts
// a new code.
int MatchEntryCode(const std::string& typed, int codeLength, const std::vector<std::string>& codes);

}  // namespace duvodi
