// The batch verbs of the column data map: exportfixedlength,
// importfixedlength, exportdelimited, importdatadelimited, exportdatamap
// generatedatamap, exporttriples and importtriples.
#pragma once

#include "tools/shell/BatchProcessor.h"

namespace nuvratools {

void AddDataMapVerbs(CBatchOperations& ops);

}  // namespace nuvratools
