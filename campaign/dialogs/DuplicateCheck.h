// The duplicate check behind Edit > Check for Duplicates: campaign questions
// that duplicate each other and, within a question, duplicated responses;
// and the one composite command that consolidates the groups a user ticked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
}  // namespace nuvra_wave

namespace tide {

class CCmdVirtual;

// Shortcut (case-sensitive, ascending) -> a group of at least two questions,
// the survivors of the search followed by their base.
using DuplicateQuestionGroups = std::multimap<std::string, std::vector<nuvra_wave::CQuestion*>>;
// Questions by QuestionID, so the response list reads the same every time.
struct SQuestionIdOrder {
  bool operator()(const nuvra_wave::CQuestion* a, const nuvra_wave::CQuestion* b) const;
};
// Question -> a group of at least two responses of that question; groups of
// one question are adjacent.
using DuplicateResponseGroups =
    std::multimap<nuvra_wave::CQuestion*, std::vector<nuvra_wave::CModality*>, SQuestionIdOrder>;

struct SDuplicateResults {
  DuplicateQuestionGroups questions;
  DuplicateResponseGroups responses;
};

// Progress as the dialog's bar takes it: the range once, then steps.
struct SDuplicateProgress {
  std::function<void(int range)> setRange;
  std::function<void(int step)> advance;
};

// Searches the campaign without changing it. The question whose QuestionID
// is 1 (the wave question) is neither reported nor searched.
SDuplicateResults FindDuplicates(const nuvra_wave::CCampaign& campaign,
                                 const SDuplicateProgress& progress = {});

// One composite command removing, in each chosen group, every member but the
// one with the lowest identifier; null when nothing is to be removed or the
// campaign has no wave. `questionRows` and `responseRows` hold the positions
// (in result order) of the groups to consolidate.
std::unique_ptr<CCmdVirtual> MakeConsolidation(nuvra_wave::CCampaign& campaign,
                                               const SDuplicateResults& results,
                                               const std::vector<int>& questionRows,
                                               const std::vector<int>& responseRows);

}  // namespace tide
