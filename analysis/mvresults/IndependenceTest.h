// The chi-square independence test of two closed questions: the statistic,
// its degrees of freedom, the verdict and the five tables of the cross
// (counts, percentages across and down, contributions, expected counts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/tables/Traitement.h"

namespace zizuzoz {

class CLecteurDonnees;
class CQuestionAna;

enum EIndependenceTable { kTestCounts, kTestAcross, kTestDown, kTestContribution, kTestExpected, kTestTables };

struct SIndependenceTest {
  double chiSquare = 0;
  std::int32_t degrees = 0;
  double distribution = 0;  // P(X <= chi-square)
  double base = 0;
  // Without a degree of freedom there is no test, hence no verdict.
  bool hasVerdict = false;
  std::uint32_t colour = 0;  // red in the lowest byte
  std::vector<double> tables[kTestTables];  // lines x columns, row by row
};

inline constexpr std::uint32_t kVerdictGreen = 127u << 8, kVerdictRed = 200u, kVerdictBlack = 0;

// The test from the cross cells (CLecteurDonnees::CrossCounts' layout) of L
// shown lines and C shown columns; a Total of -1 is absent.
void ComputeIndependenceTest(const CLecteurDonnees& loader, const std::vector<double>& cells, std::int32_t L,
                             std::int32_t nA, const std::int16_t* mapA, std::int32_t totalLine, std::int32_t C,
                             std::int32_t nB, const std::int16_t* mapB, std::int32_t totalColumn,
                             SIndependenceTest& test);

// The verdict sentence (string 63470); empty when there is no verdict.
std::string IndependenceVerdict(const SIndependenceTest& test);

// Reads the cross of the two questions over the shown lines (a line of code
// -4 is the Total) and computes the test; false with the reader's reason.
bool RunIndependenceTest(CLecteurDonnees& loader, const CQuestionAna& lineQuestion, const Lines& lines,
                         const CQuestionAna& columnQuestion, const Lines& columns, std::int32_t level,
                         std::int32_t subPopulation, std::int32_t weighting, SIndependenceTest& test,
                         std::string& error);

}  // namespace zizuzoz
