// What the operations that add questions and move answers into them share:
// the questionnaire saved, every interview read, changed and written back
// with the new questions' tables, and the sources removed when asked, all
// in one change of the survey: one transaction of the survey file, with a
// column-wise folder's interviews on a copy swapped in just before it
// commits. A failure, a stop or a kill leaves the survey as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace nuvratools {
class CToolsData;
class IProgress;
}

namespace nuvratools::dataops {

struct SRestructure {
  // The changed questionnaire, with the sources still in it.
  CQuestionnaire* work = nullptr;
  // Its positions whose answers are written (the new questions).
  std::vector<int> created;
  // Sources removed once the answers moved (positions in `work`).
  std::vector<int> removed;
  // Shortcut changes made after the removal (a new question taking the
  // name of a source it replaces): position in `work` -> name.
  std::vector<std::pair<int, std::string>> renamed;
  std::string caption;  // the progress caption of the data stage
  // Fills the new questions of one interview read with `work`.
  std::function<void(CMasqueSaisie&)> fill;
};

// On success the source's questionnaire becomes the new one (without the
// removed sources). On failure `error` names the interview when one
// stopped the run.
bool RunRestructure(IProgress* progress, const CToolsData& source, SRestructure& run, std::string& error);

}  // namespace nuvratools::dataops
