/*
 * Parses the two built-in UTF-8 text sources, French and English, into tables from number to text,
 * and answers lookups from them. Each table is built on its first use and then kept until the
 * process ends. The current language is one process-wide value: a lookup reads it, tries the
 * English table when English is set, then falls back to French. The existence test takes its
 * language as an argument instead and does not fall back.
 */
#include "nuvsai/TextesRessource.h"

#include <atomic>
#include <charconv>
#include <string_view>
#include <unordered_map>

extern const char* const kStrings_zuzevi_fr;
extern const char* const kStrings_zuzevi_en;

namespace nuvsai {

namespace {

using Table = std::unordered_map<std::int32_t, std::string>;

// UTF-8 to Windows-1252: the callers receive the bytes the Windows library
// gave; a character outside the code page becomes '?'.
std::string VersAnsi(std::string_view utf8) {
  // Code points of the bytes 0x80 to 0x9F in order, 0 where the byte has no character. U+0153
  // stands at index 28, so it becomes 0x80 + 28 = 0x9C.
  static const char16_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; len = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    // A sequence cut short by the end of the input ends the conversion; the text converted so far
    // is returned.
    if (i + len > utf8.size()) break;
    for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) { out += static_cast<char>(cp); continue; }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (k80[k] && k80[k] == cp) byte = static_cast<char>(0x80 + k);
    out += byte;
  }
  return out;
}

// Lines "<number><TAB><text>"; \n, \t and \\ in the text; # starts a comment.
Table Lire(std::string_view source) {
  Table table;
  while (!source.empty()) {
    const auto end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and a last line without a newline would be
    // read forever.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    std::int32_t number = 0;
    // The digits must fill everything before the tab: "12x" stops at the x and the line is
    // skipped.
    if (tab == std::string_view::npos ||
        std::from_chars(line.data(), line.data() + tab, number).ptr != line.data() + tab)
      continue;
    std::string text;
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else if (line[i] != '\r') {
        text += line[i];
      }
    }
    // When a number appears twice, the later line wins.
    table[number] = VersAnsi(text);
  }
  return table;
}

const Table& Francais() {
  static const Table t = Lire(kStrings_zuzevi_fr);
  return t;
}
const Table& Anglais() {
  static const Table t = Lire(kStrings_zuzevi_en);
  return t;
}

std::atomic<int> g_langue{kLangueFrancais};

}  // namespace

std::int32_t NUVLireChaineRessource(std::string& chaine, std::int32_t numero) {
  chaine.clear();
  if (g_langue == kLangueAnglais) {
    if (auto it = Anglais().find(numero); it != Anglais().end()) {
      chaine = it->second;
      return 0;
    }
  }
  if (auto it = Francais().find(numero); it != Francais().end()) chaine = it->second;
  return 0;
}

void NUVDefinirLangue(int langue) { g_langue = langue == kLangueAnglais ? kLangueAnglais : kLangueFrancais; }
int NUVLangue() { return g_langue; }

bool NUVTexteExiste(std::int32_t numero, int langue) {
  const Table& t = langue == kLangueAnglais ? Anglais() : Francais();
  return t.count(numero) > 0;
}

}  // namespace nuvsai
