/*
 * Turns a computed table into pixel geometry and wrapped cell texts for drawing. Build fills the
 * cells, keeps their unbroken texts, settles the column edges, then breaks each text to its column
 * and stacks the rows by measured height. Paginate may follow for paper and rewrites the row
 * extents that Build left. Later steps read what earlier ones stored, so their order matters:
 * widths need the texts, and heights need the widths.
 */
#include "analysis/tablewindow/TableLayout.h"

#include <algorithm>
#include <cmath>

#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/ui/TextMeasurer.h"

namespace zizuzoz {

namespace {

// Carriage returns are dropped and a final line feed yields a last empty line: "a\r\nb\n" gives
// "a", "b" and "". Empty text gives one empty line, so it still counts as one line high.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += ch;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

// Lines of one paragraph wrapped at blanks within `width`.
int WrappedLineCount(const platform::ui::CTextMeasurer& m, const std::string& paragraph,
                     const platform::ui::CTextFont& font, int width) {
  int lines = 1;
  std::string current;
  std::size_t at = 0;
  while (at <= paragraph.size()) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(at, end - at);
    const std::string tried = current.empty() ? word : current + " " + word;
    // A word that does not fit starts a new line, but the first word on a line is accepted
    // whatever its width. With room for 10 equally wide characters, "alpha beta gamma" takes 2
    // lines.
    if (!current.empty() && m.Measure(tried, font).width > width) {
      ++lines;
      current = word;
    } else {
      current = tried;
    }
    at = end + 1;
  }
  return lines;
}

// The widest word of a text, in pixels.
int WidestWord(const platform::ui::CTextMeasurer& m, const std::string& text,
               const platform::ui::CTextFont& font) {
  int widest = 0;
  for (const std::string& line : SplitLines(text)) {
    std::size_t at = 0;
    while (at <= line.size()) {
      std::size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      if (end > at) widest = std::max(widest, m.Measure(line.substr(at, end - at), font).width);
      at = end + 1;
    }
  }
  return widest;
}

// Bytes in a UTF-8 character, read from its first byte: 0xC3 gives 2 and 0xE2 gives 3. A stray
// continuation byte counts as 1, so the caller's loop always moves forward.
std::size_t Utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

platform::ui::CTextFont ToTextFont(const CPoliceAna& font) {
  platform::ui::CTextFont f;
  f.face = font.m_face;
  f.points = font.m_size;
  f.bold = font.m_bold != 0;
  f.italic = font.m_italic != 0;
  f.underline = font.m_underline != 0;
  return f;
}

int MeasureWrapped(const platform::ui::CTextMeasurer& m, const std::string& text,
                   const platform::ui::CTextFont& font, int width) {
  int lines = 0;
  for (const std::string& line : SplitLines(text)) lines += WrappedLineCount(m, line, font, width);
  return lines * m.LineHeight(font);
}

std::string BreakToWidth(const platform::ui::CTextMeasurer& m, const std::string& text,
                         const platform::ui::CTextFont& font, int width) {
  // The usual case, where each word fits, returns the text untouched. A column of one pixel or
  // less is not worth breaking for.
  if (width <= 1 || WidestWord(m, text, font) <= width) return text;
  // Only a word wider than the cell is cut; the drawing wraps the rest at
  // blanks.
  std::string out;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find_first_of(" \n", at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (m.Measure(word, font).width <= width) {
      out += word;
    } else {
      // Cut by whole characters so a UTF-8 sequence is not split. With room for 4 equally wide
      // characters, "abcdefghij kl" becomes "abcd\nefgh\nij kl".
      std::string line;
      for (std::size_t i = 0; i < word.size();) {
        const std::size_t n =
            std::min(Utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
        const std::string ch = word.substr(i, n);
        i += n;
        // The test for an empty line lets one character through even when it alone is wider than
        // the column; otherwise a break would precede it.
        if (!line.empty() && m.Measure(line + ch, font).width > width) {
          out += "\n";
          line.clear();
        }
        out += ch;
        line += ch;
      }
    }
    // Puts back the blank or line feed that ended the word, so the text's own breaks survive.
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  return out;
}

// Can be called again on the same object, since the lists are emptied first. Apart from fitWidth,
// which the caller sets beforehand, nothing of an earlier layout is carried over.
void CTableLayout::Build(const CTableau& t, const platform::ui::CTextMeasurer& m, int width,
                         bool fixedWidths, int top) {
  cells.clear();
  fonts.clear();
  columnEdges.clear();
  rowTops.clear();
  rowExtents.clear();
  pageBreaks.clear();
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t);
  const int dr = GetDataRowCount(t), dc = GetDataColumnCount(t);
  const bool titleAbove = t.m_presentation.m_titleAbove != 0;
  titleHeight = 0;
  if (titleAbove)
    titleHeight = MeasureWrapped(m, GetTitleBlock(t), ToTextFont(GetCellFont(t, 0, 0)),
                                 5000 - kMargin);
  // With top 20 and a title 18 pixels high, the grid starts at 58.
  const int gridTop = titleAbove ? top + titleHeight + 20 : top;

  // The grid's own cells, with the screen's texts in place of the grid's.
  BuildCellList(t, cells, fonts);
  // Data cells take the screen's value text. The corner is emptied when the title stands above the
  // grid, or the title would appear twice.
  for (auto& cell : cells) {
    if (!cell->m_hasText) continue;
    if (cell->m_row >= hr && cell->m_column >= hc)
      cell->m_text = GetScreenValueText(t, cell->m_row - hr, cell->m_column - hc);
    else if (cell->m_row < hr && cell->m_column < hc && titleAbove)
      cell->m_text.clear();
  }
  // Must be taken before the row loop below writes line breaks into the cell texts.
  heldTexts.clear();
  for (const auto& cell : cells) heldTexts.push_back(cell->m_text);

  // Header columns are twice as wide as data columns.
  if (fixedWidths) {
    int left = kMargin;
    for (int c = 0; c < hc + dc; ++c) {
      const int w = c == 0 ? 160 : c < hc ? 160 : 80;
      columnEdges.emplace_back(left, left + w);
      left += w;
    }
  } else {
    // A header column counts as two units. For width 680 with 1 header and 4 data columns, a unit
    // is (680 - 80) / 6 = 100, so the header gets 200 and each data column 100.
    const int units = dc + 2 * hc;
    const double x = units > 0 ? static_cast<double>(width - 2 * kMargin) / units : 0;
    std::vector<double> widths;
    for (int c = 0; c < hc + dc; ++c) widths.push_back(c < hc ? 2 * x : x);
    WidenToWords(m, widths, std::max(1, width - 2 * kMargin));
    // The running edge stays a double and is truncated only when stored, so rounding does not add
    // up and neighbouring columns share an edge.
    double left = kMargin;
    for (int c = 0; c < hc + dc; ++c) {
      const double right = left + widths[static_cast<std::size_t>(c)];
      columnEdges.emplace_back(static_cast<int>(left), static_cast<int>(right));
      left = right;
    }
  }
  // Taken before the gap is cut off the edges, so it is the outer right edge, left margin
  // included.
  tableWidth = columnEdges.empty() ? kMargin : columnEdges.back().second;
  for (auto& [l, r] : columnEdges) {
    l += kGap;
    r -= kGap;
  }

  rowTops.assign(1, gridTop);
  // The index runs once through all rows, which relies on the cells being sorted by row.
  std::size_t i = 0;
  for (int r = 0; r < hr + dr; ++r) {
    int height = 0;
    while (i < cells.size() && cells[i]->m_row == r) {
      CCellule& cell = *cells[i++];
      if (!cell.m_hasText || cell.m_text.empty()) continue;
      // A span reaching past the last column is clipped to it. The width runs from the first
      // column's left to the last one's right, inner gaps included.
      const int last = std::min(cell.m_column + cell.m_columnSpan - 1, hc + dc - 1);
      const int w = columnEdges[static_cast<std::size_t>(last)].second -
                    columnEdges[static_cast<std::size_t>(cell.m_column)].first;
      const auto font = ToTextFont(*fonts[static_cast<std::size_t>(cell.m_font)]);
      cell.m_text = BreakToWidth(m, cell.m_text, font, w);
      height = std::max(height, MeasureWrapped(m, cell.m_text, font, w));
    }
    rowExtents.emplace_back(rowTops.back(), rowTops.back() + height);
    rowTops.push_back(rowTops.back() + height);
  }
}

void CTableLayout::WidenToWords(const platform::ui::CTextMeasurer& m, std::vector<double>& widths,
                                double room) const {
  // What each column needs for its longest word, from its cells of one
  // column; never more than the whole room, where a word is cut instead.
  std::vector<double> need(widths.size(), 0);
  for (const auto& cell : cells) {
    // A cell spanning several columns says nothing about the need of a single one, so it is left
    // out.
    if (!cell->m_hasText || cell->m_columnSpan != 1 || cell->m_text.empty()) continue;
    const std::size_t c = static_cast<std::size_t>(cell->m_column);
    if (c >= widths.size()) continue;
    const auto font = ToTextFont(*fonts[static_cast<std::size_t>(cell->m_font)]);
    need[c] = std::max(
        need[c],
        std::min(room, static_cast<double>(WidestWord(m, cell->m_text, font) + 2 * kGap + 1)));
  }
  double deficit = 0, slack = 0;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (need[c] > widths[c])
      deficit += need[c] - widths[c];
    else
      slack += widths[c] - need[c];
  }
  if (deficit <= 0 || (fitWidth && deficit > slack)) return;
  // Within the window when the other columns can spare the room; otherwise
  // the table grows wider than the window, which scrolls.
  const double taken = deficit <= slack ? deficit / slack : 0;
  // Spare room is taken in proportion. Widths 100, 100, 100 with needs 130, 40, 80 lack 30 and can
  // spare 80, so they become 130, 77.5 and 92.5, still 300 in all.
  for (std::size_t c = 0; c < widths.size(); ++c)
    widths[c] = need[c] > widths[c] ? need[c] : widths[c] - (widths[c] - need[c]) * taken;
}

Cells CTableLayout::HeldCells() const {
  Cells out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out.push_back(std::make_unique<CCellule>(*cells[i]));
    if (i < heldTexts.size()) out.back()->m_text = heldTexts[i];
  }
  return out;
}

void CTableLayout::Paginate(int pageHeight) {
  pageBreaks.clear();
  // Rows are restacked from the first row's top. On a 1000-pixel page, a row at 930 that is 30
  // high would end at 960, past 950, so it moves to 1050 and its index is recorded as a page
  // break. rowTops keeps the continuous positions.
  int pageTop = 0, top = rowExtents.empty() ? 0 : rowExtents.front().first;
  for (std::size_t r = 0; r < rowExtents.size(); ++r) {
    const int height = rowExtents[r].second - rowExtents[r].first;
    // A row that does not fit moves to the next page; one taller than a page
    // stays where it is, so every page holds at least one row.
    if (top + height > pageTop + pageHeight - 50 && top > pageTop + 50) {
      pageTop += pageHeight;
      top = pageTop + 50;
      pageBreaks.push_back(static_cast<int>(r));
    }
    rowExtents[r] = {top, top + height};
    top += height;
  }
}

}  // namespace zizuzoz
