// What the value and interval regroup dialogs show before anything is
// stored: the source values as the classes see them, the classes with the
// number of interviews in each, the boundaries of k percentile classes and
// the checks of the list of values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zizuzoz {

class CRecodage;
class CRecodageDiscrete;
class CRecodageIntervalle;

inline constexpr double kRecodeNoAnswer = -999999.99, kRecodeNotAsked = -888888.88;

// The answered values, sorted; a date type of 1 keeps the day, 2 the time of day.
std::vector<double> PrepareRecodeData(std::vector<double> values, int dateType);

struct SPreviewLine {
  std::string text;
  long count = 0;
};
// One line per listed value: "%.9g unit" and the values that go to it.
std::vector<SPreviewLine> DiscretePreview(const CRecodageDiscrete& recode, const std::vector<double>& sorted);
// One line per class, captioned as the recoded question's responses will be.
std::vector<SPreviewLine> IntervalPreview(const CRecodageIntervalle& recode, const std::vector<double>& sorted);

// The k - 1 boundaries of k classes of about equal counts.
std::vector<double> PercentileBounds(const std::vector<double>& sorted, int k);
// Every distinct value of the sorted data.
std::vector<double> DistinctValues(const std::vector<double>& sorted);

// 0 when the list of values or boundaries may be stored, else the message:
// 63231 empty, 63232 two equal values or the missing-value code.
unsigned CheckRecodeValues(const std::vector<double>& values);

// A boundary typed in the list: a number, or with a date type a date, a
// time or both as the user writes them; false leaves the value as it was.
bool ParseRecodeValue(const std::string& text, int dateType, double& value);
// How the list shows a value: "%.9g" for discrete values, "%g" or the date
// text for boundaries.
std::string RecodeValueText(double value, int dateType, bool discrete);

}  // namespace zizuzoz
