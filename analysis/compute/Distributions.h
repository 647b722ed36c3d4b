// The probabilities the tables and analyses print: standard normal, its
// inverse, chi-square and Student distribution functions, and the confidence
// bounds of a percentage. The formulas are the classic closed forms the
// printed figures were always computed with, so results match old tables.
#pragma once

#include <string>
#include <vector>

namespace zizuzoz {

class CEtudeBase;

std::string FormatReal(double x);
void SortValuesAscending(std::vector<double>& v);

// Phi(z); exactly 1 from 4.9 up and exactly 0 from -4.9 down. NaN gives NaN.
double NormalProbability(double z);
// The z in [0, 6.25] with Phi(z) = p, by bisection to 1e-5 (lower end).
double InverseNormalProbability(double p);
// P(X <= x) for a chi-square variable with df degrees of freedom.
double ChiSquareProbability(double x, int df);
// 1 - ChiSquareProbability, the significance level of a chi-square value.
double ChiSquareUpperTail(double x, int df);
// P(T <= t) for a Student variable with df degrees of freedom; 0 for df <= 0.
double StudentProbability(double t, int df);

// Bounds in percent of the confidence interval of a percentage seen on n
// (possibly weighted) cases; n = 0 gives the percentage back.
double ConfidenceLowerBound(double percent, double n, double confidenceZ);
double ConfidenceUpperBound(double percent, double n, double confidenceZ);
double ConfidenceLowerBound(double percent, double n, const CEtudeBase& study);
double ConfidenceUpperBound(double percent, double n, const CEtudeBase& study);

}  // namespace zizuzoz
