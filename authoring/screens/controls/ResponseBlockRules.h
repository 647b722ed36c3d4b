// What a response block (element kind 18) decides without a window: the
// grid's rows and columns fitted to the pane texts, the entry codes of its
// responses, the clicks and the clearing of its responses, the focus moves
// between its panes and the typed entry codes. The block's window holds one
// SBlockPane per pane and applies the outcome to its child controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/RectDouble.h"
#include "nuvcmn/interview/MasqueSaisie.h"

class CQuestion;

namespace duvodi {

class CScreenAnswers;

struct SBlockPane {
  int m_row = 0, m_column = 0;
  bool m_hasControl = false;  // panes without a control are passed over
  std::int16_t m_kind = 0;    // 1 label, 2, 3, 20 responses, 4, 5, 9 entries, 7 combo
  int m_position = -1;        // the interview position of the pane's question
  std::int32_t m_code = 0;    // the response code
  bool m_readOnly = false;
  bool m_ticked = false;
  std::string m_entryCode;
};

// The grid: `firstRows` and `firstColumns` are the model's first boundaries
// (0, then each edge); `textHeights[i]` is what pane i's text needs. A row
// grows to its tallest text; columns keep their widths. Pane rectangles are
// written into `rects`, the final boundaries into the two vectors.
void LayOutBlockGrid(const std::vector<SBlockPane>& panes, const std::vector<int>& textHeights,
                     std::vector<int>& rows, std::vector<int>& columns, std::vector<CRectPixels>& rects);

// Entry codes of kinds 2 and 3, numbered 1.. per position, zero-filled to the
// digits of their count; other panes get "".
void NumberBlockResponses(std::vector<SBlockPane>& panes);

// A click on response pane `clicked` (kinds 2, 3, 20): the ticks and the
// answers change; false when nothing changed (an exclusive response
// clicked again). The position is marked changed otherwise.
bool ClickBlockResponse(std::vector<SBlockPane>& panes, int clicked, CScreenAnswers& answers);

// "Effacer les réponses" on pane `target`: a response's question loses its
// ticks and its answer; true then. Entries and combos: nothing.
bool ClearBlockAnswer(std::vector<SBlockPane>& panes, int target, CScreenAnswers& answers);

// Focus moves; -1 when there is none. Panes that cannot take the focus
// (labels, read-only) are passed over.
bool CanTakeBlockFocus(const SBlockPane& pane);
int NextBlockChild(const std::vector<SBlockPane>& panes, int from);      // wraps
int PreviousBlockChild(const std::vector<SBlockPane>& panes, int from);  // wraps
int BlockChildBelow(const std::vector<SBlockPane>& panes, int from);
int BlockChildAbove(const std::vector<SBlockPane>& panes, int from);
int BlockChildRight(const std::vector<SBlockPane>& panes, int from);
int BlockChildLeft(const std::vector<SBlockPane>& panes, int from);
// The first pane of another position after `from` (-1: the first pane that
// can take the focus); no wrapping.
int NextBlockQuestion(const std::vector<SBlockPane>& panes, int from);

// The rank check of the block's question when the position is left: by the
// block's typical control type, 2 and 7 pass, 9 checks its rank entries
// (`texts[i]`: what rank entry pane i holds), anything else fails. A ticked
// no-answer button passes with its code in `codes`, without the engine.
// Without an engine the ranks pass; with one, a refusal gives its error.
bool CheckBlockRanks(const std::vector<SBlockPane>& panes, const std::vector<std::string>& texts, int position,
                     const CQuestion* question, int typicalType, CMasqueSaisie* engine,
                     std::vector<std::int32_t>& codes, CMasqueSaisie::ErrorPtr& error);

// The characters typed on a response of the block, until they are as long
// as its entry code.
class CBlockTypedCode {
 public:
  struct SMatch {
    int m_pane = -1;         // the response that the code selects, or -1
    bool m_exclusive = false;  // kind 2: the focus then goes to the next question
  };
  SMatch Type(const std::vector<SBlockPane>& panes, int child, char c);
  const std::string& Typed() const { return m_typed; }

 private:
  std::string m_typed;
};

}  // namespace duvodi
