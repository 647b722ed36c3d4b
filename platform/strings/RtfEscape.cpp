#include "platform/strings/RtfEscape.h"

#include <cstdint>
#include <cstdio>

namespace platform::strings {

namespace {

// One code point from UTF-8 at `i`; a broken sequence gives U+FFFD and
// moves one byte on.
std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  std::uint32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

void AppendUnit(std::string& out, std::uint32_t unit) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<std::int16_t>(unit)));
  out += buf;
}

void AppendHex(std::string& out, unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\'%02X", value & 0xFF);
  out += buf;
}

}  // namespace

std::string EscapeRtf(std::string_view text, RtfEscapeStyle style) {
  const bool hex = style == RtfEscapeStyle::kHexBytes;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size();) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch < 0x80) {
      ++i;
      if (ch == '\\' || ch == '{' || ch == '}') {
        if (hex)
          AppendHex(out, ch);
        else
          (out += '\\') += static_cast<char>(ch);
      } else if (hex && (ch < 32 || ch == 127)) {
        AppendHex(out, ch);
      } else {
        out += static_cast<char>(ch);
      }
      continue;
    }
    std::uint32_t cp = NextCodePoint(text, i);
    // U+0080..U+009F are no characters of the ANSI code page (its bytes
    // 0x80..0x9F are other letters), so only Latin-1's upper half goes as bytes.
    if (hex && cp >= 0xA0 && cp <= 0xFF) {
      AppendHex(out, cp);
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendUnit(out, 0xD800 + (cp >> 10));
      AppendUnit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      AppendUnit(out, cp);
    }
  }
  return out;
}

}  // namespace platform::strings
