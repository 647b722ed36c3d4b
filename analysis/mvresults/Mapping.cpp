/*
 * Works out the bounds of a factorial map and the colour and size of its points. ComputeBounds
 * collects the coordinates, makes them symmetric on a centred map and has RoundAxis widen them to
 * round steps. ComputeColours and ComputeSizes start from the point style, ask Select for the
 * values to grade, then grade numbers by mean and deviation and closed questions by response
 * index. Whatever has no value to grade keeps its style.
 */
#include "analysis/mvresults/Mapping.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/Types.h"

namespace zizuzoz {

namespace {

// The values a colouring or sizing grades: continuous (numbers) or discrete
// (response indexes among n).
struct SGraded {
  std::vector<double> values;
  bool discrete = false;
  // Set for discrete values only: the number of responses that share the scale.
  double n = 0;
};

// Only the last response is examined, so a no-answer code elsewhere is not noticed.
bool LastIsNoAnswer(const CQuestionAna& q) {
  const int n = q.GetNbreModalite();
  return n > 0 && q.GetModalite(n - 1).GetCode() == nuv::kCodeEmpty;
}

// Gives nothing when there is no source, kind, question or result to grade by, and callers then
// keep the point style. The axis is 1-based here and 0-based for the source.
std::optional<SGraded> Select(const CSourceAnalyse* source, int set, std::int32_t kind, std::int32_t axis,
                              const CQuestionAna* question, bool forColours) {
  if (!source) return std::nullopt;
  auto* s = const_cast<CSourceAnalyse*>(source);
  CSourceAnalyse::Values values;
  SGraded graded;
  switch (kind) {
    case kMapCoordinates: values = s->GetCoordinates(set, axis - 1); break;
    case kMapQuality: values = s->GetQualities(set, axis - 1); break;
    case kMapContribution: values = s->GetContributions(set, axis - 1); break;
    case kMapQuestion:
      if (!question) return std::nullopt;
      if (question->EstNumeriqueLibre()) {
        values = s->GetNumericValues(*question);
      } else if (question->IsClosed()) {
        values = s->GetClosedValues(*question);
        graded.discrete = true;
        // Of six responses with no answer last, five are graded; colours drop one more when the
        // question can be recoded, leaving four.
        graded.n = question->GetNbreModalite() - (LastIsNoAnswer(*question) ? 1 : 0) -
                   (forColours && question->CanBeRecoded() ? 1 : 0);
      }
      break;
    default: return std::nullopt;
  }
  // Also reached by a question that is neither numeric nor closed, for which nothing was fetched.
  if (!values) return std::nullopt;
  graded.values = std::move(*values);
  return graded;
}

struct SMoments {
  double mean = 0, deviation = 0;
};

SMoments Moments(const std::vector<double>& values) {
  double count = 0, sum = 0, squares = 0;
  // Points without a value must be left out, or the marker itself would distort the mean and
  // deviation.
  for (double v : values)
    if (v != kNoPointValue) {
      count += 1;
      sum += v;
      squares += v * v;
    }
  SMoments m;
  if (count == 0) return m;
  m.mean = sum / count;
  // The variance is the mean square less the squared mean: 1 and 3 give 5 - 4 = 1. Rounding can
  // bring it just below zero, where the square root would yield NaN, hence the floor.
  m.deviation = std::sqrt(std::max(0.0, squares / count - m.mean * m.mean));
  return m;
}

std::uint32_t Channel(std::uint32_t c, int shift) { return (c >> shift) & 0xFF; }

}  // namespace

// Blends each of the three low bytes separately: 200 towards 0 at t = 0.25 gives 150. t must stay
// within 0 and 1, since the mask would wrap a channel that leaves 0 to 255.
std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const double ca = Channel(a, shift), cb = Channel(b, shift);
    const auto v = static_cast<std::int64_t>(std::trunc(ca + (cb - ca) * t));
    out |= (static_cast<std::uint32_t>(v) & 0xFF) << shift;
  }
  return out;
}

// The step is 1, 2 or 5 times a power of ten: the smallest that leaves at
// most ten graduations between the rounded bounds, which leaves at least
// four since each candidate is at most 2.5 times the one before.
void RoundAxis(double& minimum, double& maximum, double& step) {
  const double extent = std::max(std::fabs(minimum), std::fabs(maximum));
  // With all points at the origin, or an infinite coordinate, no logarithm can give a step, so the
  // axis becomes -1 to 1.
  if (!(extent > 0) || !std::isfinite(extent)) {
    step = 1;
    minimum = -1;
    maximum = 1;
    return;
  }
  const double low = minimum, high = maximum;
  // Starts two powers of ten below the extent's own, then coarsens until the count fits.
  for (int e = static_cast<int>(std::floor(std::log10(extent))) - 2;; ++e) {
    for (double mantissa : {1.0, 2.0, 5.0}) {
      // Dividing by an exact power of ten keeps 0.01 and 0.02 as written.
      step = e >= 0 ? mantissa * std::pow(10.0, e) : mantissa / std::pow(10.0, -e);
      // One step is added beyond each end so that points stay off the edge. For -1.3 to 2.7, a
      // step of 0.2 leaves 19 graduations, too many; 0.5 gives first -3 and last 6, so 7
      // graduations and bounds of -1.5 and 3.
      const double first = std::trunc(low / step) - 1, last = std::trunc(high / step) + 1;
      // Multiples strictly inside, less the origin.
      if (last - first - 2 <= kMostGraduations || e > 330) {
        minimum = step * first;
        maximum = step * last;
        return;
      }
    }
  }
}

void CMapping::GetPoint(int set, int index, double& x, double& y) const {
  const double* c = set == 0 ? m_lineCoordinates : set == 1 ? m_columnCoordinates : nullptr;
  // x and y are left as they were when the set has no coordinates, so callers set them beforehand.
  if (!c) return;
  // Each point owns a row of m_axisCount values, from which the two shown axes are picked; the
  // index is not checked.
  const std::size_t row = static_cast<std::size_t>(index) * static_cast<std::size_t>(m_axisCount);
  x = c[row + static_cast<std::size_t>(m_xAxis)];
  y = c[row + static_cast<std::size_t>(m_yAxis)];
}

std::string CMapping::GetPointLabel(int set, int index) const {
  if (!m_source) return {};
  return set == 1 ? m_source->GetColumnCaption(index) : m_source->GetLineCaption(index);
}

bool CMapping::CanBrushByQuestion() const { return m_source && m_source->HasInterviewLines(); }

SMapBounds CMapping::ComputeBounds() const {
  SMapBounds out;
  CMappingExtent& b = out.bounds;
  // On a centred map only the line points set the bounds; column points are scaled to fit them
  // instead.
  for (int set = 0; set < (m_centred ? 1 : 2); ++set)
    for (int i = 0; i < GetPointCount(set); ++i) {
      double x = 0, y = 0;
      GetPoint(set, i, x, y);
      b.Include(x, y);
    }
  // The larger side is mirrored so that the origin falls in the middle: -1 to 3 becomes -3 to 3.
  if (m_centred) {
    if (std::fabs(b.m_maxX) > std::fabs(b.m_minX)) b.m_minX = -b.m_maxX;
    else b.m_maxX = -b.m_minX;
    if (std::fabs(b.m_maxY) > std::fabs(b.m_minY)) b.m_minY = -b.m_maxY;
    else b.m_maxY = -b.m_minY;
  }
  RoundAxis(b.m_minX, b.m_maxX, out.stepX);
  RoundAxis(b.m_minY, b.m_maxY, out.stepY);
  // Must follow the rounding, as it uses the rounded maximum: with 3, a column coordinate of 1 is
  // drawn at 2.4, or 80 percent of the half axis.
  if (m_centred) {
    out.scaleX = 0.8 * b.m_maxX;
    out.scaleY = 0.8 * b.m_maxY;
  }
  return out;
}

std::vector<std::uint32_t> CMapping::ComputeColours(int set) const {
  const int count = GetPointCount(set);
  std::vector<std::uint32_t> colours(static_cast<std::size_t>(count), PointStyle(set).m_symbolColour);
  // Only sets 0 and 1 have a colouring entry to read.
  if (set != 0 && set != 1) return colours;
  const CMappingColouring& c = m_colouring[set];
  const std::optional<SGraded> graded = Select(m_source, set, c.m_kind, c.m_axis, c.m_question, true);
  if (!graded) return colours;
  const std::vector<double>& v = graded->values;
  // The source may return fewer values than there are points; the rest keep their style.
  const int points = std::min(count, static_cast<int>(v.size()));
  if (!graded->discrete) {
    const SMoments m = Moments(v);
    // The scale runs two deviations either side of the mean. With mean 10 and deviation 2, h is 4:
    // 8 is halfway from low to average, 12 halfway from average to high, and 15 fully high.
    const double h = 2 * m.deviation;
    for (int i = 0; i < points; ++i) {
      const double x = v[static_cast<std::size_t>(i)];
      if (x == kNoPointValue) continue;
      std::uint32_t& out = colours[static_cast<std::size_t>(i)];
      // Values all alike: nothing to grade, every point at the average.
      if (!(h > 0)) out = c.m_averageColour;
      else if (x >= m.mean && x <= m.mean + h) out = BlendColour(c.m_averageColour, c.m_highColour, (x - m.mean) / h);
      else if (x > m.mean + h) out = c.m_highColour;
      else if (x >= m.mean - h) out = BlendColour(c.m_lowColour, c.m_averageColour, (x - m.mean + h) / h);
      else out = c.m_lowColour;
    }
    return colours;
  }
  // f is the middle index and g half the count. For n = 5 they are 2 and 2.5: indexes 0 and 1
  // blend from low at 0 and 0.4, 2 is average, and 3 and 4 blend towards high at 0.6 and 1.
  const double n = graded->n, f = (n + 1) / 2 - 1, g = n / 2;
  for (int i = 0; i < points; ++i) {
    const double d = v[static_cast<std::size_t>(i)];
    // An interview without an answer is not graded: it keeps the point style.
    if (d < 0) continue;
    std::uint32_t& out = colours[static_cast<std::size_t>(i)];
    // Responses left out of n have indexes from n upwards and take the average colour.
    if (d >= n || d == f || !(g > 0)) out = c.m_averageColour;
    else if (d < f) out = BlendColour(c.m_lowColour, c.m_averageColour, d / g);
    else out = BlendColour(c.m_averageColour, c.m_highColour, (d - g + 1) / g);
  }
  return colours;
}

std::vector<std::int32_t> CMapping::ComputeSizes(int set) const {
  const int count = GetPointCount(set);
  std::vector<std::int32_t> sizes(static_cast<std::size_t>(count), PointStyle(set).m_symbolSize);
  if (set != 0 && set != 1) return sizes;
  const CMappingSizing& s = m_sizing[set];
  const std::optional<SGraded> graded = Select(m_source, set, s.m_kind, s.m_axis, s.m_question, false);
  if (!graded) return sizes;
  const std::vector<double>& v = graded->values;
  const int points = std::min(count, static_cast<int>(v.size()));
  const double a = s.m_lowSize, b = s.m_highSize;
  // Used when there is no spread to grade: equal numbers, or a single response.
  const auto middle = static_cast<std::int32_t>(std::trunc((a + b) / 2));
  if (!graded->discrete) {
    // Sizes run linearly over four deviations. With sizes 4 to 12, mean 10 and deviation 2, a
    // value of 12 gives 4 + 8 / 8 * 6 = 10; values outside 6 to 14 take the end sizes.
    const SMoments m = Moments(v);
    for (int i = 0; i < points; ++i) {
      const double x = v[static_cast<std::size_t>(i)];
      if (x == kNoPointValue) continue;
      std::int32_t& out = sizes[static_cast<std::size_t>(i)];
      if (!(m.deviation > 0)) out = middle;
      else if (x < m.mean - 2 * m.deviation) out = static_cast<std::int32_t>(a);
      else if (x > m.mean + 2 * m.deviation) out = static_cast<std::int32_t>(b);
      else out = static_cast<std::int32_t>(std::trunc(a + (b - a) / (4 * m.deviation) * (x - m.mean + 2 * m.deviation)));
    }
    return sizes;
  }
  const double n = graded->n;
  for (int i = 0; i < points; ++i) {
    const double d = v[static_cast<std::size_t>(i)];
    if (d < 0) continue;
    // Sizes are evenly spaced by index: from 4 to 12 with n = 5, index 0 gives 4, 1 gives 6 and 4
    // gives 12. A single response would divide by zero, so it takes the middle size.
    sizes[static_cast<std::size_t>(i)] =
        n > 1 ? static_cast<std::int32_t>(std::trunc(a + (b - a) / (n - 1) * d)) : middle;
  }
  return sizes;
}

}  // namespace zizuzoz
