/*
 * Turns a stored table into the grid its outputs draw. The small getters exchange lines and
 * columns when the presentation is swapped, so the code above them works only in display rows and
 * columns. Grid coordinates count the header rows and columns while data coordinates start after
 * them, and the cell functions subtract the header counts to pass from one to the other.
 * BuildCellList joins it all: it walks the grid once, resolves merges and gathers font, alignment,
 * text and borders for each cell it emits.
 */
#include "analysis/output/TableauGrid.h"

#include <charconv>
#include <cmath>

#include "analysis/study/Ligne.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Tableau.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

bool Swapped(const CTableau& t) { return t.m_presentation.m_orientation != 0; }

const std::string& EmptyCaption() {
  static const std::string empty;
  return empty;
}

// "%.<d>lf" in the C form whatever the user's locale; other d give nothing.
std::string FormatDecimals(double v, int d) {
  if (d < 0 || d > 4) return {};
  // The largest double has 309 digits before the point; a sign, the point and 4 decimals make 315
  // characters, so 400 hold every value.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
  if (res.ec != std::errc()) return {};
  return std::string(buf, res.ptr);
}

std::string FormatGeneral(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  if (res.ec != std::errc()) return {};
  return std::string(buf, res.ptr);
}

std::string SignText(double v) {
  // Clamped before the cast, since converting a double beyond int's range is undefined. The
  // fraction is dropped: 2.7 gives "++" and -0.5 the blank. Not-a-number leaves fmin as 10 and is
  // blank too.
  switch (static_cast<int>(std::trunc(std::fmax(-10, std::fmin(10, v))))) {
    case -3: return "---";
    case -2: return "--";
    case -1: return "-";
    case 1: return "+";
    case 2: return "++";
    case 3: return "+++";
    default: return " ";
  }
}

// The number text of a data cell; `percentSuffix` follows percentages when
// the presentation shows the sign.
std::string ValueText(const CTableau& t, int r, int c, const char* percentSuffix) {
  // The empty value is not looked for here, so both callers test it first; otherwise it would be
  // formatted like a number.
  const double v = GetDisplayValue(t, r, c);
  const CPresentationTableau& p = t.m_presentation;
  switch (GetDisplayCode(t, r, c)) {
    case 0: return FormatDecimals(v, p.m_countDigits);
    case 1: {
      std::string s = FormatDecimals(v, p.m_percentDigits);
      if (p.m_showPercentSign) s += percentSuffix;
      return s;
    }
    case 2: return FormatDecimals(v, p.m_realDigits);
    case 3: return SignText(v);
    case 4: return GetListText(t, v);
    default: return {};
  }
}

}  // namespace

// Swapped, the stored line headers stand above the data: 2 line levels and 1 column level give 2
// header rows and 1 header column.
int GetHeaderRowCount(const CTableau& t) {
  return Swapped(t) ? t.m_lineHeaderLevels : t.m_columnHeaderLevels;
}
int GetHeaderColumnCount(const CTableau& t) {
  return Swapped(t) ? t.m_columnHeaderLevels : t.m_lineHeaderLevels;
}
int GetDataRowCount(const CTableau& t) { return Swapped(t) ? t.m_columns : t.m_rows; }
int GetDataColumnCount(const CTableau& t) { return Swapped(t) ? t.m_rows : t.m_columns; }

double GetDisplayValue(const CTableau& t, int r, int c) {
  return Swapped(t) ? t.GetValue(c, r) : t.GetValue(r, c);
}
int GetDisplayCode(const CTableau& t, int r, int c) {
  return Swapped(t) ? t.GetCode(c, r) : t.GetCode(r, c);
}

// A span counts the further cells covered, so 2 means three rows in all. Swapped, a span down the
// display is a stored span across columns, so both the map and the coordinates change.
int GetRowSpan(const CTableau& t, int r, int c) {
  const CFusion* map = Swapped(t) ? t.m_columnSpans.get() : t.m_rowSpans.get();
  if (!map) return 0;
  return Swapped(t) ? map->Get(c, r) : map->Get(r, c);
}
int GetColumnSpan(const CTableau& t, int r, int c) {
  const CFusion* map = Swapped(t) ? t.m_rowSpans.get() : t.m_columnSpans.get();
  if (!map) return 0;
  return Swapped(t) ? map->Get(c, r) : map->Get(r, c);
}
// Column marks are the vertical borders (left of a cell), line marks the
// horizontal ones (above it).
int GetLeftBorder(const CTableau& t, int r, int c) {
  if (!t.m_marks) return CBorduresTableau::kNoMark;
  return Swapped(t) ? t.m_marks->GetLineMark(c, r) : t.m_marks->GetColumnMark(r, c);
}
int GetTopBorder(const CTableau& t, int r, int c) {
  if (!t.m_marks) return CBorduresTableau::kNoMark;
  return Swapped(t) ? t.m_marks->GetColumnMark(c, r) : t.m_marks->GetLineMark(r, c);
}

const std::string& GetDisplayLineHeaderCaption(const CTableau& t, int level, int i) {
  const CLigne* line = t.GetDisplayLineHeader(level, i);
  return line ? line->m_caption : EmptyCaption();
}
const std::string& GetDisplayColumnHeaderCaption(const CTableau& t, int level, int i) {
  const CLigne* line = t.GetDisplayColumnHeader(level, i);
  return line ? line->m_caption : EmptyCaption();
}

// A header-column cell takes the styles of every line level of its row, a column header only its
// own level's, and a data cell all line levels, then all column levels. Corner cells keep the
// plain line font.
CPoliceAna GetCellFont(const CTableau& t, int r, int c) {
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t);
  const CPresentationTableau& p = t.m_presentation;
  if (c < hc) {
    CPoliceAna font = p.m_lineFont;
    if (r >= hr)
      for (int level = 0; level < hc; ++level)
        ApplyLineStyle(t.GetDisplayLineHeader(level, r - hr), font, p.m_questionFont);
    return font;
  }
  if (r < hr) {
    CPoliceAna font = p.m_columnFont;
    ApplyLineStyle(t.GetDisplayColumnHeader(r, c - hc), font, p.m_questionFont);
    return font;
  }
  CPoliceAna font = p.m_cellFont;
  for (int level = 0; level < hc; ++level)
    ApplyLineStyle(t.GetDisplayLineHeader(level, r - hr), font, p.m_questionFont);
  for (int level = 0; level < hr; ++level)
    ApplyLineStyle(t.GetDisplayColumnHeader(level, c - hc), font, p.m_questionFont);
  return font;
}

int GetAlignmentCode(const CTableau& t, int r, int c) {
  if (c < GetHeaderColumnCount(t)) return 0;
  if (r < GetHeaderRowCount(t)) return 1;
  return 2;
}

std::string GetListText(const CTableau& t, double v) {
  // A value outside the list (or not a number) shows nothing.
  if (!(v >= 0) || v >= static_cast<double>(t.m_notes.size())) return {};
  // Truncates, so 2.9 shows the text at index 2; the range test comes first to keep the cast
  // inside the list.
  return t.m_notes[static_cast<std::size_t>(v)];
}

// The corner shows the title block in its first cell only, and only when the title is not placed
// above the table.
std::string GetCellText(const CTableau& t, int r, int c) {
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t);
  if (r < hr && c < hc)
    return r == 0 && c == 0 && !t.m_presentation.m_titleAbove ? GetTitleBlock(t) : std::string();
  if (r < hr) return GetDisplayColumnHeaderCaption(t, r, c - hc);
  if (c < hc) return GetDisplayLineHeaderCaption(t, c, r - hr);
  if (GetDisplayValue(t, r - hr, c - hc) == kEmptyValue) return {};
  return ValueText(t, r - hr, c - hc, "%");
}

std::string GetScreenValueText(const CTableau& t, int r, int c) {
  if (GetDisplayValue(t, r, c) == kEmptyValue) return " ";
  return ValueText(t, r, c, " %");
}

void GetTitleLines(const CTableau& t, std::vector<std::string>& lines) {
  const CPresentationTableau& p = t.m_presentation;
  if (p.m_showBase) {
    std::string s = platform::strings::LoadString(63110);
    // The base is rounded to a whole number, 249.6 to 250. It takes the place of %g in the text,
    // or goes at the end when there is none.
    const std::string number = FormatGeneral(std::trunc(t.m_baseTotal + 0.5));
    const auto at = s.find("%g");
    if (at == std::string::npos)
      s += number;
    else
      s.replace(at, 2, number);
    lines.push_back(std::move(s));
  }
  if (p.m_showSubPopulation) lines.push_back(t.m_subPopulationText);
  if (p.m_showWeighting) lines.push_back(t.m_weightingText);
  if (p.m_showLevel) lines.push_back(t.m_baseText);
}

std::string GetTitleBlock(const CTableau& t) {
  std::vector<std::string> lines;
  GetTitleLines(t, lines);
  std::string block;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) block += "\r\n";
    block += lines[i];
  }
  return block;
}

int FindOrAddFont(Fonts& fonts, const CPoliceAna& font) {
  for (std::size_t i = 0; i < fonts.size(); ++i)
    if (*fonts[i] == font) return static_cast<int>(i);
  fonts.push_back(std::make_unique<CPoliceAna>(font));
  return static_cast<int>(fonts.size()) - 1;
}

// In each column v counts the rows a vertical merge still covers; h does the same for columns
// within the row. A row span of 2 sets v to 2 and the next two rows bring it to 1 and 0: three
// cells come out, the first with the text and top border, the last with the bottom border.
void BuildCellList(const CTableau& t, Cells& cells, Fonts& fonts) {
  cells.clear();
  fonts.clear();
  const int hr = GetHeaderRowCount(t), hc = GetHeaderColumnCount(t);
  const int rows = hr + GetDataRowCount(t), columns = hc + GetDataColumnCount(t);
  std::vector<int> covered(static_cast<std::size_t>(columns), 0);  // V: rows still covered
  for (int r = 0; r < rows; ++r) {
    int h = 0;  // columns still covered by a cell to the left
    for (int c = 0; c < columns; ++c) {
      if (c == hc) h = 0;  // nothing runs from the header columns into the data
      const int vs = GetRowSpan(t, r, c), hs = GetColumnSpan(t, r, c);
      int& v = covered[static_cast<std::size_t>(c)];
      bool top, text, bottom, starts;
      if (v == 0) {
        top = text = true;
        v = vs > 0 ? vs : 0;
        bottom = v == 0;
        if (h > 0) {
          --h;
          starts = false;
        } else {
          h = hs > 0 ? hs : 0;
          starts = true;
        }
      } else {
        top = text = false;
        --v;
        bottom = v == 0;
        if (h == 0) {
          h = hs > 0 ? hs : 0;
          starts = true;
        } else {
          h = h - 1 + (hs > 0 ? hs : 0);
          starts = false;
        }
      }
      // A column covered from the left emits nothing, but a row covered from above still emits a
      // textless cell, so the widths of each row add up to the whole grid.
      if (!starts) continue;
      // A cell never runs past its block (header columns, then data columns).
      const int blockEnd = c < hc ? hc - 1 : columns - 1;
      // With 2 header columns, a span of 5 at column 0 gives min(6, 2) = 2.
      const int width = std::min(h + 1, blockEnd - c + 1);
      auto cell = std::make_unique<CCellule>();
      cell->m_column = c;
      cell->m_row = r;
      cell->m_columnSpan = width;
      cell->m_hasText = text;
      cell->m_font = FindOrAddFont(fonts, GetCellFont(t, r, c));
      cell->m_alignment = GetAlignmentCode(t, r, c);
      if (text) cell->m_text = GetCellText(t, r, c);
      const bool firstOfBlock = c == 0 || c == hc;
      cell->m_left = firstOfBlock ? 3 : GetLeftBorder(t, r, c);
      // An inner right side reads the left mark of the next cell, so both neighbours agree on the
      // line they share; the edge of a block is 3.
      cell->m_right = c + width - 1 >= blockEnd ? 3 : GetLeftBorder(t, r, c + width);
      cell->m_top = !top ? 0 : r == 0 ? 3 : GetTopBorder(t, r, c);
      // 0 leaves no line inside a vertical merge; elsewhere the mark above the next row serves,
      // except at the end of the headers or the grid.
      cell->m_bottom = !bottom ? 0 : (r == rows - 1 || r == hr - 1) ? 3 : GetTopBorder(t, r + 1, c);
      cells.push_back(std::move(cell));
    }
  }
}

// Counts forward from i, so i must be the first cell of its row; past the end the count is 0.
int CountCellsInRow(const Cells& cells, std::size_t i) {
  if (i >= cells.size()) return 0;
  std::size_t j = i + 1;
  while (j < cells.size() && cells[j]->m_row == cells[i]->m_row) ++j;
  return static_cast<int>(j - i);
}

}  // namespace zizuzoz
