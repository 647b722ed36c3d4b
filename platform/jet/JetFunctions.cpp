// Jet's rounding, its date arithmetic and the text and choice functions of
// queries (Round, DateAdd, DateDiff, Chr, Asc, String, Switch, Choose, Str, StrComp), as
// SQLite functions the translator maps them to.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/jet/Internal.h"

namespace platform::jet {

namespace {

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string Text(sqlite3_value* v) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

void Invalid(sqlite3_context* ctx) { sqlite3_result_error(ctx, "jet:5:", -1); }

// A number as Jet converts an argument: text must read as a number or a date.
bool Number(sqlite3_context* ctx, sqlite3_value* v, double& out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      out = static_cast<double>(sqlite3_value_int64(v));
      return true;
    case SQLITE_FLOAT:
      out = sqlite3_value_double(v);
      return true;
    case SQLITE_NULL:
      return false;
    default: {
      std::string t = Text(v);
      OleDate d;
      if (ParseNumberText(t, out)) return true;
      if (ParseLocalDate(t, d)) {
        out = d.days;
        return true;
      }
      sqlite3_result_error(ctx, "jet:3464:", -1);
      return false;
    }
  }
}

void ResultNumber(sqlite3_context* ctx, double d) {
  if (d == std::nearbyint(d) && std::fabs(d) < 9.2e18)
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
  else
    sqlite3_result_double(ctx, d);
}

void ResultDate(sqlite3_context* ctx, double days) {
  sqlite3_result_double(ctx, days);
  sqlite3_result_subtype(ctx, kDateSubtype);
}

// Windows-1252 between 128 and 159; Latin-1 elsewhere below 256.
const unsigned kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};


int ToCodePage(unsigned c) {
  if (c < 128 || (c >= 160 && c < 256)) return static_cast<int>(c);
  for (unsigned i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return static_cast<int>(128 + i);
  return '?';  // outside the code page, as Jet gives it
}

unsigned FirstChar(const std::string& s) {
  std::size_t i = 0;
  return s.empty() ? 0 : NextCodePoint(s, i);
}

// Round(x[, n]): to the nearest, ties to the even digit, as Jet rounds.
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNull(a[0]) || (argc > 1 && IsNull(a[1]))) return sqlite3_result_null(ctx);
  double x = 0, n = 0;
  if (!Number(ctx, a[0], x) || (argc > 1 && !Number(ctx, a[1], n))) return;
  if (n < 0 || n > 15) return Invalid(ctx);
  const double scale = std::pow(10.0, std::trunc(n));
  // The scaled value as a decimal of 15 digits, so 0.125 * 100 is the tie 12.5.
  double y = x * scale;
  ParseNumberText(NumberText(y, 15), y);
  double r = std::nearbyint(y);  // the default mode rounds ties to even
  if (std::fabs(y - std::trunc(y)) == 0.5) r = 2 * std::nearbyint(y / 2);
  if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && n == 0)
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  sqlite3_result_double(ctx, r / scale);
}

void FnChr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
  double code = 0;
  if (!Number(ctx, a[0], code)) return;
  long c = std::lround(code);
  if (c < 0 || c > 255) return Invalid(ctx);
  std::string out;
  AppendUtf8(out, FromCodePage(static_cast<unsigned>(c)));
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void FnAsc(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
  std::string s = Text(a[0]);
  if (s.empty()) return Invalid(ctx);
  sqlite3_result_int(ctx, ToCodePage(FirstChar(s)));
}

// String(n, c): n times the first character of c, or of the character code c.
void FnString(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  double n = 0;
  if (!Number(ctx, a[0], n)) return;
  if (n < 0 || n > 65535) return Invalid(ctx);
  unsigned c = 0;
  if (sqlite3_value_type(a[1]) == SQLITE_TEXT) {
    std::string s = Text(a[1]);
    if (s.empty()) return Invalid(ctx);
    c = FirstChar(s);
  } else {
    double code = 0;
    if (!Number(ctx, a[1], code)) return;
    long k = std::lround(code);
    if (k < 0) return Invalid(ctx);
    c = FromCodePage(static_cast<unsigned>(k % 256));
  }
  std::string one, out;
  AppendUtf8(one, c);
  for (long i = 0; i < std::lround(n); ++i) out += one;
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The intervals of DateAdd and DateDiff.
enum class Interval { Year, Quarter, Month, Day, Weekday, Week, Hour, Minute, Second, None };

Interval ReadInterval(const std::string& t) {
  std::string s = FoldName(t);
  if (s == "yyyy") return Interval::Year;
  if (s == "q") return Interval::Quarter;
  if (s == "m") return Interval::Month;
  if (s == "d" || s == "y") return Interval::Day;
  if (s == "w") return Interval::Weekday;
  if (s == "ww") return Interval::Week;
  if (s == "h") return Interval::Hour;
  if (s == "n") return Interval::Minute;
  if (s == "s") return Interval::Second;
  return Interval::None;
}

// Adds months keeping the day, or the month's last day when it has fewer.
double AddMonths(double days, long months) {
  int y, mo, d, h, mi, s;
  SplitDate(OleDate{days}, y, mo, d, h, mi, s);
  long total = static_cast<long>(y) * 12 + (mo - 1) + months;
  int ny = static_cast<int>(total >= 0 ? total / 12 : -((11 - total) / 12));
  int nm = static_cast<int>(total - static_cast<long>(ny) * 12) + 1;
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0;
  int last = nm == 2 && leap ? 29 : len[nm - 1];
  OleDate out = MakeDate(ny, nm, std::min(d, last), h, mi, s);
  return out.days;
}

// OLE dates count days before 1899-12-30 downwards with the time upwards
// (-1.25 is 1899-12-29 06:00): arithmetic runs on a linear scale.
double Linear(double days) {
  if (days >= 0) return days;
  double whole = std::trunc(days);
  return whole + std::fabs(days - whole);
}
double FromLinear(double t) {
  if (t >= 0) return t;
  double whole = std::floor(t), frac = t - whole;
  return frac == 0 ? whole : whole - frac;
}

void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1]) || IsNull(a[2])) return sqlite3_result_null(ctx);
  Interval in = ReadInterval(Text(a[0]));
  if (in == Interval::None) return Invalid(ctx);
  double n = 0, date = 0;
  if (!Number(ctx, a[1], n) || !Number(ctx, a[2], date)) return;
  long k = static_cast<long>(std::trunc(n));
  double t = Linear(date), out = 0;
  switch (in) {
    case Interval::Year:
      out = AddMonths(date, k * 12);
      return ResultDate(ctx, out);
    case Interval::Quarter:
      out = AddMonths(date, k * 3);
      return ResultDate(ctx, out);
    case Interval::Month:
      out = AddMonths(date, k);
      return ResultDate(ctx, out);
    case Interval::Day:
    case Interval::Weekday:
      t += k;
      break;
    case Interval::Week:
      t += 7.0 * k;
      break;
    case Interval::Hour:
      t += k / 24.0;
      break;
    case Interval::Minute:
      t += k / 1440.0;
      break;
    case Interval::Second:
      t += k / 86400.0;
      break;
    case Interval::None:
      break;
  }
  // To the second, as Jet keeps dates.
  out = FromLinear(std::nearbyint(t * 86400.0) / 86400.0);
  ResultDate(ctx, out);
}

// DateDiff(interval, d1, d2): the interval's boundaries crossed from d1 to d2.
void FnDateDiff(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1]) || IsNull(a[2])) return sqlite3_result_null(ctx);
  Interval in = ReadInterval(Text(a[0]));
  if (in == Interval::None) return Invalid(ctx);
  double d1 = 0, d2 = 0;
  if (!Number(ctx, a[1], d1) || !Number(ctx, a[2], d2)) return;
  int y1, m1, dd1, h1, n1, s1, y2, m2, dd2, h2, n2, s2;
  SplitDate(OleDate{d1}, y1, m1, dd1, h1, n1, s1);
  SplitDate(OleDate{d2}, y2, m2, dd2, h2, n2, s2);
  const double t1 = std::nearbyint(Linear(d1) * 86400.0), t2 = std::nearbyint(Linear(d2) * 86400.0);
  auto boundaries = [&](double unit) { return std::floor(t2 / unit) - std::floor(t1 / unit); };
  double day1 = std::floor(t1 / 86400.0), day2 = std::floor(t2 / 86400.0);
  double r = 0;
  switch (in) {
    case Interval::Year:
      r = y2 - y1;
      break;
    case Interval::Quarter:
      r = (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
      break;
    case Interval::Month:
      r = (y2 * 12 + m2) - (y1 * 12 + m1);
      break;
    case Interval::Day:
      r = day2 - day1;
      break;
    case Interval::Weekday:
      r = std::trunc((day2 - day1) / 7);
      break;
    case Interval::Week: {
      // Sundays crossed: day 1 (1899-12-31) is a Sunday.
      r = std::floor((day2 - 1) / 7) - std::floor((day1 - 1) / 7);
      break;
    }
    case Interval::Hour:
      r = boundaries(3600);
      break;
    case Interval::Minute:
      r = boundaries(60);
      break;
    case Interval::Second:
      r = t2 - t1;
      break;
    case Interval::None:
      break;
  }
  ResultNumber(ctx, r);
}

// Switch(c1, v1, c2, v2 ...): the value of the first true condition, Null
// when none is.
void FnSwitch(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (argc < 2 || argc % 2 != 0) return Invalid(ctx);
  for (int i = 0; i < argc; i += 2) {
    if (IsNull(a[i])) continue;
    double c = 0;
    if (!Number(ctx, a[i], c)) return;
    if (c != 0) return sqlite3_result_value(ctx, a[i + 1]);
  }
  sqlite3_result_null(ctx);
}

// Choose(index, v1, v2 ...): the index-th value, the index rounded to a
// whole number; Null when it names none.
void FnChoose(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (argc < 2) return Invalid(ctx);
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  double x = 0;
  if (!Number(ctx, a[0], x)) return;
  x = std::nearbyint(x);
  if (x < 1 || x > argc - 1) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, a[static_cast<int>(x)]);
}

// Str(x): x in C form, a space before it where a minus sign would stand.
void FnStr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  double x = 0;
  if (!Number(ctx, a[0], x)) return;
  std::string out = (x < 0 ? "" : " ") + NumberText(x, 15);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// StrComp(a, b[, compare]): -1, 0 or 1; 0 compares bytes, 1 (and the
// default of a query, the database's order) compares as text.
void FnStrComp(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  double mode = 1;
  if (argc > 2 && !IsNull(a[2]) && !Number(ctx, a[2], mode)) return;
  if (mode != 0 && mode != 1 && mode != 2) return Invalid(ctx);
  std::string x = Text(a[0]), y = Text(a[1]);
  int c = mode == 0 ? x.compare(y) : CompareJetText(x, y);
  sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1 : 0);
}

// Hex(x) and Oct(x): x rounded to a whole number; a negative one in its
// 16-bit form when it fits an Integer, else its 32-bit form.
template <int Base>
void FnRadix(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  double x = 0;
  if (!Number(ctx, a[0], x)) return;
  x = std::nearbyint(x);
  if (x < -2147483648.0 || x > 2147483647.0) return sqlite3_result_error(ctx, "jet:6:", -1);
  auto n = static_cast<std::int64_t>(x);
  std::uint32_t u = n >= -32768 && n < 0 ? static_cast<std::uint32_t>(n & 0xFFFF)
                                          : static_cast<std::uint32_t>(n & 0xFFFFFFFF);
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[u % Base]);
    u /= Base;
  } while (u);
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

unsigned FromCodePage(unsigned code) {
  return code >= 128 && code < 160 ? kCp1252High[code - 128] : code;
}

void RegisterJetMoreFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct F {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
  };
  static const F table[] = {
      {"jet_round", 1, FnRound},       {"jet_round", 2, FnRound},    {"jet_chr", 1, FnChr},
      {"jet_asc", 1, FnAsc},           {"jet_string", 2, FnString},  {"jet_dateadd", 3, FnDateAdd},
      {"jet_datediff", 3, FnDateDiff}, {"jet_switch", -1, FnSwitch}, {"jet_strcomp", 2, FnStrComp},
      {"jet_strcomp", 3, FnStrComp},   {"jet_hex", 1, FnRadix<16>},  {"jet_oct", 1, FnRadix<8>},
      {"jet_choose", -1, FnChoose},    {"jet_str", 1, FnStr},
  };
  for (const auto& f : table)
    sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr);
}

}  // namespace platform::jet
