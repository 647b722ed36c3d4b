#include "platform/value/Value.h"

#include "platform/value/Error.h"
#include "platform/value/Schema.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <cstdlib>
#include <ctime>

namespace platform::jet {

// Currency is a whole count of ten-thousandths, so 1.5 is held as 15000. A half rounds away from
// zero here, unlike in AsInt64.
Currency Currency::FromDouble(double d) { return Currency{std::llround(d * 10000.0)}; }

// A Date counts as a number through its day count. Text does not, even when it reads as one, which
// keeps operator== from matching "2" with 2.
bool Value::IsNumeric() const {
  switch (m_type) {
    case VarType::Bool: case VarType::UI1: case VarType::I2: case VarType::I4:
    case VarType::R4: case VarType::R8: case VarType::Currency: case VarType::Decimal:
    case VarType::Date:
      return true;
    default:
      return false;
  }
}

bool ParseNumberText(std::string_view s, double& out) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  // from_chars takes a minus sign but no plus, so the plus is stepped over first.
  if (b < e && s[b] == '+') ++b;
  if (b >= e || s[b] == ' ') return false;
  auto r = std::from_chars(s.data() + b, s.data() + e, out, std::chars_format::general);
  // The whole trimmed text must be a number: "12abc" stops at the a and is refused, though out may
  // already hold 12.
  return r.ec == std::errc() && r.ptr == s.data() + e;
}

static bool ParseNumber(const std::string& s, double& out) { return ParseNumberText(s, out); }

std::string NumberText(double d, int digits) {
  char buf[64];
  // Whole numbers below 1e15 print all their digits, where the general format could switch to an
  // exponent: 123456789 with 7 digits would give 1.234568e+08. The isfinite test comes first
  // because infinity and NaN cannot be cast to an integer.
  if (std::isfinite(d) && d == std::nearbyint(d) && std::fabs(d) < 1e15) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
    return std::string(buf, r.ptr);
  }
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, digits);
  return std::string(buf, r.ptr);
}

double Value::AsDouble() const {
  switch (m_type) {
    // Throw never returns, so this case does not run on into the next.
    case VarType::Null: case VarType::Empty: Throw(err::InvalidUseOfNull);
    case VarType::Bool: case VarType::UI1: case VarType::I2: case VarType::I4:
      return static_cast<double>(RawInt());
    case VarType::Currency: return static_cast<double>(RawInt()) / 10000.0;
    case VarType::R4: case VarType::R8: case VarType::Decimal: case VarType::Date:
      return RawReal();
    case VarType::Text: {
      double d;
      if (ParseNumber(RawText(), d)) return d;
      Throw(err::TypeMismatch);
    }
    default: Throw(err::TypeMismatch);
  }
}

std::int64_t Value::AsInt64() const {
  switch (m_type) {
    case VarType::Bool: case VarType::UI1: case VarType::I2: case VarType::I4:
      return RawInt();
    default: {
      // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. Text takes this path too, so
      // "2.5" also gives 2.
      double d = AsDouble();
      // VB rounds half to even when converting to an integer.
      return static_cast<std::int64_t>(std::nearbyint(d));
    }
  }
}

std::int32_t Value::AsLong() const {
  std::int64_t v = AsInt64();
  if (v < INT32_MIN || v > INT32_MAX) Throw(err::Overflow);
  return static_cast<std::int32_t>(v);
}

bool Value::AsBool() const {
  // The English and French words are tried first, in any case; other text must be a number, so
  // "-1" is true, "0" is false and "maybe" throws TypeMismatch.
  if (m_type == VarType::Text) {
    const std::string& t = RawText();
    if (SameName(t, "True") || SameName(t, "Yes") || SameName(t, "Vrai") || SameName(t, "Oui")) return true;
    if (SameName(t, "False") || SameName(t, "No") || SameName(t, "Faux") || SameName(t, "Non")) return false;
  }
  return AsDouble() != 0;
}

std::string Value::AsText() const {
  if (IsNull()) Throw(err::InvalidUseOfNull);
  return ToText();
}

OleDate Value::AsDate() const {
  if (IsNull()) Throw(err::InvalidUseOfNull);
  if (m_type == VarType::Text) {
    OleDate d;
    // Text must look like a date or a time in the locale's order. A bare "45000" throws
    // TypeMismatch, while the number 45000 is taken below as a day count.
    if (ParseLocalDate(RawText(), d)) return d;
    Throw(err::TypeMismatch);
  }
  return OleDate{AsDouble()};
}

Currency Value::AsCurrency() const {
  // Handing the count over as it is avoids a trip through double, which holds whole numbers
  // exactly only up to 2^53.
  if (m_type == VarType::Currency) return Currency{RawInt()};
  return Currency::FromDouble(AsDouble());
}

// The reference leads into this value's own storage, so it must not outlive the value or a change
// to it.
const std::vector<std::uint8_t>& Value::AsBytes() const {
  if (IsNull()) Throw(err::InvalidUseOfNull);
  if (m_type != VarType::Bytes) Throw(err::TypeMismatch);
  return std::get<std::vector<std::uint8_t>>(m_v);
}

// Text that is no number and a result outside 32 bits also give dflt, since both reach here as a
// JetError.
std::int32_t Value::ToLong(std::int32_t dflt) const {
  if (IsNull() || m_type == VarType::Bytes) return dflt;
  try { return AsLong(); } catch (const JetError&) { return dflt; }
}

double Value::ToDouble(double dflt) const {
  if (IsNull() || m_type == VarType::Bytes) return dflt;
  try { return AsDouble(); } catch (const JetError&) { return dflt; }
}

static std::string FormatReal(double d) { return NumberText(d, 15); }

std::string Value::ToText(bool numericBool) const {
  switch (m_type) {
    case VarType::Null: case VarType::Empty: return {};
    case VarType::Bool: return numericBool ? (RawInt() ? "-1" : "0") : (RawInt() ? "True" : "False");
    case VarType::UI1: case VarType::I2: case VarType::I4: return std::to_string(RawInt());
    case VarType::Currency: {
      std::string s = FormatReal(static_cast<double>(RawInt()) / 10000.0);
      return s;
    }
    // A single carries about 7 significant digits; printing 15 would show the noise of its binary
    // form, such as 0.100000001490116 for 0.1.
    case VarType::R4: return NumberText(RawReal(), 7);
    case VarType::R8: case VarType::Decimal: return FormatReal(RawReal());
    case VarType::Date: return FormatDate(OleDate{RawReal()});
    case VarType::Text: return RawText();
    case VarType::Bytes: {
      const auto& b = std::get<std::vector<std::uint8_t>>(m_v);
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

bool Value::operator==(const Value& o) const {
  // Two Nulls are equal here, unlike in SQL, and a Null never equals a value.
  if (IsNull() || o.IsNull()) return IsNull() && o.IsNull();
  if (m_type == o.m_type) return m_v == o.m_v;
  if (IsNumeric() && o.IsNumeric()) return AsDouble() == o.AsDouble();
  return false;
}

// --- dates --------------------------------------------------------------

static std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at its end. The result is days from 1 January 1970: 30 December 1899 gives -25569.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

static void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month 0 is March here, so 10 and 11 are January and February, which the next line moves into
  // the following calendar year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

static const std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

OleDate MakeDate(int year, int month, int day, int hour, int minute, double second) {
  double days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpoch);
  double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before the epoch the time is still a positive part of the day, so it is taken away: 29
  // December 1899 at 06:00 is -1.25, not -0.75. SplitDate relies on this when it truncates and
  // takes the absolute fraction.
  return OleDate{days < 0 ? days - frac : days + frac};
}

void SplitDate(OleDate d, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  double whole = std::trunc(d.days);
  double frac = std::fabs(d.days - whole);
  // Rounding to the nearest second absorbs binary error: a third of a day may come out just under
  // 28800 seconds and must still read 08:00:00.
  std::int64_t secs = std::llround(frac * 86400.0);
  if (secs >= 86400) { secs -= 86400; whole += d.days < 0 ? -1 : 1; }
  CivilFromDays(static_cast<std::int64_t>(whole) + kOleEpoch, year, month, day);
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>(secs / 60 % 60);
  second = static_cast<int>(secs % 60);
}

std::string FormatDate(OleDate d) {
  int y, mo, da, h, mi, s;
  SplitDate(d, y, mo, da, h, mi, s);
  char buf[40];
  // Midnight prints as a date alone. A bare time keeps the epoch's date, so 0.5 gives "1899-12-30
  // 12:00:00".
  if (h == 0 && mi == 0 && s == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, da);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, da, h, mi, s);
  return buf;
}

// Digits past maxDigits stay unread for the caller to judge. The limits used here, at most 9, also
// keep out from overflowing.
static bool ReadInt(std::string_view t, std::size_t& i, int& out, int maxDigits = 4) {
  std::size_t start = i;
  out = 0;
  while (i < t.size() && i - start < static_cast<std::size_t>(maxDigits) && t[i] >= '0' && t[i] <= '9')
    out = out * 10 + (t[i++] - '0');
  return i > start;
}

static bool ValidDay(int y, int m, int d) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  // The month was checked above, before it indexes the table. 1900 has 28 days in February, 2000
  // has 29.
  int n = len[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
  return d <= n;
}

namespace {
// Only DayFirst changes how a date with slashes is read; Jet and MonthFirst both take the month
// first.
enum class Order { Jet, DayFirst, MonthFirst };

Order LocaleOrder() {
  // This follows the program's current LC_TIME setting, which stays the "C" locale, month first,
  // until setlocale is called.
  const char* f = nl_langinfo(D_FMT);
  if (!f) return Order::MonthFirst;
  std::string_view fmt(f);
  auto d = fmt.find("%d"), m = fmt.find("%m");
  if (d == std::string_view::npos) d = fmt.find("%e");
  if (d != std::string_view::npos && m != std::string_view::npos && d < m) return Order::DayFirst;
  return Order::MonthFirst;
}
}  // namespace

static bool ParseDateIn(std::string_view t, OleDate& out, Order order);

bool ParseDate(std::string_view t, OleDate& out) { return ParseDateIn(t, out, Order::Jet); }
bool ParseLocalDate(std::string_view t, OleDate& out) { return ParseDateIn(t, out, LocaleOrder()); }

// Reads an optional date, then an optional time, and needs at least one of them. The cursor i
// moves through the text once, and out is written only on success.
static bool ParseDateIn(std::string_view t, OleDate& out, Order order) {
  std::size_t i = 0;
  auto skip = [&] { while (i < t.size() && t[i] == ' ') ++i; };
  skip();
  int a = 0, b = 0, c = 0;
  int y = 0, m = 0, d = 0;
  bool haveDate = false;
  std::size_t save = i;
  if (ReadInt(t, i, a) && i < t.size() && (t[i] == '-' || t[i] == '/' || t[i] == '.')) {
    char sep = t[i++];
    if (!ReadInt(t, i, b) || i >= t.size() || t[i] != sep) return false;
    ++i;
    if (!ReadInt(t, i, c)) return false;
    std::size_t yearDigits = i;
    // Hyphens always mean year first, so "05-03-24" is 24 March 2005. A first number above 31 can
    // only be a year, whatever the separator.
    if (sep == '-' || a > 31) { y = a; m = b; d = c; }        // ISO
    else if (sep == '/') {
      // #m/d/y# as Jet reads it; the locale's order for text; either way the
      // other order when the first cannot be a date.
      bool dayFirst = order == Order::DayFirst;
      m = dayFirst ? b : a;
      d = dayFirst ? a : b;
      y = c;
      // The year is widened before the test because ValidDay refuses years below 100.
      int yy = y < 100 ? y + (y < 30 ? 2000 : 1900) : y;
      // "25/12/2023" read month first has no month 25, so the two are swapped to 25 December.
      // "3/4/2024" is valid either way and keeps the order asked for.
      if (!ValidDay(yy, m, d)) std::swap(m, d);
    } else { d = a; m = b; y = c; }                           // d.m.y
    (void)yearDigits;
    // Two-digit years split at 30: 29 becomes 2029 and 30 becomes 1930.
    if (y < 100) y += y < 30 ? 2000 : 1900;
    if (!ValidDay(y, m, d)) return false;
    haveDate = true;
  } else {
    // Text such as "10:30" has its first number read above but no date separator, so the cursor
    // goes back and it is read again as an hour.
    i = save;
  }
  skip();
  if (i < t.size() && t[i] == 'T' && haveDate) ++i;
  int h = 0, mi = 0, s = 0;
  bool haveTime = false;
  if (i < t.size()) {
    if (!ReadInt(t, i, h, 2) || i >= t.size() || t[i] != ':') return false;
    ++i;
    if (!ReadInt(t, i, mi, 2)) return false;
    if (i < t.size() && t[i] == ':') { ++i; if (!ReadInt(t, i, s, 2)) return false; }
    // Fractions of a second are read past and dropped.
    if (i < t.size() && t[i] == '.') { ++i; int ms; ReadInt(t, i, ms, 9); }
    skip();
    if (i + 1 < t.size() && (t[i + 1] == 'M' || t[i + 1] == 'm')) {
      char ap = static_cast<char>(t[i] | 0x20);
      if (ap != 'a' && ap != 'p') return false;
      if (h < 1 || h > 12) return false;
      // 12 PM stays 12 and 12 AM becomes 0, while 1 PM becomes 13.
      if (ap == 'p' && h != 12) h += 12;
      if (ap == 'a' && h == 12) h = 0;
      i += 2;
    }
    skip();
    // Anything left over refuses the whole text, so "10:30 x" fails.
    if (i != t.size() || h > 23 || mi > 59 || s > 59) return false;
    haveTime = true;
  }
  if (!haveDate && !haveTime) return false;
  // A time alone is a fraction of day 0: "06:00" gives 0.25.
  out = haveDate ? MakeDate(y, m, d, h, mi, s) : OleDate{(h * 3600.0 + mi * 60.0 + s) / 86400.0};
  return true;
}

OleDate Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, while MakeDate takes the calendar numbers. The
  // result is local time in whole seconds.
  return MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace platform::jet
