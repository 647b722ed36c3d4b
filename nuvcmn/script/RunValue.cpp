/*
 * Builds, compares and prints the values a script works with. A type tag says which field counts:
 * numbers, dates and question objects share the number field, while texts, sets and arrays have
 * their own. The factories leave the other fields at their defaults, which lets equality compare
 * them all. Sets stay free of duplicates by passing through Set or AddToSet, and arrays keep a
 * running weight through SetElement.
 */
#include "nuvcmn/script/RunValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/script/Numbers.h"

CTokenRunValue CTokenRunValue::Number(double v) {
  CTokenRunValue r;
  r.m_type = kNumber;
  r.m_number = v;
  return r;
}
CTokenRunValue CTokenRunValue::String(std::string v) {
  CTokenRunValue r;
  r.m_type = kString;
  r.m_text = std::move(v);
  return r;
}
CTokenRunValue CTokenRunValue::Date(double dayNumber) {
  CTokenRunValue r;
  r.m_type = kDate;
  r.m_number = dayNumber;
  return r;
}
CTokenRunValue CTokenRunValue::Set(std::vector<double> codes) {
  CTokenRunValue r;
  r.m_type = kSet;
  // A few codes are checked in place; more are checked in n log n. The
  // first of each kept in entry order.
  if (codes.size() <= 16) {
    // At most 120 comparisons for 16 codes. A duplicate ends the loop and leaves the work to the
    // sorted way below.
    bool distinct = true;
    for (std::size_t i = 1; i < codes.size() && distinct; ++i)
      for (std::size_t j = 0; j < i && distinct; ++j) distinct = codes[i] != codes[j];
    if (distinct) {
      r.m_set = std::move(codes);
      return r;
    }
  }
  std::vector<double> sorted;
  sorted.reserve(codes.size());
  for (double c : codes)
    if (!std::isnan(c)) sorted.push_back(c);  // NaN would break the order
  std::sort(sorted.begin(), sorted.end());
  // Equal codes are neighbours once sorted, so no equal pair means the input can be kept whole,
  // NaN included.
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
    r.m_set = std::move(codes);
    return r;
  }
  // One flag per sorted place marks a code already kept. For {3, 1, 3} the sorted list is {1, 3,
  // 3}; both 3s land on place 1, the second finds it taken, and {3, 1} remains.
  std::vector<char> taken(sorted.size(), 0);
  r.m_set.reserve(codes.size());
  for (double c : codes) {
    auto i = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), c) - sorted.begin());
    if (i < sorted.size() && sorted[i] == c && !taken[i]) {
      taken[i] = 1;
      r.m_set.push_back(c);
    } else if (i >= sorted.size() || sorted[i] != c) {
      r.m_set.push_back(c);  // NaN: never equal, as the linear search had it
    }
  }
  return r;
}
CTokenRunValue CTokenRunValue::Object(int questionIndex) {
  CTokenRunValue r;
  r.m_type = kObject;
  r.m_number = questionIndex;
  return r;
}

bool CTokenRunValue::IsTrue() const {
  switch (m_type) {
    case kNumber:
    case kDate: return m_number != 0 && !std::isnan(m_number);
    case kString: return !m_text.empty();
    case kSet: return !m_set.empty();
    case kArray: return !m_array.empty();
    case kObject: return true;
    default: return false;
  }
}

std::vector<double> CTokenRunValue::GetValue() const {
  if (m_type == kSet) return m_set;
  if (m_type == kNumber || m_type == kDate) return {m_number};
  return {};
}

void CTokenRunValue::AddToSet(std::vector<double>& set, double code) {
  // NaN is not equal to itself, so it is appended each time.
  if (std::find(set.begin(), set.end(), code) == set.end()) set.push_back(code);
}

namespace {
std::string NumberText(double v) {
  // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
  return nuvnum::Format(v, 15);
}

std::string DateText(double day) { return nuvdate::FormatDayFirst(day); }
}  // namespace

std::string CTokenRunValue::GetValueAsString(int) const {
  switch (m_type) {
    case kNumber: return NumberText(m_number);
    case kString: return m_text;
    case kDate: return DateText(m_number);
    case kSet: {
      std::string s = "{";
      for (std::size_t i = 0; i < m_set.size(); ++i) s += (i ? " ; " : "") + NumberText(m_set[i]);
      return s + "}";
    }
    case kArray: {
      std::string s = "[";
      for (std::size_t i = 0; i < m_array.size(); ++i) s += (i ? ", " : "") + m_array[i].GetValueAsString();
      return s + "]";
    }
    case kObject: return "^" + NumberText(m_number) + "^";
    default: return "";
  }
}

bool CTokenRunValue::operator==(const CTokenRunValue& o) const {
  // The weight and the flags are left out. Two values holding NaN compare as different.
  return m_type == o.m_type && m_number == o.m_number && m_text == o.m_text && m_set == o.m_set &&
         m_array == o.m_array;
}

CTokenRunValue CTokenRunValue::Array(std::size_t size) {
  CTokenRunValue r;
  r.m_type = kArray;
  r.m_array.resize(size);
  // New elements hold no value and weigh 0, so the weight starts at the element count.
  r.m_weight = size;
  return r;
}

void CTokenRunValue::SetElement(std::size_t i, CTokenRunValue value) {
  CTokenRunValue& e = m_array[i];
  // Must come before the move, which overwrites the old element's weight. An array of 3 plain
  // elements that receives an array of 2 goes from 3 to 5. The index is not checked here.
  m_weight = m_weight - e.m_weight + value.m_weight;
  e = std::move(value);
}
