// The operations the NuvraTools batch run reaches today: the table that
// RunBatchCommand dispatches through, filled with the verbs whose engines
// exist, and the opener that reads a survey's questionnaire and data source.
#pragma once

#include <memory>
#include <string>

#include "tools/dataops/SurveySelection.h"
#include "tools/shell/BatchProcessor.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

CBatchOperations StandardBatchOperations();
// The SPSS writer's options that `exportsav` passes for the switches.
SSavExportOptions SavOptionsOf(const CBatchParameters& params);
// The interviews the switches after, before and additionalfilter choose,
// among the completed and incomplete ones as given.
CSurveySelection BatchSelection(const CBatchParameters& params, bool completes, bool incompletes);
// The second survey a verb names: its questionnaire from `sourcepath`, its
// data source from the source switches; null with `error` when it cannot be.
std::unique_ptr<IBatchSurvey> OpenBatchSourceSurvey(const CBatchParameters& params, std::string& error);

}  // namespace nuvratools
