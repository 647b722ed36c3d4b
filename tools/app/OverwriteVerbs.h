// The batch verbs of the bulk answer changes and their exports: overwrite,
// overwritewithtable, overwritewithsql, exporttiming, exportmultimedia and
// mergeinterviews.
#pragma once

#include "tools/shell/BatchProcessor.h"

namespace nuvratools {

void AddOverwriteVerbs(CBatchOperations& ops);

}  // namespace nuvratools
