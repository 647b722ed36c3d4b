/*
 * Checks that Excel's packed RK values and eight-byte doubles decode from separate bytes to known
 * numbers.
 */
#include "stats/ExcelNumbers.h"

#include <gtest/gtest.h>

using namespace stx;

// Bytes come highest first. The lowest bit asks for division by 100, and the next marks an integer
// in the upper 30 bits: 0x192 is 402, and dropping both flag bits leaves 100.
TEST(ExcelNumbers, RkValuesDecodeAsTheFileFormatSays) {
  struct Case { std::uint8_t b[4]; double expected; };
  const Case cases[] = {{{0x3F, 0xF0, 0x00, 0x00}, 1.0},  {{0x3F, 0xF0, 0x00, 0x01}, 0.01},
                        {{0x00, 0x00, 0x01, 0x92}, 100},  {{0x00, 0x00, 0x01, 0x93}, 1.0},
                        {{0xFF, 0xFF, 0xFF, 0xFE}, -1},   {{0x80, 0x00, 0x00, 0x02}, -536870912},
                        {{0xC0, 0x00, 0x00, 0x00}, -2.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(XLNumFromRk(c.b[0], c.b[1], c.b[2], c.b[3]), c.expected)
        << int(c.b[0]) << " " << int(c.b[3]);
  // The hundredth is a division by 100, so 380 and 280 give 3.8 and 2.8 exactly.
  EXPECT_EQ(XLNumFromRk(0x00, 0x00, 0x05, 0xF3), 3.8);
  EXPECT_EQ(XLNumFromRk(0x00, 0x00, 0x04, 0x63), 2.8);
}

// Here the lowest byte comes first, the reverse of the RK order.
TEST(ExcelNumbers, NumberCellsAreLittleEndianDoubles) {
  EXPECT_EQ(XLNumFromIEEE(0, 0, 0, 0, 0, 0, 0xF0, 0x3F), 1.0);
  EXPECT_EQ(XLNumFromIEEE(0, 0, 0, 0, 0, 0, 0x00, 0xC0), -2.0);
  EXPECT_EQ(XLNumFromIEEE(0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F), 0.1);
}
