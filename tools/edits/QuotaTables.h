// The quotas of one field survey, as the field database's quota tables give
// them, turned into a CQuota. The rows come from the tables' readers; the
// loading itself needs no database.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nuvcmn/interview/Quota.h"

namespace nuvratools {

// A row of [SurveysQuota]: one cell, or the root row (token 0, parent -1).
struct SQuotaRow {
  std::int32_t surveyId = 0;
  std::int32_t token = 0;
  std::int32_t parentToken = 0;
  std::int32_t questionId = 0;
  std::int32_t questionType = 0;  // 3: the cell is a numeric range
  std::string questionShortcut;
  std::string questionImport;
  std::int32_t questionImportType = 0;
  std::int32_t questionClosedImportType = 0;
  std::int32_t responseId = 0;  // -2147483648: a named group
  std::string responseText;
  std::int32_t minimumCount = 0;
  float minimumPercentage = 0;
  std::int32_t minimumType = 0;  // 0 none, 1 count, 2 percentage
  std::int32_t maximumCount = 0;
  float maximumPercentage = 0;
  std::int32_t maximumType = 0;
  std::int32_t priority = 0;
  std::int32_t allowOverQuota = 0;
  CQuotaCounts counts;
};

// A row of [SurveysQuotaAllocated]: one agent's share of a cell.
struct SAllocationRow {
  std::int32_t surveyId = 0;
  std::int32_t token = 0;
  std::int32_t agentId = 0;
  std::int32_t mode = 0;  // 4 face-to-face agent, 2 web agent; others ignored
  std::int32_t minimumCount = 0;
  float minimumPercentage = 0;
  std::int32_t minimumType = 2;
  std::int32_t maximumCount = 0;
  float maximumPercentage = 0;
  std::int32_t maximumType = 2;
  std::int32_t completed = 0;
  std::int32_t incompleted = 0;
};

inline constexpr std::int32_t kQuotaGroupResponse = -2147483647 - 1;

// The bounds of a numeric cell (token, response id) from
// [SurveysQuotaNumeric]; -999999.99 for a bound that is not there.
using QuotaNumericBounds =
    std::function<std::pair<double, double>(std::int32_t token, std::int32_t responseId)>;

// Fills the empty `quota` from the rows, both in ascending token order.
// False when there is no row or the first is not the root. A row whose
// parent is no loaded cell is skipped, and the rows under it too; an
// allocation row is taken only while it has the token of the cell being
// loaded, so one for no loaded cell stops the later ones. Cells nested
// deeper than kMaxQuotaDepth are refused with `error` set (false).
inline constexpr int kMaxQuotaDepth = 32;
bool LoadQuotaRows(const std::vector<SQuotaRow>& rows,
                   const std::vector<SAllocationRow>& allocations, const QuotaNumericBounds& bounds,
                   CQuota& quota, std::string* error = nullptr);

}  // namespace nuvratools

namespace nuvratools {

// More cells than any field survey has; a table beyond it is refused.
inline constexpr std::size_t kMaxQuotaCells = 100000;

// Reads the quota tables of field survey `surveyId` through an ODBC
// connection text ([SurveysQuota], [SurveysQuotaAllocated] and the bounds in
// [SurveysQuotaNumeric]) and loads them into the empty `quota`. False with
// `error` set when the database fails or holds too many cells; false with
// `error` empty when the survey has no quota (no row, or no root row).
bool LoadQuotas(const std::string& connection, std::int32_t surveyId, CQuota& quota,
                std::string& error);

}  // namespace nuvratools
