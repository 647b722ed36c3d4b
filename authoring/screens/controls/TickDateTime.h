// Points in time and durations in ticks of 100 nanoseconds, so elapsed times
// show to the millisecond (the stopwatch formats "%M:%S.%s").
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace duvodi {

// The system's broken-down time as the programs passed it around.
struct SystemTime {
  std::uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
  std::uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};
// 100-nanosecond intervals since 1 January 1601.
struct FileTime {
  std::uint64_t ticks = 0;
};

struct TickParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int millisecond = 0, microsecond = 0, nanosecond = 0;
  int dayOfWeek = 0;  // 1 = Sunday
  int dayOfYear = 0;  // 1 to 366
};

class CTickDateTimeSpan;

class CTickDateTime {
 public:
  enum Status { valid = 0, invalid = 1, null = 2 };
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;

  CTickDateTime() = default;
  CTickDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
                int microsecond = 0, int nanosecond = 0);
  explicit CTickDateTime(const SystemTime& st);
  explicit CTickDateTime(const FileTime& ft);
  // An OLE date (days since 30 December 1899, the time as the fraction) with its status.
  CTickDateTime(double oleDate, Status oleStatus);
  // A time_t, by its local time parts.
  static CTickDateTime FromTime(std::time_t t);

  bool SetDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0,
                   int microsecond = 0, int nanosecond = 0);
  static CTickDateTime GetCurrentTime();

  Status GetStatus() const { return m_status; }
  void SetStatus(Status s) { m_status = s; }
  std::int64_t GetTicks() const { return m_ticks; }
  void SetTicks(std::int64_t ticks) { m_ticks = ticks; }

  int GetYear() const { return Part(&TickParts::year); }
  int GetMonth() const { return Part(&TickParts::month); }
  int GetDay() const { return Part(&TickParts::day); }
  int GetHour() const { return Part(&TickParts::hour); }
  int GetMinute() const { return Part(&TickParts::minute); }
  int GetSecond() const { return Part(&TickParts::second); }
  int GetMillisecond() const { return Part(&TickParts::millisecond); }
  int GetMicrosecond() const { return Part(&TickParts::microsecond); }
  int GetNanosecond() const { return Part(&TickParts::nanosecond); }
  int GetDayOfWeek() const { return Part(&TickParts::dayOfWeek); }
  int GetDayOfYear() const { return Part(&TickParts::dayOfYear); }
  bool GetAsSystemTime(SystemTime& st) const;

  CTickDateTimeSpan operator-(const CTickDateTime& other) const;
  CTickDateTime operator+(const CTickDateTimeSpan& span) const;
  CTickDateTime operator-(const CTickDateTimeSpan& span) const;

  // The C library's strftime codes, plus %s / %#s (milliseconds), %u / %#u
  // (microseconds), %n / %#n (nanoseconds), zero-padded to three or not.
  std::string Format(const std::string& pattern) const;
  std::string Format(unsigned stringId) const;
  // Into a buffer of `capacity` bytes, the terminator included; null when nothing can be written.
  char* Format(char* buffer, int capacity, const char* pattern) const;

  static bool ToTicks(const TickParts& parts, std::int64_t& ticks);
  static bool FromTicks(std::int64_t ticks, TickParts& parts);

 private:
  int Part(int TickParts::*field) const;

  Status m_status = valid;
  std::int64_t m_ticks = 0;
};

class CTickDateTimeSpan {
 public:
  using Status = CTickDateTime::Status;

  CTickDateTimeSpan() = default;
  explicit CTickDateTimeSpan(std::int64_t ticks) : m_ticks(ticks) {}
  CTickDateTimeSpan(std::int64_t ticks, Status status) : m_status(status), m_ticks(ticks) {}
  void SetSpan(std::int64_t days, std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
               std::int64_t milliseconds = 0, std::int64_t microseconds = 0, std::int64_t nanoseconds = 0);

  Status GetStatus() const { return m_status; }
  void SetStatus(Status s) { m_status = s; }
  std::int64_t GetTicks() const { return m_ticks; }

  std::int64_t GetDays() const;
  std::int64_t GetHours() const;
  std::int64_t GetMinutes() const;
  std::int64_t GetSeconds() const;
  std::int64_t GetMilliseconds() const;
  std::int64_t GetMicroseconds() const;
  std::int64_t GetNanoseconds() const;
  std::int64_t GetTotalDays() const { return m_ticks / CTickDateTime::kTicksPerSecond / 86400; }
  std::int64_t GetTotalHours() const { return m_ticks / CTickDateTime::kTicksPerSecond / 3600; }
  std::int64_t GetTotalMinutes() const { return m_ticks / CTickDateTime::kTicksPerSecond / 60; }
  std::int64_t GetTotalSeconds() const { return m_ticks / CTickDateTime::kTicksPerSecond; }
  std::int64_t GetTotalMilliseconds() const { return m_ticks / 10'000; }
  std::int64_t GetTotalMicroseconds() const { return m_ticks / 10; }
  std::int64_t GetTotalNanoseconds() const { return m_ticks * 100; }

  CTickDateTimeSpan operator+(const CTickDateTimeSpan& o) const;
  CTickDateTimeSpan operator-(const CTickDateTimeSpan& o) const;

  // As for dates, with %D / %#D (days); parts are absolute values, %H %M %S within the day.
  std::string Format(const std::string& pattern) const;
  std::string Format(unsigned stringId) const;
  char* Format(char* buffer, int capacity, const char* pattern) const;

 private:
  Status m_status = CTickDateTime::valid;
  std::int64_t m_ticks = 0;
};

// The texts shown for a date or span that does not hold a value.
inline constexpr const char* kInvalidDateTimeText = "Invalid DateTime";
inline constexpr const char* kInvalidSpanText = "Invalid DateTimeSpan";

}  // namespace duvodi
