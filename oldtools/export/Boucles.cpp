/*
 * Walks the flat question table upwards by indent: one function finds a parent, and the loop lists
 * climb from parent to parent until -1 ends the walk.
 */
#include "oldtools/export/Boucles.h"

#include <algorithm>

#include "nuvsai/Questionnaire.h"

namespace zuzevi {

std::int16_t DonnerParentQuestion(std::int16_t index) {
  if (index < 0 || index >= NbQuestions || static_cast<std::size_t>(index) >= TabQuestions.size()) return -1;
  const std::int16_t niveau = TabQuestions[static_cast<std::size_t>(index)].Indent;
  // With indents 0, 1, 1 the last question skips its sibling at index 1 and gets index 0.
  for (std::int16_t i = static_cast<std::int16_t>(index - 1); i >= 0; --i)
    if (TabQuestions[static_cast<std::size_t>(i)].Indent < niveau) return i;
  return -1;
}

std::vector<std::int16_t> DonnerBouclesQuestion(std::int16_t index) {
  std::vector<std::int16_t> boucles;
  if (index >= NbQuestions || static_cast<std::size_t>(std::max<std::int16_t>(index, 0)) >= TabQuestions.size())
    return boucles;
  // A negative index skips this loop and gives an empty list. A parent's index is smaller than its
  // child's, so the climb ends.
  for (std::int16_t i = index; i >= 0; i = DonnerParentQuestion(i)) {
    if (TabQuestions[static_cast<std::size_t>(i)].PictureType == kPictureBoucle &&
        std::find(boucles.begin(), boucles.end(), i) == boucles.end())
      boucles.push_back(i);
  }
  return boucles;
}

std::vector<std::int16_t> DonnerBouclesParentes(std::int16_t index) {
  if (index < 0) return {};
  const std::int16_t parent = DonnerParentQuestion(index);
  return parent < 0 ? std::vector<std::int16_t>{} : DonnerBouclesQuestion(parent);
}

}  // namespace zuzevi
