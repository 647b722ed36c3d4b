// The Dimensions import interview by interview: the questionnaire from the
// metadata document, sizes measured in the source, then one interview per
// case written into a new survey file, built beside the target and moved
// over it only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuvratools::dimensions {

struct SDimensionsImportArgs {
  std::string connection;
  std::string target;         // the .qes to make
  std::string systemDkNames;  // ";"-separated no-answer captions
  bool groupDk = false;
  std::string idVariable;
  int expandLevel = 0;
  bool prefixSubQuestions = false;
};

struct SDimensionsImportResult {
  int imported = 0;
  int writeErrors = 0;
  std::int32_t code = 0;               // the log code of the failure (-2 a component, -5 a save)
  std::vector<std::string> messages;   // every report, in order (a batch caller logs them)
};

// True when every case was written and the survey is in place. Only the
// questions read from the flat case view are imported (loops whose answers
// live only in level tables are left empty).
bool ImportDimensionsInterviews(const SDimensionsImportArgs& args, SDimensionsImportResult& result);

}  // namespace nuvratools::dimensions
