/*
 * Keeps a grid of cell set-ups as text, merges and splits cells, and renders the grid as an HTML
 * table. A set-up is state§colour§properties, where 0 stands for nothing special. The state is 0
 * for a plain cell, 1;n for a column span, 2;n for a row span, 3;c;r for both, and -1 for a cell
 * covered by another's span. Merge and Dissociate rewrite the states, CreateTable turns them into
 * tags, and GetDetails and ApplyDetails save and restore the set-ups that differ from the default.
 */
#include "mailer/editor/HtmlTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace postrel {

namespace {
const char* const kHorizontal[] = {"left", "center", "right"};
const char* const kVertical[] = {"top", "center", "bottom"};
// A separator can take more than one byte, so code that steps over it uses its size().
const std::string kSection = "§";
const std::string kMicro = "µ";

// Always returns at least one part and keeps empty ones, so a§§b gives a, an empty part and b. The
// separator must not be empty, or the search would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + sep.size();
  }
}
std::string Attribute(const std::string& name, const std::string& value) {
  return name + "=\"" + value + "\"";
}
// A position outside 0 to 2 falls back to the first word, left or top.
int Index(int i) { return i >= 0 && i <= 2 ? i : 0; }
// The integer at the start of a text, as the state's spans are read.
int LeadingNumber(std::string_view text) {
  int value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // Stops at the first non-digit, so 12;3 gives 12 and a text without digits gives 0. The bound on
  // value ends long digit runs at 999999 at most, well before an int overflows.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}
bool InGrid(int row, int col) {
  return row >= 1 && row <= kGridSize && col >= 1 && col <= kGridSize;
}
}  // namespace

// Accepts a number with blanks around it, rounds it and requires a 16-bit result: 2.5 gives 2 and
// 3.5 gives 4. On failure *value is left alone, so callers preset it.
bool IsInteger(const std::string& text, int* value) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string t = text.substr(first, text.find_last_not_of(' ') - first + 1);
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  // The whole text must be consumed. The letter test rejects forms strtod accepts but a setting
  // may not use: exponents, hex, inf and nan.
  if (end != t.c_str() + t.size() || t.find_first_of("eExXnN") != std::string::npos) return false;
  const double rounded = std::nearbyint(d);
  if (!(rounded >= -32768 && rounded <= 32767)) return false;
  if (value) *value = static_cast<int>(rounded);
  return true;
}

// Columns 1 to 26 are A to Z, then two letters follow: 27 is AA, 53 is BA and 156 is EZ.
std::string ColumnLabel(int col) {
  if (col < 1 || col > 156) return "";
  if (col <= 26) return std::string(1, static_cast<char>('A' + col - 1));
  const int k = col - 27;
  return std::string{static_cast<char>('A' + k / 26), static_cast<char>('A' + k % 26)};
}

CHtmlTable::CHtmlTable() : m_cells(static_cast<size_t>(kGridSize * kGridSize)) {}

// Cells are stored row after row with both indexes starting at 1. A place outside the grid gives a
// shared empty string, so the returned reference is always valid to read.
const std::string& CHtmlTable::Cell(int row, int col) const {
  static const std::string kNone;
  return InGrid(row, col) ? m_cells[static_cast<size_t>((row - 1) * kGridSize + col - 1)] : kNone;
}

void CHtmlTable::SetCell(int row, int col, std::string setUp) {
  if (InGrid(row, col))
    m_cells[static_cast<size_t>((row - 1) * kGridSize + col - 1)] = std::move(setUp);
}

// On failure parts is untouched, and callers then use three zeros, a plain cell. Anything after a
// third separator is dropped.
bool CHtmlTable::GetCellParts(int row, int col, SCellParts& parts) const {
  if (!InGrid(row, col)) return false;
  const std::vector<std::string> p = Split(Cell(row, col), kSection);
  if (p.size() < 3) return false;
  parts = {p[0], p[1], p[2]};
  return true;
}

// For 3;2;4 this is 2, the column span; a state without a semicolon gives 0.
int CHtmlTable::GetNMerge(const std::string& state) {
  const std::vector<std::string> p = Split(state, ";");
  return p.size() < 2 ? 0 : LeadingNumber(p[1]);
}

// The setting is text, so anything that is not a number counts as no rows, and larger values stop
// at the grid's size.
int CHtmlTable::Rows() const {
  int n = 0;
  return IsInteger(settings.nRows, &n) ? std::clamp(n, 0, kGridSize) : 0;
}
int CHtmlTable::Cols() const {
  int n = 0;
  return IsInteger(settings.nCols, &n) ? std::clamp(n, 0, kGridSize) : 0;
}

void CHtmlTable::FillDefaultCells() {
  for (int r = 1; r <= Rows(); ++r)
    for (int c = 1; c <= Cols(); ++c)
      if (Cell(r, c).empty()) SetCell(r, c, kDefaultCell);
}

std::string CHtmlTable::GetCell(int row, int col, const std::string& defaultProperties) const {
  SCellParts p;
  if (!GetCellParts(row, col, p)) p = {"0", "0", "0"};
  // A covered cell writes no tag, because the span of the merge's first cell already fills its
  // place; a tag here would push the row's later cells to the right.
  if (p.state.rfind("-1", 0) == 0) return "";
  std::string attributes;
  const int kind =
      !p.state.empty() && p.state[0] >= '0' && p.state[0] <= '9' ? p.state[0] - '0' : 0;
  if (kind == 1)
    attributes +=
        " " + Attribute("colspan", std::to_string(LeadingNumber(std::string_view(p.state).substr(
                                       std::min<size_t>(2, p.state.size())))));
  if (kind == 2)
    attributes +=
        " " + Attribute("rowspan", std::to_string(LeadingNumber(std::string_view(p.state).substr(
                                       std::min<size_t>(2, p.state.size())))));
  // 3;2;4 becomes colspan 2 and rowspan 4, copied as text.
  if (kind == 3) {
    const std::vector<std::string> f = Split(p.state, ";");
    attributes += " " + Attribute("colspan", f.size() > 1 ? f[1] : "") + " " +
                  Attribute("rowspan", f.size() > 2 ? f[2] : "");
  }
  if (p.colour != "0") attributes += " " + Attribute("bgcolor", p.colour);
  // A cell's own properties replace the defaults entirely, alignment included.
  attributes += " " + (p.properties != "0" ? p.properties : defaultProperties);
  return "<td" + attributes + ">" + ColumnLabel(col) + std::to_string(row) + "</td>\r\n";
}

std::string CHtmlTable::CreateTable() {
  FillDefaultCells();
  const STableSettings& s = settings;
  // These start at 0 because IsInteger leaves them alone on bad text. A width or height that is 0
  // or unreadable is then omitted.
  int border = 0, width = 0, height = 0;
  IsInteger(s.border, &border);
  IsInteger(s.widthOfTable, &width);
  IsInteger(s.heightOfTable, &height);
  std::string table = "<table";
  if (width != 0) table += " " + Attribute("width", s.widthOfTable + "%");
  if (height != 0) table += " " + Attribute("height", s.heightOfTable + "%");
  table += " " + Attribute("cellspacing", s.cellspacing) + " " +
           Attribute("cellpadding", s.cellpadding) + " " +
           Attribute("align", kHorizontal[Index(s.horizontalPosition)]) + " " +
           Attribute("valign", kVertical[Index(s.verticalPosition)]) + " " +
           Attribute("border", std::to_string(border)) + " " + Attribute("bgcolor", s.bgColor);
  if (!s.tableProperties.empty()) table += " " + s.tableProperties;
  table += ">\r\n";
  const std::string rowExtra = s.trProperties.empty() ? "" : " " + s.trProperties;
  std::string defaults = " " + Attribute("align", kHorizontal[Index(s.horizontalAlign)]) + " " +
                         Attribute("valign", kVertical[Index(s.verticalAlign)]);
  if (!s.tdProperties.empty()) defaults += " " + s.tdProperties;
  for (int r = 1; r <= Rows(); ++r) {
    table += "\r\n<!--Ligne " + std::to_string(r) + "-->\r\n<tr" + rowExtra + ">";
    table += "\r\n";
    for (int c = 1; c <= Cols(); ++c) table += GetCell(r, c, defaults);
    table += "</tr>\r\n";
  }
  return "\r\n" + table + "</table>";
}

// Scans the whole grid, not just the current rows and columns, so set-ups outside a shrunken table
// are kept. A red cell in row 2, column 3 is written as 2,3§0§red§0.
std::string CHtmlTable::GetDetails() const {
  std::string details;
  for (int r = 1; r <= kGridSize; ++r)
    for (int c = 1; c <= kGridSize; ++c) {
      const std::string& cell = Cell(r, c);
      if (cell.empty() || cell == kDefaultCell) continue;
      if (!details.empty()) details += kMicro;
      details += std::to_string(r) + "," + std::to_string(c) + kSection + cell;
    }
  return details;
}

void CHtmlTable::ApplyDetails(const std::string& details) {
  // Only differing cells are saved, so all the others must first return to the default.
  std::fill(m_cells.begin(), m_cells.end(), std::string(kDefaultCell));
  if (details.empty()) return;
  for (const std::string& entry : Split(details, kMicro)) {
    // Only the first separator ends the place; the later ones belong to the set-up and are kept
    // with it.
    const size_t section = entry.find(kSection);
    if (section == std::string::npos) continue;
    const std::string place = entry.substr(0, section);
    const size_t comma = place.find(',');
    if (comma == std::string::npos) continue;
    int row = 0, col = 0;
    if (!IsInteger(place.substr(0, comma), &row) || !IsInteger(place.substr(comma + 1), &col))
      continue;
    if (!InGrid(row, col)) continue;
    const std::string setUp = entry.substr(section + kSection.size());
    if (Split(setUp, kSection).size() < 3) continue;  // a set-up holds its three parts
    SetCell(row, col, setUp);
  }
}

// With byRow, line is the row and selected holds columns; otherwise the roles swap. The state is
// carried over, so recolouring does not disturb a merge.
void CHtmlTable::ApplyCellSetUp(bool byRow, int line, const std::vector<int>& selected,
                                const std::string& colour, const std::string& properties) {
  for (int i : selected) {
    const int row = byRow ? line : i, col = byRow ? i : line;
    SCellParts p;
    if (!GetCellParts(row, col, p)) p = {"0", "0", "0"};
    SetCell(row, col,
            p.state + kSection + (colour.empty() ? "0" : colour) + kSection +
                (properties.empty() ? "0" : properties));
  }
}

void CHtmlTable::Dissociate(bool byRow, int line, const std::vector<int>& selected) {
  // The whole merge a chosen cell belongs to comes apart: a cell of it left
  // covered, or shown under a span, would leave its rows ragged.
  for (int i : selected) {
    const int row = byRow ? line : i, col = byRow ? i : line;
    if (!InGrid(row, col)) continue;
    // If two chosen cells share a merge, the first pass makes both plain and the second finds a
    // block of one cell.
    const SBlock b = OwnerOf(row, col);
    for (int r = b.top; r <= b.bottom; ++r)
      for (int c = b.left; c <= b.right; ++c) {
        SCellParts p;
        if (!GetCellParts(r, c, p)) p = {"0", "0", "0"};
        SetCell(r, c, "0" + kSection + p.colour + kSection + p.properties);
      }
  }
}

// Each run of neighbouring numbers becomes one merge: 5,2,3,3 merges 2 to 3 and leaves 5 alone. A
// run reaching past the table is skipped whole.
void CHtmlTable::Merge(bool byRow, int line, const std::vector<int>& selected) {
  std::vector<int> items(selected);
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  const int limit = byRow ? Cols() : Rows();
  if (line < 1 || line > (byRow ? Rows() : Cols())) return;
  FillDefaultCells();
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    while (j + 1 < items.size() && items[j + 1] == items[j] + 1) ++j;
    const int first = items[i], last = items[j];
    if (last > first && first >= 1 && last <= limit) {
      if (byRow)
        MergeBlock(line, first, line, last);
      else
        MergeBlock(first, line, last, line);
    }
    i = j + 1;
  }
}

CHtmlTable::SBlock CHtmlTable::OwnerOf(int r, int c) const {
  // the merge that draws (r, c): itself, or the nearest first cell above and
  // to the left whose block holds it
  for (int rr = r; rr >= 1; --rr)
    for (int cc = c; cc >= 1; --cc) {
      SCellParts p;
      if (!GetCellParts(rr, cc, p) || p.state.rfind("-1", 0) == 0) continue;
      int cs = 1, rs = 1;
      const char kind = p.state.empty() ? '0' : p.state[0];
      if (kind == '1') cs = std::max(1, LeadingNumber(std::string_view(p.state).substr(2)));
      if (kind == '2') rs = std::max(1, LeadingNumber(std::string_view(p.state).substr(2)));
      if (kind == '3') {
        const std::vector<std::string> f = Split(p.state, ";");
        cs = std::max(1, f.size() > 1 ? LeadingNumber(f[1]) : 1);
        rs = std::max(1, f.size() > 2 ? LeadingNumber(f[2]) : 1);
      }
      // A first cell at (2,3) with state 3;2;4 covers rows 2 to 5 and columns 3 to 4. An uncovered
      // cell matches itself on the first step.
      if (rr + rs - 1 >= r && cc + cs - 1 >= c) return {rr, cc, rr + rs - 1, cc + cs - 1};
    }
  return {r, c, r, c};
}

void CHtmlTable::MergeBlock(int top, int left, int bottom, int right) {
  // The block grows until every merge it touches lies inside it; a covered
  // cell belongs to the merge whose block holds it.
  auto spanAt = [this](int r, int c) { return OwnerOf(r, c); };
  const int maxRow = Rows(), maxCol = Cols();
  // Growth can touch further merges, so the scan repeats until a pass changes nothing. If (1,2)
  // spans three rows, merging (1,1) and (1,2) takes in rows 1 to 3. It ends because the block only
  // grows and is held within the table.
  for (bool grew = true; grew;) {
    grew = false;
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) {
        const SBlock s = spanAt(r, c);
        const SBlock n{std::min(top, s.top), std::min(left, s.left),
                       std::min(maxRow, std::max(bottom, s.bottom)),
                       std::min(maxCol, std::max(right, s.right))};
        if (n.top != top || n.left != left || n.bottom != bottom || n.right != right) {
          top = n.top, left = n.left, bottom = n.bottom, right = n.right;
          grew = true;
        }
      }
  }
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      SCellParts p;
      if (!GetCellParts(r, c, p)) p = {"0", "0", "0"};
      if (r == top && c == left) continue;
      // Covered cells keep their colour and properties, so Dissociate can bring them back.
      SetCell(r, c, "-1" + kSection + p.colour + kSection + p.properties);
    }
  SCellParts p;
  if (!GetCellParts(top, left, p)) p = {"0", "0", "0"};
  // Row 1, columns 2 to 4, gives cs 3 and rs 1, hence state 1;3.
  const int cs = right - left + 1, rs = bottom - top + 1;
  const std::string state = cs > 1 && rs > 1 ? "3;" + std::to_string(cs) + ";" + std::to_string(rs)
                            : cs > 1         ? "1;" + std::to_string(cs)
                            : rs > 1         ? "2;" + std::to_string(rs)
                                             : "0";
  SetCell(top, left, state + kSection + p.colour + kSection + p.properties);
}

}  // namespace postrel
