// CControlResponseBlock (kind 18): a bordered window that lays a grid of
// panes out to fit their texts and makes one child control per pane: labels
// (1), responses (2, 3, 20), entry fields (4, 5, 9) and response combos (7).
// Its responses are numbered for keyboard entry per question; clicks and
// typed codes change the screen's answers through ResponseBlockRules; Enter
// or Tab in an entry stores its position and moves to the next question.
#pragma once

#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ResponseBlockRules.h"

class CElement;
class CQuestionnaire;

namespace duvodi {

class CControlCombo;
class CControlOpen;
class CScreenAnswers;

struct SBlockCell {
  SBlockPane m_pane;
  std::string m_text;  // the caption (HTML)
  std::uint32_t m_backColour = 0xFFFFFF;
};

// The grid as the live block lays it out: the cells, their panes numbered
// for keyboard entry, the final boundaries and each pane's rectangle
// (pixels, inside the block's border).
struct SBlockLayout {
  std::vector<SBlockCell> m_cells;
  std::vector<SBlockPane> m_panes;
  std::vector<int> m_rows, m_columns;
  std::vector<CRectPixels> m_rects;
  int m_width = 0, m_height = 0;  // the panes' extent
  // The panes' captions as last drawn, one per pane (drawing fills them).
  mutable std::vector<SCaptionCache> m_captions;
};
// The block's one-pixel border around its panes.
inline constexpr int kBlockBorder = 1;

// The cells of a prepared block element (its panes) and the model's first
// boundaries; false without panes.
bool BlockCellsOf(const CElement& block, std::vector<SBlockCell>& cells, std::vector<int>& rows,
                  std::vector<int>& columns);
// Rows grow to their tallest pane text (measured as the block draws it),
// columns keep their widths; the responses are numbered.
SBlockLayout LayOutBlock(std::vector<SBlockCell> cells, std::vector<int> rows, std::vector<int> columns);
// A block element of `questionnaire` prepared (on a copy) and laid out as the
// screen test window does; false when it has no panes (its question unknown).
bool LayOutBlockElement(const CElement& block, const CQuestionnaire& questionnaire, SBlockLayout& layout);
// Gives each column of a new block (its stored column widths) what the
// longest word of its captions needs in the live pane's label; columns
// without captions keep sharing the block's width. False when the block has
// no panes.
bool FitBlockColumns(CElement& block, const CQuestionnaire& questionnaire);
// The looks of a pane's label and response child.
SElementLook BlockLabelLook(const SBlockCell& cell);
SResponseLook BlockResponseLook(const SBlockCell& cell, const SBlockPane& pane, int index);
// An entry field's place in its cell: three pixels of the cell above and below.
CRectPixels BlockEntryRect(const CRectPixels& cell);

// What the block asks of its screen window.
struct SBlockScreen {
  CScreenAnswers* m_answers = nullptr;
  std::function<bool(int position, bool report)> m_storePosition;  // true when the answer is taken
  std::function<void(CControlOpen&)> m_textChanged;
  std::function<void(int action)> m_doAction;  // 1: the next screen
  std::function<void(CControlCombo& combo, int pane)> m_fillCombo;
};

class CControlResponseBlock : public wxWindow {
 public:
  static constexpr int kClearAnswers = 32835;
  // `rows` and `columns`: the model's first boundaries.
  CControlResponseBlock(wxWindow* parent, int elementIndex, const wxPoint& origin, std::vector<SBlockCell> cells,
                        std::vector<int> rows, std::vector<int> columns, SBlockScreen screen);

  int ChildCount() const { return static_cast<int>(m_children.size()); }
  wxWindow* Child(int pane) const;  // null for a pane without a control
  const SBlockPane& Pane(int pane) const { return m_panes[static_cast<std::size_t>(pane)]; }
  // The pane's rectangle in the block's client pixels.
  const CRectPixels& PaneRect(int pane) const { return m_rects[static_cast<std::size_t>(pane)]; }
  // The command 32835 of the context menu, on the pane it was opened on.
  void ClearAnswersAt(int pane);
  void FocusNextQuestion(int from, bool nextIfNone);

  bool HasPosition(int position) const;
  // The first response or rank entry (2, 3, 9, 20) of the position with that
  // code, in `pane`; false when there is none or it is read-only.
  bool FindResponseChild(int position, std::int32_t code, int& pane) const;
  // The text of the position's first numeric (4) or open (5) entry.
  bool GetNumericText(int position, std::string& text) const { return GetEntryText(4, position, text); }
  bool GetOpenText(int position, std::string& text) const { return GetEntryText(5, position, text); }
  void SetNumericText(int position, const std::string& text) { SetEntryText(4, position, text); }
  void SetOpenText(int position, const std::string& text) { SetEntryText(5, position, text); }
  // Stored answers put back by the block's typical control type: 2
  // responses, 7 combos, 9 rank entries (each gets its rank); others nothing.
  void RestoreAnswers(int position, const std::vector<std::int32_t>& codes, int typicalType);
  // The rank check of the position with its entries' texts (see
  // CheckBlockRanks); a refusal's message is shown when `report` is set.
  bool CheckRanks(int position, std::vector<std::int32_t>& codes, bool report, const CQuestion* question,
                  int typicalType, CMasqueSaisie* engine);

 private:
  void LayOut();
  void Build();
  void Clicked(int pane);
  void SyncTicks();
  void OnChildKey(int pane, wxKeyEvent& event);
  void OnChildChar(int pane, wxKeyEvent& event);
  int PaneOf(const wxWindow* child) const;
  bool GetEntryText(std::int16_t kind, int position, std::string& text) const;
  void SetEntryText(std::int16_t kind, int position, const std::string& text);
  std::vector<SBlockCell> m_cells;
  std::vector<SBlockPane> m_panes;
  std::vector<int> m_rows, m_columns;
  std::vector<CRectPixels> m_rects;
  std::vector<wxWindow*> m_children;  // per pane, null without a control
  SBlockScreen m_screen;
  CBlockTypedCode m_typed;
  int m_menuTarget = -1;
};

}  // namespace duvodi
