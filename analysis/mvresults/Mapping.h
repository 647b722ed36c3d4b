// CMapping: one factorial map, the plane of two axes of an analysis with
// its line and column points: the plane's bounds and graduation steps, the
// column points' scale, and each point's colour and symbol size after the
// colouring and sizing settings of its set (0 lines, 1 columns).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/study/MappingExtent.h"
#include "analysis/tables/Presentations.h"

namespace zizuzoz {

class CQuestionAna;
class CSourceAnalyse;

// Kinds of a colouring or sizing: none, coordinates, quality, contribution, a question.
enum EMappingValueKind : std::int32_t { kMapNone, kMapCoordinates, kMapQuality, kMapContribution, kMapQuestion };

inline constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16);
}

struct CMappingColouring {
  std::int32_t m_kind = kMapNone;
  std::int32_t m_axis = 1;  // 1-based
  const CQuestionAna* m_question = nullptr;  // not owned
  std::uint32_t m_lowColour = Rgb(0, 0, 255);
  std::uint32_t m_averageColour = Rgb(127, 127, 127);
  std::uint32_t m_highColour = Rgb(255, 0, 0);
};

struct CMappingSizing {
  std::int32_t m_kind = kMapNone;
  std::int32_t m_axis = 1;
  const CQuestionAna* m_question = nullptr;  // not owned
  std::int32_t m_lowSize = 2;
  std::int32_t m_highSize = 15;
};

struct SMapBounds {
  CMappingExtent bounds;
  double stepX = 1, stepY = 1, scaleX = 1, scaleY = 1;
};

class CMapping {
 public:
  CMapping() = default;
  CMapping(int axisCount, int xAxis, int yAxis, CSourceAnalyse* source)
      : m_axisCount(axisCount), m_xAxis(xAxis), m_yAxis(yAxis), m_source(source) {}

  int GetPointCount(int set) const { return set == 0 ? m_lineCount : set == 1 ? m_columnCount : 0; }
  void GetPoint(int set, int index, double& x, double& y) const;
  std::string GetPointLabel(int set, int index) const;
  bool CanBrushByQuestion() const;
  SMapBounds ComputeBounds() const;
  std::vector<std::uint32_t> ComputeColours(int set) const;
  std::vector<std::int32_t> ComputeSizes(int set) const;
  const CPresentationMappingLigne& PointStyle(int set) const {
    return set == 1 ? m_presentation.m_columnPoints : m_presentation.m_linePoints;
  }

  std::string m_title;
  int m_axisCount = 0, m_xAxis = 0, m_yAxis = 0;
  const double* m_lineCoordinates = nullptr;    // not owned
  const double* m_columnCoordinates = nullptr;  // not owned
  int m_lineCount = 0, m_columnCount = 0;
  std::int16_t m_centred = 0;
  CSourceAnalyse* m_source = nullptr;  // not owned
  const void* m_owner = nullptr;
  CPresentationMapping m_presentation;
  CMappingColouring m_colouring[2];
  CMappingSizing m_sizing[2];
};

// One channel blend of two colour references, t in [0, 1].
std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, double t);
// Graduations an axis carries at most; RoundAxis gives at least four.
inline constexpr double kMostGraduations = 10;
// The graduation step of one axis and its bounds rounded to one step beyond the points.
void RoundAxis(double& minimum, double& maximum, double& step);

}  // namespace zizuzoz
