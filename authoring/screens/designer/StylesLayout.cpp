/*
 * Turns measured caption sizes into rectangles in twips for question tables, rows of entry fields
 * and ranking styles. A caption is measured first in a box one pixel wide, where the laid-out
 * width is that of its longest word, then again at the chosen width, which gives its wrapped
 * height. Widths therefore have to be settled before heights, and heights before the top of
 * whatever stands below. Nothing is kept between calls: results depend on the arguments and the
 * measurer alone.
 */
#include "authoring/screens/designer/StylesLayout.h"

#include <algorithm>
#include <cmath>

#include "authoring/screens/controls/ControlBase.h"

namespace duvodi {

namespace {

// A label's caption starts this many pixels in, as the live label draws it.
constexpr int kCaptionLeft = 10;
// Where the caption box is one pixel wide, each word is a line of its own.
constexpr int kNarrowest = kCaptionLeft + 10 + 1;

}  // namespace

SQuestionTable LayOutQuestionTable(const CCaptionMeasure& measure, bool vertical, double labelBottom,
                                   double responsesRight, const std::vector<STableCaption>& responses,
                                   const STableCaption* row) {
  auto layout = [&](const STableCaption& c, int width) {
    return measure.Layout(c.m_text, c.m_font, c.m_colour, CaptionRect(kCaptionLeft, width, 1 << 16, false));
  };
  // Twips that hold the longest word, a pixel spare each side for the edges
  // cut toward zero.
  auto widthFor = [&](const STableCaption& c) { return (layout(c, kNarrowest).m_width + kNarrowest + 1) * 15.0; };
  // Twips that hold the caption in a label `rect` wide, a pixel spare.
  auto heightFor = [&](const STableCaption& c, const CRectDouble& rect) {
    const int width = ElementRectToPixels(rect).Width();
    const int top = CaptionRect(kCaptionLeft, width, 0, false, measure.InkAbove(c.m_font)).top;
    return (layout(c, width).m_height + top + 1) * 15.0;
  };
  SQuestionTable t;
  t.m_base = labelBottom + 75;
  t.m_x = responsesRight + 75;
  // Four responses give a step of 1725, an inset of 172.5 and a header 1380 wide. With no
  // responses the step stays 0 rather than dividing by zero.
  t.m_step = responses.empty() ? 0 : 6900.0 / static_cast<double>(responses.size());
  t.m_inset = 0.1 * t.m_step;
  t.m_headerWidth = 0.8 * t.m_step;
  t.m_headerHeight = 300;
  t.m_rowWidth = 2050;
  if (vertical && row) t.m_rowWidth = std::max(t.m_rowWidth, widthFor(*row));
  t.m_first = t.m_rowWidth + 50;
  if (vertical && !responses.empty()) {
    double needed = 0;
    for (const STableCaption& c : responses) needed = std::max(needed, widthFor(c));
    // One long word widens all the columns alike, so the spacing stays even: a need of 1830 makes
    // the step 1980, and the table may then run past 6900.
    if (needed > t.m_headerWidth) {
      t.m_inset = 75;
      t.m_headerWidth = needed;
      t.m_step = needed + 2 * t.m_inset;
    }
    // Column() reads m_first and m_step, so both must be final here. The real left edge is passed
    // because cutting edges to pixels can make the pixel width depend on the position.
    for (std::size_t i = 0; i < responses.size(); ++i)
      t.m_headerHeight = std::max(
          t.m_headerHeight, heightFor(responses[i], CRectDouble(t.Column(i) + t.m_inset, t.m_base, t.m_headerWidth, 300)));
  }
  t.m_rows = t.m_base + t.m_headerHeight + 200;
  t.m_rowHeight = 300;
  if (vertical && row) t.m_rowHeight = std::max(t.m_rowHeight, heightFor(*row, CRectDouble(0, t.m_rows, t.m_rowWidth, 300)));
  t.m_columnWidth = 1080;
  t.m_captionHeight = 270;
  if (!vertical && row) {
    t.m_columnWidth = std::max(t.m_columnWidth, widthFor(*row));
    t.m_captionHeight = std::max(t.m_captionHeight, heightFor(*row, CRectDouble(t.m_x, 0, t.m_columnWidth, 270)));
  }
  t.m_shift = t.m_captionHeight + 30;
  return t;
}

SEntryRow LayOutEntryRow(const CCaptionMeasure& measure, double labelBottom, const std::vector<CRectDouble>& entries,
                         const STableCaption* row) {
  SEntryRow r;
  r.m_top = labelBottom + 75;
  r.m_rowWidth = 2050;
  r.m_rowHeight = 300;
  if (row) {
    const int word =
        measure.Layout(row->m_text, row->m_font, row->m_colour, CaptionRect(kCaptionLeft, kNarrowest, 1 << 16, false))
            .m_width;
    r.m_rowWidth = std::max(r.m_rowWidth, (word + kNarrowest + 1) * 15.0);
    const int width = ElementRectToPixels(CRectDouble(0, 0, r.m_rowWidth, 300)).Width();
    const CRectPixels box = CaptionRect(kCaptionLeft, width, 1 << 16, false, measure.InkAbove(row->m_font));
    r.m_rowHeight =
        std::max(r.m_rowHeight, (measure.Layout(row->m_text, row->m_font, row->m_colour, box).m_height + box.top + 1) * 15.0);
  }
  double x = r.m_rowWidth + 50;
  for (const CRectDouble& e : entries) {
    // The next entry starts from the truncated width, so fractions don't add up along the row:
    // without a caption, a first entry 600.7 wide stands at 2100 and the second at 2730.
    const double w = std::trunc(e.m_width), h = std::trunc(e.m_height);
    r.m_entries.emplace_back(x, r.m_top + 500, w, h);
    x += w + 30;
  }
  return r;
}

CRectDouble RankEntryRect(const CRectDouble& response) {
  return CRectDouble(response.GetRight() + 150, response.m_y, 600, 300);
}

SDragDropRanking LayOutDragDropRanking(const CRectDouble& block, int responses) {
  SDragDropRanking r;
  r.m_height = std::max(3000, 450 * responses);
  // For a block 6000 wide at 0, the zones span 0 to 2925 and 3000 to 5925, leaving 75 between them
  // and 75 at the right.
  const double half = (block.m_width - 150) * 0.5;
  r.m_drag = CRectDouble(block.m_x, block.m_y, half, r.m_height);
  r.m_drop = CRectDouble(block.m_x + block.m_width * 0.5, block.m_y, half, r.m_height);
  r.m_block = CRectDouble(block.m_x, block.m_y + r.m_height + 150, block.m_width, block.m_height);
  return r;
}

}  // namespace duvodi
