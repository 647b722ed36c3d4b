#include "nuvcmn/StaticTools.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "nuvcmn/DayNumbers.h"

namespace {

// Strips spaces and tabs only. Line ends stay, so "12\n" is not a number for EstLong; Trim is the
// one that removes them.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Compares directly, so neither the locale nor a negative char value matters, as they would with
// isdigit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Sets value only on success. The whole text, apart from outer blanks, must be the number: "12a"
// fails.
bool CStaticTools::EstLong(std::string_view text, long& value) {
  std::string_view s = TrimBlanks(text);
  // from_chars does not accept a leading plus, so it is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Holds the result to 32 bits even where long is wider, so that "2147483648" is refused on all
  // platforms and callers can narrow the value to an int32.
  if (ec != std::errc() || ptr != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<long>(v);
  return true;
}

bool CStaticTools::EstLong(std::string_view text) {
  long v;
  return EstLong(text, v);
}

// Checks the form by hand, turning a comma into a point on the way, and leaves only the conversion
// to from_chars. "1,5" gives 1.5 unless alwaysPoint is set, and "1,234.5" fails at its second
// separator. Value is set only on success.
bool CStaticTools::EstDouble(std::string_view text, double& value, bool alwaysPoint) {
  std::string s(TrimBlanks(text));
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  bool separator = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      ++digits;
    } else if ((c == '.' || (!alwaysPoint && c == ',')) && !separator) {
      separator = true;
      s[i] = '.';
    } else {
      break;
    }
  }
  // Refuses "", "-" and ".", and also "inf" and "nan", which from_chars would accept.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++expDigits;
    // An "e" must be followed by digits, so "1e" and "1e+" are refused.
    if (expDigits == 0) return false;
    i = j;
  }
  if (i != s.size()) return false;
  // from_chars for doubles ignores the locale, so "." is always the mark.
  double v = 0;
  // At least one digit was seen, so s[0] exists here. The plus is skipped because from_chars
  // rejects it.
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}

bool CStaticTools::EstDouble(std::string_view text, bool alwaysPoint) {
  double v;
  return EstDouble(text, v, alwaysPoint);
}

long CStaticTools::ToLong(std::string_view text) {
  // As strtol in the C locale: leading white space, a sign, the digits.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  // Reads as far as the digits go: "12abc" gives 12 and "abc" gives 0. Numbers too large for a
  // long are held at LONG_MAX or LONG_MIN.
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == start) return 0;
  // Read as unsigned because the magnitude of LONG_MIN is one more than LONG_MAX and would not fit
  // a long.
  unsigned long magnitude = 0;
  auto r = std::from_chars(text.data() + start, text.data() + i, magnitude);
  constexpr unsigned long kMaxNegative = static_cast<unsigned long>(LONG_MAX) + 1;
  if (r.ec == std::errc::result_out_of_range) return negative ? LONG_MIN : LONG_MAX;
  // LONG_MIN is returned by name, since its magnitude cannot be converted to a long and then
  // negated.
  if (negative) return magnitude >= kMaxNegative ? LONG_MIN : -static_cast<long>(magnitude);
  return magnitude > static_cast<unsigned long>(LONG_MAX) ? LONG_MAX : static_cast<long>(magnitude);
}

std::string CStaticTools::ToUTF8(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is enough: a single unit gives at most three, and a surrogate pair gives
  // four for two units. The surplus is cut at the end.
  out.resize(text.size() * 3);
  char* o = out.data();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair, and the ++i consumes its second half. D83D DE00 gives 0x10000 +
      // 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Half a pair has no UTF-8 form, so the replacement character takes its place.
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

namespace {

// The C library's printf for what the pattern reader below does not take
// (the '#' flag, '*' widths, odd conversions), in the C locale whatever the
// program's locale is.
std::string FormatInCLocale(const char* pattern, double value) {
  // Created on the first call and kept for the life of the program. uselocale switches the calling
  // thread only, so other threads keep their locale.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t old = uselocale(cLocale);
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, pattern, value);
  std::string out;
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
    out.assign(buffer, static_cast<size_t>(n));
  } else if (n >= 0) {
    // snprintf returned the length it needs without the terminating zero. Room for that zero is
    // added for the second call and cut off afterwards.
    out.resize(static_cast<size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), pattern, value);
    out.resize(static_cast<size_t>(n));
  }
  // The thread's earlier locale must be put back before returning, or later calls on this thread
  // would go on formatting in the C locale.
  uselocale(old);
  return out;
}

// One printf conversion of a double: flags, width, precision, letter.
struct Conversion {
  bool left = false, plus = false, space = false, zero = false;
  // A precision of -1 means none was given: 6 for f, e and g, and the shortest exact digits for a.
  int width = 0, precision = -1;
  char letter = 0;
};

// Formats one conversion with to_chars (which never looks at the locale);
// false when the conversion is not one it reproduces exactly.
bool FormatConversion(const Conversion& c, double value, std::string& out) {
  // Keeps the result inside buf: the largest double has 309 digits before the point, so with 1000
  // decimals it stays under 1400 characters. Larger requests go to the C library.
  if (c.precision > 1000 || c.width > 4096) return false;
  char lower = static_cast<char>(c.letter | 0x20);
  bool upper = c.letter != lower;
  if (lower != 'f' && lower != 'e' && lower != 'g' && lower != 'a') return false;
  char buf[1400];
  char* begin = buf;
  char* end = buf + sizeof buf;
  std::to_chars_result r{};
  int precision = c.precision < 0 ? 6 : c.precision;
  bool finite = std::isfinite(value);
  // The sign is taken apart from the digits so that zero padding can go between them. signbit also
  // sees the sign of -0.0, which a comparison with 0 would miss.
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  if (!finite) {
    std::string_view t = std::isnan(value) ? "nan" : "inf";
    r.ptr = std::copy(t.begin(), t.end(), begin);
  } else if (lower == 'f') {
    r = std::to_chars(begin, end, magnitude, std::chars_format::fixed, precision);
  } else if (lower == 'e') {
    r = std::to_chars(begin, end, magnitude, std::chars_format::scientific, precision);
  } else if (lower == 'g') {
    // printf treats a %g precision of 0 as 1.
    r = std::to_chars(begin, end, magnitude, std::chars_format::general, precision == 0 ? 1 : precision);
  } else if (lower == 'a') {
    r = c.precision < 0 ? std::to_chars(begin, end, magnitude, std::chars_format::hex)
                        : std::to_chars(begin, end, magnitude, std::chars_format::hex, precision);
  } else {
    return false;
  }
  if (r.ec != std::errc()) return false;
  std::string digits(begin, r.ptr);
  if (upper)
    for (char& ch : digits)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  std::string prefix = negative ? "-" : c.plus ? "+" : c.space ? " " : "";
  // to_chars writes hexadecimal digits without the "0x" that printf puts in front.
  if (lower == 'a' && finite) prefix += upper ? "0X" : "0x";
  std::size_t length = prefix.size() + digits.size();
  std::size_t width = static_cast<std::size_t>(c.width);
  if (length >= width) {
    out += prefix;
    out += digits;
  } else if (c.left) {
    // The left flag is tested before the zero flag, so with both the padding is blanks on the
    // right.
    out += prefix;
    out += digits;
    out.append(width - length, ' ');
  } else if (c.zero && finite) {
    // Zeros go after the sign: "%06.1f" with -2.5 gives "-", two zeros and "2.5", that is
    // "-002.5". inf and nan skip this branch and are padded with blanks.
    out += prefix;
    out.append(width - length, '0');
    out += digits;
  } else {
    out.append(width - length, ' ');
    out += prefix;
    out += digits;
  }
  return true;
}

}  // namespace

std::string CStaticTools::FormatDoubleAsEnglish(const char* pattern, double value) {
  // to_chars ignores the locale: the same bytes under a "," locale as in C.
  std::string out;
  bool used = false;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    if (used) return FormatInCLocale(pattern, value);
    Conversion c;
    ++p;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
      if (*p == '-') c.left = true;
      else if (*p == '+') c.plus = true;
      else if (*p == ' ') c.space = true;
      else if (*p == '0') c.zero = true;
      else if (*p == '\'') continue;  // grouping: none in the C locale
      else break;
    }
    while (IsDigit(*p) && c.width <= 100000) c.width = c.width * 10 + (*p++ - '0');
    if (*p == '.') {
      ++p;
      // A point without digits means precision 0, as in "%.f".
      c.precision = 0;
      while (IsDigit(*p) && c.precision <= 100000) c.precision = c.precision * 10 + (*p++ - '0');
    }
    while (*p == 'l' || *p == 'L') ++p;
    c.letter = *p;
    // The fallback formats the whole pattern again from its start, so what was gathered in out is
    // dropped and not joined to it. This also covers a pattern that ends in the middle of a
    // conversion.
    if (!*p || !FormatConversion(c, value, out)) return FormatInCLocale(pattern, value);
    used = true;
  }
  return out;
}

// ---- Conversions -----------------------------------------------------------

int CStaticTools::ToInt(std::string_view text) {
  // Limits the value instead of letting the cast wrap: "3000000000" gives 2147483647.
  long v = ToLong(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::int16_t CStaticTools::ToShort(std::string_view text) {
  // The same limiting for 16 bits: "70000" gives 32767.
  long v = ToLong(text);
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(v);
}

// Collects the longest leading number in t, with a point as its mark, and ignores the rest. "12,5
// kg" gives 12.5, or 12 when dotDecimals is set, because the comma then ends the number.
double CStaticTools::ToDouble(std::string_view text, bool dotDecimals) {
  std::string_view s = TrimBlanks(text);
  std::string t;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) t += s[i++];
  bool sep = false, digits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (IsDigit(c)) { t += c; digits = true; }
    else if (!sep && (c == '.' || (!dotDecimals && c == ','))) { t += '.'; sep = true; }
    else break;
  }
  // The exponent is gathered apart and added only if it has digits, so "3em" still reads as 3.
  if (digits && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::string e = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) e += s[j++];
    bool ed = false;
    while (j < s.size() && IsDigit(s[j])) { e += s[j++]; ed = true; }
    if (ed) t += e;
  }
  if (!digits) return 0.0;
  double v = 0;
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  auto res = std::from_chars(b, t.data() + t.size(), v);
  if (res.ec == std::errc::result_out_of_range) return t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  return v;
}

std::string CStaticTools::ToString(long value) { return std::to_string(value); }

// Writes at most kRealChars characters and no terminating zero, so callers must use the returned
// length.
std::size_t CStaticTools::ToChars(double value, char* buf) {
  constexpr std::size_t kSize = kRealChars;
  if (std::isnan(value)) return std::string_view("nan").copy(buf, kSize);
  if (std::isinf(value)) return std::string_view(value < 0 ? "-inf" : "inf").copy(buf, kSize);
  // The same bytes as the patterns "%.15g", then "%.17g" when 15 digits do
  // not read back (to_chars' general form with a precision is printf's %g).
  // Most reals need 15 digits or fewer: then %.15g's digits are the shortest
  // ones that read back, and in %g's fixed range (1e-4 up to 1e15) the
  // shortest fixed form is its text, at a fraction of the cost.
  double magnitude = std::fabs(value);
  if (value == 0 || (magnitude >= 1e-4 && magnitude < 1e15)) {
    auto f = std::to_chars(buf, buf + kSize, value, std::chars_format::fixed);
    int digits = 0;
    bool leading = true;
    for (const char* p = buf; p != f.ptr; ++p) {
      if (*p < '0' || *p > '9') continue;
      // Leading zeros are not significant: 0.00125 counts as 3 digits. Zeros after the first other
      // digit do count.
      if (leading && *p == '0') continue;
      leading = false;
      ++digits;
    }
    // With more than 15 digits, the text in buf is abandoned and overwritten by the general form
    // below.
    if (digits <= 15) return static_cast<std::size_t>(f.ptr - buf);
  }
  auto r = std::to_chars(buf, buf + kSize, value, std::chars_format::general, 15);
  double back = 0;
  std::from_chars(buf, r.ptr, back);
  // Reading the text back decides. The sum 0.1 + 0.2 becomes "0.3" at 15 digits, which is another
  // double, so it is written as "0.30000000000000004".
  if (back != value) r = std::to_chars(buf, buf + kSize, value, std::chars_format::general, 17);
  return static_cast<std::size_t>(r.ptr - buf);
}

std::string CStaticTools::ToString(double value, bool dotDecimals, bool emptyWhenNotSet) {
  // The "not set" marker is an ordinary double, so without this flag it is printed as a number.
  if (emptyWhenNotSet && value == nuv::kNotSet) return {};
  char buf[kRealChars];
  std::string s(buf, ToChars(value, buf));
  if (!dotDecimals)
    for (char& c : s)
      if (c == '.') c = ',';
  return s;
}

// Rounds to the given decimals, drops trailing zeros, then groups the whole part with blanks.
// 1234.5 with 2 decimals goes from "1234.50" through "1234.5" to "1 234.5" when thousands is set.
std::string CStaticTools::ToStringForPrint(double value, bool thousands, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  std::string pattern = "%." + std::to_string(decimals) + "f";
  std::string s = FormatDoubleAsEnglish(pattern.c_str(), value);
  // Zeros may go only when there is a point; otherwise "100" would become "1".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative value can round to nothing: -0.004 with 2 decimals gives "-0.00", then "-0".
  if (s == "-0") s = "0";
  if (thousands) {
    std::size_t start = (s[0] == '-') ? 1 : 0;
    std::size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    // Works from the right, so an insertion does not move the places still to come. For "1234567"
    // the blanks go in at 4 and then at 1. Counting from start keeps a blank from following the
    // minus sign in "-123".
    for (std::size_t k = end; k > start + 3; k -= 3) s.insert(k - 3, " ");
  }
  return s;
}

std::string CStaticTools::DoubleToLocale(std::string_view stored, int decimals, char decimalSeparator) {
  double v;
  // A text that is not a number with a decimal point is returned unchanged.
  if (!EstDouble(stored, v, true)) return std::string(stored);
  char sep = decimalSeparator;
  // A separator of 0 asks for the current locale's mark, or a point if it has none.
  if (sep == 0) {
    const std::lconv* lc = std::localeconv();
    sep = (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
  }
  std::string s;
  // With 1 or more decimals the number is formatted again. Otherwise the stored digits are kept as
  // written, so nothing is rounded, and only blanks and a leading plus go.
  if (decimals >= 1) {
    std::string pattern = "%." + std::to_string(std::min(decimals, 15)) + "f";
    s = FormatDoubleAsEnglish(pattern.c_str(), v);
  } else {
    s = std::string(TrimBlanks(stored));
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
  }
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}

std::string CStaticTools::VariantToString(const CVariant& value, bool dotDecimals) {
  // One overload for each kind of value the variant holds; std::visit picks the one that matches.
  // An empty variant gives an empty text.
  struct V {
    bool dot;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "1" : "0"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return ToString(d, dot); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const CVariantDate& d) const {
      // OLE date -> civil date (days since 1899-12-30).
      double whole = std::floor(d.m_date);
      double frac = d.m_date - whole;
      int cy = 0, cm = 0, cd = 0;
      nuvdate::CivilFromDays(static_cast<long>(whole), cy, cm, cd);
      long long y = cy, mm = cm, dd = cd;
      // The day's fraction becomes seconds: 2.5 is 1900-01-01 with 43200 seconds, written
      // "1900-01-01 12:00:00".
      long secs = std::lround(frac * 86400.0);
      // Rounding can reach 86400, which would print as 24:00:00, so it is held at 23:59:59.
      if (secs >= 86400) secs = 86399;
      char buf[128];
      // A time of exactly midnight is left out, so the text is the date alone.
      if (secs == 0)
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", y, mm, dd);
      else
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02ld:%02ld:%02ld", y, mm, dd, secs / 3600,
                      (secs / 60) % 60, secs % 60);
      return buf;
    }
  };
  return std::visit(V{dotDecimals}, value);
}

// ---- Separated lists ---------------------------------------------------------

void CStaticTools::LireChaineSeparateurString(std::string_view text, char separator,
                                              std::vector<std::string>& out) {
  // Empty pieces inside the text are kept: "a;;b;" gives "a", "" and "b". Since out is emptied
  // before text is read, text must not be a view into one of its strings.
  out.clear();
  if (text.empty()) return;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = text.find(separator, start);
    if (p == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, p - start));
    start = p + 1;
    if (start == text.size()) break;  // a trailing separator adds no element
  }
}

void CStaticTools::LireChaineSeparateurLong(std::string_view text, char separator, std::vector<std::int32_t>& out) {
  std::vector<std::string> pieces;
  LireChaineSeparateurString(text, separator, pieces);
  out.clear();
  for (const auto& p : pieces) {
    long v = 0;
    // A piece that is not a number becomes 0, so that the others keep their positions: "1;x;3"
    // gives 1, 0, 3.
    out.push_back(EstLong(p, v) ? static_cast<std::int32_t>(v) : 0);
  }
}

void CStaticTools::LireChaineSeparateurDouble(std::string_view text, char separator, std::vector<double>& out,
                                              bool dotDecimals) {
  std::vector<std::string> pieces;
  LireChaineSeparateurString(text, separator, pieces);
  out.clear();
  for (const auto& p : pieces) {
    double v = 0;
    // Bad pieces become 0 here too, to keep the positions.
    out.push_back(EstDouble(p, v, dotDecimals) ? v : 0.0);
  }
}

void CStaticTools::LireChaineSeparateurDWORD(std::string_view text, char separator, CDWordArray& out) {
  std::vector<std::string> pieces;
  LireChaineSeparateurString(text, separator, pieces);
  out.clear();
  for (const auto& p : pieces) {
    std::string_view s = TrimBlanks(p);
    std::uint32_t v = 0;
    // Reads unsigned values up to 4294967295, which EstLong would refuse. A sign, stray text or a
    // larger number makes the piece 0.
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    out.push_back(r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : 0);
  }
}

// Reads back what WriteStringSeparatorString writes. Unlike LireChaineSeparateurString, it keeps
// the empty piece after a trailing separator: "a;" gives "a" and "".
std::vector<std::string> CStaticTools::ReadStringSeparatorString(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::string cur;
  bool any = !text.empty();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash makes the next character literal, be it the separator or another backslash. One
    // at the very end of the text has nothing to escape and is kept.
    if (c == '\\' && i + 1 < text.size()) {
      cur += text[++i];
    } else if (c == separator) {
      out.push_back(std::move(cur));
      // A moved-from string has no guaranteed content, so it is cleared before the next piece.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (any) out.push_back(std::move(cur));
  return out;
}

std::string CStaticTools::WriteStringSeparatorString(const std::vector<std::string>& pieces, char separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += separator;
    for (char c : pieces[i]) {
      // The backslash is escaped as well as the separator; otherwise a piece ending in a backslash
      // would swallow the separator after it when read back.
      if (c == separator || c == '\\') out += '\\';
      out += c;
    }
  }
  // A single empty piece would read back as none: it is written as "\" + nothing is impossible,
  // so an empty list and a list of one empty text both give "".
  return out;
}

std::vector<long> CStaticTools::FindTokensLong(std::string_view text, char separator) {
  std::vector<long> out;
  std::vector<std::string> pieces;
  LireChaineSeparateurString(text, separator, pieces);
  for (const auto& p : pieces) {
    long v;
    // Bad pieces are left out here, not set to 0 as in LireChaineSeparateurLong: "1;x;3" gives 1,
    // 3, so positions may shift.
    if (EstLong(p, v)) out.push_back(v);
  }
  return out;
}

void CStaticTools::FindTokensDouble(std::string_view text, char separator, std::vector<double>& out,
                                    bool dotDecimals) {
  out.clear();
  std::vector<std::string> pieces;
  LireChaineSeparateurString(text, separator, pieces);
  for (const auto& p : pieces) {
    double v;
    // When the comma separates the list it cannot also be a decimal mark, so only the point is
    // accepted.
    if (EstDouble(p, v, dotDecimals || separator == ',')) out.push_back(v);
  }
}

std::string CStaticTools::WriteTokensLong(const std::vector<long>& values, char separator) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += separator;
    out += std::to_string(values[i]);
  }
  return out;
}

std::vector<long> CStaticTools::CDWordArrayToVectorLong(const CDWordArray& values) {
  return std::vector<long>(values.begin(), values.end());
}

// ---- Encodings ---------------------------------------------------------------

namespace {

// Decodes one UTF-8 sequence at s[i]; returns the code point or -1 (invalid),
// and advances i past what it consumed.
long DecodeUtf8(std::string_view s, std::size_t& i) {
  // The caller must make sure that i is inside s. A failure advances by one byte only, so that the
  // scan resumes at the next byte, which may start a good character. C3 A9 gives (3 << 6) | 0x29 =
  // U+00E9.
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  int n;
  long cp;
  // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so they are
  // not lead bytes.
  if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
  else { ++i; return -1; }
  // i + n is the sequence's last byte; if it lies beyond the text, the sequence is cut short.
  if (i + static_cast<std::size_t>(n) >= s.size()) { ++i; return -1; }
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) { ++i; return -1; }
    cp = (cp << 6) | (d & 0x3F);
  }
  // Refuses values written with more bytes than they need, surrogates and numbers above the
  // Unicode range, so each character has one accepted form.
  if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += static_cast<std::size_t>(n) + 1;
  return cp;
}

// Does not check c: callers must have replaced surrogates and out-of-range values already.
void AppendUtf8(std::string& out, char32_t c) {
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
}

}  // namespace

std::string CStaticTools::FromUTF8(std::string_view bytes) {
  // Drops a leading byte order mark, which would otherwise become part of the text.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUTF8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    long cp = DecodeUtf8(bytes, i);
    // Each byte that cannot be decoded becomes one U+FFFD, and the good characters around it are
    // kept.
    AppendUtf8(out, cp < 0 ? 0xFFFD : static_cast<char32_t>(cp));
  }
  return out;
}

// Works in two passes: the first counts good multi-byte sequences and bad bytes, the second
// rebuilds the text with each bad byte converted by FromAnsi. On false, out and firstBad are left
// as they were.
bool CStaticTools::ReadDamagedUTF8(std::string_view bytes, std::string& out, std::size_t& firstBad) {
  std::size_t sequences = 0, bad = 0, first = std::string_view::npos;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t at = i;
    if (DecodeUtf8(bytes, i) < 0) {
      if (first == std::string_view::npos) first = at;
      ++bad;
    } else {
      ++sequences;
    }
  }
  // The text counts as damaged UTF-8 only if it has a good multi-byte sequence and bad bytes do
  // not outnumber them. Plain ASCII therefore also gives false.
  if (sequences == 0 || bad > sequences) return false;
  out.clear();
  // One byte grows to at most three when converted, hence two extra for each bad one.
  out.reserve(bytes.size() + 2 * bad);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t at = i;
    if (DecodeUtf8(bytes, i) < 0) {
      out += FromAnsi(bytes.substr(at, 1));
      i = at + 1;
    } else {
      out.append(bytes.substr(at, i - at));
    }
  }
  // Stays npos when no bad byte was found.
  firstBad = first;
  return true;
}

bool CStaticTools::IsValidUTF8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of ASCII, eight bytes at a time (documents are mostly ASCII).
    while (i + 8 <= bytes.size()) {
      std::uint64_t word;
      // memcpy allows the read at any alignment. The mask then tests the top bit of all eight
      // bytes at once.
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) { ++i; continue; }
    if (DecodeUtf8(bytes, i) < 0) return false;
  }
  return true;
}

std::u16string CStaticTools::ToUTF16(std::string_view text) {
  std::u16string out;
  out.resize(text.size());  // never more units than bytes
  char16_t* o = out.data();
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) { *o++ = static_cast<char16_t>(c); ++i; continue; }
    long cp = DecodeUtf8(text, i);
    // A bad byte gives one replacement unit, which keeps within one unit per byte.
    if (cp < 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D
      // and lower ten bits DE00.
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

// Bytes below 0x80 are copied, 0x80 to 0x9F go through the table, and the rest have the code point
// of their own number: 0xE9 becomes U+00E9, written C3 A9. Table entries of 0xFFFD give the
// replacement character.
std::string CStaticTools::FromAnsi(std::string_view bytes) {
  static const char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) AppendUtf8(out, k80[c - 0x80]);
    else AppendUtf8(out, c);
  }
  return out;
}

// Counts the bytes that start a character by skipping those of the form 10xxxxxx. An accented
// letter stored as two bytes counts once. The text is not checked for validity.
std::size_t CStaticTools::CharCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string CStaticTools::Left(std::string_view text, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts where the next character would begin, so a multi-byte character is not split. A text
      // with no more than count characters is returned whole.
      if (n == count) return std::string(text.substr(0, i));
      ++n;
    }
  }
  return std::string(text);
}

// Changes ASCII letters only. Bytes of accented letters stay as they are, so UTF-8 remains valid
// and the length does not change.
std::string CStaticTools::ToUpper(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string CStaticTools::ToLower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Ignores case for ASCII letters only; accented letters must match byte for byte.
bool CStaticTools::EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string CStaticTools::Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  // Line ends count as blanks here, unlike in TrimBlanks.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

// ---- Base64 -------------------------------------------------------------------

std::string CStaticTools::EncodeFromBinary(std::string_view bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Three bytes make 24 bits, written as four groups of six: "Man" gives "TWFu".
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over and the group is filled with "=": "M" gives "TQ==" and "Ma"
  // gives "TWE=".
  if (i < bytes.size()) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Blanks and line breaks are skipped, so wrapped text can be read. On false, bytes may hold what
// was decoded before the error.
bool CStaticTools::DecodeToBinary(std::string_view text, std::string& bytes) {
  bytes.clear();
  std::uint32_t acc = 0;
  int bits = 0;
  int pad = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') { ++pad; continue; }
    else if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    else return false;
    if (pad) return false;  // data after padding
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // Six bits arrive at a time, and a byte is taken off as soon as eight are waiting. Older bits
    // shifted out of acc have already been written.
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // Padding may be missing: "TQ" decodes like "TQ==". More than two signs are refused.
  return pad <= 2;
}

std::string CStaticTools::DecodeToBinary(std::string_view text) {
  std::string out;
  // Clears partial output, so an empty result means either empty or unreadable text; use the other
  // form to tell them apart.
  if (!DecodeToBinary(text, out)) out.clear();
  return out;
}

// ---- Escapes and HTML -------------------------------------------------------------

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value in v has a meaning only when true is returned, since digits before a bad one have
// already been added.
bool ReadHex4(std::string_view s, std::size_t at, std::uint32_t& v) {
  if (at + 4 > s.size()) return false;
  v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    int h = HexValue(s[at + k]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<std::uint32_t>(h);
  }
  return true;
}

}  // namespace

std::string CStaticTools::EscapeToAscii(std::string_view text) {
  std::string raw;
  raw.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      raw += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else if (c == '\\' && i + 1 < text.size()) {
      char n = text[i + 1];
      std::uint32_t u;
      if (n == 'u' && ReadHex4(text, i + 2, u)) {
        // Moves to the last hex digit; the loop's own step goes past it.
        i += 5;
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u') {
          std::uint32_t lo;
          if (ReadHex4(text, i + 3, lo) && lo >= 0xDC00 && lo <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 6;
          }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AppendUtf8(raw, u);
      } else {
        switch (n) {
          case 'n': raw += '\n'; break;
          case 'r': raw += '\r'; break;
          case 't': raw += '\t'; break;
          case '"': raw += '"'; break;
          case '\\': raw += '\\'; break;
          case '/': raw += '/'; break;
          // An unknown escape keeps its backslash, so the text is not changed.
          default: raw += '\\'; raw += n; break;
        }
        ++i;
      }
    } else {
      raw += c;
    }
  }
  return FromUTF8(raw);
}

// Each character is replaced on its own, so text that is already escaped is escaped again: "&lt;"
// becomes "&amp;lt;".
std::string CStaticTools::MakeHtmlProof(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Decodes in one pass and does not look at its own output: "&amp;lt;" gives "&lt;", not "<". Names
// are matched with their case, since "Agrave" and "agrave" are different letters.
std::string CStaticTools::ReplaceSpecialHTMLCodes(std::string_view text) {
  struct Entity { const char* name; char32_t cp; };
  static const Entity kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
      {"iexcl", 0xA1}, {"cent", 0xA2}, {"pound", 0xA3}, {"curren", 0xA4}, {"yen", 0xA5}, {"brvbar", 0xA6},
      {"sect", 0xA7}, {"uml", 0xA8}, {"copy", 0xA9}, {"ordf", 0xAA}, {"laquo", 0xAB}, {"not", 0xAC},
      {"shy", 0xAD}, {"reg", 0xAE}, {"macr", 0xAF}, {"deg", 0xB0}, {"plusmn", 0xB1}, {"sup2", 0xB2},
      {"sup3", 0xB3}, {"acute", 0xB4}, {"micro", 0xB5}, {"para", 0xB6}, {"middot", 0xB7}, {"cedil", 0xB8},
      {"sup1", 0xB9}, {"ordm", 0xBA}, {"raquo", 0xBB}, {"frac14", 0xBC}, {"frac12", 0xBD}, {"frac34", 0xBE},
      {"iquest", 0xBF}, {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Atilde", 0xC3}, {"Auml", 0xC4},
      {"Aring", 0xC5}, {"AElig", 0xC6}, {"Ccedil", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},
      {"Euml", 0xCB}, {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Iuml", 0xCF}, {"ETH", 0xD0},
      {"Ntilde", 0xD1}, {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Otilde", 0xD5}, {"Ouml", 0xD6},
      {"times", 0xD7}, {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Uuml", 0xDC},
      {"Yacute", 0xDD}, {"THORN", 0xDE}, {"szlig", 0xDF}, {"agrave", 0xE0}, {"aacute", 0xE1}, {"acirc", 0xE2},
      {"atilde", 0xE3}, {"auml", 0xE4}, {"aring", 0xE5}, {"aelig", 0xE6}, {"ccedil", 0xE7}, {"egrave", 0xE8},
      {"eacute", 0xE9}, {"ecirc", 0xEA}, {"euml", 0xEB}, {"igrave", 0xEC}, {"iacute", 0xED}, {"icirc", 0xEE},
      {"iuml", 0xEF}, {"eth", 0xF0}, {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4},
      {"otilde", 0xF5}, {"ouml", 0xF6}, {"divide", 0xF7}, {"oslash", 0xF8}, {"ugrave", 0xF9}, {"uacute", 0xFA},
      {"ucirc", 0xFB}, {"uuml", 0xFC}, {"yacute", 0xFD}, {"thorn", 0xFE}, {"yuml", 0xFF}, {"OElig", 0x152},
      {"oelig", 0x153}, {"euro", 0x20AC}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},
      {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bull", 0x2022}, {"hellip", 0x2026},
      {"trade", 0x2122}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') { out += text[i]; continue; }
    std::size_t semi = text.find(';', i + 1);
    // A semicolon more than 12 characters away is taken as ordinary punctuation after a bare "&".
    if (semi == std::string_view::npos || semi - i > 12) { out += '&'; continue; }
    std::string_view name = text.substr(i + 1, semi - i - 1);
    long cp = -1;
    if (name.size() >= 2 && name[0] == '#') {
      std::uint32_t v = 0;
      std::from_chars_result r{};
      if (name[1] == 'x' || name[1] == 'X')
        r = std::from_chars(name.data() + 2, name.data() + name.size(), v, 16);
      else
        r = std::from_chars(name.data() + 1, name.data() + name.size(), v, 10);
      // The number must fill the whole name and be a code point that UTF-8 can hold, so 0 and
      // surrogates are left as text.
      if (r.ec == std::errc() && r.ptr == name.data() + name.size() && v > 0 && v <= 0x10FFFF &&
          !(v >= 0xD800 && v <= 0xDFFF))
        cp = static_cast<long>(v);
    } else {
      for (const auto& e : kEntities)
        if (name == e.name) { cp = static_cast<long>(e.cp); break; }
    }
    // Only the "&" is written; the characters after it are copied by the next turns of the loop.
    if (cp < 0) { out += '&'; continue; }
    AppendUtf8(out, static_cast<char32_t>(cp));
    i = semi;
  }
  return out;
}

// Returns how many characters were removed. It compares single bytes, so c should be an ASCII
// character.
int CStaticTools::RemoveChar(std::string& text, char c) {
  std::size_t before = text.size();
  std::erase(text, c);
  return static_cast<int>(before - text.size());
}

std::string CStaticTools::GetErrorMessageForWindowsErrorCode(long code) {
  char buf[256];
  // Leaves a valid empty string if the call writes nothing to the buffer.
  buf[0] = 0;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  // The GNU form returns the message, which may lie outside buf, so the returned pointer must be
  // used. The other form fills buf.
  const char* s = strerror_r(static_cast<int>(code), buf, sizeof buf);
  return s ? s : "";
#else
  strerror_r(static_cast<int>(code), buf, sizeof buf);
  return buf;
#endif
}
