// R and Python (numpy, scipy) as outside oracles of the engines' figures.
// A script gets its input file as first argument and prints numbers.
#pragma once

#include <string>
#include <vector>

namespace nuvtest {

// The interpreter that has what the oracle needs, or empty.
std::string FindPythonWithScipy();
std::string FindRscript();
// Where the tools must be present (a CI run): a missing one fails the test.
bool OraclesRequired();

// Writes `script` and `input` to temporary files, runs `interpreter script
// input` and parses its standard output as numbers. False with `error` set
// when the program fails or prints something that is not a number.
bool RunOracle(const std::string& interpreter, const std::string& script, const std::string& input,
               std::vector<double>& numbers, std::string& error);

// Numbers written so that the oracle reads back the same double.
std::string ExactText(double x);

}  // namespace nuvtest

// Skips the test when the tool is missing, or fails it where oracles are required.
#define NUV_REQUIRE_ORACLE(path, name)                                                  \
  do {                                                                                  \
    if ((path).empty()) {                                                               \
      if (nuvtest::OraclesRequired()) FAIL() << name << " is missing (scripts/install-deps)"; \
      GTEST_SKIP() << name << " is missing";                                            \
    }                                                                                   \
  } while (0)
