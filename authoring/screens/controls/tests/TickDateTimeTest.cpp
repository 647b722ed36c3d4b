#include <gtest/gtest.h>

#include "authoring/screens/controls/TickDateTime.h"

using duvodi::CTickDateTime;
using duvodi::CTickDateTimeSpan;

TEST(TickDateTime, PartsRoundTripAndEdgeCases) {
  struct Case {
    int y, mo, d, h, mi, s, ms, us, ns;
    bool valid;
    int ey, emo, ed, ens, dow, doy;
  } cases[] = {
      {1601, 1, 1, 0, 0, 0, 0, 0, 0, true, 1601, 1, 1, 0, 2, 1},          // the epoch, a Monday
      {2024, 2, 29, 12, 30, 15, 250, 125, 0, true, 2024, 2, 29, 0, 5, 60},  // a leap day, a Thursday
      {2024, 2, 31, 0, 0, 0, 0, 0, 0, true, 2024, 3, 2, 0, 7, 62},        // day 31 of February rolls on
      {2023, 12, 31, 23, 59, 59, 999, 999, 950, true, 2024, 1, 1, 0, 2, 1},  // every part carries
      {2000, 3, 1, 0, 0, 0, 0, 0, 149, true, 2000, 3, 1, 100, 4, 61},     // 149 ns become 100
      {2000, 3, 1, 0, 0, 0, 0, 0, 150, true, 2000, 3, 1, 200, 4, 61},     // 150 ns become 200
      {1900, 3, 1, 0, 0, 0, 0, 0, 0, true, 1900, 3, 1, 0, 5, 60},         // 1900 is no leap year
      {2024, 13, 1, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0},
      {2024, 0, 1, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0},
      {29001, 1, 1, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CTickDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, c.us, c.ns);
    ASSERT_EQ(t.GetStatus() == CTickDateTime::valid, c.valid) << c.y << "-" << c.mo << "-" << c.d;
    if (!c.valid) {
      EXPECT_EQ(t.GetYear(), -1);
      continue;
    }
    EXPECT_EQ(t.GetYear(), c.ey) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.GetMonth(), c.emo) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.GetDay(), c.ed) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.GetNanosecond(), c.ens) << c.ns;
    EXPECT_EQ(t.GetDayOfWeek(), c.dow) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.GetDayOfYear(), c.doy) << c.y << "-" << c.mo << "-" << c.d;
  }
  CTickDateTime t(2024, 2, 29, 12, 30, 15, 250, 125);
  EXPECT_EQ(t.GetHour(), 12);
  EXPECT_EQ(t.GetMinute(), 30);
  EXPECT_EQ(t.GetSecond(), 15);
  EXPECT_EQ(t.GetMillisecond(), 250);
  EXPECT_EQ(t.GetMicrosecond(), 125);
  EXPECT_EQ(CTickDateTime(1601, 1, 1).GetTicks(), 0);
}

TEST(TickDateTime, SeededDatesRoundTrip) {
  std::uint32_t s = 3;
  auto next = [&](int n) {
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < 2000; ++i) {
    int y = 1601 + next(8000), mo = 1 + next(12), d = 1 + next(28), h = next(24), mi = next(60), sec = next(60);
    int ms = next(1000), us = next(1000), ns = next(10) * 100;
    CTickDateTime t(y, mo, d, h, mi, sec, ms, us, ns);
    ASSERT_EQ(t.GetYear(), y) << "case " << i;
    ASSERT_EQ(t.GetMonth(), mo) << "case " << i;
    ASSERT_EQ(t.GetDay(), d) << "case " << i;
    ASSERT_EQ(t.GetSecond(), sec) << "case " << i;
    ASSERT_EQ(t.GetNanosecond(), ns) << "case " << i;
    // The next day is exactly one day of ticks later.
    CTickDateTime next1(y, mo, d + 1, h, mi, sec, ms, us, ns);
    ASSERT_EQ((next1 - t).GetTicks(), 864'000'000'000) << "case " << i;
  }
}

TEST(TickDateTime, ArithmeticAndStatus) {
  CTickDateTime a(2024, 2, 29), b(2024, 2, 28);
  CTickDateTimeSpan day = a - b;
  EXPECT_EQ(day.GetTicks(), 864'000'000'000);
  EXPECT_EQ(day.GetTotalDays(), 1);
  EXPECT_EQ((b + day).GetTicks(), a.GetTicks());
  CTickDateTime bad(2024, 13, 1), none;
  none.SetStatus(CTickDateTime::null);
  EXPECT_EQ((a - bad).GetStatus(), CTickDateTime::invalid);
  EXPECT_EQ((bad - none).GetStatus(), CTickDateTime::null);
  EXPECT_EQ(none.Format("%Y"), "");
  EXPECT_EQ(bad.Format("%Y"), duvodi::kInvalidDateTimeText);
}

TEST(TickDateTime, SpansPartsAndFormats) {
  CTickDateTimeSpan s;
  s.SetSpan(0, 0, 0, 65, 5);
  EXPECT_EQ(s.Format("%M:%S.%s"), "01:05.005");
  CTickDateTimeSpan negative;
  negative.SetSpan(0, 0, 0, -2, -500);
  CTickDateTimeSpan positive;
  positive.SetSpan(0, 0, 0, 2, 500);
  EXPECT_EQ(negative.Format("%M:%S.%s"), positive.Format("%M:%S.%s"));
  CTickDateTimeSpan parts;
  parts.SetSpan(3, 4, 5, 6, 7, 8, 949);
  EXPECT_EQ(parts.GetDays(), 3);
  EXPECT_EQ(parts.GetHours(), 4);
  EXPECT_EQ(parts.GetMinutes(), 5);
  EXPECT_EQ(parts.GetSeconds(), 6);
  EXPECT_EQ(parts.GetMilliseconds(), 7);
  EXPECT_EQ(parts.GetMicroseconds(), 8);
  EXPECT_EQ(parts.GetNanoseconds(), 900);
  EXPECT_EQ(parts.Format("%D %#D %H:%M:%S %#s %u %n"), "3 3 04:05:06 7 008 900");
  char small[8];
  EXPECT_STREQ(parts.Format(small, sizeof small, "%H-%u"), "04-008");
  // "%u" would not fit: left as it is for strftime, which gives nothing useful.
  char tiny[5];
  EXPECT_NE(parts.Format(tiny, sizeof tiny, "%u%u"), nullptr);
  CTickDateTimeSpan invalid(0, CTickDateTime::invalid);
  char b[10];
  EXPECT_STREQ(invalid.Format(b, sizeof b, "%H"), "Invalid d");
  EXPECT_EQ(invalid.Format(nullptr, 5, "%H"), nullptr);
  EXPECT_EQ(s.Format(b, 0, "%H"), nullptr);
}

TEST(TickDateTime, SystemFileAndOleForms) {
  duvodi::SystemTime st;
  st.wYear = 2021;
  st.wMonth = 6;
  st.wDay = 15;
  st.wHour = 8;
  st.wMilliseconds = 321;
  CTickDateTime t(st);
  duvodi::SystemTime back;
  ASSERT_TRUE(t.GetAsSystemTime(back));
  EXPECT_EQ(back.wMilliseconds, 321);
  EXPECT_EQ(back.wDayOfWeek, 2);  // a Tuesday
  CTickDateTime file(duvodi::FileTime{static_cast<std::uint64_t>(t.GetTicks() + 1234)});
  EXPECT_EQ(file.GetTicks(), t.GetTicks());
  // OLE: 2.5 is 1 January 1900 at noon.
  CTickDateTime ole(2.5, CTickDateTime::valid);
  EXPECT_EQ(ole.GetYear(), 1900);
  EXPECT_EQ(ole.GetMonth(), 1);
  EXPECT_EQ(ole.GetDay(), 1);
  EXPECT_EQ(ole.GetHour(), 12);
  EXPECT_EQ(CTickDateTime(2.5, CTickDateTime::invalid).GetStatus(), CTickDateTime::invalid);
  CTickDateTime now = CTickDateTime::GetCurrentTime();
  EXPECT_GE(now.GetYear(), 2020);
}
