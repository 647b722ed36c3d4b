// The correspondence analysis of a 4 x 3 table: its eigenvalues against R,
// computed as FactoMineR's CA does (the singular values of the standardised
// residuals, squared).
#include <gtest/gtest.h>

#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/tests/Oracle.h"

using namespace zizuzoz;

// The engine runs before Rscript is looked for, so its own assertions are checked even where R is
// absent.
TEST(CaOracle, FourByThreeEigenvaluesAgainstR) {
  const std::vector<double> table = {12, 5, 9, 4, 16, 3, 10, 4, 11, 7, 8, 14};
  CAfc ca(4, 0, 3, 0, table.data());
  ASSERT_TRUE(ca.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(ca.ComputeResults(2, r));
  const std::string rscript = nuvtest::FindRscript();
  NUV_REQUIRE_ORACLE(rscript, "Rscript");
  std::string input;
  // One value per line, row by row, to match byrow = TRUE in the script; the other order would
  // give R a different table.
  for (double v : table) input += nuvtest::ExactText(v) + "\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(rscript,
                                 "x <- matrix(scan(commandArgs(TRUE)[1], quiet = TRUE), nrow = 4, byrow = TRUE)\n"
                                 "p <- x / sum(x); rm <- rowSums(p); cm <- colSums(p)\n"
                                 "s <- diag(1 / sqrt(rm)) %*% (p - rm %o% cm) %*% diag(1 / sqrt(cm))\n"
                                 "d <- svd(s)$d\n"
                                 "cat(format(d[1:2]^2, digits = 17), sep = '\\n')\n",
                                 input, out, error))
      << error;
  // A 4 x 3 table has at most min(4, 3) - 1 = 2 axes: centring makes the third singular value
  // zero, so the script prints two. Both sizes are asserted first because the loop indexes them.
  ASSERT_EQ(out.size(), 2u);
  ASSERT_GE(r.eigenvalues.size(), 2u);
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(r.eigenvalues[static_cast<std::size_t>(j)].value, out[static_cast<std::size_t>(j)], 1e-12) << j;
}
