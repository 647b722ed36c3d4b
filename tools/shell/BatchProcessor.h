// The batch command processor: reads the command line, opens the survey when
// the verb needs it, and runs the verb through one table of entry points.
// A verb whose entry is missing says so and fails; tests put recording fakes
// in the table.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/shell/BatchParameters.h"

class CQuestionnaire;

namespace nuvratools {

class CToolsData;

// The survey a verb works on: its questionnaire and data source, owned by
// whoever opened them and released when the run ends.
class IBatchSurvey {
 public:
  virtual ~IBatchSurvey() = default;
  virtual CQuestionnaire* Questionnaire() = 0;
  virtual CToolsData* Data() = 0;
};

struct CBatchContext {
  const CBatchParameters& params;
  const std::string& survey;
  IBatchSurvey* opened = nullptr;  // null for the file verbs
  std::ostream& messages;
  std::int32_t exitCode = 0;  // what the operation leaves for the process
};

// An operation: false with `error` when it failed.
using BatchOperation = std::function<bool(CBatchContext&, std::string& error)>;
// Reads the questionnaire and opens the data source the switches describe.
using BatchSurveyOpener = std::function<std::unique_ptr<IBatchSurvey>(
    const std::string& survey, const CBatchParameters&, std::string& error)>;

struct CBatchOperations {
  std::map<int, BatchOperation> verbs;
  BatchSurveyOpener openSurvey;
};

struct SBatchOutcome {
  bool handled = false;       // false: the interactive program starts
  std::int32_t exitCode = 0;  // meaningful when handled
};

// `argv` is the whole argument vector: the program, the survey path, then
// the verb and switches. Messages go to `messages`, one line per failure.
SBatchOutcome RunBatchCommand(const std::vector<std::string>& argv,
                              const CBatchOperations& operations, std::ostream& messages);

}  // namespace nuvratools
