// The batch verb of the stacked export: stackedexport.
#pragma once

#include "tools/shell/BatchProcessor.h"

namespace nuvratools {

// Exit code of a definition file that cannot be used.
inline constexpr int kStackedDefinitionUnusable = -9;

void AddExportVerbs(CBatchOperations& ops);

}  // namespace nuvratools
