/*
 * Treats a flat, depth-first list of rows as a tree by depth alone, and moves a row together with
 * its deeper rows past a neighbouring sibling's block. A move finds the end of the block, then the
 * sibling, and rotates the caller's order vector in place; the depths belong to the items and stay
 * as they are.
 */
#include "analysis/dialogs/RegroupRules.h"

#include <algorithm>
#include <cstddef>

namespace zizuzoz {

int RegroupBlockEnd(const SRegroupRows& rows, int row) {
  const int depth = rows.Depth(row);
  int end = row + 1;
  while (end < rows.Count() && rows.Depth(end) > depth) ++end;
  return end;
}

int RegroupPreviousSibling(const SRegroupRows& rows, int row) {
  const int depth = rows.Depth(row);
  for (int r = row - 1; r >= 0; --r) {
    if (rows.Depth(r) < depth) return -1;
    if (rows.Depth(r) == depth) return r;
  }
  return -1;
}

int RegroupNextSibling(const SRegroupRows& rows, int row) {
  const int depth = rows.Depth(row);
  for (int r = row + 1; r < rows.Count(); ++r) {
    if (rows.Depth(r) < depth) return -1;
    if (rows.Depth(r) == depth) return r;
  }
  return -1;
}

SRegroupMove MoveRegroupBlock(const SRegroupRows& rows, int row, bool up) {
  SRegroupMove result;
  if (row < 0 || row >= rows.Count()) return result;
  const int end = RegroupBlockEnd(rows, row);
  const int sibling = up ? RegroupPreviousSibling(rows, row) : RegroupNextSibling(rows, row);
  if (sibling < 0) return result;
  auto first = rows.order.begin();
  if (up) {
    // The block goes to the sibling's place, the sibling's block after it.
    std::rotate(first + sibling, first + row, first + end);
    result.first = sibling;
  } else {
    const int siblingEnd = RegroupBlockEnd(rows, sibling);
    // The next sibling starts where this block ends, so one rotation swaps the two. With depths
    // 0,1,0,1,1 and row 0, rows 2 to 4 come first and the block lands at 0 + (5 - 2) = 3.
    std::rotate(first + row, first + sibling, first + siblingEnd);
    result.first = row + (siblingEnd - sibling);
  }
  result.moved = true;
  result.count = end - row;
  return result;
}

SRegroupRowLayout RegroupRowLayout(int depth, int captionWidth, int firstColumnWidth) {
  SRegroupRowLayout layout;
  layout.image = depth * kRegroupIndent;
  layout.captionLeft = layout.image + 16;
  // Depth 1 and caption width 50 end at 76 in a column of 100, but at 29 in one of 30; a column of
  // 20 gives an empty box at 24.
  layout.captionRight = layout.image + 17 + std::min(captionWidth + 1, firstColumnWidth - layout.image - 18);
  layout.captionRight = std::max(layout.captionRight, layout.captionLeft);
  return layout;
}

}  // namespace zizuzoz
