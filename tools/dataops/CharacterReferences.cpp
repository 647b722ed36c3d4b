#include "tools/dataops/CharacterReferences.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/encoding/TextEncoding.h"

namespace nuvratools {
namespace {

using platform::encoding::AppendUtf8;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The body of a reference as a whole number the way the common library
// reads one (blanks around, an optional sign); false when it is not one or
// does not fit 32 bits.
bool WholeNumber(std::string_view s, long long& value) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size() && value >= INT32_MIN &&
         value <= INT32_MAX;
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || IsBlank(c); }

}  // namespace

int DecodeCharacterReferences(std::string& text) {
  if (text.find("&#") == std::string::npos) return -1;
  // Built in one pass: everything before `at` is final. A reference that
  // decodes to "&" is put back in place of its ";" and read again.
  std::string in = std::move(text), out;
  out.reserve(in.size());
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = in.find("&#", from);
    if (at == std::string::npos) break;
    out.append(in, from, at - from);
    // Only number characters can lie between "&#" and a ";" worth reading,
    // so the scan stops at the first other one: no reference costs more
    // than its own length.
    std::size_t end = at + 2;
    while (end < in.size() && IsNumberChar(in[end])) ++end;
    long long code = 0;
    const bool reference = end < in.size() && in[end] == ';' &&
                           WholeNumber(std::string_view(in).substr(at + 2, end - at - 2), code) &&
                           code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!reference) {
      out += "&#";
      from = at + 2;
    } else if (code == '&') {
      in[end] = '&';
      from = end;
    } else {
      AppendUtf8(out, static_cast<char32_t>(code));
      from = end + 1;
    }
  }
  out.append(in, from, std::string::npos);
  text = std::move(out);
  return -1;
}

}  // namespace nuvratools
