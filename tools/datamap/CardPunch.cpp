/*
 * Converts between punch positions, their linear index and the bytes of column-binary card images.
 * aCCP turns a card, column and row into a zero-based index and back, and CellIndex maps the same
 * position to a cell of a vector, 80 cells a card. CColBinaryType then sets or reads the row bits
 * of that cell through one route: Bits gives the 16-bit mask of a row, and Lead and Trail place
 * its halves according to m_swapped. The card number and id are read from the first punch of their
 * columns. Positions outside the image are ignored on writing and read as a space or empty text.
 */
#include "tools/datamap/CardPunch.h"

#include <charconv>
#include <cstdio>

namespace nuvratools {

namespace {

constexpr char16_t kRows[] = u"1234567890XY";  // row r (1-based) is kRows[r - 1]

// The bits of rows Y X 0 1 2 3 4 5 6 7 8 9 per format: lead byte << 8 | trail byte.
constexpr std::uint16_t kBits[3][12] = {
    {0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001},
    {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0x0080, 0x0040, 0x0020, 0x0010},
    {0x0800, 0x0400, 0x0200, 0x0100, 0x0080, 0x0040, 0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x0001},
};
constexpr char16_t kBitRows[] = u"YX0123456789";

// The order GetCellPunches lists the punches of a cell in, per format.
constexpr const char16_t* kListOrder[3] = {u"456789YX0123", u"6789YX012345", u"23456789YX01"};

// Accepts spaces around the number but none inside it. On "12a" it returns false although v
// already holds 12, so v counts only when the result is true.
bool WholeText(std::string_view t, long& v) {
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  t = t.substr(b, t.find_last_not_of(' ') + 1 - b);
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size();
}

}  // namespace

// ---- aCCP ----

aCCP::aCCP(std::string_view text) {
  // "002.05.X" gives card 2, column 5, punch X. The int16 range is checked before the casts below,
  // which would otherwise wrap. When nothing follows the second point, m_punch keeps its default
  // '1'.
  const std::size_t a = text.find('.');
  const std::size_t b = a == std::string_view::npos ? a : text.find('.', a + 1);
  long card = 0, column = 0;
  if (b == std::string_view::npos || !WholeText(text.substr(0, a), card) ||
      !WholeText(text.substr(a + 1, b - a - 1), column) || card < 0 || card > 32767 || column < 0 || column > 32767) {
    m_card = m_column = 0;
    return;
  }
  m_card = static_cast<std::int16_t>(card);
  m_column = static_cast<std::int16_t>(column);
  if (b + 1 < text.size()) m_punch = static_cast<unsigned char>(text[b + 1]);
}

int aCCP::GetPunchValue(char16_t p) {
  if (p >= u'1' && p <= u'9') return p - u'0';
  switch (p) {
    case u'0': return 10;
    case u'X': case u'x': return 11;
    case u'Y': case u'y': return 12;
    default: return 0;
  }
}

// Inverse of GetPunchValue for rows 1 to 12. Row 0 also gives 'Y', as it is congruent to 12.
char16_t aCCP::PunchOfValue(int row) {
  if (row >= 1 && row <= 11) return kRows[row - 1];
  if (row == 12 || row == 0) return u'Y';
  return u' ';
}

// The constant 973 makes card 1, column 1, punch '1' index 0: 1 + (1 + 80) * 12 - 973 = 0. Card 2,
// column 1, punch '1' gives 960.
std::int32_t aCCP::GetIndex() const {
  return GetPunchValue() + (static_cast<std::int32_t>(m_column) + static_cast<std::int32_t>(m_card) * 80) * 12 - 973;
}

// Index 971 gives 971 % 12 + 1 = 12, so 'Y'; column 80 % 80 + 1 = 1; card 971 / 960 + 1 = 2. A
// negative index gives card 0, which IsValid refuses. The card is capped because m_card is 16 bits
// wide.
void aCCP::SetIndex(std::int32_t index) {
  if (index < 0) {
    m_card = m_column = 0;
    m_punch = u'1';
    return;
  }
  m_punch = PunchOfValue(index % 12 + 1);
  m_column = static_cast<std::int16_t>((index / 12) % 80 + 1);
  m_card = static_cast<std::int16_t>(std::min<std::int32_t>(index / 960 + 1, 32767));
}

std::string aCCP::Format() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d.%02d.%c", m_card, m_column, static_cast<char>(m_punch < 0x80 ? m_punch : '?'));
  return buf;
}

bool aCCP::IsValid() const { return GetPunchValue() != 0 && m_column >= 1 && m_column <= 80 && m_card > 0; }

bool aCCP::MoveToPunch(char16_t punch) {
  if (punch > 0x7F || !std::char_traits<char16_t>::find(kRows, 12, punch)) return false;
  std::int32_t index = GetIndex();
  for (int step = 0; step < 12; ++step) {
    // The index is advanced before the test, so the current punch never matches itself: from
    // column 5 punch '3', asking for '3' lands in column 6 after twelve steps.
    SetIndex(++index);
    if (m_punch == punch) return true;
  }
  return false;
}

// ---- CColBinaryType ----

CColBinaryType::CColBinaryType() : CColBinaryType(CIniFile().GetColBinaryType()) {}

CColBinaryType::CColBinaryType(const SColBinaryType& s)
    : m_format(static_cast<std::int16_t>(s.type)),
      m_colEnd(static_cast<std::int16_t>(s.colEnd)),
      m_colStart(static_cast<std::int16_t>(s.colStart)),
      m_idEnd(static_cast<std::int16_t>(s.idEnd)),
      m_idStart(static_cast<std::int16_t>(s.idStart)),
      m_swapped(s.swapped),
      m_isId(s.isId) {}

SColBinaryType CColBinaryType::ToSettings() const {
  SColBinaryType s;
  s.type = m_format, s.colEnd = m_colEnd, s.colStart = m_colStart, s.idEnd = m_idEnd, s.idStart = m_idStart;
  s.swapped = m_swapped, s.isId = m_isId;
  return s;
}

// Returns 0 for a character that is not a punch, which leaves a blank cell after SetCell. The
// range test protects kBits, because m_format is cast from the settings unchecked.
std::uint16_t CColBinaryType::Bits(char16_t c) const {
  if (!IsPunchFormat() || m_format < 0 || m_format > 2) return 0;
  if (c == u'V' || c == u'v' || c == u'y') c = u'Y';
  if (c == u'x') c = u'X';
  for (int r = 0; r < 12; ++r)
    if (kBitRows[r] == c) return kBits[m_format][r];
  return 0;
}

// Adds to the punches already in the cell, so a column can carry several; SetCell clears it first.
void CColBinaryType::PunchCell(char16_t c, SCardCell& cell) const {
  const std::uint16_t bits = Bits(c);
  Lead(cell) |= static_cast<std::uint8_t>(bits >> 8);
  Trail(cell) |= static_cast<std::uint8_t>(bits & 0xFF);
}

void CColBinaryType::SetCell(char16_t c, SCardCell& cell) const {
  cell = {};
  PunchCell(c, cell);
}

// Card 2, column 5 gives 80 + 4 = 84. The punch row plays no part.
std::int64_t CColBinaryType::CellIndex(const aCCP& p) {
  if (p.m_card < 1 || p.m_column < 1 || p.m_column > 80) return -1;
  return (static_cast<std::int64_t>(p.m_card) - 1) * 80 + (p.m_column - 1);
}

void CColBinaryType::SetCells(std::u16string_view chars, const aCCP& start, std::vector<SCardCell>& cells) const {
  const std::int64_t first = CellIndex(start);
  if (first < 0) return;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const std::size_t at = static_cast<std::size_t>(first) + k;
    if (at >= cells.size()) return;
    if (IsPunchFormat()) {
      SetCell(chars[k], cells[at]);
    } else {
      // A text cell stores the character low byte first, whatever m_swapped says.
      cells[at].bytes[0] = static_cast<std::uint8_t>(chars[k] & 0xFF);
      cells[at].bytes[1] = static_cast<std::uint8_t>(chars[k] >> 8);
    }
  }
}

// Unlike SetCells, this keeps the punches already there in a punch format; in the text format it
// replaces the character.
void CColBinaryType::PunchAt(char16_t c, const aCCP& at, std::vector<SCardCell>& cells) const {
  const std::int64_t i = CellIndex(at);
  if (i < 0 || static_cast<std::size_t>(i) >= cells.size()) return;
  if (IsPunchFormat()) {
    PunchCell(c, cells[static_cast<std::size_t>(i)]);
  } else {
    cells[static_cast<std::size_t>(i)].bytes[0] = static_cast<std::uint8_t>(c & 0xFF);
    cells[static_cast<std::size_t>(i)].bytes[1] = static_cast<std::uint8_t>(c >> 8);
  }
}

std::u16string CColBinaryType::GetCellPunches(const SCardCell& cell) const {
  std::u16string out;
  if (!IsPunchFormat() || m_format < 0 || m_format > 2) return out;
  const std::uint16_t value = static_cast<std::uint16_t>(Lead(cell) << 8 | Trail(cell));
  // kListOrder names the rows of the trail byte before those of the lead byte, so a cell punched Y
  // and 5 in the kIbm360 format lists as "5Y" and GetFirstPunch returns '5'.
  for (const char16_t* p = kListOrder[m_format]; *p; ++p)
    if (value & Bits(*p)) out += *p;
  return out;
}

char16_t CColBinaryType::GetFirstPunch(const SCardCell& cell) const {
  const std::u16string p = GetCellPunches(cell);
  return p.empty() ? u' ' : p[0];
}

// The row within the index is dropped: the twelve indices of a column all give the same answer.
char16_t CColBinaryType::GetPunchAt(std::int32_t index, const std::vector<SCardCell>& cells) const {
  aCCP p;
  p.SetIndex(index);
  const std::int64_t i = CellIndex(p);
  if (i < 0 || static_cast<std::size_t>(i) >= cells.size()) return u' ';
  const SCardCell& cell = cells[static_cast<std::size_t>(i)];
  if (IsPunchFormat()) return GetFirstPunch(cell);
  return static_cast<char16_t>(cell.bytes[0] | cell.bytes[1] << 8);
}

std::u16string CColBinaryType::GetCellsText(std::int32_t index, int count, const std::vector<SCardCell>& cells) const {
  aCCP p;
  p.SetIndex(index);
  std::u16string out;
  const std::int64_t first = CellIndex(p);
  if (first < 0) return out;
  for (int k = 0; k < count; ++k) {
    const std::size_t at = static_cast<std::size_t>(first) + static_cast<std::size_t>(k);
    if (at >= cells.size()) break;
    // A punch cell contributes from none to twelve characters, so the result need not be count
    // characters long.
    if (IsPunchFormat()) out += GetCellPunches(cells[at]);
    else out += static_cast<char16_t>(cells[at].bytes[0] | cells[at].bytes[1] << 8);
  }
  return out;
}

std::string CColBinaryType::Punches(const SCardCell* card, int from, int to) const {
  std::string text;
  // The range is clipped to the 80 cells of a card. An unpunched column becomes a space, so a gap
  // inside a number makes the callers return 0, while gaps at its ends are trimmed.
  for (int c = std::max(1, from); c <= std::min(80, to); ++c) {
    const char16_t p = GetFirstPunch(card[c - 1]);
    text += static_cast<char>(p < 0x80 ? p : '?');
  }
  return text;
}

long CColBinaryType::ReadCardNumber(const SCardCell* card) const {
  long v = 0;
  return WholeText(Punches(card, m_colStart, m_colEnd), v) ? v : 0;
}

// Same trimming and whole-text rule as WholeText, but parsed as a double, which holds a
// twelve-digit id exactly.
double CColBinaryType::ReadId(const SCardCell* card) const {
  std::string t = Punches(card, m_idStart, m_idEnd);
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  t = t.substr(b, t.find_last_not_of(' ') + 1 - b);
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() ? v : 0;
}

}  // namespace nuvratools
