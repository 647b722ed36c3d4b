// The batch verbs that restructure a survey's questions: createloop,
// createmultiple and createclosed; and the macro engine's two
// transformations.
#pragma once

#include "tools/app/MacroActions.h"
#include "tools/shell/BatchProcessor.h"

namespace nuvratools {

void AddRestructureVerbs(CBatchOperations& ops);
// The transformations recorded macros run (MacroEngine() starts with them).
CMacroEngine StandardMacroEngine();

}  // namespace nuvratools
