/*
 * Rebuilds doubles from the separate bytes of a cell, assembling an integer by shifts so the
 * host's byte order plays no part.
 */
#include "stats/ExcelNumbers.h"

#include <bit>
#include <cstring>

namespace stx {

double XLNumFromRk(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
  const std::uint32_t v = std::uint32_t(b1) << 24 | std::uint32_t(b2) << 16 | std::uint32_t(b3) << 8 | b4;
  double result;
  // Bit 1 picks the integer form and bit 0 the division by 100: 0x5F3 has both set and 0x5F3 >> 2
  // is 380, giving 3.8.
  if (v & 2) {
    // A 30-bit signed integer in bits 2 to 31.
    result = static_cast<double>(static_cast<std::int32_t>(v) >> 2);
  } else {
    // The other 30 bits become the top of a double with 34 zero bits below: 0x3FF00000 gives 1.
    const std::uint64_t bits = std::uint64_t(v & ~std::uint32_t(3)) << 32;
    result = std::bit_cast<double>(bits);
  }
  // A division: 380 * 0.01 is 3.8000000000000003, 380 / 100 is 3.8.
  if (v & 1) result /= 100;
  return result;
}

double XLNumFromIEEE(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
                     std::uint8_t b6, std::uint8_t b7, std::uint8_t b8) {
  const std::uint64_t bits = std::uint64_t(b1) | std::uint64_t(b2) << 8 | std::uint64_t(b3) << 16 |
                             std::uint64_t(b4) << 24 | std::uint64_t(b5) << 32 | std::uint64_t(b6) << 40 |
                             std::uint64_t(b7) << 48 | std::uint64_t(b8) << 56;
  return std::bit_cast<double>(bits);
}

}  // namespace stx
