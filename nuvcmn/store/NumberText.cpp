#include "nuvcmn/store/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace nuv::qes {

namespace {

std::string Fixed(double value, int digits) {
  char buf[800];
  auto [end, ec] = digits < 0 ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                              : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
  std::string out(buf, ec == std::errc() ? end : buf);
  if (digits >= 0 && out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // "-0" says nothing a reader needs.
  if (out.size() > 1 && out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
  return out;
}

}  // namespace

std::string ShortestNumber(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  std::string full = Fixed(value, -1);
  const std::size_t dot = full.find('.');
  const int digits = dot == std::string::npos ? 0 : static_cast<int>(full.size() - dot - 1);
  if (decimals <= 0 || digits <= decimals) return full;
  const int d = std::min(decimals, 15);
  const double scale = std::pow(10.0, d);
  const double rounded = std::round(value * scale) / scale;
  // Only a difference within a few units of the last place of a double is
  // noise (8.800000000000001); anything larger is a real decimal and stays,
  // whatever the magnitude (-253361.6801 shown with 2 decimals).
  const double last = std::max(std::fabs(value), std::fabs(rounded));
  const double ulp = std::nextafter(last, INFINITY) - last;
  if (std::fabs(rounded - value) > 4 * ulp) return full;
  return Fixed(rounded, d);
}

}  // namespace nuv::qes
