// The Dimensions import into the column-wise store: the questionnaire from
// the metadata document, the case ids, then the case-level questions read a
// few columns at a time and written as one vector each. The survey and its
// store folder are built beside the target and moved over it only when
// every pass succeeded.
#pragma once

#include "tools/dimensions/DimensionsImport.h"

namespace nuvratools::dimensions {

// True when the survey is in place with every case. Questions inside loops
// get no data (their vectors are not written); see README.md.
bool ImportDimensionsColumns(const SDimensionsImportArgs& args, SDimensionsImportResult& result);

}  // namespace nuvratools::dimensions
