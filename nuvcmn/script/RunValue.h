#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A value while a script runs: number, text, date (day number), set of
// codes (kept in entry order, no duplicates), array, or a question object.
class CTokenRunValue {
 public:
  enum EType : std::int16_t { kInvalid = 0, kNumber, kString, kDate, kSet, kArray, kObject };

  CTokenRunValue() = default;
  static CTokenRunValue Number(double v);
  static CTokenRunValue Boolean(bool v) { return Number(v ? 1.0 : 0.0); }
  static CTokenRunValue String(std::string v);
  static CTokenRunValue Date(double dayNumber);
  static CTokenRunValue Set(std::vector<double> codes);
  static CTokenRunValue Object(int questionIndex);
  static CTokenRunValue Array(std::size_t size);

  EType GetType() const { return m_type; }
  bool IsPlainNumber() const { return m_type == kNumber; }
  bool IsPlainDate() const { return m_type == kDate; }
  bool IsSet() const { return m_type == kSet; }
  bool IsValid() const { return m_type != kInvalid; }
  bool IsTrue() const;

  double GetNumber() const { return m_number; }
  const std::string& GetString() const { return m_text; }
  const std::vector<double>& GetSet() const { return m_set; }
  std::vector<double>& GetSetRef() { return m_set; }
  // Elements are changed through SetElement, which keeps the weight.
  std::vector<CTokenRunValue>& GetArray() { return m_array; }
  void SetElement(std::size_t i, CTokenRunValue value);
  // The array elements this value holds, nested arrays' included (0 for a plain value).
  std::size_t GetWeight() const { return m_weight; }
  const std::vector<CTokenRunValue>& GetArray() const { return m_array; }
  int GetQuestion() const { return static_cast<int>(m_number); }
  // Number or list of numbers (a set, or a single number as a list of one).
  std::vector<double> GetValue() const;
  // Display text: numbers in shortest form, dates dd/mm/yyyy[ hh:mm:ss], sets "{1 ; 2}".
  std::string GetValueAsString(int mode = 0) const;

  // Set helpers keep entry order and drop duplicates.
  static void AddToSet(std::vector<double>& set, double code);

  bool operator==(const CTokenRunValue& o) const;

  std::int32_t m_flags = 0;  // 0 = a value that can be applied as is

 private:
  EType m_type = kInvalid;
  double m_number = 0;
  std::string m_text;
  std::vector<double> m_set;
  std::vector<CTokenRunValue> m_array;
  std::size_t m_weight = 0;
};
