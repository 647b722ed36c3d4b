// Stx32's decoding of the numbers of Excel binary cells (BIFF RK, MULRK and
// NUMBER records) as the published file format describes them.
#pragma once

#include <cstdint>

namespace stx {

// The RK value's bytes from the most significant to the least.
double XLNumFromRk(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
// The eight bytes of a little-endian IEEE 754 double, in file order.
double XLNumFromIEEE(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
                     std::uint8_t b6, std::uint8_t b7, std::uint8_t b8);

}  // namespace stx
