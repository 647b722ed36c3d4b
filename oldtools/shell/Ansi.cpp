/*
 * Converts text between UTF-8 and Windows-1252 one character at a time and raises letters to
 * capitals. Suivant decodes a code point and moves the index on, Ajouter encodes one, and the k80
 * table covers the only range where the code page and Unicode differ.
 */
#include "oldtools/shell/Ansi.h"

namespace zuzevi {

namespace {

// Bytes 0x80-0x9F of Windows-1252 (0: unassigned).
constexpr char16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Next code point of a UTF-8 text (invalid bytes give U+FFFD, one byte).
char32_t Suivant(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xE2 >> 4 is 14, so 3 bytes. A stray continuation byte gives 0
  // and is refused.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. E2 82 AC goes 0x2, 0x82, 0x20AC.
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
      // possible start.
      ++i;
      return 0xFFFD;
    }
    cp = cp << 6 | (n & 0x3F);
  }
  i += len;
  return cp;
}

void Ajouter(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string VersAnsi(std::string_view utf8, char remplacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = Suivant(utf8, i);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char byte = remplacement;
    // The position in the table gives the byte: 0x20AC is at 0, hence 0x80.
    for (int k = 0; k < 32; ++k)
      if (k80[k] && k80[k] == cp) byte = static_cast<char>(0x80 + k);
    out += byte;
  }
  return out;
}

std::string DepuisAnsi(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (char ch : ansi) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) out += ch;
    else if (b < 0xA0) Ajouter(out, k80[b - 0x80] ? k80[b - 0x80] : 0xFFFD);
    else Ajouter(out, b);
  }
  return out;
}

std::string Majuscules(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = Suivant(utf8, i);
    // Capitals lie 0x20 lower, except that 0xF7 is the division sign and has none, 0xFF has its
    // capital outside the block, and the last three follow their capitals directly (0x161 to
    // 0x160).
    if (cp >= 'a' && cp <= 'z') cp -= 0x20;
    else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) cp -= 0x20;
    else if (cp == 0xFF) cp = 0x178;
    else if (cp == 0x161 || cp == 0x153 || cp == 0x17E) cp -= 1;
    Ajouter(out, cp);
  }
  return out;
}

}  // namespace zuzevi
