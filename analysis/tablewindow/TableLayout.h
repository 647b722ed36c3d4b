// The table window's layout of a computed table: column edges, row tops and
// the cells with their screen texts, wrapped to their columns. Shared by the
// screen (client width, variable or fixed widths) and the printer (page
// width, rows distributed over pages). Text is measured by the platform
// measurer, so tests get the same geometry everywhere.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "analysis/output/TableauGrid.h"

namespace platform::ui {
class CTextMeasurer;
struct CTextFont;
}  // namespace platform::ui

namespace zizuzoz {

class CTableau;
class CPoliceAna;

platform::ui::CTextFont ToTextFont(const CPoliceAna& font);
// Height of a text wrapped at word boundaries within `width` pixels.
int MeasureWrapped(const platform::ui::CTextMeasurer& m, const std::string& text,
                   const platform::ui::CTextFont& font, int width);
// The text with a line break inside each word wider than `width`, before the
// character that would pass it; every other word stays whole.
std::string BreakToWidth(const platform::ui::CTextMeasurer& m, const std::string& text,
                         const platform::ui::CTextFont& font, int width);

struct CTableLayout {
  static constexpr int kGap = 3;
  static constexpr int kMargin = 40;

  Cells cells;
  Fonts fonts;
  std::vector<std::pair<int, int>> columnEdges;  // inset by the gap
  std::vector<int> rowTops;                      // grid rows + 1
  // (top, bottom) per grid row; on paper in page-stacked coordinates.
  std::vector<std::pair<int, int>> rowExtents;
  // Paper: the columns share the width and never pass it (the screen lets a
  // table grow wider than the window to keep its words whole).
  bool fitWidth = false;
  // Each cell's text as the table holds it, before any break for its column.
  std::vector<std::string> heldTexts;
  int tableWidth = 0;
  int titleHeight = 0;  // the title block above the table, 0 when in the corner
  std::vector<int> pageBreaks;  // printer: the first grid row of each page after the first

  // fixedWidths: 160 and 80 pixel columns whatever the width. top: where the
  // title block or the grid starts (20 on the screen, 50 on paper).
  void Build(const CTableau& table, const platform::ui::CTextMeasurer& measurer, int width,
             bool fixedWidths, int top = 20);
  // Moves rows that would pass `pageHeight - 50` to the next page, 50 below
  // its top; rowExtents become page-stacked.
  void Paginate(int pageHeight);
  // Copies of the cells with the texts as the table holds them.
  Cells HeldCells() const;
  int Height() const { return rowTops.empty() ? 0 : rowTops.back(); }
  int PageCount() const { return static_cast<int>(pageBreaks.size()) + 1; }

 private:
  // Variable widths: a column whose longest word does not fit is widened to
  // it, taking the room from the others where they can spare it, or else
  // (unless fitWidth) growing the table; `room` is the width inside the
  // margins, the most a column is given.
  void WidenToWords(const platform::ui::CTextMeasurer& m, std::vector<double>& widths,
                    double room) const;
};

}  // namespace zizuzoz
