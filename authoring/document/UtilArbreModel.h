// The model side of the designer's tree helpers: the question icon rule, the
// order in which saved tree positions are put back, and a tree branch as
// plain data (item keys with their levels), so the copies of questions out
// of a tree work without a display.
#pragma once

#include <cstdint>
#include <vector>

class CQuestion;

namespace duvodi {

class CTreePosition;

// Index of the question's icon in the question image list (0-23).
int GetQuestionImageIndex(const CQuestion& question);

// One branch of a tree in pre-order: each item's key (its item data) and its
// level below the branch's first item (levels[0] == 0).
struct CTreeBranch {
  std::vector<std::int32_t> keys;
  std::vector<int> levels;
  bool empty() const { return keys.empty(); }
};

// Reorders the positions so that each comes after its parent and its previous
// sibling; positions whose parent is -2 come last. Equal claims on one
// previous sibling are chained in array order (the claims are rewritten).
void SortTreePositions(std::vector<CTreePosition*>& positions);

}  // namespace duvodi
