// Crossing of two closed questions into a closed variable: the groups of
// cells (response i of the first, response j of the second), the definition
// texts that store them and each interview's groups.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zizuzoz {

class CEtude;
class CMatriceReponses;
class CQuestionCalculee;
class CQuestionAna;

struct SCrossingGroup {
  std::string caption;
  std::vector<std::pair<int, int>> cells;  // response positions (first, second)
};

// Every pair (i, j) a group of its own; when `groupSpecial`, the pairs with a
// don't-know response (-1) go into one "Don't Know" group, and those with a
// not-asked response (-2) into "Not asked" when either question can be
// recoded (a pair (-1, -2) lands in both); an empty group is left out.
std::vector<SCrossingGroup> CrossingGroups(const CQuestionAna& first, const CQuestionAna& second, bool groupSpecial);

// Captions "A|B|" and cells "0;0@0;1@|1;0@|".
void CrossingTexts(const std::vector<SCrossingGroup>& groups, std::string& captions, std::string& cells);
// The groups of stored texts; cells out of the questions' n x m are dropped,
// their groups kept. Texts of different counts give no group.
std::vector<SCrossingGroup> ReadCrossingTexts(const std::string& captions, const std::string& cells, int n, int m);

// An item of the groups: a group (cell -1) or a cell of it.
struct SCrossingItem {
  int group = -1;
  int cell = -1;
};
// Moves the item one place up or down without leaving the top level: a
// group among the groups, a cell within its group or, at its group's end,
// to the end of the previous group (the start of the next). Gives the
// item's new place; an item that cannot move stays where it is.
SCrossingItem MoveCrossingItem(std::vector<SCrossingGroup>& groups, SCrossingItem item, bool up);

// Per interview, its groups in order (-2 for unused slots), `width` slots
// each (at least 1). An interview is in a group when the first slot of the
// first question holding i exists and the second holds j somewhere.
std::vector<std::int16_t> CrossingData(const CMatriceReponses& first, const CMatriceReponses& second,
                                       const std::vector<SCrossingGroup>& groups, int& width);

}  // namespace zizuzoz

namespace zizuzoz {

// The data of a stored crossing again: false when its definition no longer
// holds (a source question gone or not closed, no group, a group without
// cells) or an answer cannot be read.
bool RecomputeCrossing(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                       int& width);

}  // namespace zizuzoz
