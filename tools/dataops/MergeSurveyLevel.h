// CMergeSurveyLevel: a second survey imported as a new loop level of the
// target. Every target interview gets one iteration per interview of the
// second survey with the same key value, holding that interview's answers.
#pragma once

#include <cstdint>
#include <string>

#include "tools/dataops/MergeSurvey.h"

class CQuestion;
class CQuestionnaire;

namespace nuvratools {

class CMergeSurveyLevel : public CMergeSurvey {
 public:
  // The whole second questionnaire is added under a new counter loop named
  // `levelName` ("Level" when empty, made unique), as many iterations as the
  // most matches of one target interview (at least 2); then each target
  // interview with matches is rewritten with them, in source order. Keys
  // pair only when answered, of the same kind and value. On a survey file
  // the questionnaire change and every interview written are one
  // transaction; an inverted store is rebuilt as a copy beside it and
  // swapped in when complete; so a failure or a kill leaves the survey as
  // it was. On
  // success the target's questionnaire is the extended one; `matched` gets
  // the number of target interviews rewritten.
  bool ImportInNewLevel(const CToolsData& target, const CQuestion& targetKey,
                        const CToolsData& source, const CQuestion& sourceKey,
                        const std::string& levelName, int* matched = nullptr);

 private:
  // The run on the survey at `path` (its inverted folder with `inverted`);
  // `q` becomes the extended questionnaire.
  bool Import(const std::string& path, bool inverted, std::int32_t mode, CQuestionnaire& q,
              const CQuestion& targetKey, const CToolsData& source, const CQuestion& sourceKey,
              const std::string& levelName, int* matched);
};

}  // namespace nuvratools
