/*
 * Carries out the arithmetic, comparisons and printing of script values, choosing the rule from
 * the kind and form of both operands. A text on either side of Add joins the two as text; a set on
 * either side turns Add, Subtract and the comparisons into work on number lists, which GetNumbers
 * takes out and SetNumbers puts back. An invalid operand makes the result of an operation invalid
 * and a comparison false. Dates are day counts, printed through one formatter shared by the whole
 * process.
 */
#include "analysis/study/ValeurScript.h"

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/StaticTools.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>

namespace zizuzoz {

namespace {

// A local static is built on first use, so a formatter can be set even while other static objects
// are still being initialised.
DateFormatter& Formatter() {
  static DateFormatter formatter;
  return formatter;
}

// The user's short date form (LC_TIME of the environment) without touching
// the process locale.
std::string LocaleDate(double dayCount) {
  nuvdate::SDateTime parts;
  // The fraction of the day count is the time of day and is dropped; a count that cannot be split
  // prints as an empty text.
  if (!nuvdate::Split(std::trunc(dayCount), parts)) return {};
  std::tm tm{};
  // The tm structure counts years from 1900 and months and weekdays from 0: January 2000 becomes
  // year 100, month 0.
  tm.tm_year = parts.year - 1900;
  tm.tm_mon = parts.month - 1;
  tm.tm_mday = parts.day;
  tm.tm_wday = parts.weekday - 1;
  char buffer[64] = {};
  locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  // newlocale gives null when the environment names a locale the system lacks; the day-first form
  // is used then.
  if (user == static_cast<locale_t>(0)) return nuvdate::FormatDayFirst(std::trunc(dayCount));
  std::size_t n = strftime_l(buffer, sizeof buffer, "%x", &tm, user);
  freelocale(user);
  // n is 0 when the date does not fit the buffer, which gives an empty text.
  return std::string(buffer, n);
}

bool Contains(const std::vector<double>& list, double v) {
  return std::any_of(list.begin(), list.end(), [v](double x) { return !(x < v) && !(x > v); });
}

}  // namespace

// Setting an empty function brings back the user's locale form, since FormatUserDate tests for one
// at each call.
void SetDateFormatter(DateFormatter formatter) { Formatter() = std::move(formatter); }

std::string FormatUserDate(double dayCount) {
  return Formatter() ? Formatter()(dayCount) : LocaleDate(dayCount);
}

// Order and repeats do not count: {1, 2} and {2, 1, 1} are the same numbers. Two empty lists are
// the same too.
bool SameNumbers(const std::vector<double>& a, const std::vector<double>& b) {
  for (double v : a)
    if (!Contains(b, v)) return false;
  for (double v : b)
    if (!Contains(a, v)) return false;
  return true;
}

CValeurScript::CValeurScript(const CValeurScript& other)
    : m_kind(other.m_kind),
      m_form(other.m_form),
      m_number(other.m_number),
      m_text(other.m_text),
      m_date(other.m_date),
      m_dateValid(other.m_dateValid) {
  // The elements are owned through unique_ptr, so each is copied in turn, down through nested
  // sets; the two values then share nothing.
  for (const auto& [key, element] : other.m_elements)
    m_elements.emplace(key, std::make_unique<CValeurScript>(*element));
}

CValeurScript& CValeurScript::operator=(const CValeurScript& other) {
  if (this == &other) return *this;
  CValeurScript copy(other);  // other may be one of this value's elements
  m_kind = copy.m_kind;
  m_form = copy.m_form;
  m_number = copy.m_number;
  m_text = std::move(copy.m_text);
  m_date = copy.m_date;
  m_dateValid = copy.m_dateValid;
  m_elements = std::move(copy.m_elements);
  return *this;
}

CValeurScript CValeurScript::Number(double v) {
  CValeurScript r;
  r.m_kind = kNumber;
  r.m_number = v;
  return r;
}

CValeurScript CValeurScript::Text(std::string v) {
  CValeurScript r;
  r.m_kind = kText;
  r.m_text = std::move(v);
  return r;
}

CValeurScript CValeurScript::Date(double dayCount, bool valid) {
  CValeurScript r;
  r.m_kind = kDate;
  r.SetDate(dayCount, valid);
  return r;
}

CValeurScript CValeurScript::Set(const std::vector<double>& numbers) {
  CValeurScript r;
  r.SetNumbers(numbers);
  return r;
}

CValeurScript& CValeurScript::GetElement(std::int32_t key) {
  // operator[] leaves a null pointer under a new key, so the element must be made before it is
  // returned.
  auto& slot = m_elements[key];
  if (!slot) slot = std::make_unique<CValeurScript>();
  return *slot;
}

void CValeurScript::GetNumbers(std::vector<double>& numbers) const {
  // Appends without clearing the list. A scalar counts as a one-number list, which lets 5 and {5,
  // 7} go through the same set rules.
  if (m_form == kScalar)
    numbers.push_back(m_number);
  else if (m_form == kSet)
    for (const auto& [key, element] : m_elements) numbers.push_back(element->m_number);
}

void CValeurScript::SetNumbers(const std::vector<double>& numbers) {
  m_elements.clear();
  m_kind = kNumber;
  m_form = kSet;
  std::int32_t key = 0;
  // Keys run from 0 in list order, so GetNumbers returns the numbers in the order given here.
  for (double v : numbers) GetElement(key++) = Number(v);
}

std::string CValeurScript::ToString() const {
  if (m_form != kScalar) {
    std::string text = "{";
    // A space follows each element, the last one included: 1 and 2 print as "{1 2 }".
    for (const auto& [key, element] : m_elements) text += element->ToString() + " ";
    return text + "}";
  }
  switch (m_kind) {
    case kNumber: return CStaticTools::FormatDoubleAsEnglish("%g", m_number);
    case kText: return m_text;
    case kDate: return FormatUserDate(m_date);
    default: return {};
  }
}

void CValeurScript::Add(const CValeurScript& other) {
  if (m_kind == kInvalid || other.m_kind == kInvalid) return MakeInvalid();
  // A text on the left absorbs the other operand in its printed form: "a" plus 5 gives "a 5". This
  // comes before the number and date rules, so it applies to sets as well.
  if (m_form == kScalar && m_kind == kText) {
    m_text = ToString() + " " + other.ToString();
    return;
  }
  if (other.m_form == kScalar && other.m_kind == kText) {
    // The joined text is complete before the assignment replaces the value it was read from.
    std::string text = ToString() + " " + other.m_text;
    *this = Text(std::move(text));
    return;
  }
  if (Unusable(other)) return MakeInvalid();
  if (m_form == kScalar && other.m_form == kScalar) {
    // A date moves by whole days: adding 2.7 moves it by 2. With the number on the left, the
    // result becomes a date and keeps the other's validity.
    if (m_kind == kNumber && other.m_kind == kNumber)
      m_number += other.m_number;
    else if (m_kind == kDate && other.m_kind == kNumber)
      m_date += std::trunc(other.m_number);
    else if (m_kind == kNumber && other.m_kind == kDate)
      *this = Date(other.m_date + std::trunc(m_number), other.m_dateValid);
    return;
  }
  if (m_kind != kNumber || other.m_kind != kNumber) return MakeInvalid();
  std::vector<double> mine, theirs;
  GetNumbers(mine);
  other.GetNumbers(theirs);
  // Union: {1, 2} plus {2, 3} gives {1, 2, 3}. The left numbers keep their order and the new ones
  // follow.
  for (double v : theirs)
    if (!Contains(mine, v)) mine.push_back(v);
  SetNumbers(mine);
}

void CValeurScript::Subtract(const CValeurScript& other) {
  if (m_kind == kInvalid || other.m_kind == kInvalid || Unusable(other)) return MakeInvalid();
  // Two dates give a plain number, the days between them: day 10 minus day 7 is 3.
  if (m_form == kScalar && other.m_form == kScalar) {
    if (m_kind == kNumber && other.m_kind == kNumber)
      m_number -= other.m_number;
    else if (m_kind == kDate && other.m_kind == kNumber)
      m_date -= std::trunc(other.m_number);
    else if (m_kind == kDate && other.m_kind == kDate)
      *this = Number(m_date - other.m_date);
    return;
  }
  if (m_kind != kNumber || other.m_kind != kNumber) return MakeInvalid();
  std::vector<double> mine, theirs;
  GetNumbers(mine);
  other.GetNumbers(theirs);
  for (double v : theirs) {
    auto it = std::find_if(mine.begin(), mine.end(), [v](double x) { return !(x < v) && !(x > v); });
    // Each number on the right removes one occurrence at most: {1, 2, 2} minus {2} leaves {1, 2}.
    // A number not found is ignored.
    if (it != mine.end()) mine.erase(it);
  }
  SetNumbers(mine);
}

void CValeurScript::Multiply(const CValeurScript& other) {
  if (m_kind == kNumber && m_form == kScalar && other.m_kind == kNumber && other.m_form == kScalar)
    m_number *= other.m_number;
  else
    MakeInvalid();
}

void CValeurScript::Divide(const CValeurScript& other) {
  // Only two scalar numbers divide; a zero divisor takes the invalid branch, so no infinity is
  // produced here.
  if (m_kind == kNumber && m_form == kScalar && other.m_kind == kNumber && other.m_form == kScalar &&
      other.m_number != 0)
    m_number /= other.m_number;
  else
    MakeInvalid();
}

// -1, 0 or 1 for scalars; `comparable` false when the rules say false.
int CValeurScript::Compare(const CValeurScript& other, bool& comparable) const {
  // Different kinds are not comparable, so a number against a text is false in all three
  // comparisons. For sets the returned order has no meaning: callers use only the flag and then
  // compare the number lists.
  comparable = false;
  if (m_kind == kInvalid || other.m_kind == kInvalid || Unusable(other) || m_kind != other.m_kind) return 0;
  comparable = true;
  if (m_kind == kText) {
    int c = m_text.compare(other.m_text);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  double a = m_kind == kDate ? m_date : m_number;
  double b = m_kind == kDate ? other.m_date : other.m_number;
  return a < b ? -1 : a > b ? 1 : 0;
}

bool CValeurScript::IsEqual(const CValeurScript& other) const {
  bool comparable = false;
  int c = Compare(other, comparable);
  if (!comparable) return false;
  if (m_form == kSet || other.m_form == kSet) {
    if (m_kind != kNumber) return false;
    std::vector<double> a, b;
    GetNumbers(a);
    other.GetNumbers(b);
    return SameNumbers(a, b);
  }
  // Two dates on the same day still differ when only one is marked valid.
  if (m_kind == kDate && m_dateValid != other.m_dateValid) return false;
  return c == 0;
}

bool CValeurScript::IsLess(const CValeurScript& other) const {
  bool comparable = false;
  int c = Compare(other, comparable);
  if (!comparable) return false;
  if (m_form == kSet || other.m_form == kSet) {
    if (m_kind != kNumber) return false;
    std::vector<double> a, b;
    GetNumbers(a);
    other.GetNumbers(b);
    // With a set, "less" means contained in: {1, 2} is less than {1, 2, 3}, and 2 is less than {1,
    // 2}. Equal sets pass as well, and so does an empty left set.
    return std::all_of(a.begin(), a.end(), [&b](double v) { return Contains(b, v); });
  }
  return c < 0;
}

bool CValeurScript::IsLessOrEqual(const CValeurScript& other) const {
  bool comparable = false;
  int c = Compare(other, comparable);
  if (!comparable) return false;
  // Containment already accepts equal sets, so the same test serves here.
  if (m_form == kSet || other.m_form == kSet) return IsLess(other);
  return c <= 0;
}

}  // namespace zizuzoz
