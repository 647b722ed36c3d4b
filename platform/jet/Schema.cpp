#include "platform/jet/Schema.h"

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

// Folds ASCII and Latin-1 letters (UTF-8 two-byte forms) to lower case.
static unsigned FoldNext(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
  if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
    unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    i += 2;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 32;
    return cp;
  }
  ++i;
  return 0x100000u | c;
}

bool SameName(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (FoldNext(a, i) != FoldNext(b, j)) return false;
  return i == a.size() && j == b.size();
}

const FieldDef* TableDef::FindField(const std::string& n) const {
  for (const auto& f : fields) if (SameName(f.name, n)) return &f;
  return nullptr;
}

const IndexDef* TableDef::FindIndex(const std::string& n) const {
  for (const auto& x : indexes) if (SameName(x.name, n)) return &x;
  return nullptr;
}

}  // namespace platform::jet
