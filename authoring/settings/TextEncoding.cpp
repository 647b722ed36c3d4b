#include "authoring/settings/TextEncoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "nuvcmn/StaticTools.h"

namespace duvodi::encoding {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr const char* kAnsiCodeSet = "WINDOWS-1252";

// Decodes one code point at bytes[pos]; false on a malformed sequence, in
// which case pos moves past the first byte only.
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
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  return true;
}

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

void AppendUnit(std::string& out, char16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

class CIconv {
 public:
  CIconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
  ~CIconv() {
    if (Ok()) ::iconv_close(m_cd);
  }
  CIconv(const CIconv&) = delete;
  CIconv& operator=(const CIconv&) = delete;
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as it can; returns false at the first character that has
  // no counterpart (in and inLeft then point at it).
  bool Convert(const char*& in, size_t& inLeft, std::string& out) {
    char buffer[256];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = ::iconv(m_cd, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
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

char32_t Compose(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.composed;
  return 0;
}

// Well-formed UTF-8 to code points.
std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  char32_t cp = 0;
  while (pos < utf8.size()) out += NextCodePoint(utf8, pos, cp) ? cp : kReplacement;
  return out;
}

}  // namespace

// The common library decodes exactly as NextCodePoint does (same overlong,
// surrogate and truncation rules, one U+FFFD per rejected byte).
bool IsValidUtf8(std::string_view bytes) { return CStaticTools::IsValidUTF8(bytes); }

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string SanitiseUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  for (char32_t c : Decode(bytes)) AppendUtf8(out, c);
  return out;
}

std::string Utf8ToUtf16le(std::string_view utf8) {
  std::u16string units = CStaticTools::ToUTF16(utf8);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t unit : units) AppendUnit(out, unit);
  return out;
}

std::string Utf16leToUtf8(std::string_view bytes) {
  // A trailing odd byte is not a unit: it is dropped here.
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return CStaticTools::ToUTF8(std::u16string_view(units));
}

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  CIconv cv("UTF-8", kAnsiCodeSet);
  const char* in = ansi.data();
  size_t left = ansi.size();
  while (left > 0) {
    if (cv.Ok() && cv.Convert(in, left, out)) break;
    // An undefined byte (or no converter): keep its number as the character.
    AppendUtf8(out, static_cast<unsigned char>(*in));
    ++in, --left;
  }
  return out;
}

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
      if (char32_t both = Compose(c, text[i + 1])) {
        c = both;
        ++i;
      }
    }
    AppendUtf8(composed, c);
  }
  const char* in = composed.data();
  size_t left = composed.size();
  while (!cv.Convert(in, left, ansi)) {
    size_t pos = static_cast<size_t>(in - composed.data());
    char32_t missing = 0;
    NextCodePoint(composed, pos, missing);
    ansi += IsUndefinedAnsiByte(missing) ? static_cast<char>(missing) : '#';
    left -= pos - static_cast<size_t>(in - composed.data());
    in = composed.data() + pos;
  }
  return true;
}

}  // namespace duvodi::encoding
