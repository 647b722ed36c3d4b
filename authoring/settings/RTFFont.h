// One text style of the word export: what the settings store reads and
// writes for each style section.
#pragma once

#include <cstdint>

#include "nuvcmn/Police.h"

namespace duvodi {

// A Windows COLORREF: 0x00BBGGRR.
using Colorref = std::uint32_t;

struct CRTFFont {
  std::uint8_t m_isExported = 1;
  CPolice m_font;
  std::uint8_t m_frame = 0;
  Colorref m_textColor = 0;           // black
  Colorref m_backColor = 0x00FFFFFF;  // white

  bool operator==(const CRTFFont&) const = default;
};

}  // namespace duvodi
