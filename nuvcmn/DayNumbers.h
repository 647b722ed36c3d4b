// Day numbers and calendar dates in one place: the day numbers the stores and
// scripts keep (day 0 is 30/12/1899, a fraction is the time of day), their
// calendar dates, and the one rule by which date texts are read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvdate {

// The years a date may take, 100 to 9999, as day numbers.
inline constexpr long kFirstDay = -657434;  // 01/01/0100
inline constexpr long kLastDay = 2958465;   // 31/12/9999

struct SDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday
};

long DaysFromCivil(int year, int month, int day);
void CivilFromDays(long days, int& year, int& month, int& day);
bool IsValidDate(int year, int month, int day);
// The parts of a day number rounded to the second; false outside the years.
bool Split(double dayNumber, SDateTime& parts);

// Date texts: "yyyy-mm-dd", or with '/' or '.' between the parts the
// language's order ("dd/mm/yyyy"; 1033 "mm/dd/yyyy"), then optionally a blank
// and "hh:mm[:ss]"; blanks around the whole. Anything else is refused.
bool ParseDateText(std::string_view text, std::uint32_t language, double& dayNumber);
// "yyyy-mm-dd hh:mm:ss"; "" outside the years.
std::string FormatIso(double dayNumber);
// "dd/mm/yyyy", with " hh:mm:ss" when the time is not midnight; "" outside the years.
std::string FormatDayFirst(double dayNumber);

}  // namespace nuvdate
