#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/multivariate/MoteursFactoriels.h"
#include "analysis/multivariate/tests/EngineData.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "platform/random/RandomSequence.h"

namespace zizuzoz {
namespace {

std::string MatrixText(const std::vector<double>& m, std::int32_t rows, std::int32_t columns) {
  std::string s = std::to_string(rows) + " " + std::to_string(columns) + "\n";
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::int32_t j = 0; j < columns; ++j) s += nuvtest::ExactText(m[static_cast<std::size_t>(i) * columns + j]) + " ";
    s += "\n";
  }
  return s;
}

// Reads consecutive blocks of the oracle's output.
struct SBlocks {
  const std::vector<double>& out;
  std::size_t at = 0;
  std::vector<double> Take(std::size_t n) {
    std::vector<double> v;
    for (std::size_t i = 0; i < n && at < out.size(); ++i) v.push_back(out[at++]);
    return v;
  }
};

// Equal up to the sign of each axis, which `sign` gives.
void ExpectAxes(const std::vector<double>& ours, const std::vector<double>& theirs, std::int32_t q,
                const std::vector<double>& sign, double tolerance, const char* what) {
  ASSERT_EQ(ours.size(), theirs.size()) << what;
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_NEAR(ours[i], sign[i % q] * theirs[i], tolerance) << what << " " << i / q << " axis " << i % q;
}

std::vector<double> Signs(const std::vector<double>& ours, const std::vector<double>& theirs, std::int32_t q) {
  std::vector<double> dot(static_cast<std::size_t>(q), 0.0);
  for (std::size_t i = 0; i < ours.size(); ++i) dot[i % q] += ours[i] * theirs[i];
  for (double& d : dot) d = d < 0 ? -1 : 1;
  return dot;
}

const char* const kHeader =
    "import sys, numpy as np\n"
    "def read(lines):\n  r, c = [int(v) for v in lines.pop(0).split()]\n"
    "  return np.array([[float(v) for v in lines.pop(0).split()] for _ in range(r)]).reshape(r, c)\n"
    "def out(a):\n  print(*[repr(float(v)) for v in np.asarray(a).flat])\n"
    "lines = [l for l in open(sys.argv[1]).read().split('\\n') if l.strip()]\n"
    "nA, nI, pA, pI, q = [int(v) for v in lines.pop(0).split()]\nx = read(lines)\n";

TEST(Factorial, PcaAgainstNumpy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  const std::int32_t nA = 60, nI = 5, pA = 5, pI = 1, q = 3;
  CRandomSequence random(41);
  std::vector<double> x(static_cast<std::size_t>(nA + nI) * (pA + pI));
  for (std::int32_t i = 0; i < nA + nI; ++i) {
    double common = random.NextUnit();
    for (std::int32_t j = 0; j < pA + pI; ++j) x[i * (pA + pI) + j] = common * (j + 1) + random.NextUnit() * (2 + j);
  }
  CAcp acp(nA, nI, pA, pI, x.data());
  ASSERT_TRUE(acp.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(acp.ComputeResults(q, r));
  std::string input = std::to_string(nA) + " " + std::to_string(nI) + " " + std::to_string(pA) + " " +
                      std::to_string(pI) + " " + std::to_string(q) + "\n" + MatrixText(x, nA + nI, pA + pI);
  std::string script = std::string(kHeader) +
                       "m = x[:nA].mean(0); s = x[:nA].std(0); z = (x - m) / s\n"
                       "R = z[:nA, :pA].T @ z[:nA, :pA] / nA\nw, U = np.linalg.eigh(R)\no = np.argsort(-w); w = w[o]; U = U[:, o]\n"
                       "F = z[:, :pA] @ U[:, :q]\nout(w)\nout(F)\nout(F ** 2 * 100 / (z[:, :pA] ** 2).sum(1)[:, None])\n"
                       "out(F[:nA] ** 2 * 100 / w[:q] / nA)\n"
                       "G = np.vstack([np.sqrt(w[:q]) * U[:, :q], (z[:nA, pA:].T @ F[:nA]) / nA / np.sqrt(w[:q])])\nout(G)\n";
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, script, input, out, error)) << error;
  SBlocks b{out};
  auto w = b.Take(pA), F = b.Take((nA + nI) * q), Q = b.Take((nA + nI) * q), C = b.Take(nA * q),
       G = b.Take((pA + pI) * q);
  for (std::int32_t j = 0; j < pA; ++j) EXPECT_NEAR(r.eigenvalues[j].value, w[j], 1e-9) << j;
  auto sign = Signs(r.columnCoordinates, G, q);
  ExpectAxes(r.columnCoordinates, G, q, sign, 1e-9, "variable");
  ExpectAxes(r.rowCoordinates, F, q, sign, 1e-9, "row");
  ExpectAxes(r.rowQualities, Q, q, {1, 1, 1}, 1e-9, "quality");
  ExpectAxes(r.rowContributions, C, q, {1, 1, 1}, 1e-9, "contribution");
  double percents = 0;
  for (const auto& e : r.eigenvalues) percents += e.percent;
  EXPECT_NEAR(percents, 100, 1e-9);
}

// numpy's correspondence analysis by the singular value decomposition.
const char* const kCorrespondence =
    "Xa = x[:nA, :pA]; N = Xa.sum(); P = Xa / N; r = P.sum(1); c = P.sum(0)\n"
    "S = (P - np.outer(r, c)) / np.sqrt(np.outer(r, c))\nU, sv, Vt = np.linalg.svd(S)\n"
    "std = Vt.T[:, :q] / np.sqrt(c)[:, None]\nrs = x[:, :pA].sum(1)\nF = (x[:, :pA] / rs[:, None]) @ std\n"
    "G = std * sv[:q]\nif pI: G = np.vstack([G, (x[:nA, pA:].T @ F[:nA]) / x[:nA, pA:].sum(0)[:, None] / sv[:q]])\n"
    "d2r = (((x[:, :pA] / rs[:, None]) - c) ** 2 / c).sum(1)\ncs = x[:nA].sum(0)\n"
    "d2c = (((x[:nA] / cs) - r[:, None]) ** 2 / r[:, None]).sum(0)\n"
    "out(sv[:q] ** 2)\nout(F)\nout(G)\nout(F ** 2 / d2r[:, None] * 100)\nout(G ** 2 / d2c[:, None] * 100)\n"
    "out(F[:nA] ** 2 * r[:, None] / sv[:q] ** 2 * 100)\nout(G[:pA] ** 2 * c[:, None] / sv[:q] ** 2 * 100)\n";

void ExpectCorrespondence(const SResultatsFactoriels& r, const std::vector<double>& out, std::int32_t nA,
                          std::int32_t nI, std::int32_t pA, std::int32_t pI, std::int32_t q) {
  SBlocks b{out};
  auto w = b.Take(q), F = b.Take((nA + nI) * q), G = b.Take((pA + pI) * q), QF = b.Take((nA + nI) * q),
       QG = b.Take((pA + pI) * q), CF = b.Take(nA * q), CG = b.Take(pA * q);
  for (std::int32_t j = 0; j < q; ++j) EXPECT_NEAR(r.eigenvalues[j].value, w[j], 1e-9) << j;
  const double coordinate = 1e-9, percent = 1e-9;
  auto sign = Signs(r.columnCoordinates, G, q);
  ExpectAxes(r.columnCoordinates, G, q, sign, coordinate, "column");
  ExpectAxes(r.rowCoordinates, F, q, sign, coordinate, "row");
  ExpectAxes(r.rowQualities, QF, q, std::vector<double>(q, 1), percent, "row quality");
  ExpectAxes(r.columnQualities, QG, q, std::vector<double>(q, 1), percent, "column quality");
  ExpectAxes(r.rowContributions, CF, q, std::vector<double>(q, 1), percent, "row contribution");
  ExpectAxes(r.columnContributions, CG, q, std::vector<double>(q, 1), percent, "column contribution");
}

TEST(Factorial, CorrespondenceAgainstNumpy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  const std::int32_t nA = 8, nI = 2, pA = 6, pI = 1, q = 2;
  CRandomSequence random(43);
  std::vector<double> x(static_cast<std::size_t>(nA + nI) * (pA + pI));
  // A diagonal of unequal weights keeps the first eigenvalues apart.
  for (std::int32_t i = 0; i < nA + nI; ++i)
    for (std::int32_t j = 0; j < pA + pI; ++j)
      x[i * (pA + pI) + j] = 1 + random.NextBelow(10) + (i == j ? 10 * (j + 1) * (j + 1) : 0);
  CAfc afc(nA, nI, pA, pI, x.data());
  ASSERT_TRUE(afc.Run());
  EXPECT_EQ(afc.AxisCount(), pA - 1);
  EXPECT_NEAR(afc.GetDiagonal()[0], 1, 1e-12);  // the trivial axis
  SResultatsFactoriels r;
  ASSERT_TRUE(afc.ComputeResults(q, r));
  ASSERT_EQ(r.eigenvalues.size(), static_cast<std::size_t>(pA - 1));
  EXPECT_NEAR(r.eigenvalues.back().cumulative, 100, 1e-9);
  std::string input = std::to_string(nA) + " " + std::to_string(nI) + " " + std::to_string(pA) + " " +
                      std::to_string(pI) + " " + std::to_string(q) + "\n" + MatrixText(x, nA + nI, pA + pI);
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, std::string(kHeader) + kCorrespondence, input, out, error)) << error;
  ExpectCorrespondence(r, out, nA, nI, pA, pI, q);
}

TEST(Factorial, MultipleCorrespondenceAgainstNumpy) {
  std::string py = nuvtest::FindPythonWithScipy();
  NUV_REQUIRE_ORACLE(py, "python3-numpy");
  const std::int32_t n = 80, Q = 3, A = 3, p = Q * A, q = 2;
  // Answers that follow a hidden group more or less closely, so the axes differ.
  CRandomSequence random(45);
  std::vector<std::uint8_t> t(static_cast<std::size_t>(n) * p, 0);
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t group = random.NextBelow(A);
    for (std::int32_t k = 0; k < Q; ++k) {
      std::int32_t answer = random.NextBelow(10) < 9 - 3 * k ? group : random.NextBelow(A);
      t[static_cast<std::size_t>(i) * p + k * A + answer] = 1;
    }
  }
  CAfcd afcd(n, 0, p, 0, t.data());
  ASSERT_TRUE(afcd.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(afcd.ComputeResults(q, r));
  // A complete disjunctive table of Q questions has a total inertia of p / Q - 1.
  double inertia = 0;
  for (const auto& e : r.eigenvalues) inertia += e.value;
  EXPECT_NEAR(inertia, static_cast<double>(p) / Q - 1, 1e-12);
  std::vector<double> x(t.begin(), t.end());
  std::string input = std::to_string(n) + " 0 " + std::to_string(p) + " 0 " + std::to_string(q) + "\n" +
                      MatrixText(x, n, p);
  std::vector<double> out;
  std::string error;
  ASSERT_TRUE(nuvtest::RunOracle(py, std::string(kHeader) + kCorrespondence, input, out, error)) << error;
  ExpectCorrespondence(r, out, n, 0, p, 0, q);
}

TEST(Factorial, ConstantVariableAndEmptyRow) {
  // A constant variable: a zero row and column of R, its eigenvalue last.
  std::vector<double> x = {1, 5, 2, 2, 5, 1, 3, 5, 5, 4, 5, 3};
  CAcp acp(4, 0, 3, 0, x.data());
  ASSERT_TRUE(acp.Run());
  EXPECT_NEAR(acp.GetDiagonal()[8], 0, 1e-9);
  // An active row without any answer: no coordinates, quality or contribution.
  std::vector<std::uint8_t> t = {1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1};
  CAfcd afcd(3, 0, 6, 0, t.data());
  ASSERT_TRUE(afcd.Run());
  SResultatsFactoriels r;
  ASSERT_TRUE(afcd.ComputeResults(2, r));
  (void)r;
  std::vector<std::uint8_t> withEmpty = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1};
  CAfcd empty(3, 0, 4, 0, withEmpty.data());
  ASSERT_TRUE(empty.Run());
  ASSERT_TRUE(empty.ComputeResults(2, r));
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(r.rowCoordinates[2 + j], 0);
    EXPECT_EQ(r.rowQualities[2 + j], 0);
    EXPECT_EQ(r.rowContributions[2 + j], 0);
  }
}

}  // namespace
}  // namespace zizuzoz
