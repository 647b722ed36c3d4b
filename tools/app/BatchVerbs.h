// The operations the NuvraTools batch run reaches today: the table that
// RunBatchCommand dispatches through, filled with the verbs whose engines
// exist, and the opener that reads a survey's questionnaire and data source.
#pragma once

#include "tools/shell/BatchProcessor.h"

namespace nuvratools {

CBatchOperations StandardBatchOperations();

}  // namespace nuvratools
