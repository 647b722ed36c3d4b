/*
 * Holds the response block's rules as functions over a list of panes, with no window involved:
 * grid layout, entry codes, clicks, focus moves and the check of ranks. Panes are addressed by
 * their index in the list, and those sharing an m_position belong to one question.
 * ClickBlockResponse and ClearBlockAnswer change the ticks and the stored answers together.
 * NumberBlockResponses must run before codes are typed, because CBlockTypedCode compares the keys
 * with the codes it wrote.
 */
#include "authoring/screens/controls/ResponseBlockRules.h"

#include <algorithm>
#include <cstdio>

#include "authoring/screens/controls/ScreenAnswers.h"
#include "nuvcmn/Question.h"

namespace duvodi {

namespace {

// Kind 2 is the exclusive response and kind 3 the one that can be combined with others, as
// ClickBlockResponse shows.
bool IsChoice(std::int16_t kind) { return kind == 2 || kind == 3; }

// Clamps instead of failing: with bounds {0, 20, 50}, index -1 gives 0 and index 5 gives 50.
// Without bounds every edge is 0.
int Edge(const std::vector<int>& bounds, int i) {
  if (bounds.empty()) return 0;
  if (i < 0) return bounds.front();
  if (i >= static_cast<int>(bounds.size())) return bounds.back();
  return bounds[static_cast<std::size_t>(i)];
}

// Past the last bound both edges clamp to the same value, so with {0, 20, 50} row 1 measures 30
// and a new row 2 measures 0.
int Extent(const std::vector<int>& bounds, int i) { return Edge(bounds, i + 1) - Edge(bounds, i); }

bool Holds(const CScreenAnswers& answers, int position, std::int32_t code) {
  const std::vector<std::int32_t>& held = answers.Get(position);
  return std::find(held.begin(), held.end(), code) != held.end();
}

int Count(const std::vector<SBlockPane>& panes) { return static_cast<int>(panes.size()); }

bool Valid(const std::vector<SBlockPane>& panes, int i) { return i >= 0 && i < Count(panes); }

bool Focusable(const std::vector<SBlockPane>& panes, int i) {
  return panes[static_cast<std::size_t>(i)].m_hasControl && CanTakeBlockFocus(panes[static_cast<std::size_t>(i)]);
}

}  // namespace

// `rows` and `columns` are both input and output: the old bounds act as minimum sizes. Rows grow
// to fit the text heights, columns keep the widest extent already known, and a further call never
// shrinks either of them.
void LayOutBlockGrid(const std::vector<SBlockPane>& panes, const std::vector<int>& textHeights,
                     std::vector<int>& rows, std::vector<int>& columns, std::vector<CRectPixels>& rects) {
  rects.assign(panes.size(), CRectPixels{});
  if (panes.empty()) return;
  int rowCount = 0, columnCount = 0;
  for (const SBlockPane& p : panes) {
    rowCount = std::max(rowCount, p.m_row + 1);
    columnCount = std::max(columnCount, p.m_column + 1);
  }
  std::vector<int> heights(static_cast<std::size_t>(rowCount), 0), widths(static_cast<std::size_t>(columnCount), 0);
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const SBlockPane& p = panes[i];
    // A pane with a negative row or column takes no part in the grid and keeps its empty
    // rectangle.
    if (p.m_row < 0 || p.m_column < 0) continue;
    const int text = i < textHeights.size() ? textHeights[i] : 0;
    int& h = heights[static_cast<std::size_t>(p.m_row)];
    h = std::max({h, text, Extent(rows, p.m_row)});
    int& w = widths[static_cast<std::size_t>(p.m_column)];
    w = std::max(w, Extent(columns, p.m_column));
  }
  // The old bounds are overwritten only now, after the loop above has read them. Sizes become
  // running sums, with one bound more than there are rows: heights 20 and 30 give {0, 20, 50}.
  rows.assign(1, 0);
  for (int h : heights) rows.push_back(rows.back() + h);
  columns.assign(1, 0);
  for (int w : widths) columns.push_back(columns.back() + w);
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const SBlockPane& p = panes[i];
    if (p.m_row < 0 || p.m_column < 0) continue;
    rects[i] = {Edge(columns, p.m_column), Edge(rows, p.m_row), Edge(columns, p.m_column + 1), Edge(rows, p.m_row + 1)};
  }
}

// Numbers the choices of each question from 1 in list order. Choices without a control end up with
// an empty code.
void NumberBlockResponses(std::vector<SBlockPane>& panes) {
  for (SBlockPane& p : panes)
    if (IsChoice(p.m_kind)) p.m_entryCode.clear();
  std::vector<int> done;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    if (!IsChoice(panes[i].m_kind) || !panes[i].m_hasControl) continue;
    const int position = panes[i].m_position;
    // Each question is handled once, at its first choice; the inner loop then collects the rest of
    // the group, even if panes of other questions lie between them.
    if (std::find(done.begin(), done.end(), position) != done.end()) continue;
    done.push_back(position);
    std::vector<std::size_t> group;
    for (std::size_t j = i; j < panes.size(); ++j)
      if (IsChoice(panes[j].m_kind) && panes[j].m_hasControl && panes[j].m_position == position) group.push_back(j);
    int digits = 1;
    // The codes of a question all get the same length: 9 responses use "1" to "9", 12 use "01" to
    // "12". CBlockTypedCode relies on that length to know when a code is complete.
    for (std::size_t n = group.size(); n >= 10; n /= 10) ++digits;
    for (std::size_t k = 0; k < group.size(); ++k) {
      char code[24];
      std::snprintf(code, sizeof code, "%0*d", digits, static_cast<int>(k + 1));
      panes[group[k]].m_entryCode = code;
    }
  }
}

// Returns true when the click changed something, and only then marks the question as changed.
bool ClickBlockResponse(std::vector<SBlockPane>& panes, int clicked, CScreenAnswers& answers) {
  if (!Valid(panes, clicked)) return false;
  SBlockPane& c = panes[static_cast<std::size_t>(clicked)];
  const int position = c.m_position;
  if (c.m_kind == 2) {
    // An exclusive response cannot be unticked by clicking it again; ClearBlockAnswer does that.
    if (c.m_ticked) return false;
    for (SBlockPane& p : panes)
      if (IsChoice(p.m_kind) && p.m_position == position) p.m_ticked = false;
    c.m_ticked = true;
    answers.SetAnswer(position, c.m_code);
  } else if (c.m_ticked || Holds(answers, position, c.m_code)) {
    // A stored code is unticked, never added a second time.
    c.m_ticked = false;
    while (Holds(answers, position, c.m_code)) answers.RemoveAnswer(position, c.m_code);
  } else {
    // A combinable response cannot stand beside an exclusive one, so a ticked exclusive response
    // of the same question is withdrawn, tick and stored code, before the new code is added.
    for (SBlockPane& p : panes) {
      if (p.m_kind == 2 && p.m_position == position && p.m_ticked) {
        p.m_ticked = false;
        answers.RemoveAnswer(position, p.m_code);
      }
    }
    c.m_ticked = true;
    answers.AppendAnswer(position, c.m_code);
  }
  answers.MarkChanged(position);
  return true;
}

bool ClearBlockAnswer(std::vector<SBlockPane>& panes, int target, CScreenAnswers& answers) {
  if (!Valid(panes, target)) return false;
  const SBlockPane& t = panes[static_cast<std::size_t>(target)];
  if (!IsChoice(t.m_kind)) return false;
  for (SBlockPane& p : panes)
    if (IsChoice(p.m_kind) && p.m_position == t.m_position) p.m_ticked = false;
  // No answer at all, never -1: the engine would read "don't know".
  return answers.Clear(t.m_position, t.m_kind);
}

bool CanTakeBlockFocus(const SBlockPane& pane) { return !pane.m_readOnly && pane.m_kind != 1; }

// Searches forward and wraps round: from pane 3 of 4 it tries 0, 1, 2. The starting pane itself is
// never tried, so -1 also comes back when it is the only one that can take focus.
int NextBlockChild(const std::vector<SBlockPane>& panes, int from) {
  const int n = Count(panes);
  if (!Valid(panes, from)) return -1;
  for (int k = 1; k < n; ++k) {
    const int i = (from + k) % n;
    if (Focusable(panes, i)) return i;
  }
  return -1;
}

int PreviousBlockChild(const std::vector<SBlockPane>& panes, int from) {
  const int n = Count(panes);
  if (!Valid(panes, from)) return -1;
  for (int k = 1; k < n; ++k) {
    // Adding n keeps the left operand of % from going negative: from 0 with 4 panes the first step
    // gives (0 - 1 + 4) % 4 = 3.
    const int i = (from - k + n) % n;
    if (Focusable(panes, i)) return i;
  }
  return -1;
}

// Takes the first later pane in a lower row whose column is the same or further right, so the move
// may be diagonal. Nothing wraps: -1 means there is no such pane.
int BlockChildBelow(const std::vector<SBlockPane>& panes, int from) {
  if (!Valid(panes, from)) return -1;
  const SBlockPane& f = panes[static_cast<std::size_t>(from)];
  for (int i = from + 1; i < Count(panes); ++i) {
    const SBlockPane& p = panes[static_cast<std::size_t>(i)];
    if (Focusable(panes, i) && p.m_row > f.m_row && p.m_column >= f.m_column) return i;
  }
  return -1;
}

// Mirrors BlockChildBelow, searching backwards and accepting the same column or one further left.
int BlockChildAbove(const std::vector<SBlockPane>& panes, int from) {
  if (!Valid(panes, from)) return -1;
  const SBlockPane& f = panes[static_cast<std::size_t>(from)];
  for (int i = from - 1; i >= 0; --i) {
    const SBlockPane& p = panes[static_cast<std::size_t>(i)];
    if (Focusable(panes, i) && p.m_row < f.m_row && p.m_column <= f.m_column) return i;
  }
  return -1;
}

// Only the column is compared, not the row, so at the end of a row the move can land in a later
// one.
int BlockChildRight(const std::vector<SBlockPane>& panes, int from) {
  if (!Valid(panes, from)) return -1;
  const SBlockPane& f = panes[static_cast<std::size_t>(from)];
  for (int i = from + 1; i < Count(panes); ++i)
    if (Focusable(panes, i) && panes[static_cast<std::size_t>(i)].m_column > f.m_column) return i;
  return -1;
}

int BlockChildLeft(const std::vector<SBlockPane>& panes, int from) {
  if (!Valid(panes, from)) return -1;
  const SBlockPane& f = panes[static_cast<std::size_t>(from)];
  for (int i = from - 1; i >= 0; --i)
    if (Focusable(panes, i) && panes[static_cast<std::size_t>(i)].m_column < f.m_column) return i;
  return -1;
}

// A negative `from` asks for the first pane that can take focus. Otherwise the result is the next
// one of another question, or -1 at the end, without wrapping.
int NextBlockQuestion(const std::vector<SBlockPane>& panes, int from) {
  if (from < 0) {
    for (int i = 0; i < Count(panes); ++i)
      if (Focusable(panes, i)) return i;
    return -1;
  }
  if (!Valid(panes, from)) return -1;
  const int position = panes[static_cast<std::size_t>(from)].m_position;
  for (int i = from + 1; i < Count(panes); ++i)
    if (Focusable(panes, i) && panes[static_cast<std::size_t>(i)].m_position != position) return i;
  return -1;
}

bool CheckBlockRanks(const std::vector<SBlockPane>& panes, const std::vector<std::string>& texts, int position,
                     const CQuestion* question, int typicalType, CMasqueSaisie* engine,
                     std::vector<std::int32_t>& codes, CMasqueSaisie::ErrorPtr& error) {
  if (!question) return false;
  // Only type 9 goes on to the rank check: types 2 and 7 are accepted as they are, and any other
  // type is refused.
  if (typicalType == 2 || typicalType == 7) return true;
  if (typicalType != 9) return false;
  std::vector<std::int32_t> responseCodes;
  question->DonnerCodeModalites(responseCodes);
  // Ranks follow the order of the question's own response codes, not that of the panes. With codes
  // {5, 7, 9}, a text "2" in the pane of code 7 gives {"", "2", ""}; a pane whose code is not in
  // the list is ignored.
  std::vector<std::string> ranks(responseCodes.size());
  bool noAnswer = false;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const SBlockPane& p = panes[i];
    if (p.m_position != position) continue;
    // A ticked pane of kind 20 answers in place of the ranks: its code is appended to `codes` and
    // the typed ranks are not checked.
    if (p.m_kind == 20 && p.m_ticked) {
      codes.push_back(p.m_code);
      noAnswer = true;
    } else if (p.m_kind == 9 && i < texts.size() && !texts[i].empty()) {
      const auto at = std::find(responseCodes.begin(), responseCodes.end(), p.m_code);
      if (at != responseCodes.end()) ranks[static_cast<std::size_t>(at - responseCodes.begin())] = texts[i];
    }
  }
  if (noAnswer) return true;
  if (!engine) return true;
  return engine->EstReponseRangOk(position, ranks, codes, true, error);
}

// Collects keys until they are as long as the entry code of the pane that received them, then
// looks for that code among the same question's choices. With code "03", the key 0 returns no
// match yet and the key 3 completes it.
CBlockTypedCode::SMatch CBlockTypedCode::Type(const std::vector<SBlockPane>& panes, int child, char c) {
  SMatch match;
  if (!Valid(panes, child)) return match;
  m_typed += c;
  const SBlockPane& from = panes[static_cast<std::size_t>(child)];
  if (m_typed.size() < from.m_entryCode.size()) return match;
  for (int i = 0; i < Count(panes); ++i) {
    const SBlockPane& p = panes[static_cast<std::size_t>(i)];
    if (p.m_position != from.m_position || !IsChoice(p.m_kind) || !p.m_hasControl) continue;
    if (p.m_entryCode == m_typed) {
      match.m_pane = i;
      match.m_exclusive = p.m_kind == 2;
      break;
    }
  }
  // Cleared on a miss as well as on a match, so a wrong code does not spoil the next one.
  m_typed.clear();
  return match;
}

}  // namespace duvodi
