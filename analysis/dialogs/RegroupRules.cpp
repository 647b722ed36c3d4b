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
    std::rotate(first + row, first + sibling, first + siblingEnd);
    result.first = row + (siblingEnd - sibling);
  }
  result.moved = true;
  result.count = end - row;
  return result;
}

int RegroupTreeMove(std::vector<int>& order, std::vector<std::int16_t>& depths, int row, int direction,
                    int maxDepth) {
  SRegroupRows rows{order, depths};
  if (row < 0 || row >= rows.Count()) return -1;
  const int end = RegroupBlockEnd(rows, row);
  const int depth = rows.Depth(row);
  const std::vector<int> block(order.begin() + row, order.begin() + end);
  auto shift = [&](int by) {
    for (int item : block) depths[static_cast<std::size_t>(item)] += static_cast<std::int16_t>(by);
  };
  auto parentOf = [&](int r) {
    for (int p = r - 1; p >= 0; --p)
      if (rows.Depth(p) < rows.Depth(r)) return p;
    return -1;
  };
  auto first = order.begin();
  switch (direction) {
    case kRegroupUp:
    case kRegroupDown: {
      const bool up = direction == kRegroupUp;
      const SRegroupMove move = MoveRegroupBlock(rows, row, up);
      if (move.moved) return move.first;
      if (depth == 0) return -1;
      const int parent = parentOf(row);
      if (up) {
        // Before its parent, at the parent's level.
        std::rotate(first + parent, first + row, first + end);
        shift(-1);
        return parent;
      }
      // After its parent's block (it is the block's last part).
      const int parentEnd = RegroupBlockEnd(rows, parent);
      std::rotate(first + row, first + end, first + parentEnd);
      const int at = parentEnd - (end - row);
      for (int r = at; r < parentEnd; ++r) depths[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])] -= 1;
      return at;
    }
    case kRegroupOut: {
      if (depth == 0) return -1;
      const int parent = parentOf(row);
      const int parentEnd = RegroupBlockEnd(rows, parent);
      std::rotate(first + row, first + end, first + parentEnd);
      const int at = parentEnd - (end - row);
      for (int r = at; r < parentEnd; ++r) depths[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])] -= 1;
      return at;
    }
    case kRegroupIn: {
      if (RegroupPreviousSibling(rows, row) < 0) return -1;
      for (int r = row; r < end; ++r)
        if (rows.Depth(r) + 1 > maxDepth) return -1;
      shift(1);
      return row;
    }
    default: return -1;
  }
}

SRegroupCheck CheckRegrouping(const SRegroupRows& rows, const std::vector<bool>& isTotal) {
  SRegroupCheck check;
  if (rows.Count() == 0) {
    check.message = 63150;
    return check;
  }
  auto total = [&](int r) { return isTotal[static_cast<std::size_t>(rows.order[static_cast<std::size_t>(r)])]; };
  for (int r = 0; r < rows.Count(); ++r) {
    const int end = RegroupBlockEnd(rows, r);
    if (!total(r) && end > r + 1) return {63152, r};
    if (total(r)) {
      bool member = false;
      for (int m = r + 1; m < end && !member; ++m) member = !total(m);
      if (!member) return {63151, r};
    }
  }
  return check;
}

std::pair<int, int> RegroupInsertionPoint(const SRegroupRows& rows, const std::vector<bool>& isTotal, int caret) {
  if (caret < 0 || caret >= rows.Count()) return {rows.Count(), 0};
  const int end = RegroupBlockEnd(rows, caret);
  if (isTotal[static_cast<std::size_t>(rows.order[static_cast<std::size_t>(caret)])]) return {end, rows.Depth(caret) + 1};
  return {end, rows.Depth(caret)};
}

SRegroupRowLayout RegroupRowLayout(int depth, int captionWidth, int firstColumnWidth) {
  SRegroupRowLayout layout;
  layout.image = depth * kRegroupIndent;
  layout.captionLeft = layout.image + 16;
  layout.captionRight = layout.image + 17 + std::min(captionWidth + 1, firstColumnWidth - layout.image - 18);
  layout.captionRight = std::max(layout.captionRight, layout.captionLeft);
  return layout;
}

}  // namespace zizuzoz
