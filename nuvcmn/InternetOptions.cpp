#include "nuvcmn/InternetOptions.h"

#include <algorithm>

#include "nuvcmn/PropertyList.h"
#include "nuvcmn/TextForm.h"

using namespace nuv::detail;

void CInternetOptions::SetResourceTestPathNormalised(std::string_view path) {
  ResourceTestPath = path;
  std::replace(ResourceTestPath.begin(), ResourceTestPath.end(), '\\', '/');
}

void CInternetOptions::VisitFields(CFieldVisitor& v) {
#define NUV_IO_VISIT(type, name, def) v.Field(#name, name);
#define NUV_IO_VISIT_S(name, def) v.Field(#name, name);
  NUV_INTERNET_OPTIONS_FIELDS(NUV_IO_VISIT, NUV_IO_VISIT_S)
#undef NUV_IO_VISIT
#undef NUV_IO_VISIT_S
  TextField(
      v, "KvpProperties",
      [&] {
        TextPairs pairs(KvpProperties.begin(), KvpProperties.end());
        return MakePropertyText(pairs);
      },
      [&](const std::string& text) {
        TextPairs pairs;
        std::string e;
        KvpProperties.clear();
        bool ok = ParsePropertyText(text, pairs, e);
        KvpProperties.insert(pairs.begin(), pairs.end());  // those before any damage
        return ok;
      });
  Theme.VisitFields(v);
}

std::string CInternetOptions::ToString() const { return FieldsToText(const_cast<CInternetOptions&>(*this), kTextFormat); }

namespace {

// "" or three numbers "x.y.z".
bool IsJSVersion(const std::string& v) {
  if (v.empty()) return true;
  int parts = 0;
  std::size_t i = 0;
  while (i <= v.size()) {
    std::size_t j = v.find('.', i);
    if (j == std::string::npos) j = v.size();
    if (j == i || !std::all_of(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(j),
                               [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    ++parts;
    i = j + 1;
  }
  return parts == 3;
}

}  // namespace

bool CInternetOptions::FromString(std::string_view text, std::string* error) {
  std::string e;
  CInternetOptions read;
  bool ok = FieldsFromText(text, read, kTextFormat, "web settings", e);
  if (ok) {
    // The package properties are a property list of their own.
    TextPairs pairs, inner;
    ParsePropertyText(text, pairs, e);
    for (const auto& [key, value] : pairs)
      if (key == "KvpProperties" && !ParsePropertyText(value, inner, e)) {
        e = "web settings: KvpProperties: " + e;
        ok = false;
      }
  }
  if (ok) {
    if (!IsJSVersion(read.JSVersion)) {
      e = "web settings: JSVersion \"" + read.JSVersion + "\" is not empty nor x.y.z";
      ok = false;
    }
  }
  if (!ok) {
    if (error) *error = e;
    return false;
  }
  *this = std::move(read);
  return true;
}

// Field by field: the same answer as comparing the text forms, without making them.
bool CInternetOptions::operator==(const CInternetOptions& other) const {
#define NUV_IO_EQUAL(type, name, def) &&name == other.name
#define NUV_IO_EQUAL_S(name, def) &&name == other.name
  return true NUV_INTERNET_OPTIONS_FIELDS(NUV_IO_EQUAL, NUV_IO_EQUAL_S) && KvpProperties == other.KvpProperties &&
         Theme == other.Theme;
#undef NUV_IO_EQUAL
#undef NUV_IO_EQUAL_S
}

namespace {

// One UTF-8 sequence at `i`: its code point (U+FFFD for a bad one) and length.
char32_t NextCodePoint(std::string_view s, std::size_t i, std::size_t& length) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  length = 1;
  if (extra < 0) return 0xFFFD;
  if (extra == 0) return c;
  if (i + static_cast<std::size_t>(extra) >= s.size()) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((d & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (d & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  length = static_cast<std::size_t>(extra) + 1;
  return cp;
}

void AppendUnit(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

std::string CInternetOptions::FormatStringForXHTML(std::string_view text, bool asciiOnly) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 8);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    char32_t cp = NextCodePoint(text, i, length);
    switch (cp) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\'': case '"': case '<': case '>': case '&': AppendUnit(out, cp); break;
      default:
        if (cp < 0x20 || cp == 0x7F || cp == 0x2028 || cp == 0x2029 || cp == 0xFFFD) {
          AppendUnit(out, cp);
        } else if (cp >= 0x80 && asciiOnly) {
          if (cp >= 0x10000) {
            AppendUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
          } else {
            AppendUnit(out, cp);
          }
        } else {
          out.append(text.substr(i, length));
        }
    }
    i += length;
  }
  return out;
}
