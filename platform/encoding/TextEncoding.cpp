/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, as whole strings or byte by byte. For
 * strings, NextCodePoint is the strict UTF-8 reader beneath validation and decoding, and
 * AppendUtf8 is the writer; iconv is used only for Windows-1252. StreamDecoder works without
 * either and keeps an unfinished character in its members between Push calls, so Finish must be
 * asked after the last byte. Its own Windows-1252 table has to agree with what AnsiToUtf8 returns.
 */
#include "platform/encoding/TextEncoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace platform::encoding {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr const char* kAnsiCodeSet = "WINDOWS-1252";

// Low byte first whatever the machine's byte order, which makes the output UTF-16LE.
void AppendUnit(std::string& out, char16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Owns one iconv descriptor. It is not copyable because a copy would close the same descriptor
// twice.
class CIconv {
 public:
  CIconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
  ~CIconv() {
    if (Ok()) ::iconv_close(m_cd);
  }
  CIconv(const CIconv&) = delete;
  CIconv& operator=(const CIconv&) = delete;
  // iconv_open reports failure with the value -1, not with null.
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns false at the first character that has
  // no counterpart (in and inLeft then point at it).
  bool Convert(const char*& in, size_t& inLeft, std::string& out) {
    char buffer[256];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = ::iconv(m_cd, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
      // The output is saved before the error is examined, because iconv may have converted some
      // characters before it stopped.
      out.append(buffer, static_cast<size_t>(dst - buffer));
      // E2BIG only means that the small buffer is full; the loop goes on with an empty one.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t m_cd;
};

struct Composition {
  char32_t base;
  char32_t mark;
  char32_t composed;
};

// The letters of Windows-1252 that Unicode can also spell as a base letter
// and a combining accent.
constexpr Composition kCompositions[] = {
    {U'A', 0x300, U'À'}, {U'E', 0x300, U'È'}, {U'I', 0x300, U'Ì'}, {U'O', 0x300, U'Ò'},
    {U'U', 0x300, U'Ù'}, {U'a', 0x300, U'à'}, {U'e', 0x300, U'è'}, {U'i', 0x300, U'ì'},
    {U'o', 0x300, U'ò'}, {U'u', 0x300, U'ù'}, {U'A', 0x301, U'Á'}, {U'E', 0x301, U'É'},
    {U'I', 0x301, U'Í'}, {U'O', 0x301, U'Ó'}, {U'U', 0x301, U'Ú'}, {U'Y', 0x301, U'Ý'},
    {U'a', 0x301, U'á'}, {U'e', 0x301, U'é'}, {U'i', 0x301, U'í'}, {U'o', 0x301, U'ó'},
    {U'u', 0x301, U'ú'}, {U'y', 0x301, U'ý'}, {U'A', 0x302, U'Â'}, {U'E', 0x302, U'Ê'},
    {U'I', 0x302, U'Î'}, {U'O', 0x302, U'Ô'}, {U'U', 0x302, U'Û'}, {U'a', 0x302, U'â'},
    {U'e', 0x302, U'ê'}, {U'i', 0x302, U'î'}, {U'o', 0x302, U'ô'}, {U'u', 0x302, U'û'},
    {U'A', 0x303, U'Ã'}, {U'N', 0x303, U'Ñ'}, {U'O', 0x303, U'Õ'}, {U'a', 0x303, U'ã'},
    {U'n', 0x303, U'ñ'}, {U'o', 0x303, U'õ'}, {U'A', 0x308, U'Ä'}, {U'E', 0x308, U'Ë'},
    {U'I', 0x308, U'Ï'}, {U'O', 0x308, U'Ö'}, {U'U', 0x308, U'Ü'}, {U'Y', 0x308, U'Ÿ'},
    {U'a', 0x308, U'ä'}, {U'e', 0x308, U'ë'}, {U'i', 0x308, U'ï'}, {U'o', 0x308, U'ö'},
    {U'u', 0x308, U'ü'}, {U'y', 0x308, U'ÿ'}, {U'A', 0x30A, U'Å'}, {U'a', 0x30A, U'å'},
    {U'C', 0x327, U'Ç'}, {U'c', 0x327, U'ç'}, {U'S', 0x30C, U'Š'}, {U's', 0x30C, U'š'},
    {U'Z', 0x30C, U'Ž'}, {U'z', 0x30C, U'ž'},
};

// The bytes Windows-1252 leaves undefined; they read as the control
// characters of the same number and must write back as the same byte.
bool IsUndefinedAnsiByte(char32_t c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Returns 0 when the pair has no single letter, so callers can use the result as a condition.
char32_t Compose(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.composed;
  return 0;
}

// Well-formed UTF-8 to code points.
std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  // No character takes less than one byte, so the byte count is an upper bound for the characters.
  out.reserve(utf8.size());
  size_t pos = 0;
  char32_t cp = 0;
  while (pos < utf8.size()) out += NextCodePoint(utf8, pos, cp) ? cp : kReplacement;
  return out;
}

}  // namespace

// Reads one character at pos, which must be below the size. On success pos moves past the whole
// sequence; on failure it moves by one byte, so a loop always advances and resumes at the next
// possible start. On failure cp may hold a partial value and must not be used.
bool NextCodePoint(std::string_view bytes, size_t& pos, char32_t& cp) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = b(pos);
  if (lead < 0x80) {
    cp = lead;
    ++pos;
    return true;
  }
  size_t length = 0;
  char32_t min = 0;
  // The leads 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
  // within the view.
  if (pos + length > bytes.size()) {
    ++pos;
    return false;
  }
  for (size_t i = 1; i < length; ++i) {
    unsigned char c = b(pos + i);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong forms, surrogates and numbers beyond Unicode. E0 80 80, for example, decodes
  // to 0, below the minimum of 0x800 for three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  return true;
}

// Does not check its argument, so callers must keep surrogates and numbers above 0x10FFFF out.
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  size_t pos = 0;
  char32_t cp = 0;
  while (pos < bytes.size())
    if (!NextCodePoint(bytes, pos, cp)) return false;
  return true;
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Valid text is returned unchanged; otherwise each byte at which reading fails becomes U+FFFD, so
// "a" followed by a lone C3 gives "a" and one replacement.
std::string SanitiseUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  for (char32_t c : Decode(bytes)) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToUtf16le(std::string_view utf8) {
  std::string out;
  // Two output bytes for each input byte is the most needed: one-byte characters double, and
  // four-byte ones stay at four.
  out.reserve(utf8.size() * 2);
  for (char32_t c : Decode(utf8)) {
    // Characters above 0xFFFF need a surrogate pair. For U+1F600 the remainder is 0xF600: its
    // upper ten bits give D83D and its lower ten DE00.
    if (c >= 0x10000) {
      AppendUnit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      AppendUnit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      AppendUnit(out, static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf16leToUtf8(std::string_view bytes) {
  // A trailing odd byte is not a unit: it is dropped here.
  const size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  };
  std::string out;
  // A two-byte unit takes at most three bytes of UTF-8, hence one and a half times the size.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = unit(i);
    // Checking i + 1 first keeps the read within the text. A complete pair uses up two units, so
    // the index moves once more.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form.
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  // The code page is one byte a character: each byte's UTF-8, asked of the
  // converter once (a converter opened for every text cost more than the
  // conversion of a data file's line). An undefined byte (or no converter)
  // keeps its number as the character.
  static const std::array<std::string, 256> kBytes = [] {
    std::array<std::string, 256> table;
    CIconv cv("UTF-8", kAnsiCodeSet);
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const char* in = &c;
      size_t left = 1;
      // A byte counts as converted only when the converter exists, succeeds and has consumed it.
      if (!(cv.Ok() && cv.Convert(in, left, table[b]) && left == 0)) {
        // Removes anything a failed conversion may have written before the byte's own number goes
        // in.
        table[b].clear();
        AppendUtf8(table[b], static_cast<unsigned char>(b));
      }
    }
    return table;
  }();
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  for (const char c : ansi) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else
      out += kBytes[b];
  }
  return out;
}

// Returns false with empty output when the input is not valid UTF-8 or no converter can be opened.
// A character Windows-1252 lacks is not a failure: it becomes '#'.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
  ansi.clear();
  if (!IsValidUtf8(utf8)) return false;
  if (IsAscii(utf8)) {
    ansi = utf8;
    return true;
  }
  CIconv cv(kAnsiCodeSet, "UTF-8");
  if (!cv.Ok()) return false;
  std::u32string text = Decode(utf8);
  std::string composed;
  composed.reserve(utf8.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (i + 1 < text.size()) {
      // Windows-1252 has no combining accents, so "e" followed by U+0301 must be joined to "é"
      // first; otherwise the accent would come out as '#'.
      if (char32_t both = Compose(c, text[i + 1])) {
        c = both;
        ++i;
      }
    }
    AppendUtf8(composed, c);
  }
  const char* in = composed.data();
  size_t left = composed.size();
  // Convert stops at a character it cannot map, which is then replaced and skipped. With "a✓b" it
  // writes "a" and stops at offset 1 with 4 bytes left; the three-byte mark becomes '#', left
  // drops to 1 and the next pass writes "b".
  while (!cv.Convert(in, left, ansi)) {
    size_t pos = static_cast<size_t>(in - composed.data());
    char32_t missing = 0;
    // Cannot fail here, because the text was validated and built again by AppendUtf8; it moves pos
    // past the character.
    NextCodePoint(composed, pos, missing);
    ansi += IsUndefinedAnsiByte(missing) ? static_cast<char>(missing) : '#';
    // Has to come before the pointer is moved, because it measures the skipped bytes from the old
    // position.
    left -= pos - static_cast<size_t>(in - composed.data());
    in = composed.data() + pos;
  }
  return true;
}

namespace {

// Windows-1252's upper half; the five bytes it leaves undefined keep their
// own number, as AnsiToUtf8 gives them.
constexpr char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Takes one byte. More means that the character is unfinished; cp is set only when Char is
// returned.
StreamDecoder::Step StreamDecoder::Push(unsigned char b, char32_t& cp) {
  switch (m_source) {
    case Source::Windows1252:
      // Only 0x80 to 0x9F differ from Unicode; every other byte is its own character number.
      cp = b >= 0x80 && b < 0xA0 ? k1252[b - 0x80] : b;
      return Step::Char;
    case Source::Utf8:
      if (m_left > 0) {
        if ((b & 0xC0) != 0x80) {
          // Clearing the count puts the decoder back at the start of a character. The byte that
          // broke the sequence has not been decoded, which sets Cut apart from Invalid.
          m_left = 0;
          return Step::Cut;
        }
        m_cp = (m_cp << 6) | (b & 0x3F);
        if (--m_left > 0) return Step::More;
        // The value can be judged only once it is complete. The count is already zero, so the next
        // byte starts afresh.
        if (m_cp < m_min || m_cp > 0x10FFFF || (m_cp >= 0xD800 && m_cp <= 0xDFFF)) return Step::Invalid;
        cp = m_cp;
        return Step::Char;
      }
      if (b < 0x80) {
        cp = b;
        return Step::Char;
      }
      // Stores how many bytes are still to come, the bits from the lead byte and the smallest
      // value allowed for this length, which is tested at the end.
      if (b >= 0xC2 && b <= 0xDF) m_left = 1, m_cp = b & 0x1F, m_min = 0x80;
      else if (b >= 0xE0 && b <= 0xEF) m_left = 2, m_cp = b & 0x0F, m_min = 0x800;
      else if (b >= 0xF0 && b <= 0xF4) m_left = 3, m_cp = b & 0x07, m_min = 0x10000;
      else return Step::Invalid;
      return Step::More;
    case Source::Utf16le:
    case Source::Utf16be: {
      const bool le = m_source == Source::Utf16le;
      // First byte of a unit: it becomes the low half in little-endian text and the high half in
      // big-endian text.
      if (m_bytes == 0) {
        m_unit = le ? b : static_cast<char32_t>(b) << 8;
        m_bytes = 1;
        return Step::More;
      }
      m_unit |= le ? static_cast<char32_t>(b) << 8 : b;
      m_bytes = 0;
      if (m_high != 0) {
        const char32_t high = m_high;
        // Cleared before the test, so a broken pair does not affect the units that follow.
        m_high = 0;
        if (m_unit < 0xDC00 || m_unit > 0xDFFF) return Step::Invalid;
        // Puts the halves together again: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        cp = 0x10000 + ((high - 0xD800) << 10) + (m_unit - 0xDC00);
        return Step::Char;
      }
      // A low half is valid only after a high one, and that case was dealt with above.
      if (m_unit >= 0xDC00 && m_unit <= 0xDFFF) return Step::Invalid;
      if (m_unit >= 0xD800 && m_unit <= 0xDBFF) {
        m_high = m_unit;
        return Step::More;
      }
      cp = m_unit;
      return Step::Char;
    }
  }
  return Step::Invalid;
}

// Char here means that nothing is pending, not that a character was produced. Cut stands for a
// character or unit lacking bytes, Invalid for a complete high surrogate whose partner never came.
// The state is left as it is.
StreamDecoder::Step StreamDecoder::Finish() const {
  if (m_left > 0 || m_bytes > 0) return Step::Cut;
  if (m_high != 0) return Step::Invalid;
  return Step::Char;
}

}  // namespace platform::encoding
