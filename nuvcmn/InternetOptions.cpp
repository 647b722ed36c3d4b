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

bool CInternetOptions::operator==(const CInternetOptions& other) const { return ToString() == other.ToString(); }
