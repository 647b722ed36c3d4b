/*
 * Checks a loader's counting, crossing and statistics calls against figures worked by hand from a
 * five-row study, then the tables an engine builds with that loader. The first tests call the
 * loader directly and compare raw vectors. The later ones move a definition into the engine and
 * read the stored tables back by index, in the order they were made. Row 4 has no sex but does
 * have a brand and an age, so bases and means change with whether sex takes part. The last test
 * formats a line of text and needs no study.
 */
#include "analysis/compute/tests/LoaderFixture.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

TEST_F(LoaderReading, CountsWithAndWithoutWeighting) {
  CTestLoader loader(m_loaderStudy);
  const std::int16_t map[] = {0, 1};
  std::vector<double> counts;
  double base = 0, total = 0;
  SMessage error;
  ASSERT_TRUE(loader.CountResponses(m_sex, counts, base, total, map, 0, -1, -1, error)) << error;
  // The vector holds the weighted counts first, then the unweighted ones, in map order; with no
  // weighting (-1) the halves agree. The base of 4 leaves out row 4, which has no sex, while the
  // total of 5 includes it.
  EXPECT_EQ(counts, (std::vector<double>{2, 2, 2, 2}));
  EXPECT_EQ(base, 4);
  EXPECT_EQ(total, 5);
  ASSERT_TRUE(loader.CountResponses(m_sex, counts, base, total, map, 0, -1, 7, error)) << error;
  // Rows 1 and 3 weigh 2: the men (rows 0 and 3) weigh 3, the women 3.
  EXPECT_EQ(counts, (std::vector<double>{3, 3, 2, 2}));
  EXPECT_EQ(base, 6);
  EXPECT_EQ(total, 7);
  ASSERT_TRUE(loader.CountResponses(m_sex, counts, base, total, map, 0, 3, 7, error)) << error;
  // Sub-population 3 leaves one man of weight 1 (row 0) and one woman of weight 2 (row 1): 1, 2
  // weighted, then 1, 1 unweighted.
  EXPECT_EQ(counts, (std::vector<double>{1, 2, 1, 1}));
  // The weighting was computed once and served the sub-population from the cache.
  EXPECT_EQ(loader.weightings, 1);
  // An unknown weighting id fails the call with a message; it does not fall back to unweighted
  // counts.
  EXPECT_FALSE(loader.CountResponses(m_sex, counts, base, total, map, 0, -1, 8, error));
  EXPECT_EQ(Tx(error), "unknown weighting");
}

TEST_F(LoaderReading, CrossCountsAndRespondents) {
  CTestLoader loader(m_loaderStudy);
  const std::int16_t mapSex[] = {0, 1}, mapBrand[] = {0, 1, 2};
  std::vector<double> cells;
  double grand = 0;
  SMessage error;
  std::map<std::int32_t, std::vector<std::uint8_t>> respondents;
  ASSERT_TRUE(loader.CrossCounts(m_sex, m_brand, cells, grand, mapSex, mapBrand, 0, -1, -1, error, &respondents))
      << error;
  // Lines: men (rows 0, 3), women (rows 1, 2); row 4 has no sex and counts nowhere.
  EXPECT_EQ(cells, (std::vector<double>{0, 1, 1, 2, 1, 1, 0, 2, 1, 2, 1, 4}));
  EXPECT_EQ(grand, 4);
  EXPECT_EQ(respondents[0], (std::vector<std::uint8_t>{1, 1, 1, 1, 0}));
  // The Total line of a profile counts only the rows some cross counted.
  const std::int16_t mapAll[] = {0, 1, 2};
  std::vector<double> counts;
  double base = 0, total = 0;
  ASSERT_TRUE(loader.CountResponses(m_brand, counts, base, total, mapAll, 0, -1, -1, error, respondents[0].data()));
  // Every row names a brand, so the base would be 5 without the flags; with row 4 masked it is 4.
  EXPECT_EQ(base, 4);
  CQuestionAna missing(&m_loaderStudy);
  missing.SetShortcut("NONE");
  EXPECT_FALSE(loader.CrossCounts(m_sex, missing, cells, grand, mapSex, mapBrand, 0, -1, -1, error));
  EXPECT_NE(Tx(error).find("NONE"), std::string::npos);
}

TEST_F(LoaderReading, NumericStatisticsAndMeans) {
  CTestLoader loader(m_loaderStudy);
  NumericRecord r;
  double weight = 0;
  SMessage error;
  ASSERT_TRUE(loader.NumericStatistics(m_age, 0, -1, -1, r, weight, error)) << error;
  // The ages are 20, 30, 50 and 60 plus one don't-know: 160 / 4 = 40. The don't-know stays out of
  // the mean and the response count but is part of the weight of 5.
  EXPECT_DOUBLE_EQ(r[kNumMean], 40);
  EXPECT_EQ(r[kNumResponses], 4);
  EXPECT_EQ(r[kNumDontKnow], 1);
  EXPECT_EQ(weight, 5);
  // With an even number of values the median is the lower of the two middle ones, 30, not their
  // midpoint 40.
  EXPECT_EQ(r[kNumMedian], 30);
  std::vector<MeanRecord> means;
  double total = 0;
  const std::int16_t mapSex[] = {0, 1};
  ASSERT_TRUE(loader.MeanTable(m_sex, m_age, means, total, mapSex, 0, -1, -1, error)) << error;
  EXPECT_DOUBLE_EQ(means[0][kMeanMean], 35);  // men: 20 and 50
  EXPECT_DOUBLE_EQ(means[1][kMeanMean], 30);  // women: 30 and a don't-know
  EXPECT_EQ(means[1][kMeanDontKnow], 1);
  // The last record joins both sexes: (20 + 50 + 30) / 3. The 60 of row 4 is left out for lack of
  // a sex, so this is not the 40 found above.
  EXPECT_DOUBLE_EQ(means[2][kMeanMean], 100.0 / 3);
  EXPECT_EQ(total, 4);
}

// An answer of 1 from Run does not prove that a table was made: two of these requests return 1 and
// one returns 0, yet the result list stays empty. Tests that expect a table therefore check
// GetResultCount too.
TEST_F(LoaderReading, EngineAnswersByKindPair) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  // A known pair whose table kind no builder takes: nothing, answer 1.
  EXPECT_EQ(engine.Run(Definition(m_loaderStudy, &m_sex, 0, 0, 3, {1}, {0})), 1);
  EXPECT_EQ(engine.Run(Definition(m_loaderStudy, &m_sex, 4, 4, 1, {1}, {0})), 0);
  EXPECT_EQ(engine.Run(Definition(m_loaderStudy, &m_sex, 7, 9, 1, {1}, {0})), 1);
  EXPECT_EQ(engine.GetResultCount(), 0);
}

TEST_F(LoaderReading, SingleCountsTable) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  ASSERT_EQ(engine.Run(Definition(m_loaderStudy, &m_sex, 0, 4, 1, {1, 2, -4}, {0, 1, 8})), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 3);
  ASSERT_EQ(t.m_columns, 3);
  // Columns follow calculations 0, 1 and 8: a count, its percentage of the base (2 / 4 = 50) and a
  // figure that has no value on the Total line, which is the line of code -4.
  const double expected[3][3] = {{2, 50, 1}, {2, 50, 1}, {4, 100, kDontKnowValue}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(t.GetValue(r, c), expected[r][c]) << r << " " << c;
  // A cell's code is not the code of its calculation: counts carry 0, percentages 1, and
  // calculation 8 carries 2.
  EXPECT_EQ(t.GetCode(0, 0), 0);
  EXPECT_EQ(t.GetCode(0, 1), 1);
  EXPECT_EQ(t.GetCode(0, 2), 2);
  EXPECT_EQ(t.GetLineHeader(0, 2)->m_code, -4);
  EXPECT_EQ(t.GetColumnHeader(0, 1)->m_caption, "calculation 1");
  EXPECT_EQ(t.m_title, "Table");
  EXPECT_EQ(t.m_baseTotal, 4);
  ASSERT_NE(t.GetDefinition(), nullptr);
}

// A loader failure does not show in Run's answer, which is still 1. It shows as a missing table
// and a message posted to the study.
TEST_F(LoaderReading, SingleCountsFailureShowsTheLoadersMessage) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Definition(m_loaderStudy, &m_sex, 0, 4, 1, {1, 2}, {0});
  d->m_weightingId = 8;
  m_loaderStudy.messages.clear();
  EXPECT_EQ(engine.Run(std::move(d)), 1);
  EXPECT_EQ(engine.GetResultCount(), 0);
  EXPECT_EQ(m_loaderStudy.messages, std::vector<std::string>{"unknown weighting"});
}

TEST_F(LoaderReading, SingleStatisticsTable) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  // Calculation numbers depend on the kind of table. Here 0 is the mean and 2 the number of
  // responses, while in a counts table 0 is the count and in a cross 2 is the percentage down. The
  // calculations become lines here, not columns.
  ASSERT_EQ(engine.Run(Definition(m_loaderStudy, &m_age, 5, 4, 3, {}, {0, 2, 10})), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_columns, 1);
  ASSERT_EQ(t.m_rows, 3);
  EXPECT_DOUBLE_EQ(t.GetValue(0, 0), 40);
  EXPECT_EQ(t.GetValue(1, 0), 4);
  EXPECT_EQ(t.GetValue(2, 0), 30);
  EXPECT_EQ(t.GetCode(0, 0), 2);
  EXPECT_EQ(t.GetCode(1, 0), 0);
  EXPECT_EQ(t.GetColumnHeader(0, 0)->m_caption, " ");
  EXPECT_EQ(t.GetLineHeader(0, 1)->m_caption, "calculation 2");
}

std::unique_ptr<CTraitement> CrossDefinition(CEtude& study, CQuestionAna* a, CQuestionAna* b, std::int32_t mode,
                                             std::initializer_list<std::int32_t> calculations) {
  auto d = Definition(study, a, 0, 0, 2, {1, 2, -4}, calculations);
  d->m_dims[1].question = b;
  for (std::int32_t code : {1, 2, 3}) {
    auto line = std::make_unique<CLigne>("brand " + std::to_string(code));
    line->m_code = code;
    d->m_dims[1].lines.push_back(std::move(line));
  }
  d->m_mergeOptions.m_mergeType = mode;
  d->m_mergeOptions.m_showLegend = 1;
  return d;
}

// Men are rows 0 and 3 (brands 3 and 2), women rows 1 and 2 (brands 1 and 2).
const double kCrossCountsGrid[3][3] = {{0, 1, 1}, {1, 1, 0}, {1, 2, 1}};

TEST_F(LoaderReading, CrossCountsOneTablePerCalculation) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  ASSERT_EQ(engine.Run(CrossDefinition(m_loaderStudy, &m_sex, &m_brand, 0, {0, 2})), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  const CTableau& counts = *engine.GetResult(0);
  const CTableau& down = *engine.GetResult(1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(counts.GetValue(r, c), kCrossCountsGrid[r][c]) << r << " " << c;
  // Percentages down: each column over its total (1, 2, 1 interviews).
  EXPECT_DOUBLE_EQ(down.GetValue(0, 1), 50);
  EXPECT_DOUBLE_EQ(down.GetValue(2, 1), 100);
  EXPECT_EQ(counts.GetCode(0, 0), 0);
  EXPECT_EQ(down.GetCode(0, 0), 1);
  EXPECT_EQ(counts.m_title, "Table (calculation 0)");
  // Each split table carries a definition reduced to its own calculation, so code 2 stands first
  // here although it was second in the request.
  ASSERT_EQ(down.GetDefinition()->m_calculations.size(), 1u);
  EXPECT_EQ(down.GetDefinition()->m_calculations[0]->m_code, 2);
  EXPECT_EQ(counts.m_baseTotal, 4);
  EXPECT_EQ(counts.GetColumnHeader(0, 2)->m_caption, "brand 3");
}

TEST_F(LoaderReading, CrossCountsMergedByColumnsAndByLines) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  ASSERT_EQ(engine.Run(CrossDefinition(m_loaderStudy, &m_sex, &m_brand, 1, {0, 2})), 1);
  ASSERT_EQ(engine.Run(CrossDefinition(m_loaderStudy, &m_sex, &m_brand, 2, {0, 2})), 1);
  ASSERT_EQ(engine.GetResultCount(), 2);
  const CTableau& byColumns = *engine.GetResult(0);
  ASSERT_EQ(byColumns.m_columns, 6);
  ASSERT_EQ(byColumns.m_columnHeaderLevels, 2);  // with the legend row
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(byColumns.GetValue(r, 2 * c), kCrossCountsGrid[r][c]);
  // Column 2c holds the count of brand c, counted from 0, and column 2c + 1 its percentage. Column
  // 3 is thus the percentage of "brand 2": 1 man of 2 interviews, or 50.
  EXPECT_DOUBLE_EQ(byColumns.GetValue(0, 3), 50);
  EXPECT_EQ(byColumns.GetCode(0, 3), 1);
  EXPECT_EQ(byColumns.GetColumnHeader(1, 3)->m_caption, "calculation 2");
  EXPECT_EQ(byColumns.GetColumnHeader(0, 2)->m_caption, "brand 2");
  EXPECT_EQ(byColumns.m_columnSpans->Get(0, 1 + 2), 1);  // a response spans its two sub-columns
  // Positions include the header cells: data row 0 is row 2 after two header rows, and data column
  // 3 is 1 + 3 after one line header. The mark sits on the second column of a pair, not inside it.
  EXPECT_EQ(byColumns.m_marks->GetColumnMark(2, 1 + 3), 1);
  EXPECT_EQ(byColumns.m_marks->GetColumnMark(2, 1 + 2), CBorduresTableau::kNoMark);
  EXPECT_EQ(byColumns.m_title, "Table");
  const CTableau& byLines = *engine.GetResult(1);
  ASSERT_EQ(byLines.m_rows, 6);
  ASSERT_EQ(byLines.m_lineHeaderLevels, 2);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(byLines.GetValue(2 * r, c), kCrossCountsGrid[r][c]);
  EXPECT_EQ(byLines.GetCode(1, 0), 1);
  EXPECT_EQ(byLines.GetLineHeader(1, 1)->m_caption, "calculation 2");
  // A span counts the extra cells covered, so 1 means two lines. The legend is now among the line
  // headers, which makes the row offset 1 and the column offset 2.
  EXPECT_EQ(byLines.m_rowSpans->Get(1 + 2, 0), 1);
  EXPECT_EQ(byLines.m_marks->GetLineMark(1 + 1, 2 + 0), 1);
}

TEST_F(LoaderReading, MeansByColumn) {
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Definition(m_loaderStudy, &m_sex, 0, 5, 7, {1, 2, -4}, {0, 2, 10});
  d->m_dims[1].question = &m_age;
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 3);
  EXPECT_DOUBLE_EQ(t.GetValue(0, 0), 35);
  EXPECT_DOUBLE_EQ(t.GetValue(1, 0), 30);
  EXPECT_DOUBLE_EQ(t.GetValue(2, 0), 100.0 / 3);
  // Three ages enter the mean, but the base checked below is 4, since the woman with a don't-know
  // still counts as an interview.
  EXPECT_EQ(t.GetValue(2, 1), 3);
  EXPECT_EQ(t.GetCode(0, 0), 2);
  EXPECT_EQ(t.GetCode(0, 1), 0);
  EXPECT_EQ(t.GetCode(0, 2), 3);
  EXPECT_EQ(t.m_baseTotal, 4);
}

TEST_F(LoaderReading, MentionOrder) {
  // Brands given in order by four interviews; brand 3 never first.
  CMatriceReponses ranks(3);
  // A column is a place in the order of mention and a value is a brand position from 0, so {1, 0,
  // 2} means brand 2 first, then brand 1, then brand 3.
  const std::int16_t given[5][3] = {{0, 1, kEmptyCell}, {1, 0, 2}, {0, kEmptyCell, kEmptyCell},
                                    {kEmptyCell, kEmptyCell, kEmptyCell}, {1, 2, kEmptyCell}};
  for (const auto& row : given) {
    std::int32_t r = ranks.AddRow();
    for (int j = 0; j < 3; ++j) ranks.SetAt(r, j, row[j]);
  }
  m_loaderStudy.answers.closed["RANKS"] = ranks;
  CQuestionAna q(&m_loaderStudy);
  Closed(q, "RANKS", 4);
  q.m_maxResponses = 3;
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  ASSERT_EQ(engine.Run(Definition(m_loaderStudy, &q, 0, 4, 11, {1, 2, 3, 4, -4}, {0})), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_columns, 5);
  // The average is the mean place: brand 1 came first twice and second once, (1 + 1 + 2) / 3 =
  // 4/3, and brand 3 came second and third, 2.5. A brand nobody mentioned gets 0, whereas the
  // Total line gets no value.
  const double expected[5][5] = {{2, 1, 0, 3, 4.0 / 3},
                                 {2, 1, 0, 3, 4.0 / 3},
                                 {0, 1, 1, 2, 2.5},
                                 {0, 0, 0, 0, 0},
                                 {4, 3, 1, 8, kDontKnowValue}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_DOUBLE_EQ(t.GetValue(r, c), expected[r][c]) << r << " " << c;
  EXPECT_EQ(t.GetColumnHeader(0, 0)->m_caption, "1");
  EXPECT_EQ(t.GetColumnHeader(0, 3)->m_caption, "Total");
  EXPECT_EQ(t.GetColumnHeader(0, 4)->m_caption, "Average");
  EXPECT_EQ(t.GetCode(0, 4), 2);
  EXPECT_EQ(t.m_baseTotal, 4);
}

TEST_F(LoaderReading, MixedCountsAndStatistics) {
  // The brands' numeric values: the average line reads across the row.
  m_loaderStudy.answers.numeric["BRAND"] = {3, 1, 2, 2, 3};
  CTestLoader loader(m_loaderStudy);
  CMoteurTraitement engine(m_loaderStudy, &loader);
  auto d = Definition(m_loaderStudy, &m_brand, 0, 4, 15, {1, 2, 3}, {0, 1});
  d->m_dims[0].lines.push_back(std::make_unique<CCalcul>("Average", 0, true));
  // Code 2 (number of responses) is also a response code: the line stays a statistic.
  d->m_dims[0].lines.push_back(std::make_unique<CCalcul>("Responses", 2, true));
  ASSERT_EQ(engine.Run(std::move(d)), 1);
  ASSERT_EQ(engine.GetResultCount(), 1);
  const CTableau& t = *engine.GetResult(0);
  ASSERT_EQ(t.m_rows, 5);
  EXPECT_EQ(t.GetValue(1, 0), 2);
  EXPECT_EQ(t.GetValue(4, 0), 5);
  EXPECT_EQ(t.GetCode(4, 0), 0);
  EXPECT_DOUBLE_EQ(t.GetValue(1, 1), 40);
  EXPECT_EQ(t.GetCode(1, 1), 1);
  // (3 + 1 + 2 + 2 + 3) / 5 = 2.2. A statistic has one figure for both calculation columns, so its
  // cell spans them and keeps its own code.
  EXPECT_DOUBLE_EQ(t.GetValue(3, 0), 2.2);
  EXPECT_EQ(t.GetCode(3, 0), 2);
  EXPECT_EQ(t.m_columnSpans->Get(1 + 3, 1), 1);
}

TEST(EvolvedTestLine, TokensAreReplaced) {
  // The fourth number is a confidence level: the p shown is its complement, 1 - 0.95 = 0.05. The
  // base is rounded to a whole number, 123.4 to 123.
  EXPECT_EQ(FormatTestLine("Khi2 = ??K?? (??D?? df), p = ??PE??, n = ??B??", 123.4, 7.8149, 3, 0.95, 2, 1),
            "Khi2 = 7.81 (3 df), p = 5.00e-02, n = 123");
  EXPECT_EQ(FormatTestLine("??P??% ??P??%", 10, 1, 1, 0.99, 2, 1), "1.0% 1.0%");
  EXPECT_EQ(FormatTestLine("no token here", 10, 1, 1, 0.5, 2, 1), "no token here");
  // Decimals outside what printf takes are held within 0 to 15.
  EXPECT_EQ(FormatTestLine("??K??", 0, 1, 1, 0.5, 99, -4), "1.000000000000000");
}

}  // namespace
