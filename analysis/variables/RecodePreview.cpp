/*
 * Works out what a regrouping would give before it is stored. PrepareRecodeData comes first: the
 * two previews count its output per class, and PercentileBounds and DistinctValues rely on its
 * sorted order. Dates travel as doubles, whole days with the time of day in the fraction, and
 * ParseRecodeValue and RecodeValueText convert between that form and the user's text.
 */
#include "analysis/variables/RecodePreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/ValeurScript.h"
#include "analysis/variables/Recodages.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

namespace {
bool IsMissing(double v) {
  return std::fabs(v - kRecodeNoAnswer) < 1e-6 || std::fabs(v - kRecodeNotAsked) < 1e-6 || !std::isfinite(v);
}

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// "hh:mm[:ss]" as a fraction of a day.
bool ParseTime(const std::string& text, double& value) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The %c catches a character after the seconds, which makes n 4 and the text refused; 06:30
  // gives n 2 and 23400 / 86400 = 0.2708.
  const int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
  if (n < 2 || n > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  value = (h * 3600 + m * 60 + s) / 86400.0;
  return true;
}
}  // namespace

std::vector<double> PrepareRecodeData(std::vector<double> values, int dateType) {
  // Missing codes go before the cut: floor would turn -999999.99 into -1000000, which IsMissing no
  // longer matches.
  values.erase(std::remove_if(values.begin(), values.end(), IsMissing), values.end());
  for (double& v : values) {
    if (dateType == 1)
      v = std::floor(v);
    else if (dateType == 2)
      v = v - std::floor(v);
  }
  // Sorting follows the cut, since keeping only the time of day changes the order.
  std::sort(values.begin(), values.end());
  return values;
}

std::vector<SPreviewLine> DiscretePreview(const CRecodageDiscrete& recode, const std::vector<double>& sorted) {
  std::vector<SPreviewLine> lines;
  for (double v : recode.m_values) {
    std::string text = Format("%.9g", v) + " " + recode.m_unit;
    lines.push_back({text, 0});
  }
  for (double x : sorted) {
    const int at = recode.Classify(x);
    if (at >= 0 && at < static_cast<int>(lines.size())) ++lines[static_cast<std::size_t>(at)].count;
  }
  return lines;
}

std::vector<SPreviewLine> IntervalPreview(const CRecodageIntervalle& recode, const std::vector<double>& sorted) {
  std::vector<SPreviewLine> lines;
  if (recode.m_bounds.empty()) return lines;
  CQuestionAna scratch(recode.m_etude);
  // Fills the temporary question, whose response i then supplies the caption of class i.
  recode.PrepareDerived(scratch, 0);
  const int classes = recode.GetClassCount();
  for (int i = 0; i < classes && i < scratch.GetNbreModalite(); ++i)
    lines.push_back({scratch.ResponseAt(i).GetCaption(), 0});
  for (double x : sorted) {
    const int at = recode.Classify(x);
    if (at >= 0 && at < static_cast<int>(lines.size())) ++lines[static_cast<std::size_t>(at)].count;
  }
  return lines;
}

// Value j becomes boundary m once j reaches m * n / k. With 10 values and k = 4 the steps are 2.5,
// 5 and 7.5, giving sorted[3], sorted[5] and sorted[8]. Repeated data can give equal boundaries,
// which CheckRecodeValues refuses.
std::vector<double> PercentileBounds(const std::vector<double>& sorted, int k) {
  std::vector<double> bounds;
  if (k < 2) return bounds;
  const double n = static_cast<double>(sorted.size());
  int m = 1;
  for (std::size_t j = 0; j < sorted.size() && m < k; ++j) {
    if (static_cast<double>(j) >= n / k * m) {
      bounds.push_back(sorted[j]);
      ++m;
    }
  }
  return bounds;
}

std::vector<double> DistinctValues(const std::vector<double>& sorted) {
  std::vector<double> values;
  // Starting from the no-answer code also drops that code when it heads the data.
  double previous = kRecodeNoAnswer;
  for (double v : sorted)
    if (v != previous) {
      values.push_back(v);
      previous = v;
    }
  return values;
}

unsigned CheckRecodeValues(const std::vector<double>& values) {
  if (values.empty()) return 63231;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (IsMissing(sorted[i])) return 63232;
    if (i > 0 && sorted[i] == sorted[i - 1]) return 63232;
  }
  return 0;
}

bool ParseRecodeValue(const std::string& text, int dateType, double& value) {
  if (text.empty()) return false;
  // A plain number is taken first, even with a date type; only other text is read as a date or
  // time.
  if (CStaticTools::EstDouble(text, value, false) && std::isfinite(value)) return true;
  if (dateType < 0) return false;
  if (dateType == 2) return ParseTime(text, value);
  double day = 0;
  if (!nuvdate::ParseDateText(text, 0, day)) return false;
  if (dateType == 1) day = std::floor(day);
  value = day;
  return true;
}

std::string RecodeValueText(double value, int dateType, bool discrete) {
  if (discrete) return Format("%.9g", value);
  if (dateType < 0) return Format("%g", value);
  const double day = std::floor(value);
  long seconds = std::lround((value - day) * 86400.0);
  // Rounding can reach a full day: 0.999999 gives 86400 seconds, shown as 23:59:59 instead of
  // 24:00:00.
  if (seconds >= 86400) seconds = 86399;
  char time[32];
  std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  if (dateType == 1) return FormatUserDate(day);
  if (dateType == 2) return time;
  return FormatUserDate(day) + " " + time;
}

}  // namespace zizuzoz
