// The factorial map's bounds, steps and column scale, and the colours and
// sizes of its points, as tables of cases over a source of fixed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/mvresults/Mapping.h"
#include "analysis/mvresults/SourceAnalyse.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/ModaliteAna.h"
#include "platform/random/RandomSequence.h"

using namespace zizuzoz;

namespace {

// Feeds a map with hand-set values and compares its results with formulas worked out again inside
// the tests. CFixedSource stands between the tests and CMapping: a test fills its public tables,
// MapOf ties it to point coordinates, and ComputeColours or ComputeSizes then asks it for values.
// Bounds need no source, so those tests pass none or call RoundAxis directly. The by-question test
// loads a real survey, but only for the question's structure; the graded values still come from
// the fixed source.
class CFixedSource : public CSourceAnalyse {
 public:
  Values GetCoordinates(int series, int axis) override { return Pick(coordinates, series, axis); }
  Values GetQualities(int series, int axis) override { return Pick(qualities, series, axis); }
  Values GetContributions(int series, int axis) override { return Pick(contributions, series, axis); }
  Values GetClosedValues(const CQuestionAna&) override { return closed; }
  Values GetNumericValues(const CQuestionAna&) override { return numeric; }
  bool HasInterviewLines() override { return true; }
  // Per series, per axis; an empty series has no such values.
  std::vector<std::vector<double>> coordinates[2], qualities[2], contributions[2];
  Values closed, numeric;

 private:
  // An axis that was not filled gives nullopt, the same answer as a series or axis out of range,
  // so a test expresses "no such values" by leaving a table empty. The table argument is the
  // two-element member array, indexed by series.
  static Values Pick(const std::vector<std::vector<double>>* table, int series, int axis) {
    if (series < 0 || series > 1 || axis < 0 || axis >= static_cast<int>(table[series].size())) return std::nullopt;
    return table[series][static_cast<std::size_t>(axis)];
  }
};

// Points (x, y) of two axes, row-major.
CMapping MapOf(const std::vector<double>& lines, const std::vector<double>& columns, std::int16_t centred,
               CSourceAnalyse* source = nullptr) {
  // The map keeps pointers into both vectors rather than copies, so the caller's vectors must
  // outlive it. An empty list gives a count of 0. Each point takes two doubles, hence the division
  // by 2.
  CMapping map(2, 0, 1, source);
  map.m_lineCoordinates = lines.data();
  map.m_lineCount = static_cast<int>(lines.size() / 2);
  map.m_columnCoordinates = columns.data();
  map.m_columnCount = static_cast<int>(columns.size() / 2);
  map.m_centred = centred;
  return map;
}

}  // namespace

// Any spread of points: a step of 1, 2 or 5 times a power of ten and four
// to ten graduations strictly between the bounds, the origin left out.
TEST(MappingBounds, EveryAxisGetsFourToTenGraduations) {
  CRandomSequence random(61);
  for (int i = 0; i < 5000; ++i) {
    const double scale = std::pow(10.0, random.NextBelow(16) - 8.0);
    // Each bound is pressed to 0 about one time in three, so axes with points on one side of the
    // origin are covered too. When both are 0 the draw is skipped: that axis becomes -1 to 1 by 1,
    // which has too few graduations for the rule tested here.
    double low = -random.NextUnit() * scale * (random.NextBelow(3) == 0 ? 0 : 1);
    double high = random.NextUnit() * scale * (random.NextBelow(3) == 0 ? 0 : 1);
    if (low == 0 && high == 0) continue;
    // RoundAxis overwrites low and high, so the drawn values are kept to check that rounding only
    // widens the range.
    const double a = low, b = high;
    double step = 0;
    RoundAxis(low, high, step);
    SCOPED_TRACE(std::to_string(a) + " .. " + std::to_string(b));
    // The 1e-9 keeps an exact power of ten in its own decade: if log10(0.001) came out a hair
    // under -3, floor would give -4 and the mantissa would read 10 instead of 1.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
        << step;
    EXPECT_LE(low, a);
    EXPECT_GE(high, b);
    // The number of intervals less one is the number of inner graduations, and one more goes for
    // the origin. From -0.6 to 0.6 by 0.1 there are 12 intervals, so 10 graduations, the upper
    // limit. Rounding absorbs the error of the division.
    const double inside = std::round((high - low) / step) - 2;
    EXPECT_GE(inside, 4);
    EXPECT_LE(inside, 10);
  }
}

TEST(MappingBounds, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<double> lines, columns;
    std::int16_t centred;
    // The expected scale is 1 on a free plane and 0.8 of the half-range on a centred one: a
    // half-range of 4 gives 3.2, one of 1 gives 0.8, whatever the size of the column coordinates.
    double minX, maxX, stepX, minY, maxY, stepY, scaleX, scaleY;
  };
  // A free axis takes in lines, columns and the origin: with a line at (1, 1) and a column at
  // (-30, 7), y runs from -1 to 8 although no point is below 1. A centred axis is symmetric about
  // 0, sized by the farthest line point.
  const Case cases[] = {
      {"all at the origin", {0, 0, 0, 0}, {0, 0}, 0, -1, 1, 1, -1, 1, 1, 1, 1},
      // Steps of 10 leave six graduations inside -10 to 70.
      {"free, x from 0 to 60", {0, 0, 60, 0}, {30, 0}, 0, -10, 70, 10, -1, 1, 1, 1, 1},
      // The columns do not widen a centred plane; they are scaled to 80 % of it.
      {"centred, x from -2 to 3", {-2, 0, 3, 0}, {50, 40}, 1, -4, 4, 1, -1, 1, 1, 3.2, 0.8},
      {"free, columns widen", {1, 1}, {-30, 7}, 0, -35, 5, 5, -1, 8, 1, 1, 1},
      {"centred, small", {0.5, 0}, {}, 1, -0.6, 0.6, 0.1, -1, 1, 1, 0.8 * 0.6, 0.8},
      // A correspondence map's scale: hundredths, not ten-thousandths.
      {"free, near 0.05", {-0.047, -0.021, 0.043, 0.028}, {}, 0, -0.05, 0.05, 0.01, -0.025, 0.03, 0.005, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CMapping map = MapOf(c.lines, c.columns, c.centred);
    const SMapBounds b = map.ComputeBounds();
    EXPECT_NEAR(b.bounds.m_minX, c.minX, 1e-12);
    EXPECT_NEAR(b.bounds.m_maxX, c.maxX, 1e-12);
    EXPECT_NEAR(b.stepX, c.stepX, 1e-15);
    EXPECT_NEAR(b.bounds.m_minY, c.minY, 1e-12);
    EXPECT_NEAR(b.bounds.m_maxY, c.maxY, 1e-12);
    EXPECT_DOUBLE_EQ(b.stepY, c.stepY);
    EXPECT_NEAR(b.scaleX, c.scaleX, 1e-12);
    EXPECT_DOUBLE_EQ(b.scaleY, c.scaleY);
  }
}

TEST(MappingColours, ContinuousGradesAndTheirEdges) {
  CFixedSource source;
  // Mean 0, population deviation 1 over the valued points: h = 2.
  const std::vector<double> values = {-1, 1, -1, 1, kNoPointValue, 3, -3, 0.5};
  // Positions stay at the origin because grading reads the source, not the drawn coordinates; this
  // vector only gives the map its eight lines.
  std::vector<double> coordinates(values.size() * 2, 0.0);
  source.coordinates[0] = {values};
  CMapping map = MapOf(coordinates, {}, 0, &source);
  map.m_presentation.m_linePoints.m_symbolColour = 0x123456;
  map.m_colouring[0].m_kind = kMapCoordinates;
  const std::vector<std::uint32_t> got = map.ComputeColours(0);
  ASSERT_EQ(got.size(), values.size());
  // Mean and deviation of the valued points.
  double n = 0, s = 0, ss = 0;
  for (double v : values)
    if (v != kNoPointValue) n += 1, s += v, ss += v * v;
  // The seven valued points sum to 0.5, so m is about 0.07 and h, twice the deviation, about 3.56.
  // The value 3 therefore blends about 0.82 of the way from average to high, and -3 about 0.14 of
  // the way from low to average.
  const double m = s / n, h = 2 * std::sqrt(ss / n - m * m);
  const CMappingColouring& c = map.m_colouring[0];
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    std::uint32_t want;
    if (v == kNoPointValue) want = 0x123456;
    else if (v > m + h) want = c.m_highColour;
    else if (v >= m) want = BlendColour(c.m_averageColour, c.m_highColour, (v - m) / h);
    else if (v >= m - h) want = BlendColour(c.m_lowColour, c.m_averageColour, (v - m + h) / h);
    else want = c.m_lowColour;
    EXPECT_EQ(got[i], want) << i;
  }
  // A blend truncates each channel: half way from blue to grey.
  EXPECT_EQ(BlendColour(Rgb(0, 0, 255), Rgb(127, 127, 127), 0.5), Rgb(63, 63, 191));

  // All values alike: the average colour everywhere graded.
  source.coordinates[0] = {std::vector<double>(values.size(), 2.5)};
  // With deviation 0 the blend fraction would divide by zero, so this case needs a rule of its
  // own. The second call also shows that replaced source values are picked up.
  for (std::uint32_t colour : map.ComputeColours(0)) EXPECT_EQ(colour, c.m_averageColour);
  // The columns of a principal component map have no qualities: the style stays.
  map.m_colouring[1].m_kind = kMapQuality;
  // The source's qualities for series 1 were never filled, so Pick answers nullopt for them. The
  // columns are attached by hand because the map was built without any.
  std::vector<double> columns = {0.5, 0.5, -0.5, 0.1};
  map.m_columnCoordinates = columns.data();
  map.m_columnCount = 2;
  map.m_presentation.m_columnPoints.m_symbolColour = 0x7F;
  for (std::uint32_t colour : map.ComputeColours(1)) EXPECT_EQ(colour, 0x7Fu);
}

class MappingByQuestion : public test::StudyTest {};

TEST_F(MappingByQuestion, DiscreteColoursAndSizes) {
  // A closed question of four responses.
  const std::string path = m_dir.File("survey.qes");
  std::vector<test::SMvAnswer> answers;
  test::WriteMvSurvey(path, 2, 5, 0, answers);
  // A failed ASSERT inside the helper returns from the helper only, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  test::CMvEtude study;
  study.m_databasePath = path;
  ASSERT_TRUE(study.Load()) << study.m_errorText;
  const CQuestionAna* b = study.Find(test::kQuestionB);
  ASSERT_TRUE(b);
  int n = b->GetNbreModalite();
  // A last response with code -2 counts neither for the sizes nor for the colours; a question that
  // can be recoded gives up one more colour but keeps its size steps.
  if (n > 0 && b->GetModalite(n - 1).GetCode() == -2) --n;
  const int nColours = n - (b->CanBeRecoded() ? 1 : 0);

  CFixedSource source;
  // Positions 0 to 3 are B's responses, 4 and 9 lie past the last one, and the negatives stand for
  // no answer.
  const std::vector<double> values = {0, 1, 2, 3, 4, 9, -5, -1};
  source.closed = values;
  std::vector<double> coordinates(values.size() * 2, 0.0);
  CMapping map = MapOf(coordinates, {}, 0, &source);
  map.m_presentation.m_linePoints.m_symbolColour = 0x010203;
  map.m_presentation.m_linePoints.m_symbolSize = 6;
  map.m_colouring[0].m_kind = kMapQuestion;
  map.m_colouring[0].m_question = b;
  map.m_sizing[0].m_kind = kMapQuestion;
  map.m_sizing[0].m_question = b;
  const CMappingColouring& c = map.m_colouring[0];
  const std::vector<std::uint32_t> colours = map.ComputeColours(0);
  const std::vector<std::int32_t> sizes = map.ComputeSizes(0);
  // With 4 colours f is 1.5 and g is 2: positions 1 and 2 are each half-way blends, on either side
  // of the average. With 3 colours f is 1, so position 1 takes the average colour itself.
  const double f = (nColours + 1) / 2.0 - 1, g = nColours / 2.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double d = values[i];
    std::uint32_t colour;
    std::int32_t size;
    // Below 0 (no answer): the point style's colour and size.
    if (d < 0) colour = 0x010203;
    else if (d >= nColours || d == f) colour = c.m_averageColour;
    else if (d < f) colour = BlendColour(c.m_lowColour, c.m_averageColour, d / g);
    else colour = BlendColour(c.m_averageColour, c.m_highColour, (d - g + 1) / g);
    // With n = 4 the responses get sizes 2, 6, 10 and 15. Positions past the last response are not
    // capped, so 9 gives 41.
    size = d < 0 ? 6 : static_cast<std::int32_t>(std::trunc(2 + 13.0 / (n - 1) * d));
    EXPECT_EQ(colours[i], colour) << i;
    EXPECT_EQ(sizes[i], size) << i;
  }
  EXPECT_TRUE(map.CanBrushByQuestion());
}

TEST(MappingSizes, ContinuousAndAllAlike) {
  CFixedSource source;
  const std::vector<double> values = {-1, 1, -1, 1, kNoPointValue, 3, -3, 0.5};
  source.numeric = values;
  std::vector<double> coordinates(values.size() * 2, 0.0);
  CMapping map = MapOf(coordinates, {}, 0, &source);
  map.m_presentation.m_linePoints.m_symbolSize = 5;
  map.m_sizing[0].m_kind = kMapCoordinates;
  source.coordinates[0] = {values};
  double n = 0, s = 0, ss = 0;
  for (double v : values)
    if (v != kNoPointValue) n += 1, s += v, ss += v * v;
  const double m = s / n, sd = std::sqrt(ss / n - m * m);
  const std::vector<std::int32_t> got = map.ComputeSizes(0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    // The missing value is tested first, as it must not be graded as a number. Inside two
    // deviations the size runs from 2 to 15: here the mean is about 0.07 and the deviation 1.78,
    // so 0.5 gives 9.28, cut to 9, and 3 gives 13.
    const std::int32_t want = v == kNoPointValue   ? 5
                              : v < m - 2 * sd     ? 2
                              : v > m + 2 * sd     ? 15
                                                   : static_cast<std::int32_t>(std::trunc(2 + 13 / (4 * sd) * (v - m + 2 * sd)));
    EXPECT_EQ(got[i], want) << i;
  }
  // Deviation 0: the middle size.
  source.coordinates[0] = {std::vector<double>(values.size(), 1.0)};
  // This is the size the formula gives at the mean, 2 + 6.5 truncated, used directly because the
  // slope would divide by a zero deviation.
  for (std::int32_t size : map.ComputeSizes(0)) EXPECT_EQ(size, 8);
}
