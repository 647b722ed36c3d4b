/*
 * Finds the case ids of a Dimensions source by trying one query after another until the provider
 * accepts one. ReadCaseIds holds the state of the search in its caller's id variable and view
 * flag, and CaseIdQuery turns that state into SQL. Both are left as the successful attempt used
 * them, so later queries can address the same key.
 */
#include "tools/dimensions/CaseIds.h"

#include <strings.h>

#include "tools/dimensions/DimensionsMeasure.h"

namespace nuvratools::dimensions {

std::string CaseIdQuery(const std::string& idVariable, bool hierarchical, const std::string& defaultColumn) {
  if (idVariable.empty()) return "SELECT " + defaultColumn + (hierarchical ? " FROM hdata" : " FROM vdata");
  // The name is compared without regard to case, and is the one variable that is sorted in hdata
  // too.
  if (strcasecmp(idVariable.c_str(), "LevelId") == 0)
    return "SELECT " + idVariable + (hierarchical ? " FROM hdata Order By " : " FROM vdata Order by ") + idVariable;
  return hierarchical ? "SELECT " + idVariable + " FROM hdata"
                      : "SELECT " + idVariable + " FROM vdata Order by " + idVariable;
}

bool ReadCaseIds(CDimensionsProvider& provider, std::string& idVariable, std::vector<std::int32_t>& ids,
                 bool& hierarchical, const std::string& defaultColumn, std::string& lastError,
                 std::vector<std::string>* tried) {
  // Six attempts at most: X on both views, ID on both, the default column on both.
  for (int attempt = 0; attempt < 8; ++attempt) {
    ids.clear();  // no id of a failed attempt stays
    const std::string sql = CaseIdQuery(idVariable, hierarchical, defaultColumn);
    if (tried) tried->push_back(sql);
    SRecordset rows;
    SProviderError error;
    if (provider.Execute(sql, rows, error)) {
      ids.reserve(rows.rows.size());
      for (std::size_t r = 0; r < rows.rows.size(); ++r)
        ids.push_back(idVariable.empty() || rows.rows[r].empty() ? static_cast<std::int32_t>(r + 1)
                                                                 : ProviderValueToLong(rows.rows[r][0]));
      return true;
    }
    lastError = error.description;
    // X on hdata steps through X on vdata, ID on both and the default column on both; starting
    // from ID it takes four attempts.
    if (idVariable.empty()) {
      if (!hierarchical) return false;
      hierarchical = false;
    } else if (idVariable == "ID") {
      if (hierarchical) {
        hierarchical = false;
      } else {
        idVariable.clear();
        hierarchical = true;
      }
    } else if (hierarchical) {
      hierarchical = false;
    } else {
      idVariable = "ID";
      hierarchical = true;
    }
  }
  return false;
}

}  // namespace nuvratools::dimensions
