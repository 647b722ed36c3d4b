// A Null-aware field value with the variant kinds callers switch on
// (VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_UI1 ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::jet {

// Variant type codes as OLE numbers them (what callers test).
enum class VarType : std::uint16_t {
  Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Currency = 6, Date = 7,
  Text = 8, Bool = 11, Decimal = 14, UI1 = 17, Bytes = 0x2011,
};

// Currency: a 64-bit integer scaled by 10,000 (Jet's fixed four decimals).
struct Currency {
  std::int64_t scaled = 0;
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
  static Currency FromDouble(double d);
  bool operator==(const Currency&) const = default;
};

// An OLE date: days since 30 December 1899, the fraction is the time of day.
struct OleDate {
  double days = 0;
  bool operator==(const OleDate&) const = default;
};

class Value {
 public:
  Value() = default;  // Null
  static Value Null() { return {}; }
  static Value Bool(bool b) { Value v; v.m_type = VarType::Bool; v.m_v = b; return v; }
  static Value Byte(std::uint8_t b) { Value v; v.m_type = VarType::UI1; v.m_v = std::int64_t(b); return v; }
  static Value Int16(std::int16_t i) { Value v; v.m_type = VarType::I2; v.m_v = std::int64_t(i); return v; }
  static Value Long(std::int32_t i) { Value v; v.m_type = VarType::I4; v.m_v = std::int64_t(i); return v; }
  static Value Single(float f) { Value v; v.m_type = VarType::R4; v.m_v = double(f); return v; }
  static Value Double(double d) { Value v; v.m_type = VarType::R8; v.m_v = d; return v; }
  static Value Money(Currency c) { Value v; v.m_type = VarType::Currency; v.m_v = c.scaled; return v; }
  static Value Date(OleDate d) { Value v; v.m_type = VarType::Date; v.m_v = d.days; return v; }
  static Value Decimal(double d) { Value v; v.m_type = VarType::Decimal; v.m_v = d; return v; }
  static Value Text(std::string s) { Value v; v.m_type = VarType::Text; v.m_v = std::move(s); return v; }
  static Value Bytes(std::vector<std::uint8_t> b) { Value v; v.m_type = VarType::Bytes; v.m_v = std::move(b); return v; }

  // Convenience constructors for the common C++ types.
  Value(std::nullptr_t) {}
  Value(int i) : Value(Long(i)) {}
  Value(double d) : Value(Double(d)) {}
  Value(bool b) : Value(Bool(b)) {}
  Value(const char* s) : Value(Text(s)) {}
  Value(std::string s) : Value(Text(std::move(s))) {}
  Value(std::string_view s) : Value(Text(std::string(s))) {}
  Value(OleDate d) : Value(Date(d)) {}

  VarType Type() const { return m_type; }
  bool IsNull() const { return m_type == VarType::Null || m_type == VarType::Empty; }
  bool IsNumeric() const;  // bool, integers, reals, currency, decimal, date

  // Typed reads that fail on Null (Jet error 94 "Invalid use of Null") or on
  // a value that does not convert (error 13 "Type mismatch").
  std::int32_t AsLong() const;
  std::int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBool() const;
  std::string AsText() const;
  OleDate AsDate() const;
  Currency AsCurrency() const;
  const std::vector<std::uint8_t>& AsBytes() const;

  // Lenient reads: the default for Null or for what does not convert.
  std::int32_t ToLong(std::int32_t dflt = 0) const;
  double ToDouble(double dflt = 0) const;
  // Null gives the empty text; booleans give "True"/"False" (or "-1"/"0"
  // with numericBool), dates the ISO form "YYYY-MM-DD[ HH:MM:SS]".
  std::string ToText(bool numericBool = false) const;

  // Raw access for the layer.
  std::int64_t RawInt() const { return std::get<std::int64_t>(m_v); }
  double RawReal() const { return std::get<double>(m_v); }
  const std::string& RawText() const { return std::get<std::string>(m_v); }
  // In-place writes for the layer's cursors (a text keeps its buffer).
  void SetRawInt(VarType t, std::int64_t i) {
    m_type = t;
    if (auto* p = std::get_if<std::int64_t>(&m_v)) *p = i;
    else m_v = i;
  }
  void SetRawReal(VarType t, double d) {
    m_type = t;
    if (auto* p = std::get_if<double>(&m_v)) *p = d;
    else m_v = d;
  }
  // Null, keeping the storage for the next in-place write.
  void SetRawNull() { m_type = VarType::Null; }
  void SetRawText(const char* p, std::size_t n) {
    m_type = VarType::Text;
    // p never points into this value's own text, so clear and append (no overlap check).
    if (auto* s = std::get_if<std::string>(&m_v)) {
      s->clear();
      s->append(p, n);
    } else {
      m_v.emplace<std::string>(p, n);
    }
  }

  bool operator==(const Value& o) const;

 private:
  VarType m_type = VarType::Null;
  std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>> m_v;
};

// OLE dates from and to calendar parts (proleptic Gregorian, any year 100..9999).
OleDate MakeDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
void SplitDate(OleDate d, int& year, int& month, int& day, int& hour, int& minute, int& second);
// Parses "YYYY-MM-DD[ HH:MM[:SS]]", "M/D/YYYY[ H:MM[:SS] [AM|PM]]" (as Jet
// reads #...# literals: month first, day first when the month cannot be)
// and "D.M.YYYY"; two-digit years 00-29 are 20xx, 30-99 19xx; false when it
// is not a date.
bool ParseDate(std::string_view text, OleDate& out);
// Text written into a Date field: "/" dates in the order of the locale's
// short date (LC_TIME; d/m/y under French, m/d/y under C), falling back to
// the other order when a part is impossible; ISO always.
bool ParseLocalDate(std::string_view text, OleDate& out);

// Numbers in C form whatever the locale ("1.5"); spaces around allowed.
bool ParseNumberText(std::string_view text, double& out);
// The shortest C form that reads back within `digits` significant digits.
std::string NumberText(double d, int digits = 15);
std::string FormatDate(OleDate d);  // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"
OleDate Now();

}  // namespace platform::jet
