// Punched-card positions and the column-binary layouts. aCCP is one punch
// (card, column 1..80, punch row '1'..'9', '0', 'X', 'Y') with a linear
// numbering: 12 punches a column, 960 a card. CColBinaryType is the layout
// of a card column in a file (IBM 360, IBM 1130, PDP 11 punch bits, or a
// 16-bit character) with the columns of the card number and the id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/shell/IniFile.h"

namespace nuvratools {

class aCCP {
 public:
  aCCP() = default;
  aCCP(std::int16_t card, std::int16_t column, char16_t punch) : m_card(card), m_column(column), m_punch(punch) {}
  // "card.column.punch" as Format writes it. A text without its two '.'
  // (or with anything but whole numbers around them) gives an invalid
  // position (card 0) rather than a guess.
  explicit aCCP(std::string_view text);
  virtual ~aCCP() = default;

  std::int32_t GetIndex() const;
  void SetIndex(std::int32_t index);
  static int GetPunchValue(char16_t punch);  // rows 1..12, 0 for anything else
  int GetPunchValue() const { return GetPunchValue(m_punch); }
  static char16_t PunchOfValue(int row);
  std::string Format() const;  // "%03d.%02d.%c"
  bool IsValid() const;
  // Steps forward to the next position with that punch; false (and no
  // move) for a character that is not one of the twelve upper-case punches.
  bool MoveToPunch(char16_t punch);

  std::int16_t m_card = 0;
  std::int16_t m_column = 0;
  char16_t m_punch = u'1';
};

// One card column: two bytes, the first byte of the cell first in the file.
struct SCardCell {
  std::uint8_t bytes[2] = {0, 0};
  bool operator==(const SCardCell&) const = default;
};
static_assert(sizeof(SCardCell) == 2, "cards are read and written as arrays of cells");

class CColBinaryType {
 public:
  enum Format : std::int16_t { kIbm360 = 0, kIbm1130 = 1, kPdp11 = 2, kText = 3 };
  CColBinaryType();  // from the settings
  explicit CColBinaryType(const SColBinaryType& settings);
  virtual ~CColBinaryType() = default;
  SColBinaryType ToSettings() const;

  bool IsPunchFormat() const { return m_format != kText; }
  void PunchCell(char16_t c, SCardCell& cell) const;
  void SetCell(char16_t c, SCardCell& cell) const;
  // Cells from the position's card and column (punch formats: each
  // character set into the next cell); cells past the array are not written.
  void SetCells(std::u16string_view chars, const aCCP& start, std::vector<SCardCell>& cells) const;
  void PunchAt(char16_t c, const aCCP& at, std::vector<SCardCell>& cells) const;
  std::u16string GetCellPunches(const SCardCell& cell) const;
  char16_t GetFirstPunch(const SCardCell& cell) const;
  char16_t GetPunchAt(std::int32_t index, const std::vector<SCardCell>& cells) const;
  std::u16string GetCellsText(std::int32_t index, int count, const std::vector<SCardCell>& cells) const;
  // From the cells of one card (80).
  long ReadCardNumber(const SCardCell* card) const;
  double ReadId(const SCardCell* card) const;

  // The cell of (card, column) in a card image; -1 outside.
  static std::int64_t CellIndex(const aCCP& p);

  std::int16_t m_format = kIbm360;
  std::int16_t m_colEnd = 15, m_colStart = 13, m_idEnd = 12, m_idStart = 1;
  bool m_swapped = true, m_isId = true;

 private:
  std::uint16_t Bits(char16_t c) const;  // lead byte in the high half, trail in the low
  std::uint8_t& Lead(SCardCell& cell) const { return cell.bytes[m_swapped ? 0 : 1]; }
  std::uint8_t& Trail(SCardCell& cell) const { return cell.bytes[m_swapped ? 1 : 0]; }
  std::uint8_t Lead(const SCardCell& cell) const { return cell.bytes[m_swapped ? 0 : 1]; }
  std::uint8_t Trail(const SCardCell& cell) const { return cell.bytes[m_swapped ? 1 : 0]; }
  std::string Punches(const SCardCell* card, int from, int to) const;
};

}  // namespace nuvratools
