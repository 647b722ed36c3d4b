// Small types and constants the whole campaign model shares.
#pragma once

#include <cstdint>
#include <vector>

namespace nuvra_wave {

// Closes a span of volumes (or a deletion wave) that is still open.
inline constexpr std::int32_t kOpenEnd = 999999999;
// The system question whose responses stand for the waves.
inline constexpr std::int32_t kWaveQuestionID = 1;
// The program version a new or upgraded campaign carries.
inline constexpr const char* kProgramVersion = "5,4,9,0";

// A date-time as the campaign files keep it: days since 30 December 1899
// (an OLE date) and a status (0 valid).
struct SOleDate {
  double Date = 0.0;
  std::int32_t Status = 0;
  bool operator==(const SOleDate&) const = default;
};

// An ordered list of 32-bit numbers (matching-method codes, identifiers).
using IdArray = std::vector<std::uint32_t>;

}  // namespace nuvra_wave
