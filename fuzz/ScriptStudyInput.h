// A small study in memory for the script fuzz targets: its answers come
// from the first bytes, the rest of the input is the script.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/variables/tests/MemoryStudy.h"

namespace nuvfuzz {

inline zizuzoz::test::CMemoryStudy MakeScriptStudy(const std::uint8_t*& data, std::size_t& size) {
  using S = zizuzoz::test::CMemoryStudy;
  S s;
  std::uint8_t head = size ? data[0] : 0;
  if (size) ++data, --size;
  s.interviews = head % 6;
  auto& age = s.Add("AGE", S::kNumeric);
  auto& sex = s.Add("S", S::kSingle, 2);
  auto& multi = s.Add("M", S::kMultiple, 4);
  s.Add("D", S::kDate);
  s.Add("T", S::kText);
  s.Add("O", S::kOpen);
  auto& colon = s.Add("A:B", S::kNumeric);
  const double values[] = {0, 1, -1, 35, 1e308, -999999.99, -888888.88, 0.5};
  for (std::int32_t j = 0; j < s.interviews; ++j) {
    std::uint8_t b = size ? data[0] : static_cast<std::uint8_t>(j * 37);
    if (size) ++data, --size;
    age.values.push_back(values[b % 8]);
    colon.values.push_back(values[(b >> 3) % 8]);
    sex.answers.push_back({(b & 0x40) ? -5 : (b >> 6) % 2});
    multi.answers.push_back({});
    for (int r = 0; r < 5; ++r)
      if ((b >> r) & 1) multi.answers.back().push_back(r == 4 ? -2 : r);
  }
  // A short read (fewer rows than interviews) for the last byte's odd values.
  if (head & 0x80 && !age.values.empty()) age.values.pop_back();
  return s;
}

}  // namespace nuvfuzz
