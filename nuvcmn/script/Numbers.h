#pragma once

#include <charconv>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

// Numbers in texts and files always in C form (a point, whatever the locale).
namespace nuvnum {

// "%.<precision>g" in C form.
inline std::string Format(double v, int precision) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// The number `text` starts with (blanks and a '+' before it allowed), as
// strtod in the C locale; `used` gets the characters read (0: none).
inline double Leading(std::string_view text, std::size_t* used = nullptr) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+' && (i + 1 >= text.size() || text[i + 1] != '-')) ++i;
  double v = 0;
  auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Past the double range: strtod's infinity or zero, kept by sign.
    if (used) *used = static_cast<std::size_t>(r.ptr - text.data());
    return v;
  }
  if (r.ec != std::errc()) {
    if (used) *used = 0;
    return 0.0;
  }
  if (used) *used = static_cast<std::size_t>(r.ptr - text.data());
  return v;
}

}  // namespace nuvnum
