/*
 * Runs one list of inputs through EscapeRtf in both styles and compares the exact output, from
 * braces and accented letters to surrogate pairs and broken UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/strings/RtfEscape.h"

namespace {

using platform::strings::EscapeRtf;
using platform::strings::RtfEscapeStyle;

// The numbers are signed 16-bit: 0xFFFD is 65533 - 65536 = -3. For U+1F600, taking off 0x10000
// leaves 0xF600, which gives the units 0xD83D and 0xDE00, so -10179 and -8704.
TEST(RtfEscape, EveryCharacterClassInBothStyles) {
  struct Case {
    const char* text;
    const char* symbols;
    const char* hex;
  } cases[] = {
      {"A{b}", "A\\{b\\}", "A\\'7Bb\\'7D"},
      {"a\\b", "a\\\\b", "a\\'5Cb"},
      {"\xC3\xA9", "\\u233?", "\\'E9"},                                    // é
      {"\xE2\x82\xAC", "\\u8364?", "\\u8364?"},                            // €
      {"\xEF\xBF\xBD", "\\u-3?", "\\u-3?"},                                // U+FFFD
      {"\xD0\x96", "\\u1046?", "\\u1046?"},                                // Cyrillic Zhe
      {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?", "\\u-10179?\\u-8704?"},  // emoji: two units
      {"\r\n", "\r\n", "\\'0D\\'0A"},
      {"\xC2\x85", "\\u133?", "\\u133?"},            // C1 control: no ANSI byte
      {"\xff\xc3", "\\u-3?\\u-3?", "\\u-3?\\u-3?"},  // broken UTF-8 stays text
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeRtf(c.text), c.symbols) << c.text;
    EXPECT_EQ(EscapeRtf(c.text, RtfEscapeStyle::kHexBytes), c.hex) << c.text;
  }
}

}  // namespace
