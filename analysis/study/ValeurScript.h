// CValeurScript: a run-time value of the computed-variable language: a
// number, a text, a date, an invalid value, or a set of numbered elements.
// Operations change the left operand in place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zizuzoz {

class CValeurScript {
 public:
  enum Kind : std::int32_t { kNumber = 0, kText = 1, kDate = 2, kInvalid = 4 };
  enum Form : std::int16_t { kScalar = 0, kSet = 1 };

  CValeurScript() = default;
  CValeurScript(const CValeurScript& other);
  CValeurScript& operator=(const CValeurScript& other);
  virtual ~CValeurScript() = default;

  static CValeurScript Number(double v);
  static CValeurScript Text(std::string v);
  static CValeurScript Date(double dayCount, bool valid = true);
  static CValeurScript Set(const std::vector<double>& numbers);

  void Clear() { m_elements.clear(); }
  // The element under `key`, created invalid when missing; the value keeps it.
  CValeurScript& GetElement(std::int32_t key);
  int GetCount() const { return static_cast<int>(m_elements.size()); }
  void GetNumbers(std::vector<double>& numbers) const;
  void SetNumbers(const std::vector<double>& numbers);
  std::string ToString() const;
  double GetNumber() const { return m_number; }
  double GetDate() const { return m_date; }
  bool IsDateValid() const { return m_dateValid; }
  void SetDate(double dayCount, bool valid = true) {
    m_date = dayCount;
    m_dateValid = valid;
  }

  void Add(const CValeurScript& other);
  void Subtract(const CValeurScript& other);
  void Multiply(const CValeurScript& other);
  void Divide(const CValeurScript& other);
  bool IsEqual(const CValeurScript& other) const;
  bool IsLess(const CValeurScript& other) const;
  bool IsLessOrEqual(const CValeurScript& other) const;

  std::int32_t m_kind = kInvalid;
  std::int16_t m_form = kScalar;
  double m_number = 0;
  std::string m_text;

 private:
  bool Unusable(const CValeurScript& other) const { return m_form > kSet || other.m_form > kSet; }
  void MakeInvalid() { m_kind = kInvalid; }
  int Compare(const CValeurScript& other, bool& comparable) const;

  double m_date = 0;
  bool m_dateValid = true;
  std::map<std::int32_t, std::unique_ptr<CValeurScript>> m_elements;
};

// Every number of a occurs in b and every number of b in a (exact equality).
bool SameNumbers(const std::vector<double>& a, const std::vector<double>& b);

// How a date prints: the user's date format, without the time. Tests fix it.
using DateFormatter = std::function<std::string(double dayCount)>;
void SetDateFormatter(DateFormatter formatter);
std::string FormatUserDate(double dayCount);

}  // namespace zizuzoz
