// Loop inversion: a survey's loop data reorganised by another dimension,
// as new questions after the chosen loop's block, every interview's
// answers copied into them. The questionnaire and the interviews change
// together: one transaction on a survey file, a copy of the column-wise
// folder swapped in; a failure, a stop or a kill leaves the survey as it
// was.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/dataops/MergeSurvey.h"

class CQuestion;

namespace nuvratools {

class CMergeSurveyInvert : public CMergeSurvey {
 public:
  // `target` (a closed question or a loop inside the loop at `loop`) and
  // `loop` are question positions of the source's questionnaire; an empty
  // shortcut takes the copied question's own, made unique. Around a closed
  // question: a new loop over its responses holding a multiple question
  // that lists, per response, the items of the chosen loop where it was
  // given. Around a nested loop: the two loops exchange places in a copy
  // of the chosen loop's block. With `hide` the chosen loop is hidden from
  // analysis. On failure false with `error` set (nothing changed); on
  // success the source's questionnaire is the new one. No box is shown.
  bool InvertLoop(const CToolsData& source, int target, const std::string& targetShortcut, int loop,
                  const std::string& loopShortcut, bool hide, std::string& error);

 private:
  bool InvertLoopOnClosedQuestion(const CToolsData& source, int target, const std::string& targetShortcut,
                                  int loop, const std::string& loopShortcut, bool hide, std::string& error);
  bool InvertNestedLoops(const CToolsData& source, int target, const std::string& targetShortcut, int loop,
                         const std::string& loopShortcut, bool hide, std::string& error);
};

// Per new question, the source question's response codes -> the new
// question's, by position; -1 and -3 map to themselves.
using ResponseCodeCache = std::map<std::int32_t, std::map<std::int32_t, std::int32_t>>;
// `out` is -2 until the code is found in the map between `source` and
// `copy` (filled into `cache` on first use); true when found.
bool TranslateResponseCode(std::int32_t code, ResponseCodeCache& cache, const CQuestion& source,
                           const CQuestion& copy, std::int32_t& out);

}  // namespace nuvratools
