// CSourceAnalyse: what a multivariate result table or factorial map asks of
// the analysis that computed it: captions, per-axis values of its two
// series (0 lines, 1 columns), and per-interview answers. Every operation
// has a default (empty caption, no values); a view overrides what it has.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/study/Ligne.h"

namespace zizuzoz {

class CQuestionAna;

// Marks a point without such a value.
inline constexpr double kNoPointValue = -999999.99;

class CSourceAnalyse {
 public:
  using Values = std::optional<std::vector<double>>;
  virtual ~CSourceAnalyse() = default;

  // One line kept by the source, its caption overwritten by each call.
  virtual CLigne* GetHeader(std::int16_t kind, int level, int index) {
    (void)kind, (void)level, (void)index;
    return &m_header;
  }
  virtual std::string GetLineCaption(int index) { (void)index; return {}; }
  virtual std::string GetColumnCaption(int index) { (void)index; return {}; }
  virtual bool HasInterviewLines() { return false; }
  virtual Values GetCoordinates(int series, int axis) { (void)series, (void)axis; return std::nullopt; }
  virtual Values GetQualities(int series, int axis) { (void)series, (void)axis; return std::nullopt; }
  virtual Values GetContributions(int series, int axis) { (void)series, (void)axis; return std::nullopt; }
  // Per line point: the 0-based response of the interview, -5 for none or the no-answer response.
  virtual Values GetClosedValues(const CQuestionAna& question) { (void)question; return std::nullopt; }
  // Per line point: the interview's value, -999999.99 for none.
  virtual Values GetNumericValues(const CQuestionAna& question) { (void)question; return std::nullopt; }

 protected:
  CLigne m_header;
};

}  // namespace zizuzoz
