/*
 * Converts between calendar parts and a signed count of 100-nanosecond ticks from 1 January 1601,
 * and prints points in time and spans from the same parts. ToTicks and FromTicks hold the calendar
 * arithmetic that the date getters and the Format overloads build on. A status travels beside the
 * ticks: formatting and the date getters check it first, while plus and minus work on the raw
 * ticks and merge both statuses. Formatting swaps in its own codes before strftime handles the
 * rest.
 */
#include "authoring/screens/controls/TickDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

constexpr std::int64_t kTicks = CTickDateTime::kTicksPerSecond;
constexpr std::int64_t kDay1601 = 584754;  // 1 January 1601, counting 1 January of year 0 as day 0
// Days before each month in a common year; the readers of the table correct for leap years
// themselves.
constexpr int kBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
// The absolute day of 1 January of the year, by the same rule as ToTicks.
std::int64_t FirstDay(std::int64_t y) { return y * 365 + y / 4 - y / 100 + y / 400 + 1 - (IsLeap(y) ? 1 : 0); }

// The search resumes behind the inserted value, so replaced text is not scanned again.
void ReplaceAll(std::string& text, const std::string& code, const std::string& value) {
  for (std::size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + value.size()))
    text.replace(at, code.size(), value);
}

std::string Number(long long v, bool padded) {
  char b[32];
  std::snprintf(b, sizeof b, padded ? "%03lld" : "%lld", v);
  return b;
}

std::string StrFTime(const std::string& pattern, const std::tm& tm) {
  if (pattern.empty()) return {};
  std::vector<char> out(128);
  // strftime returns 0 when the result and its terminator exceed the 128 bytes, which gives an
  // empty string.
  std::size_t n = std::strftime(out.data(), out.size(), pattern.c_str(), &tm);
  return std::string(out.data(), n);
}

std::tm ToTm(const TickParts& p, int yearBase) {
  std::tm tm{};
  // Dates use the base 1900 that std::tm expects. Spans use 1601, the year FromTicks gives to
  // small tick counts, so a span under a year has tm_year 0 and %y prints 00.
  tm.tm_year = p.year - yearBase;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  tm.tm_wday = p.dayOfWeek - 1;
  tm.tm_yday = p.dayOfYear - 1;
  tm.tm_isdst = 0;
  return tm;
}

// The codes with their values, in the order they are replaced.
std::vector<std::pair<std::string, std::string>> Codes(const TickParts& p, bool span, std::int64_t days) {
  std::vector<std::pair<std::string, std::string>> codes;
  // Only spans claim %D. In a date's pattern it passes through to strftime, which prints
  // month/day/year.
  if (span) {
    codes.emplace_back("%D", std::to_string(days));
    codes.emplace_back("%#D", std::to_string(days));
  }
  codes.emplace_back("%s", Number(p.millisecond, true));
  codes.emplace_back("%#s", Number(p.millisecond, false));
  codes.emplace_back("%u", Number(p.microsecond, true));
  codes.emplace_back("%#u", Number(p.microsecond, false));
  codes.emplace_back("%n", Number(p.nanosecond, true));
  codes.emplace_back("%#n", Number(p.nanosecond, false));
  return codes;
}

std::string FormatParts(const std::string& pattern, const TickParts& p, bool span, std::int64_t days) {
  std::string text = pattern;
  // This has to come before strftime, which has meanings of its own for some of these codes, such
  // as the weekday for %u and a newline for %n.
  for (const auto& [code, value] : Codes(p, span, days)) ReplaceAll(text, code, value);
  return StrFTime(text, ToTm(p, span ? 1601 : 1900));
}

char* FormatInto(char* buffer, int capacity, const char* pattern, const TickParts& p, bool span, std::int64_t days) {
  // The pattern itself is cut to the buffer's size first. Capacity must be at least 1 here; both
  // callers check that.
  std::string text(pattern, strnlen(pattern, static_cast<std::size_t>(capacity - 1)));
  for (const auto& [code, value] : Codes(p, span, days)) {
    if (text.find(code) == std::string::npos) continue;
    std::string grown = text;
    ReplaceAll(grown, code, value);
    // A code whose value would not fit stays as it is.
    if (grown.size() < static_cast<std::size_t>(capacity)) text = grown;
  }
  std::tm tm = ToTm(p, span ? 1601 : 1900);
  // On a result of 0 the buffer's content is unspecified, so it is ended explicitly.
  if (std::strftime(buffer, static_cast<std::size_t>(capacity), text.c_str(), &tm) == 0) buffer[0] = '\0';
  return buffer;
}

// Cuts rather than fails: "Invalid datetime" in 8 bytes becomes "Invalid".
char* CopyCut(char* buffer, int capacity, const char* text) {
  std::size_t n = std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return buffer;
}

// Null outranks invalid, and invalid outranks valid, whichever side it is on.
CTickDateTime::Status Combine(CTickDateTime::Status a, CTickDateTime::Status b) {
  if (a == CTickDateTime::null || b == CTickDateTime::null) return CTickDateTime::null;
  if (a == CTickDateTime::invalid || b == CTickDateTime::invalid) return CTickDateTime::invalid;
  return CTickDateTime::valid;
}

}  // namespace

// Only year and month are range-checked, the month because it indexes kBefore. Larger time parts
// carry upwards: second 75 becomes one minute and 15 seconds, and hour 24 the next day.
bool CTickDateTime::ToTicks(const TickParts& p, std::int64_t& ticks) {
  if (p.year < -29000 || p.year > 29000 || p.month < 1 || p.month > 12) return false;
  // Rounds to the nearest tick: 949 nanoseconds give 9 ticks, while 950 carry into the next
  // microsecond.
  std::int64_t n = static_cast<std::int64_t>(p.nanosecond) + 50;
  std::int64_t us = p.microsecond + n / 1000;
  std::int64_t ms = p.millisecond + us / 1000;
  us %= 1000;
  std::int64_t s = p.second + ms / 1000;
  ms %= 1000;
  std::int64_t mi = p.minute + s / 60;
  s %= 60;
  std::int64_t h = p.hour + mi / 60;
  mi %= 60;
  std::int64_t carriedDays = h / 24;
  h %= 24;
  std::int64_t y = p.year;
  std::int64_t day = y * 365 + y / 4 - y / 100 + y / 400 + kBefore[p.month - 1] + p.day + carriedDays;
  // y / 4 already counts the leap day of the year itself, which dates in January and February have
  // not reached yet.
  if (p.month <= 2 && IsLeap(y)) --day;
  // 2 January 1601, 00:00:01.5 gives (86400 + 1) * 10,000,000 + 5,000,000 = 864,015,000,000 ticks.
  ticks = ((day - kDay1601) * 86400 + h * 3600 + mi * 60 + s) * kTicks + (us + ms * 1000) * 10 + (n / 100) % 10;
  return true;
}

// Works on the magnitude, so a span of minus 90 seconds yields the same parts as plus 90. A false
// result can leave some parts already written, so they must not be used then.
bool CTickDateTime::FromTicks(std::int64_t ticks, TickParts& p) {
  // The smallest value has no positive counterpart, so negating it would overflow.
  if (ticks == INT64_MIN) return false;
  std::int64_t t = ticks < 0 ? -ticks : ticks;
  std::int64_t seconds = t / kTicks;
  std::int64_t days = seconds / 86400;
  std::int64_t absolute = days + kDay1601;
  // Day 0 gives 584753 % 7 + 1 = 2, a Monday.
  p.dayOfWeek = static_cast<int>((days + 584753) % 7 + 1);
  // An estimate from the 146097 days in 400 years; the two loops then settle on the year whose
  // first day is at or before the wanted day and whose successor starts after it.
  std::int64_t y = absolute * 400 / 146097;
  while (FirstDay(y) > absolute) --y;
  while (FirstDay(y + 1) <= absolute) ++y;
  if (y > 29000) return false;
  int doy = static_cast<int>(absolute - FirstDay(y) + 1);
  p.year = static_cast<int>(y);
  p.dayOfYear = doy;
  int d = doy;
  // 29 February is day 60 and has no place in the table, so it is set directly and -1 skips the
  // lookup. Later days step back one: 1 March, day 61, becomes 60 and resolves to month 3, day 60
  // - 59 = 1.
  if (IsLeap(y)) {
    if (d == 60) {
      p.month = 2;
      p.day = 29;
      d = -1;
    } else if (d > 60) {
      --d;
    }
  }
  if (d > 0) {
    int m = 1;
    while (m < 12 && d > kBefore[m]) ++m;
    p.month = m;
    p.day = d - kBefore[m - 1];
  }
  std::int64_t inDay = seconds % 86400;
  p.hour = static_cast<int>(inDay / 3600);
  p.minute = static_cast<int>(inDay % 3600 / 60);
  p.second = static_cast<int>(inDay % 60);
  // A remainder of 1,234,567 ticks splits into 123 milliseconds, 456 microseconds and 700
  // nanoseconds.
  std::int64_t sub = t % kTicks;
  p.millisecond = static_cast<int>(sub / 10 / 1000);
  p.microsecond = static_cast<int>(sub / 10 % 1000);
  p.nanosecond = static_cast<int>(sub % 10 * 100);
  return true;
}

CTickDateTime::CTickDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             int microsecond, int nanosecond) {
  SetDateTime(year, month, day, hour, minute, second, millisecond, microsecond, nanosecond);
}

// The weekday field is ignored; it is derived from the ticks when read.
CTickDateTime::CTickDateTime(const SystemTime& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

CTickDateTime::CTickDateTime(const FileTime& ft) {
  // The system's conversion keeps milliseconds and refuses the top bit.
  if (ft.ticks > static_cast<std::uint64_t>(INT64_MAX)) {
    m_status = invalid;
    return;
  }
  std::int64_t t = static_cast<std::int64_t>(ft.ticks);
  m_ticks = t - t % 10'000;
  TickParts p;
  // The parts are discarded; the call only tests whether the ticks fall in the supported years.
  m_status = FromTicks(m_ticks, p) ? valid : invalid;
}

CTickDateTime::CTickDateTime(double oleDate, Status oleStatus) {
  // OLE dates run from year 100 to 9999; the fraction's sign follows the day's.
  if (oleStatus != valid || !std::isfinite(oleDate) || oleDate < -657434.0 || oleDate >= 2958466.0) {
    m_status = invalid;
    return;
  }
  double whole = std::trunc(oleDate);
  double fraction = std::fabs(oleDate - whole);
  // The time is rounded to whole seconds and runs forward even on negative days: -1.25 is 29
  // December 1899, 06:00. A fraction that rounds up to 86400 seconds moves into the next day.
  auto secondsInDay = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
  // Day 0 is 30 December 1899.
  std::int64_t ole1899;
  ToTicks(TickParts{1899, 12, 30}, ole1899);
  std::int64_t days = static_cast<std::int64_t>(whole);
  m_ticks = ole1899 + (days * 86400 + secondsInDay) * kTicks;
  m_status = valid;
}

CTickDateTime CTickDateTime::FromTime(std::time_t t) {
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    CTickDateTime d;
    d.m_status = invalid;
    return d;
  }
  return CTickDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

bool CTickDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                int microsecond, int nanosecond) {
  TickParts p{year, month, day, hour, minute, second, millisecond, microsecond, nanosecond};
  m_status = ToTicks(p, m_ticks) ? valid : invalid;
  return m_status == valid;
}

CTickDateTime CTickDateTime::GetCurrentTime() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The C time parts stop at seconds, so the milliseconds are taken from the same clock reading.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&t, &local);
  return CTickDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec, static_cast<int>(ms));
}

// The date getters share this through a member pointer; -1 stands for a date without usable parts.
int CTickDateTime::Part(int TickParts::*field) const {
  TickParts p;
  if (m_status != valid || !FromTicks(m_ticks, p)) return -1;
  return p.*field;
}

bool CTickDateTime::GetAsSystemTime(SystemTime& st) const {
  TickParts p;
  if (m_status != valid || !FromTicks(m_ticks, p) || p.year < 0 || p.year > 65535) return false;
  st.wYear = static_cast<std::uint16_t>(p.year);
  st.wMonth = static_cast<std::uint16_t>(p.month);
  // SystemTime counts weekdays from 0 for Sunday, the parts from 1. Nothing is written to st
  // unless the whole conversion succeeds.
  st.wDayOfWeek = static_cast<std::uint16_t>(p.dayOfWeek - 1);
  st.wDay = static_cast<std::uint16_t>(p.day);
  st.wHour = static_cast<std::uint16_t>(p.hour);
  st.wMinute = static_cast<std::uint16_t>(p.minute);
  st.wSecond = static_cast<std::uint16_t>(p.second);
  st.wMilliseconds = static_cast<std::uint16_t>(p.millisecond);
  return true;
}

CTickDateTimeSpan CTickDateTime::operator-(const CTickDateTime& o) const {
  // Unsigned arithmetic wraps on overflow, where signed would be undefined. The ticks are computed
  // even if the status is not valid, so callers must look at the status.
  return CTickDateTimeSpan(static_cast<std::int64_t>(static_cast<std::uint64_t>(m_ticks) - static_cast<std::uint64_t>(o.m_ticks)),
                           Combine(m_status, o.m_status));
}
CTickDateTime CTickDateTime::operator+(const CTickDateTimeSpan& s) const {
  CTickDateTime r;
  r.m_status = Combine(m_status, s.GetStatus());
  r.m_ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_ticks) + static_cast<std::uint64_t>(s.GetTicks()));
  return r;
}
CTickDateTime CTickDateTime::operator-(const CTickDateTimeSpan& s) const {
  CTickDateTime r;
  r.m_status = Combine(m_status, s.GetStatus());
  r.m_ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_ticks) - static_cast<std::uint64_t>(s.GetTicks()));
  return r;
}

std::string CTickDateTime::Format(const std::string& pattern) const {
  if (m_status == null) return {};
  TickParts p;
  if (m_status == invalid || !FromTicks(m_ticks, p)) return kInvalidDateTimeText;
  return FormatParts(pattern, p, false, 0);
}
std::string CTickDateTime::Format(unsigned stringId) const { return Format(platform::strings::LoadString(stringId)); }
char* CTickDateTime::Format(char* buffer, int capacity, const char* pattern) const {
  // A null date returns nullptr and leaves the buffer untouched, unlike an invalid one, which
  // writes a text.
  if (buffer == nullptr || pattern == nullptr || m_status == null || capacity <= 0) return nullptr;
  TickParts p;
  if (m_status == invalid || !FromTicks(m_ticks, p)) return CopyCut(buffer, capacity, "Invalid datetime");
  return FormatInto(buffer, capacity, pattern, p, false, 0);
}

// The parts need not be in range and may be negative, since they are simply summed: 1 hour and -30
// minutes make 30 minutes.
void CTickDateTimeSpan::SetSpan(std::int64_t days, std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
                                std::int64_t milliseconds, std::int64_t microseconds, std::int64_t nanoseconds) {
  m_status = CTickDateTime::valid;
  // Nanoseconds to the nearest 100, a half away from zero.
  std::int64_t hundreds = nanoseconds >= 0 ? (nanoseconds + 50) / 100 : (nanoseconds - 50) / 100;
  m_ticks = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * kTicks + milliseconds * 10'000 +
            microseconds * 10 + hundreds;
}

// Division truncates toward zero, so the parts of a negative span carry its sign: minus 90 minutes
// gives 0 days, -1 hours and -30 minutes, while Format prints %H:%M as 01:30.
std::int64_t CTickDateTimeSpan::GetDays() const { return m_ticks / kTicks / 86400; }
std::int64_t CTickDateTimeSpan::GetHours() const {
  std::int64_t s = m_ticks / kTicks;
  return (s - GetDays() * 86400) / 3600;
}
std::int64_t CTickDateTimeSpan::GetMinutes() const {
  std::int64_t s = m_ticks / kTicks;
  return (s - (s / 3600) * 3600) / 60;
}
std::int64_t CTickDateTimeSpan::GetSeconds() const { return m_ticks / kTicks % 60; }
std::int64_t CTickDateTimeSpan::GetMilliseconds() const { return m_ticks % kTicks / 10'000; }
// The remainder within the millisecond, whereas GetTotalMicroseconds counts the whole span.
std::int64_t CTickDateTimeSpan::GetMicroseconds() const { return m_ticks % 10'000 / 10; }
std::int64_t CTickDateTimeSpan::GetNanoseconds() const { return m_ticks % 10 * 100; }

CTickDateTimeSpan CTickDateTimeSpan::operator+(const CTickDateTimeSpan& o) const {
  return CTickDateTimeSpan(static_cast<std::int64_t>(static_cast<std::uint64_t>(m_ticks) + static_cast<std::uint64_t>(o.m_ticks)),
                           Combine(m_status, o.m_status));
}
CTickDateTimeSpan CTickDateTimeSpan::operator-(const CTickDateTimeSpan& o) const {
  return CTickDateTimeSpan(static_cast<std::int64_t>(static_cast<std::uint64_t>(m_ticks) - static_cast<std::uint64_t>(o.m_ticks)),
                           Combine(m_status, o.m_status));
}

std::string CTickDateTimeSpan::Format(const std::string& pattern) const {
  if (m_status == CTickDateTime::null) return {};
  TickParts p;
  if (m_status == CTickDateTime::invalid || !CTickDateTime::FromTicks(m_ticks, p)) return kInvalidSpanText;
  std::int64_t days = GetDays();
  // The hours come from the date parts and stay within the day, so 25 hours print as 1 for %D and
  // 01 for %H.
  return FormatParts(pattern, p, true, days < 0 ? -days : days);
}
std::string CTickDateTimeSpan::Format(unsigned stringId) const { return Format(platform::strings::LoadString(stringId)); }
char* CTickDateTimeSpan::Format(char* buffer, int capacity, const char* pattern) const {
  if (pattern == nullptr || buffer == nullptr || m_status == CTickDateTime::null || capacity <= 0) return nullptr;
  TickParts p;
  // The buffer form writes the same text as for dates, not kInvalidSpanText.
  if (m_status == CTickDateTime::invalid || !CTickDateTime::FromTicks(m_ticks, p))
    return CopyCut(buffer, capacity, "Invalid datetime");
  std::int64_t days = GetDays();
  return FormatInto(buffer, capacity, pattern, p, true, days < 0 ? -days : days);
}

}  // namespace duvodi
