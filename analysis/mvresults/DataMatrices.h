// The data matrices of the analyses, one row per interview (the active ones,
// then the illustrative ones): the 0/1 disjunctive table of the chosen
// responses of closed questions, and the matrix of numeric questions with
// its missing values replaced by the mean or 0, or their rows removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zizuzoz {

class CEtude;
class CProfil;

struct SDataMatrix {
  std::vector<std::uint8_t> table;  // disjunctive, rows x columns
  std::vector<double> values;       // numeric, rows x columns
  std::vector<std::int32_t> rows;   // the interview of each row
  std::vector<std::string> captions;
  std::int32_t active = 0, illustrative = 0, activeColumns = 0, illustrativeColumns = 0;
};

enum EMissingMode : std::int16_t { kMissingMean = 0, kMissingZero = 1, kMissingDelete = 2 };

bool BuildDisjunctiveTable(CEtude& study, const std::vector<std::int32_t>& active,
                           const std::vector<std::int32_t>& illustrative, const CProfil& activeProfile,
                           const CProfil& illustrativeProfile, bool prefixed, std::int32_t level, SDataMatrix& out,
                           std::string& error);
bool BuildNumericMatrix(CEtude& study, const std::vector<std::int32_t>& active,
                        const std::vector<std::int32_t>& illustrative, const CProfil& activeProfile,
                        const CProfil& illustrativeProfile, std::int16_t missingMode, std::int32_t level,
                        SDataMatrix& out, std::string& error);

}  // namespace zizuzoz
