// Day numbers and calendar dates against std::chrono over every day of the
// years 100 to 9999, and the one rule of date texts.
#include <gtest/gtest.h>

#include <chrono>

#include "nuvcmn/DayNumbers.h"

namespace {

// Takes each day number from kFirstDay to kLastDay, lets std::chrono name its date, and holds
// CivilFromDays, DaysFromCivil, IsValidDate and Split to that answer. The second test runs texts
// through ParseDateText and writes the resulting day back with FormatIso, so reading and
// formatting check each other. Both tests share the numbering in which day 0 is 1899-12-30 and the
// fraction is the time of day.
TEST(DayNumbers, EveryDayOfTheRangeMatchesTheStandardCalendar) {
  using namespace std::chrono;
  // Day 0 is 1899-12-30, so 1970-01-01 is day 25569; subtracting it gives the count sys_days
  // wants.
  constexpr long kUnixDay = 25569;
  int failures = 0;
  // Five failures end the loop, so a broken conversion does not print millions of lines.
  for (long day = nuvdate::kFirstDay; day <= nuvdate::kLastDay && failures < 5; ++day) {
    const year_month_day ymd{sys_days{days{day - kUnixDay}}};
    const int y = static_cast<int>(ymd.year()), m = static_cast<int>(static_cast<unsigned>(ymd.month())),
              d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    int cy = 0, cm = 0, cd = 0;
    nuvdate::CivilFromDays(day, cy, cm, cd);
    nuvdate::SDateTime parts;
    // The half day is noon, before day 0 too: day -1 gives -0.5, which must split into 1899-12-29
    // 12:00, not into day 0.
    const bool split = nuvdate::Split(static_cast<double>(day) + 0.5, parts);
    // c_encoding counts Sunday as 0, so weekday runs from 1 for Sunday to 7 for Saturday.
    const int dayOfWeek = static_cast<int>(std::chrono::weekday{sys_days{days{day - kUnixDay}}}.c_encoding()) + 1;
    if (cy != y || cm != m || cd != d || nuvdate::DaysFromCivil(y, m, d) != day || !nuvdate::IsValidDate(y, m, d) ||
        !split || parts.year != y || parts.month != m || parts.day != d || parts.hour != 12 || parts.weekday != dayOfWeek) {
      ADD_FAILURE() << "day " << day << ": " << y << "-" << m << "-" << d;
      ++failures;
    }
  }
  EXPECT_EQ(nuvdate::DaysFromCivil(1899, 12, 30), 0);
  EXPECT_EQ(nuvdate::DaysFromCivil(100, 1, 1), nuvdate::kFirstDay);
  EXPECT_EQ(nuvdate::DaysFromCivil(9999, 12, 31), nuvdate::kLastDay);
  nuvdate::SDateTime parts;
  EXPECT_FALSE(nuvdate::Split(nuvdate::kFirstDay - 1, parts));
  EXPECT_FALSE(nuvdate::Split(nuvdate::kLastDay + 1, parts));
  // Values this large fit no integer type, and converting them would be undefined behaviour.
  EXPECT_FALSE(nuvdate::Split(1e300, parts));
  EXPECT_FALSE(nuvdate::Split(-1e300, parts));
  EXPECT_FALSE(nuvdate::IsValidDate(2023, 2, 29));
  EXPECT_TRUE(nuvdate::IsValidDate(2024, 2, 29));
  // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 has one.
  EXPECT_FALSE(nuvdate::IsValidDate(1900, 2, 29));
  EXPECT_TRUE(nuvdate::IsValidDate(2000, 2, 29));
}

TEST(DayNumbers, DateTextsReadByOneRule) {
  struct SCase {
    const char* text;
    std::uint32_t language;
    const char* iso;  // nullptr: refused
  } cases[] = {
      {"2024-03-01", 1036, "2024-03-01 00:00:00"},
      {" 2024-03-01 10:05 ", 1036, "2024-03-01 10:05:00"},
      {"01/03/2024 10:05:07", 1036, "2024-03-01 10:05:07"},
      {"01.03.2024", 1031, "2024-03-01 00:00:00"},
      {"03/01/2024", 1033, "2024-03-01 00:00:00"},
      {"29/02/2023", 1036, nullptr},
      {"2024-03-01x", 1036, nullptr},
      {"2024-03/01", 1036, nullptr},
      {"01/03/2024 24:00", 1036, nullptr},
      {"01/03/99", 1036, nullptr},
      {"", 1036, nullptr},
  };
  // The language sets the order of day and month: 1 March is 01/03/2024 under 1036 but 03/01/2024
  // under 1033.
  for (const SCase& c : cases) {
    double day = 0;
    const bool ok = nuvdate::ParseDateText(c.text, c.language, day);
    EXPECT_EQ(ok, c.iso != nullptr) << c.text;
    if (ok && c.iso) {
      EXPECT_EQ(nuvdate::FormatIso(day), c.iso) << c.text;
    }
  }
  EXPECT_EQ(nuvdate::FormatDayFirst(45352.0), "01/03/2024");
  // The time is written only when there is one: 45352.0 gives the date alone, and .5 adds
  // 12:00:00.
  EXPECT_EQ(nuvdate::FormatDayFirst(45352.5), "01/03/2024 12:00:00");
  EXPECT_EQ(nuvdate::FormatIso(1e300), "");
}

}  // namespace
