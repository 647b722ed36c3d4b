// The figures the table builders compute with: weighted counts of a closed
// question and their percentages, cross counts with percentages, expected
// counts, test statistics, significance levels and affinity indexes, the
// chi-square of a cross table, and the weighted statistics of a numeric
// question. The counting works on answers already read and converted to
// the level, with the level's weights (1.0, or 0 outside a sub-population).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CEtude;
class CClosedAnswers;
class CEtudeBase;
class CMatriceReponses;
class CQuestionAna;
class CRecodageModalite;
class CVecteurPoids;

// The study's settings that shape the figures.
struct SParametresCalcul {
  std::int16_t minSignificantCount = 5;
  std::int16_t significanceType = 0;
  double threshold1 = 1.645;
  double threshold2 = 1.96;
  double threshold3 = 2.576;
  double confidenceZ = 1.96;
  std::int16_t totalType = 0;

  static SParametresCalcul FromStudy(const CEtudeBase& study);
};

// Indexes of the flat count record (one per table line).
enum ECountFigure { kCountWeighted, kCountPercentBase, kCountCumulative, kCountPercentKnown, kCountPercentResponses,
                    kCountPercentTotal, kCountLow, kCountHigh, kCountAverageWeight, kCount100, kCountFigures };
// Figure f of cross cell (l, c) of an L x C table is at c + C * (l + L * f).
enum ECrossFigure { kCrossCount, kCrossPercentAcross, kCrossPercentDown, kCrossPercentTotal, kCrossSignificance,
                    kCrossExpected, kCrossStatistic, kCrossAffinity, kCrossFigures };
// Indexes of the numeric statistics record.
enum ENumericFigure { kNumMean, kNumDeviation, kNumResponses, kNumDontKnow, kNumSum, kNumMinimum, kNumMaximum,
                      kNumLow, kNumHigh, kNumVariance, kNumMedian, kNumKurtosis, kNumSkewness, kNumGini,
                      kNumFigures };

// Indexes of a mean-table record (one per response of the closed question, then the Total).
enum EMeanFigure { kMeanMean, kMeanDeviation, kMeanWeight, kMeanDontKnow, kMeanSum, kMeanMinimum, kMeanMaximum,
                   kMeanLow, kMeanHigh, kMeanVariance, kMeanSignificance, kMeanFigures };

using CountRecord = std::array<double, kCountFigures>;
using MeanRecord = std::array<double, kMeanFigures>;
using NumericRecord = std::array<double, kNumFigures>;

class CLecteurDonnees {
 public:
  // Figures only: the settings without a study to read from.
  explicit CLecteurDonnees(const SParametresCalcul& parameters) : m_parameters(parameters) {}
  // Reads the study's answers; its settings shape the figures. Answers the
  // study loaded before a change of the data are dropped first (CheckLoadedData).
  explicit CLecteurDonnees(CEtude& study);
  virtual ~CLecteurDonnees() = default;

  // The weights of the level's rows (1.0; 0 outside the sub-population),
  // held from the study's level cache; -1 stands for no sub-population or
  // weighting. Every vector obtained is given back with ReleaseWeights.
  bool GetWeights(std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, CVecteurPoids*& weights,
                  SMessage& error);
  void ReleaseWeights(std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, CVecteurPoids* weights);

  // The readings of the study: false with the reason in `error`.
  bool CountResponses(const CQuestionAna& question, std::vector<double>& counts, double& base, double& total,
                      const std::int16_t* lineMap, std::int32_t level, std::int32_t subPopulation,
                      std::int32_t weighting, SMessage& error, const std::uint8_t* filter = nullptr);
  bool CrossCounts(const CQuestionAna& lines, const CQuestionAna& columns, std::vector<double>& cells,
                   double& grandTotal, const std::int16_t* mapA, const std::int16_t* mapB, std::int32_t level,
                   std::int32_t subPopulation, std::int32_t weighting, SMessage& error,
                   std::map<std::int32_t, std::vector<std::uint8_t>>* respondents = nullptr);
  // cells gets n x P values (P the answer columns): the weight of the rows
  // whose answer in column j is response p at j + P p.
  bool CountByPosition(const CQuestionAna& question, std::vector<double>& cells, std::int32_t& positions,
                       const std::int16_t* lineMap, double& base, std::int32_t level, std::int32_t subPopulation,
                       std::int32_t weighting, SMessage& error);
  // The open answers of a question, one text per row of the level. Open
  // answers are read at their own question's level only.
  bool ReadOpenAnswers(const CQuestionAna& question, std::int32_t level, std::vector<std::string>& answers,
                       SMessage& error);
  // The question's answers regrouped at one depth of the recode: one count
  // per group (a row counts once in each of its groups).
  bool CountRegrouped(const CQuestionAna& question, const CRecodageModalite& recode, std::int32_t depth,
                      std::vector<double>& counts, double& base, double& total, std::int32_t level,
                      std::int32_t subPopulation, std::int32_t weighting, SMessage& error);
  // cells gets (G + 1) x (nB + 1) values laid out as in CrossCounts, the
  // groups as lines; (G, nB) is the base.
  bool CrossRegrouped(const CQuestionAna& regrouped, const CQuestionAna& columns, const CRecodageModalite& recode,
                      std::int32_t depth, std::vector<double>& cells, double& base, const std::int16_t* mapB,
                      std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, SMessage& error);
  // The group answers of closed answers: each row names each of its groups once.
  static void RegroupAnswers(const CMatriceReponses& answers, const CQuestionAna& question,
                             const CRecodageModalite& recode, std::int32_t depth, CMatriceReponses& groups);

  // The ten figures of regrouped lines from their counts; `carried` is the
  // total of the previous depth and gets the one used here.
  void ComputeGroupFigures(std::vector<CountRecord>& records, const std::vector<double>& counts, double answering,
                           double asked, double& carried) const;
  // The eight cross figures of regrouped lines, each (G + 1) x C row-major;
  // positions[c] is the response shown in table column c (-1: none), the
  // Total column's position is totalColumn (-1: none). columnTotals (nB + 1
  // values) is taken from the first depth's last row when empty.
  void ComputeRegroupedCrossFigures(std::vector<std::vector<double>>& figures, const std::vector<double>& cells,
                                    double base, std::int32_t G, std::int32_t nB,
                                    const std::vector<std::int32_t>& positions, std::int32_t totalColumn,
                                    std::vector<double>& columnTotals) const;

  bool NumericStatistics(const CQuestionAna& question, std::int32_t level, std::int32_t subPopulation,
                         std::int32_t weighting, NumericRecord& record, double& totalWeight, SMessage& error);
  bool MeanTable(const CQuestionAna& closed, const CQuestionAna& numeric, std::vector<MeanRecord>& records,
                 double& total, const std::int16_t* lineMap, std::int32_t level, std::int32_t subPopulation,
                 std::int32_t weighting, SMessage& error,
                 std::map<std::int32_t, std::vector<std::uint8_t>>* respondents = nullptr);

  // counts gets 2 n values: weighted count of response p at p, unweighted at
  // n + p. A row counts in the base when one of its shown responses counted,
  // in the total whenever it passes the filter (a non-zero byte; none: all).
  static void CountAnswers(const CMatriceReponses& answers, const double* weights, std::int32_t responseCount,
                           const std::int16_t* lineMap, const std::uint8_t* filter, std::vector<double>& counts,
                           double& base, double& total);

  void ComputeCountFigures(std::vector<CountRecord>& records, const std::vector<double>& counts, double base,
                           double total, std::int32_t lineCount, std::int32_t responseCount,
                           const std::int16_t* lineMap, std::int32_t totalLine, std::int32_t dontKnowLine) const;

  // CountAnswers when the first `unitRows` rows weigh 1 and the others 0 (no
  // weighting, no sub-population): integer counts by direct indexing, the
  // same figures.
  static void CountAnswersUnit(const CMatriceReponses& answers, std::int32_t unitRows, std::int32_t responseCount,
                               const std::int16_t* lineMap, const std::uint8_t* filter,
                               std::vector<double>& counts, double& base, double& total);

  // cells gets (nA + 1) x (nB + 1) values, cell (a, b) at b + (nB + 1) a;
  // column nB holds line totals, line nA column totals, (nA, nB) the grand
  // total. `respondents`, when given, gets 1 for every row that counted.
  static void CrossAnswers(const CMatriceReponses& lines, const CMatriceReponses& columns, const double* weights,
                           std::int32_t nA, const std::int16_t* mapA, std::int32_t nB, const std::int16_t* mapB,
                           std::vector<double>& cells, std::vector<std::uint8_t>* respondents);

  // CrossAnswers when the first `unitRows` rows weigh 1 and the others 0: the
  // pairs counted as integers in one table, the margins summed from it when
  // both questions hold one answer a row.
  static void CrossAnswersUnit(const CMatriceReponses& lines, const CMatriceReponses& columns,
                               std::int32_t unitRows, std::int32_t nA, const std::int16_t* mapA, std::int32_t nB,
                               const std::int16_t* mapB, std::vector<double>& cells,
                               std::vector<std::uint8_t>* respondents);

  // figures gets kCrossFigures x L x C values. A Total line or column of -1
  // is absent. onShown: the percentages and totals over the shown cells.
  void ComputeCrossCells(std::vector<double>& figures, const std::vector<double>& cells, std::int32_t L,
                         std::int32_t nA, const std::int16_t* mapA, std::int32_t totalLine, std::int32_t C,
                         std::int32_t nB, const std::int16_t* mapB, std::int32_t totalColumn,
                         bool onShown = false) const;

  // The level of a statistic against the three thresholds: -3 to 3.
  std::int32_t SignificanceLevel(double statistic) const;

  // Keeps the pairs whose value is not missing and whose weight is not 0;
  // don't-know values add to dontKnow and total, kept ones to total.
  static void CollectValueWeights(const double* values, const double* weights, std::int32_t rows,
                                  const std::uint8_t* filter, std::vector<double>& keptValues,
                                  std::vector<double>& keptWeights, double& dontKnow, double& total);
  // Ascending by value; equal values keep their order.
  static void SortValueWeights(std::vector<double>& values, std::vector<double>& weights);
  void ComputeNumericStatistics(const std::vector<double>& values, const std::vector<double>& weights,
                                double dontKnow, NumericRecord& record) const;

  // The means of the numeric values by the shown responses of the closed
  // answers: n records and the Total's, each response tested against the others.
  void MeanAnswers(const CMatriceReponses& answers, const double* values, const double* weights,
                   std::int32_t responseCount, const std::int16_t* lineMap, std::vector<MeanRecord>& records,
                   double& total, std::vector<std::uint8_t>* respondents) const;

 protected:
  // The weighting and the sub-population of the derived variables; without
  // them a weighting or a sub-population cannot be applied.
  virtual bool ComputeWeights(std::int32_t weighting, std::int32_t level, CVecteurPoids& weights, SMessage& error);
  virtual bool ApplySubPopulation(std::int32_t subPopulation, std::int32_t level, CVecteurPoids& weights,
                                  SMessage& error);

 private:
  bool LoadLevel(std::int32_t level, SMessage& error);
  // The loaded matrix held, or the answers read.
  bool ClosedAnswers(const CQuestionAna& question, std::int32_t level, CClosedAnswers& answers,
                     SMessage& error);
  // Without a weighting or a sub-population every record of the level weighs
  // 1: `rows` gets their number (-1 when weights apply). False with `error`
  // when the level cannot be loaded.
  bool UnitRows(std::int32_t level, std::int32_t subPopulation, std::int32_t weighting, std::int32_t& rows,
                SMessage& error);
  bool ReadClosed(const CQuestionAna& question, std::int32_t level, CMatriceReponses& answers, SMessage& error);

  SParametresCalcul m_parameters;
  CEtude* m_study = nullptr;
};

// The chi-square of a cross table outside the Total line and column, its
// degrees of freedom and its significance (the upper tail).
void ComputeChiSquare(const std::vector<double>& figures, std::int32_t L, std::int32_t C, std::int32_t totalLine,
                      std::int32_t totalColumn, double& chiSquare, std::int32_t& degrees, double& probability);

}  // namespace zizuzoz
