#include "tools/shell/BatchProcessor.h"

#include <ostream>

namespace nuvratools {

namespace {

SBatchOutcome Fail(std::ostream& messages, const std::string& what, std::int32_t code = 1) {
  messages << "\nNuvraTools: " << what << "\n";
  messages.flush();
  return {true, code == 0 ? 1 : code};
}

}  // namespace

SBatchOutcome RunBatchCommand(const std::vector<std::string>& argv,
                              const CBatchOperations& operations, std::ostream& messages) {
  if (argv.size() < 3) return {};
  const std::string& survey = argv[1];
  CBatchParameters params;
  std::string error;
  const std::vector<std::string> rest(argv.begin() + 2, argv.end());
  // A refused value stops the run before anything is opened or changed.
  if (!ParseBatchArguments(rest, params, messages, error)) return Fail(messages, error);
  if (params.verb == kVerbNone) return {};

  const std::string verbWord = BatchVerbWord(params.verb);
  const auto entry = operations.verbs.find(params.verb);
  if (entry == operations.verbs.end() || !entry->second)
    return Fail(messages, verbWord + ": this operation is not available in this version");

  std::unique_ptr<IBatchSurvey> opened;
  if (!IsFileVerb(params.verb)) {
    if (!operations.openSurvey) return Fail(messages, verbWord + ": the survey cannot be opened");
    opened = operations.openSurvey(survey, params, error);
    if (!opened)
      return Fail(messages,
                  verbWord + ": " + (error.empty() ? "the survey cannot be opened" : error));
  }

  CBatchContext context{params, survey, opened.get(), messages};
  error.clear();
  const bool ok = entry->second(context, error);
  if (!ok)
    return Fail(messages, verbWord + ": " + (error.empty() ? "the operation failed" : error),
                context.exitCode);
  return {true, context.exitCode};
}

}  // namespace nuvratools
