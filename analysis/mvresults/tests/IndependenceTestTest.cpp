// The independence test's figures against the textbook formulas and R's
// chisq.test(correct = FALSE), its verdict cases, and the test read from a
// survey database against direct counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/IndependenceTest.h"
#include "analysis/mvresults/tests/MvSurvey.h"
#include "analysis/study/ModaliteAna.h"
#include "platform/files/Files.h"

using namespace zizuzoz;

namespace {

// An R x K table of counts with a Total line and column as the loader lays
// its cells out, and the identity maps.
struct SCross {
  std::int32_t R, K;
  std::vector<double> cells;
  std::vector<std::int16_t> mapA, mapB;
};

SCross MakeCross(std::int32_t R, std::int32_t K, const std::vector<double>& counts) {
  SCross x{R, K, std::vector<double>(static_cast<std::size_t>((R + 1) * (K + 1)), 0.0), {}, {}};
  for (std::int32_t a = 0; a < R; ++a)
    for (std::int32_t b = 0; b < K; ++b) {
      const double n = counts[static_cast<std::size_t>(b + K * a)];
      x.cells[static_cast<std::size_t>(b + (K + 1) * a)] = n;
      x.cells[static_cast<std::size_t>(K + (K + 1) * a)] += n;
      x.cells[static_cast<std::size_t>(b + (K + 1) * R)] += n;
      x.cells[static_cast<std::size_t>(K + (K + 1) * R)] += n;
    }
  for (std::int16_t a = 0; a < R; ++a) x.mapA.push_back(a);
  for (std::int16_t b = 0; b < K; ++b) x.mapB.push_back(b);
  return x;
}

// The lines shown are the R responses then the Total (line R); likewise columns.
SIndependenceTest Compute(const SCross& x, bool totals = true) {
  CLecteurDonnees loader{SParametresCalcul{}};
  SIndependenceTest t;
  const std::int32_t extra = totals ? 1 : 0;
  ComputeIndependenceTest(loader, x.cells, x.R + extra, x.R, x.mapA.data(), totals ? x.R : -1, x.K + extra, x.K,
                          x.mapB.data(), totals ? x.K : -1, t);
  return t;
}

// The figures against R's chisq.test(correct = FALSE) on the table without
// its empty lines and columns (to 1e-9), and PSPP's CROSSTABS on the non-zero
// cells (it prints two decimals, P three). `counts` holds the lines.
void ExpectOracles(const std::vector<std::vector<double>>& counts, const SIndependenceTest& t,
                   const std::string& folder) {
  const std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript");
  std::string input;
  for (const auto& line : counts)
    for (double c : line) input += nuvtest::ExactText(c) + "\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(
      r,
      "x <- scan(commandArgs(TRUE)[1], quiet = TRUE)\n"
      "m <- matrix(x, nrow = " +
          std::to_string(counts.size()) +
          ", byrow = TRUE)\n"
          "m <- m[rowSums(m) > 0, colSums(m) > 0, drop = FALSE]\n"
          "t <- suppressWarnings(chisq.test(m, correct = FALSE))\n"
          "cat(format(c(t$statistic, t$parameter, t$p.value), digits = 17), sep = '\\n')\n",
      input, out, error))
      << error;
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(t.chiSquare, out[0], 1e-9 * std::max(1.0, out[0]));
  EXPECT_EQ(t.degrees, static_cast<int>(out[1]));
  EXPECT_NEAR(1 - t.distribution, out[2], 1e-9);

  if (std::system("command -v pspp >/dev/null 2>&1") != 0) {
    if (nuvtest::OraclesRequired()) FAIL() << "pspp is missing (scripts/install-deps)";
    return;
  }
  const std::string syntax = folder + "crosstabs.sps", result = folder + "crosstabs.csv";
  std::string text = "DATA LIST LIST /r c w.\nBEGIN DATA.\n";
  for (std::size_t a = 0; a < counts.size(); ++a)
    for (std::size_t b = 0; b < counts[a].size(); ++b)
      if (counts[a][b] > 0)
        text += std::to_string(a) + " " + std::to_string(b) + " " +
                nuvtest::ExactText(counts[a][b]) + "\n";
  text += "END DATA.\nWEIGHT BY w.\nCROSSTABS /TABLES=r BY c /STATISTICS=CHISQ.\n";
  FILE* f = std::fopen(syntax.c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs(text.c_str(), f);
  std::fclose(f);
  std::remove(result.c_str());
  ASSERT_EQ(
      std::system(
          ("pspp -O format=csv -o '" + result + "' '" + syntax + "' >/dev/null 2>&1").c_str()),
      0);
  std::string csv;
  ASSERT_TRUE(platform::files::ReadFile(result, csv));
  const std::size_t at = csv.find("Pearson Chi-Square,");
  ASSERT_NE(at, std::string::npos) << csv;
  double pearson = 0, degrees = 0, sig = 0;
  ASSERT_EQ(
      std::sscanf(csv.c_str() + at, "Pearson Chi-Square,%lf,%lf,%lf", &pearson, &degrees, &sig), 3)
      << csv;
  EXPECT_NEAR(t.chiSquare, pearson, 0.005);
  EXPECT_EQ(t.degrees, static_cast<int>(degrees));
  EXPECT_NEAR(1 - t.distribution, sig, 0.0005);
}

class IndependenceTestFigures : public test::StudyTest {};

}  // namespace

TEST_F(IndependenceTestFigures, ThreeByFourAgainstTheTextbookAndR) {
  const std::vector<double> counts = {12, 5, 9, 14, 7, 16, 3, 8, 10, 4, 11, 6};
  const SCross x = MakeCross(3, 4, counts);
  const SIndependenceTest t = Compute(x);
  const std::int32_t C = 5;
  // Textbook: E = row total x column total / N, chi-square = sum (O - E)^2 / E.
  double N = 0, rows[3] = {}, cols[4] = {};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 4; ++b) {
      N += counts[b + 4 * a];
      rows[a] += counts[b + 4 * a];
      cols[b] += counts[b + 4 * a];
    }
  double chi2 = 0;
  std::vector<double> expected(12);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 4; ++b) {
      const double e = rows[a] * cols[b] / N, o = counts[b + 4 * a];
      expected[b + 4 * a] = e;
      chi2 += (o - e) * (o - e) / e;
    }
  EXPECT_NEAR(t.chiSquare, chi2, 1e-9);
  EXPECT_EQ(t.degrees, 6);
  ASSERT_TRUE(t.hasVerdict);
  double totalShare = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 4; ++b) {
      const std::size_t i = static_cast<std::size_t>(b + C * a);
      const double o = counts[b + 4 * a], e = expected[b + 4 * a];
      EXPECT_NEAR(t.tables[kTestCounts][i], o, 1e-12);
      EXPECT_NEAR(t.tables[kTestExpected][i], e, 1e-9) << a << "," << b;
      EXPECT_NEAR(t.tables[kTestAcross][i], 100 * o / rows[a], 1e-9);
      EXPECT_NEAR(t.tables[kTestDown][i], 100 * o / cols[b], 1e-9);
      const double v = (o - e) * (o - e) / e / chi2 * 100;
      EXPECT_NEAR(t.tables[kTestContribution][i], e > o ? -v : v, 1e-9);
      totalShare += v;
    }
  // The Total line and column add the unsigned shares; their crossing holds 100.
  double lineSum = 0;
  for (int b = 0; b < 4; ++b) lineSum += t.tables[kTestContribution][static_cast<std::size_t>(b + C * 3)];
  EXPECT_NEAR(lineSum, 100, 1e-9);
  EXPECT_NEAR(totalShare, 100, 1e-9);
  EXPECT_EQ(t.tables[kTestContribution][static_cast<std::size_t>(4 + C * 3)], 100);

  const std::string r = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(r, "Rscript");
  std::string input;
  for (double c : counts) input += nuvtest::ExactText(c) + "\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(r,
                                 "x <- scan(commandArgs(TRUE)[1], quiet = TRUE)\n"
                                 "m <- matrix(x, nrow = 3, byrow = TRUE)\n"
                                 "t <- chisq.test(m, correct = FALSE)\n"
                                 "cat(format(c(t$statistic, t$parameter, t$p.value, t(t$expected)), digits = 17), sep = '\\n')\n",
                                 input, out, error))
      << error;
  ASSERT_EQ(out.size(), 15u);
  EXPECT_NEAR(t.chiSquare, out[0], 1e-9);
  EXPECT_EQ(t.degrees, static_cast<int>(out[1]));
  EXPECT_NEAR(1 - t.distribution, out[2], 1e-7);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 4; ++b)
      EXPECT_NEAR(t.tables[kTestExpected][static_cast<std::size_t>(b + C * a)], out[3 + b + 4 * a], 1e-9);
  char expectedVerdict[200];
  std::snprintf(expectedVerdict, sizeof expectedVerdict,
                "Refusing the 'hypothesis, you have %.1f %% chances of making an error.", out[2] * 100);
  EXPECT_EQ(IndependenceVerdict(t), expectedVerdict);
}

TEST_F(IndependenceTestFigures, VerdictCases) {
  struct Case {
    const char* name;
    std::int32_t R, K;
    std::vector<double> counts;
    bool verdict;
    std::uint32_t colour;
    const char* text;
  };
  const Case cases[] = {
      // Counts equal to the expected ones: no dependence at all.
      {"independent", 2, 2, {10, 20, 30, 60}, true, kVerdictGreen,
       "Refusing the 'hypothesis, you have 100.0 % chances of making an error."},
      {"crossed with itself", 3, 3, {40, 0, 0, 0, 35, 0, 0, 0, 50}, true, kVerdictRed,
       "Refusing the 'hypothesis, you have 0.0 % chances of making an error."},
      {"middle", 2, 2, {22, 18, 18, 22}, true, kVerdictBlack, nullptr},
      // One response besides the Total: no degree of freedom, no test, no verdict.
      {"one line response", 1, 3, {5, 7, 9}, false, kVerdictBlack, ""},
      {"one column response", 4, 1, {5, 7, 9, 2}, false, kVerdictBlack, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SIndependenceTest t = Compute(MakeCross(c.R, c.K, c.counts));
    EXPECT_EQ(t.degrees, (c.R - 1) * (c.K - 1));
    EXPECT_EQ(t.hasVerdict, c.verdict);
    EXPECT_EQ(t.colour, c.colour);
    if (c.text) {
      EXPECT_EQ(IndependenceVerdict(t), c.text);
    }
  }
  // Without Total line and column nothing is left out of the degrees.
  const SIndependenceTest t = Compute(MakeCross(3, 3, {4, 5, 6, 7, 8, 9, 1, 2, 3}), false);
  EXPECT_EQ(t.degrees, 4);
}

// Seeded crosses with empty lines and columns: the degrees count only the
// answered ones, and chi-square, degrees and P equal R's and PSPP's on the
// table without them.
TEST_F(IndependenceTestFigures, EmptyLinesAndColumnsAgainstRAndPspp) {
  std::mt19937 rng(124);
  for (int round = 0; round < 6; ++round) {
    const std::int32_t R = 3 + static_cast<std::int32_t>(rng() % 4), K = 3 + static_cast<std::int32_t>(rng() % 4);
    std::vector<double> counts(static_cast<std::size_t>(R * K));
    for (double& c : counts) c = static_cast<double>(1 + rng() % 20);
    // One empty line, and one or two empty columns.
    const std::int32_t emptyLine = static_cast<std::int32_t>(rng() % static_cast<unsigned>(R));
    std::vector<bool> emptyColumn(static_cast<std::size_t>(K), false);
    emptyColumn[rng() % static_cast<unsigned>(K)] = true;
    if (round % 2) emptyColumn[rng() % static_cast<unsigned>(K)] = true;
    std::vector<std::vector<double>> lines(static_cast<std::size_t>(R));
    for (std::int32_t a = 0; a < R; ++a)
      for (std::int32_t b = 0; b < K; ++b) {
        double& c = counts[static_cast<std::size_t>(b + K * a)];
        if (a == emptyLine || emptyColumn[static_cast<std::size_t>(b)]) c = 0;
        lines[static_cast<std::size_t>(a)].push_back(c);
      }
    std::int32_t keptColumns = 0;
    for (bool e : emptyColumn) keptColumns += e ? 0 : 1;
    for (bool totals : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << (totals ? " with" : " without") << " totals");
      const SIndependenceTest t = Compute(MakeCross(R, K, counts), totals);
      EXPECT_EQ(t.degrees, (R - 2) * (keptColumns - 1));
      ExpectOracles(lines, t, m_dir.Path());
      if (HasFatalFailure()) return;
    }
  }
}

class IndependenceOnSurvey : public test::StudyTest {};

TEST_F(IndependenceOnSurvey, SurveyCrossAgainstDirectCountingAndFewerLinesFewerDegrees) {
  const std::string path = m_dir.File("survey.qes");
  std::vector<test::SMvAnswer> answers;
  test::WriteMvSurvey(path, 3, 80, 0.6, answers);
  if (HasFatalFailure()) return;
  test::CMvEtude study;
  study.m_databasePath = path;
  ASSERT_TRUE(study.Load()) << study.m_errorText;
  study.CreateTotalModalites();
  CQuestionAna* s = study.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = study.Find(test::kQuestionB);
  ASSERT_TRUE(s && b);
  auto sideLines = [&](CQuestionAna& q, int which, int keep) {
    Lines lines;
    for (int p = 0; p < keep; ++p) {
      auto l = std::make_unique<CLigne>(q.GetModalite(p).GetShortCaption(1036));
      l->m_code = q.GetModalite(p).GetCode();
      lines.push_back(std::move(l));
    }
    lines.push_back(std::make_unique<CLigne>(*study.GetTotalModalite(which)));
    return lines;
  };
  // Interviews with a shown answer on both sides, counted directly.
  double o[3][4] = {}, n = 0, rs[3] = {}, cs[4] = {};
  for (const auto& a : answers)
    if (a.single >= 0 && a.b >= 0) {
      o[a.single][a.b] += 1;
      rs[a.single] += 1;
      cs[a.b] += 1;
      n += 1;
    }
  double chi2 = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      const double e = rs[i] * cs[j] / n;
      if (e > 0) chi2 += (o[i][j] - e) * (o[i][j] - e) / e;
    }
  CLecteurDonnees loader(study);
  SIndependenceTest t;
  std::string error;
  ASSERT_TRUE(RunIndependenceTest(loader, *s, sideLines(*s, 0, 3), *b, sideLines(*b, 1, 4), 0, -1, -1, t, error))
      << error;
  EXPECT_EQ(t.degrees, 6);
  EXPECT_NEAR(t.chiSquare, chi2, 1e-9);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t.tables[kTestCounts][static_cast<std::size_t>(j + 5 * i)], o[i][j]);
  // Two line responses left: one degree of freedom less per column.
  ASSERT_TRUE(RunIndependenceTest(loader, *s, sideLines(*s, 0, 2), *b, sideLines(*b, 1, 4), 0, -1, -1, t, error));
  EXPECT_EQ(t.degrees, 3);
}

// The window's sides are the study's ticked responses and Total, as the
// definition dialogs remember them for the next run. On a seeded survey where
// S r2 and B r3 are never answered, the test equals R's and PSPP's before any
// choice is remembered and after each set of remembered choices, whether the
// line Total stays ticked or not (remembered columns never untick theirs).
TEST_F(IndependenceOnSurvey, EmptyLinesAndColumnsBeforeAndAfterRememberedChoices) {
  const std::string path = m_dir.File("survey.qes");
  std::vector<test::SMvAnswer> answers;
  test::WriteMvSurvey(path, 67, 150, 0.5, answers, 1, 2);
  if (HasFatalFailure()) return;
  test::CMvEtude study;
  study.m_databasePath = path;
  ASSERT_TRUE(study.Load()) << study.m_errorText;
  study.CreateTotalModalites();
  CQuestionAna* s = study.Find(nuvtest::SurveyIds::kSingle);
  CQuestionAna* b = study.Find(test::kQuestionB);
  ASSERT_TRUE(s && b);
  struct Case {
    const char* name;
    bool remember;
    std::vector<int> lines;  // response positions remembered
    bool lineTotal;
    std::vector<int> columns;
    bool columnTotal;
  };
  const Case cases[] = {
      {"as loaded", false, {}, false, {}, false},
      {"every response and both Totals", true, {0, 1, 2}, true, {0, 1, 2, 3}, true},
      {"line Total unticked", true, {0, 1, 2}, false, {0, 1, 2, 3}, true},
      {"B r1 unticked (the column Total stays ticked)", true, {0, 1, 2}, true, {1, 2, 3}, false},
      {"line Total and B r1 unticked", true, {0, 1, 2}, false, {1, 2, 3}, false},
      {"back to every response and both Totals", true, {0, 1, 2}, true, {0, 1, 2, 3}, true},
  };
  auto remembered = [&](CQuestionAna& q, int which, const std::vector<int>& positions, bool total) {
    Lines lines;
    for (int p : positions) lines.push_back(std::make_unique<CLigne>(q.ResponseAt(p)));
    if (total) lines.push_back(std::make_unique<CLigne>(*study.GetTotalModalite(which)));
    study.RememberResponseChoices(q, lines, which);
  };
  // What the window's next run builds: the ticked responses, then the ticked Total.
  auto side = [&](CQuestionAna& q, int which) {
    std::vector<std::unique_ptr<CModaliteAna>> responses;
    q.BuildResponseList(responses, false);
    responses.push_back(std::make_unique<CModaliteAna>(*study.GetTotalModalite(which)));
    Lines lines;
    for (const auto& r : responses)
      if (r->m_ticked) lines.push_back(std::make_unique<CLigne>(*r));
    return lines;
  };
  CLecteurDonnees loader(study);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remember) {
      remembered(*s, 0, c.lines, c.lineTotal);
      remembered(*b, 1, c.columns, c.columnTotal);
    }
    const Lines lines = side(*s, 0), columns = side(*b, 1);
    // Interviews counted directly over the shown responses (never the Total).
    std::vector<std::vector<double>> counts;
    for (const auto& l : lines) {
      if (l->m_code == nuv::kCodeTotal) continue;
      const int a = s->FindResponseByCode(l->m_code);
      std::vector<double>& line = counts.emplace_back();
      for (const auto& k : columns) {
        if (k->m_code == nuv::kCodeTotal) continue;
        const int p = b->FindResponseByCode(k->m_code);
        line.push_back(
            static_cast<double>(std::count_if(answers.begin(), answers.end(), [&](const auto& x) {
              return x.single == a && x.b == p;
            })));
      }
    }
    SIndependenceTest t;
    std::string error;
    ASSERT_TRUE(RunIndependenceTest(loader, *s, lines, *b, columns, 0, -1, -1, t, error)) << error;
    // S r2 (and S's don't-know as loaded) and B r3 are shown but count for no degree.
    int answeredLines = 0, answeredColumns = 0;
    for (const auto& line : counts)
      answeredLines += std::accumulate(line.begin(), line.end(), 0.0) > 0;
    for (std::size_t k = 0; !counts.empty() && k < counts[0].size(); ++k)
      answeredColumns +=
          std::any_of(counts.begin(), counts.end(), [k](const auto& l) { return l[k] > 0; });
    EXPECT_LT(answeredLines, static_cast<int>(counts.size()));
    EXPECT_LT(answeredColumns, static_cast<int>(counts[0].size()));
    EXPECT_EQ(t.degrees, (answeredLines - 1) * (answeredColumns - 1));
    ExpectOracles(counts, t, m_dir.Path());
    if (HasFatalFailure()) return;
  }
}
