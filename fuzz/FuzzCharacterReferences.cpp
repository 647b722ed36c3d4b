// Character references decoded in one pass: the result equals a plain
// find-and-replace from the same place, and the decoder never puts a NUL
// into a text that had none.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/dataops/CharacterReferences.h"

namespace {

std::string Utf8(long c) {
  std::string out;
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
  return out;
}

// The slow form: the first ";" after each "&#", the body read as a number
// with blanks and a sign allowed, the text replaced and searched again.
void Plain(std::string& text) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find("&#", from);
    if (at == std::string::npos) return;
    const std::size_t semi = text.find(';', at);
    if (semi == std::string::npos) return;
    std::string body = text.substr(at + 2, semi - at - 2);
    const std::size_t a = body.find_first_not_of(" \t\r\n"), b = body.find_last_not_of(" \t\r\n");
    body = a == std::string::npos ? std::string() : body.substr(a, b - a + 1);
    if (!body.empty() && body[0] == '+') body.erase(0, 1);
    const std::size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
    while (body.size() > sign + 1 && body[sign] == '0') body.erase(sign, 1);
    bool number = !body.empty() && body.size() < 12;
    std::size_t k = !body.empty() && body[0] == '-' ? 1 : 0;
    if (k == body.size()) number = false;
    for (; number && k < body.size(); ++k) number = body[k] >= '0' && body[k] <= '9';
    const long long code = number ? std::stoll(body) : 0;
    if (number && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
      text.replace(at, semi - at + 1, Utf8(static_cast<long>(code)));
      from = at;
    } else {
      from = at + 2;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
  std::string fast = in, slow = in;
  NUV_FUZZ_CHECK(nuvratools::DecodeCharacterReferences(fast) == -1);
  Plain(slow);
  NUV_FUZZ_CHECK(fast == slow);
  if (in.find('\0') == std::string::npos) NUV_FUZZ_CHECK(fast.find('\0') == std::string::npos);
  return 0;
}
