/*
 * Names field types, reports their sizes and finds a table's fields and indexes by name whatever
 * their case. A lookup walks the table's vector in order and returns the first entry that SameName
 * accepts, or null. SameName decodes both names from UTF-8 one code point at a time, folds each
 * and compares, so names of different byte lengths can still match.
 */
#include <string_view>
#include "platform/value/Schema.h"

namespace platform::jet {

const char* FieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Boolean: return "Boolean";
    case FieldType::Byte: return "Byte";
    case FieldType::Integer: return "Integer";
    case FieldType::Long: return "Long";
    case FieldType::Currency: return "Currency";
    case FieldType::Single: return "Single";
    case FieldType::Double: return "Double";
    case FieldType::Date: return "Date";
    case FieldType::Binary: return "Binary";
    case FieldType::Text: return "Text";
    case FieldType::LongBinary: return "LongBinary";
    case FieldType::Memo: return "Memo";
    case FieldType::Guid: return "GUID";
    case FieldType::Decimal: return "Decimal";
  }
  return "?";
}

int FieldDef::EffectiveSize() const {
  switch (type) {
    case FieldType::Boolean: return 1;
    case FieldType::Byte: return 1;
    case FieldType::Integer: return 2;
    case FieldType::Long: return 4;
    case FieldType::Currency: return 8;
    case FieldType::Single: return 4;
    case FieldType::Double: return 8;
    case FieldType::Date: return 8;
    case FieldType::Guid: return 16;
    case FieldType::Decimal: return 16;
    case FieldType::Text: return size > 0 ? size : 255;
    case FieldType::Binary: return size > 0 ? size : 255;
    case FieldType::Memo: case FieldType::LongBinary: return 0;
  }
  return size;
}

// One case rule for names and text: ASCII, Latin-1 and Latin Extended-A
// capitals fold to their small letters.
unsigned FoldCodePoint(unsigned c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign and has no small letter. É (0xC9) becomes é (0xE9).
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x137) return c | 1;
  // Capitals are odd in this stretch, so 0x139 becomes 0x13A; in the ranges around it they are
  // even and setting the low bit is enough.
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  return c;
}

// The next UTF-8 code point; a stray byte stands for itself, apart.
unsigned NextCodePoint(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  // Bytes 0x80 to 0xBF cannot open a sequence. The mark 0x200000 lies above anything four bytes
  // decode to, so a stray 0xE9 never equals a real é.
  if (extra < 0) return 0x200000u | c;
  unsigned cp = c & (0x3F >> extra);
  // A byte that does not continue the sequence is left for the next call, and a sequence cut short
  // by the end of the text stops there.
  while (extra-- > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

static unsigned FoldNext(const std::string& s, std::size_t& i) { return FoldCodePoint(NextCodePoint(s, i)); }

bool SameName(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (FoldNext(a, i) != FoldNext(b, j)) return false;
  // Both names must be used up: "Id" against "Idx" matches for two letters, then fails here.
  return i == a.size() && j == b.size();
}

// The pointer leads into the fields vector, so an AddField that makes the vector grow leaves it
// dangling.
const FieldDef* TableDef::FindField(const std::string& n) const {
  for (const auto& f : fields) if (SameName(f.name, n)) return &f;
  return nullptr;
}

const IndexDef* TableDef::FindIndex(const std::string& n) const {
  for (const auto& x : indexes) if (SameName(x.name, n)) return &x;
  return nullptr;
}

}  // namespace platform::jet
