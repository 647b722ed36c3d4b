// The operations the NuvraTools batch run reaches today: the table that
// RunBatchCommand dispatches through, filled with the verbs whose engines
// exist, and the opener that reads a survey's questionnaire and data source.
#pragma once

#include "tools/shell/BatchProcessor.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

CBatchOperations StandardBatchOperations();
// The SPSS writer's options that `exportsav` passes for the switches.
SSavExportOptions SavOptionsOf(const CBatchParameters& params);

}  // namespace nuvratools
