// The description of one group of a classification or typology: every
// column of the data matrix compared between the group and all the rows
// considered, with a normal-approximation test value.
#pragma once

#include <cstdint>
#include <vector>

namespace zizuzoz {

// Per column: test value, group count, % in the group, % overall.
inline constexpr std::int32_t kClosedDescriptionColumns = 4;
inline constexpr int kClosedDescriptionCodes[kClosedDescriptionColumns] = {2, 0, 2, 2};
// Per column: test value, group mean, group deviation, mean, deviation.
inline constexpr std::int32_t kNumericDescriptionColumns = 5;
inline constexpr int kNumericDescriptionCodes[kNumericDescriptionColumns] = {2, 2, 2, 2, 2};

// `rows` are the rows considered; inGroup[i] tells whether row i belongs to
// the group. The result has `columns` lines, row-major.
std::vector<double> DescribeClosedGroup(const std::uint8_t* table, std::int32_t columns,
                                        const std::vector<std::int32_t>& rows, const std::vector<std::uint8_t>& inGroup);
std::vector<double> DescribeNumericGroup(const double* matrix, std::int32_t columns,
                                         const std::vector<std::int32_t>& rows,
                                         const std::vector<std::uint8_t>& inGroup);

}  // namespace zizuzoz
