/*
 * Turns day numbers into calendar parts and back with integer arithmetic on years that begin in
 * March, which puts the leap day last. Split rounds to whole seconds before it asks CivilFromDays
 * for the date, and both Format functions print what Split gives. ParseDateText goes the other
 * way: it checks the date with IsValidDate, then adds the time to DaysFromCivil as a fraction.
 */
#include "nuvcmn/DayNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace nuvdate {

namespace {

constexpr long kUnixDay = 25569;  // 01/01/1970

// Reads digits into `value`; false when none.
bool Number(std::string_view s, std::size_t& i, int& value, std::size_t maxDigits) {
  const std::size_t start = i;
  while (i < s.size() && i - start < maxDigits && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == start) return false;
  // The callers allow four digits at most, so the value cannot overflow an int.
  std::from_chars(s.data() + start, s.data() + i, value);
  return true;
}

}  // namespace

long DaysFromCivil(int year, int month, int day) {
  // Proleptic Gregorian calendar, counted from 01/03/0000.
  const long y = year - (month <= 2 ? 1 : 0);
  // Integer division rounds toward zero; subtracting 399 first makes negative years round down, so
  // year -1 falls in era -1.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Gives the days before the month, counted from March: April is (153 * 1 + 2) / 5 = 31, May (153
  // * 2 + 2) / 5 = 61.
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 01/01/1970, era 4 and doe 135080 add up to 719468,
  // which leaves kUnixDay.
  return era * 146097 + doe - 719468 + kUnixDay;
}

void CivilFromDays(long days, int& year, int& month, int& day) {
  const long z = days - kUnixDay + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365: the era's last day, 146096, becomes 145999 and
  // so year 399, not 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsValidDate(int year, int month, int day) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes the table. February is listed with 29 days, so that the
  // 29th reaches the leap year test below.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

bool Split(double dayNumber, SDateTime& parts) {
  // Written as a negated condition so that NaN is refused too.
  if (!(dayNumber >= static_cast<double>(kFirstDay) && dayNumber < static_cast<double>(kLastDay + 1))) return false;
  // floor keeps the time positive before day 0: -1.25 is day -2 at 18:00.
  double whole = std::floor(dayNumber);
  long days = static_cast<long>(whole);
  long secs = std::lround((dayNumber - whole) * 86400.0);
  // A time less than half a second before midnight rounds to 86400 and becomes 00:00:00 of the
  // next day, which may lie past kLastDay.
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  if (days > kLastDay) return false;
  CivilFromDays(days, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(secs / 3600);
  parts.minute = static_cast<int>(secs / 60 % 60);
  parts.second = static_cast<int>(secs % 60);
  // Adding 7 keeps the remainder positive for negative days. Day 0 gives 6 + 1 = 7, Saturday.
  parts.weekday = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;  // 30/12/1899 was a Saturday
  return true;
}

bool ParseDateText(std::string_view text, std::uint32_t language, double& dayNumber) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t i = 0;
  int a = 0, b = 0, c = 0, y, m, d;
  if (!Number(text, i, a, 4) || i >= text.size()) return false;
  const char sep = text[i];
  if (sep != '-' && sep != '/' && sep != '.') return false;
  ++i;
  if (!Number(text, i, b, 2) || i >= text.size() || text[i] != sep) return false;
  ++i;
  if (!Number(text, i, c, 4)) return false;
  if (sep == '-') {
    y = a, m = b, d = c;
  } else if (language == 1033) {
    m = a, d = b, y = c;
  } else {
    d = a, m = b, y = c;
  }
  // Short years are refused here, not completed: 01/02/24 gives year 24, below 100.
  if (!IsValidDate(y, m, d)) return false;
  int hh = 0, mm = 0, ss = 0;
  if (i < text.size()) {
    // Also refuses a fifth year digit, which Number left unread.
    if (text[i] != ' ') return false;
    while (i < text.size() && text[i] == ' ') ++i;
    if (!Number(text, i, hh, 2) || i >= text.size() || text[i] != ':') return false;
    ++i;
    if (!Number(text, i, mm, 2)) return false;
    if (i < text.size()) {
      if (text[i] != ':') return false;
      ++i;
      if (!Number(text, i, ss, 2)) return false;
    }
    if (i != text.size() || hh > 23 || mm > 59 || ss > 59) return false;
  }
  dayNumber = static_cast<double>(DaysFromCivil(y, m, d)) + (hh * 3600 + mm * 60 + ss) / 86400.0;
  return true;
}

std::string FormatIso(double dayNumber) {
  SDateTime p;
  if (!Split(dayNumber, p)) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
  return buf;
}

std::string FormatDayFirst(double dayNumber) {
  SDateTime p;
  if (!Split(dayNumber, p)) return {};
  char buf[40];
  // Tests the rounded parts, so a time that rounds up to midnight prints as the next day's date
  // alone.
  if (p.hour == 0 && p.minute == 0 && p.second == 0)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
  else
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  return buf;
}

}  // namespace nuvdate
