// What the screen designer's Styles commands compute without a window: the
// places of a question table's headers, answer cells and row caption, from
// the selection's extent and the captions' measured sizes. Rectangles are
// in twips (15 to a pixel); captions are measured in the live label's
// caption box through `CCaptionMeasure`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Police.h"
#include "nuvcmn/RectDouble.h"

namespace duvodi {

// A caption laid out in a label's caption box `box` (pixels), left aligned,
// words broken: its size in pixels; and the ink its font's accented capitals
// put above the line's top.
class CCaptionMeasure {
 public:
  struct SSize {
    int m_width = 0, m_height = 0;
  };
  virtual ~CCaptionMeasure() = default;
  virtual SSize Layout(const std::string& text, const CPolice& font, std::uint32_t colour,
                       const CRectPixels& box) const = 0;
  virtual int InkAbove(const CPolice& font) const = 0;
};

struct STableCaption {
  std::string m_text;
  CPolice m_font;
  std::uint32_t m_colour = 0;
};

// A question table. The vertical one: a header label over each response's
// column, its cell below, and the row caption at the left; the horizontal
// one: the responses in one column moved down by `m_shift`, the question's
// caption over them.
struct SQuestionTable {
  double m_base = 0;             // the header row's top
  double m_rows = 0;             // the answer row's top
  double m_first = 0;            // the first column's left edge
  double m_step = 0;             // from one column to the next
  double m_inset = 0;            // a header's left edge within its column
  double m_headerWidth = 0, m_headerHeight = 0;
  double m_rowWidth = 0;         // the row caption's width (vertical)
  double m_rowHeight = 0;        // the row caption's height (vertical)
  double m_x = 0;                // the responses' column (horizontal)
  double m_columnWidth = 0;      // its width
  double m_captionHeight = 0;    // the question caption's row over it
  double m_shift = 0;            // what the responses move down
  double Column(std::size_t i) const { return m_first + static_cast<double>(i) * m_step; }
};

// `labelBottom` and `responsesRight`: the selection's label bottom and the
// responses' right edge (150 at least). `row`: the row caption (vertical:
// in the loop item's font and colour; horizontal: the question label's),
// null without a label. A column, and the row caption, are never narrower
// than their longest word; a header row is as tall as its tallest caption.
SQuestionTable LayOutQuestionTable(const CCaptionMeasure& measure, bool vertical, double labelBottom,
                                   double responsesRight, const std::vector<STableCaption>& responses,
                                   const STableCaption* row);

// A question of entry fields as a vertical table's row: the header label's
// row at `m_top`, the row caption at the left 500 twips below it (as wide as
// its longest word and as tall as its wrapped text need, 2,050 by 300 at
// least), the entries after it in selection order, 30 twips apart, each
// keeping its whole size.
struct SEntryRow {
  double m_top = 0;
  double m_rowWidth = 0, m_rowHeight = 0;
  std::vector<CRectDouble> m_entries;
};
// `labelBottom`: the selection's label bottom (150 at least); `row`: the row
// caption in the loop item's font and colour, null without a label.
SEntryRow LayOutEntryRow(const CCaptionMeasure& measure, double labelBottom, const std::vector<CRectDouble>& entries,
                         const STableCaption* row);

// A rankable response's rank entry: 600 by 300 twips, 150 right of it.
CRectDouble RankEntryRect(const CRectDouble& response);

// The drag-and-drop ranking style over a response block at `block` of a
// question of `responses`: the drag zone at the block's place and the drop
// zone from its middle, each just under half its width and 450 twips a
// response tall (3,000 at least); the block moves below them.
struct SDragDropRanking {
  int m_height = 0;  // the zones' height in twips
  CRectDouble m_drag, m_drop, m_block;
};
SDragDropRanking LayOutDragDropRanking(const CRectDouble& block, int responses);

}  // namespace duvodi
