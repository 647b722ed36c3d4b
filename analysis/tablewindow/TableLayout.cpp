#include "analysis/tablewindow/TableLayout.h"

#include <algorithm>
#include <cmath>

#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/ui/TextMeasurer.h"

namespace zizuzoz {

namespace {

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

bool FitsWrapped(const platform::ui::CTextMeasurer& m, const std::string& text,
                 const platform::ui::CTextFont& font, int width) {
  for (const std::string& line : SplitLines(text)) {
    std::size_t at = 0;
    while (at <= line.size()) {
      std::size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      if (m.Measure(line.substr(at, end - at), font).width > width) return false;
      at = end + 1;
    }
  }
  return true;
}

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
  if (width <= 1 || FitsWrapped(m, text, font, width)) return text;
  std::string out, line;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string ch = text.substr(i, n);
    i += n;
    if (ch == "\n") {
      out += ch;
      line.clear();
      continue;
    }
    if (!line.empty() && m.Measure(line + ch, font).width > width) {
      out += "\n";
      line.clear();
    }
    out += ch;
    line += ch;
  }
  return out;
}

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
  const int gridTop = titleAbove ? top + titleHeight + 20 : top;

  // Header columns are twice as wide as data columns.
  if (fixedWidths) {
    int left = kMargin;
    for (int c = 0; c < hc + dc; ++c) {
      const int w = c == 0 ? 160 : c < hc ? 160 : 80;
      columnEdges.emplace_back(left, left + w);
      left += w;
    }
  } else {
    const int units = dc + 2 * hc;
    const double x = units > 0 ? static_cast<double>(width - 2 * kMargin) / units : 0;
    double left = kMargin;
    for (int c = 0; c < hc + dc; ++c) {
      const double right = left + (c < hc ? 2 * x : x);
      columnEdges.emplace_back(static_cast<int>(left), static_cast<int>(right));
      left = right;
    }
  }
  tableWidth = columnEdges.empty() ? kMargin : columnEdges.back().second;
  for (auto& [l, r] : columnEdges) {
    l += kGap;
    r -= kGap;
  }

  // The grid's own cells, with the screen's texts in place of the grid's.
  BuildCellList(t, cells, fonts);
  for (auto& cell : cells) {
    if (!cell->m_hasText) continue;
    if (cell->m_row >= hr && cell->m_column >= hc)
      cell->m_text = GetScreenValueText(t, cell->m_row - hr, cell->m_column - hc);
    else if (cell->m_row < hr && cell->m_column < hc && titleAbove)
      cell->m_text.clear();
  }
  rowTops.assign(1, gridTop);
  std::size_t i = 0;
  for (int r = 0; r < hr + dr; ++r) {
    int height = 0;
    while (i < cells.size() && cells[i]->m_row == r) {
      CCellule& cell = *cells[i++];
      if (!cell.m_hasText || cell.m_text.empty()) continue;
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

void CTableLayout::Paginate(int pageHeight) {
  pageBreaks.clear();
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
