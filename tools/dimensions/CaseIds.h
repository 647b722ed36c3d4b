// The case ids of a Dimensions source, read by the column-wise import: the
// id variable from hdata, then vdata, then "ID" from both, then the default
// case column from both, each attempt starting from an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dimensions/DimensionsProvider.h"

namespace nuvratools::dimensions {

// The query of one attempt.
std::string CaseIdQuery(const std::string& idVariable, bool hierarchical, const std::string& defaultColumn);

// True with `ids` (row numbers 1..N when the id variable ends empty); the id
// variable and the flag say where they came from. False at the end of the
// chain, with the last error's description. `tried` gets every query sent.
bool ReadCaseIds(CDimensionsProvider& provider, std::string& idVariable, std::vector<std::int32_t>& ids,
                 bool& hierarchical, const std::string& defaultColumn, std::string& lastError,
                 std::vector<std::string>* tried = nullptr);

}  // namespace nuvratools::dimensions
