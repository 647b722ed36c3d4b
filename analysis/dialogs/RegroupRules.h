// The rules of the regroup item list without windows: the block of a row
// (the row and the deeper rows after it), its siblings, the block moves that
// keep a total with its members, and where a row's caption is drawn.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zizuzoz {

// `order` holds, per row, the index of its item; `depths` the depth of each item.
struct SRegroupRows {
  std::vector<int>& order;
  const std::vector<std::int16_t>& depths;
  int Depth(int row) const { return depths[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])]; }
  int Count() const { return static_cast<int>(order.size()); }
};

// One past the last row of the block that starts at `row`.
int RegroupBlockEnd(const SRegroupRows& rows, int row);
// The sibling above or below `row`, -1 when a row of smaller depth (or the
// end of the list) comes first.
int RegroupPreviousSibling(const SRegroupRows& rows, int row);
int RegroupNextSibling(const SRegroupRows& rows, int row);

struct SRegroupMove {
  bool moved = false;
  int first = -1;  // the block's first row after the move
  int count = 0;   // its rows
};
// Moves the block of `row` before its previous sibling or after the next
// sibling's block.
SRegroupMove MoveRegroupBlock(const SRegroupRows& rows, int row, bool up);

// The tree moves of the regroup dialog over the same rows, the depths
// being the items' own (changed in place): Up and Down pass to the parent's
// level at the ends, Out puts the block after its parent, In makes it the
// last child of its previous sibling (refused past `maxDepth`). The block's
// first row after the move, -1 when refused.
int RegroupTreeMove(std::vector<int>& order, std::vector<std::int16_t>& depths, int row, int direction,
                    int maxDepth = 3);
enum : int { kRegroupUp = 0, kRegroupDown = 1, kRegroupOut = 2, kRegroupIn = 3 };

// Validation of a regrouping: 0 when every total holds a member (at any
// depth) and no member holds items; else the message and the row.
// isTotal tells the rows' items apart (a code of 0).
struct SRegroupCheck {
  unsigned message = 0;  // 63150 empty, 63151 empty total, 63152 member with items
  int row = -1;
};
SRegroupCheck CheckRegrouping(const SRegroupRows& rows, const std::vector<bool>& isTotal);

// Where the regroup dialog's add puts a member, with its depth: after a
// member's block at its depth, at the end of a total's block one deeper, or
// at the end (depth 0) without a caret row.
std::pair<int, int> RegroupInsertionPoint(const SRegroupRows& rows, const std::vector<bool>& isTotal, int caret);

// Where a row draws, in pixels from the row's left edge.
struct SRegroupRowLayout {
  int image = 0;         // the total or member image
  int captionLeft = 0;   // the caption box
  int captionRight = 0;  // exclusive
};
constexpr int kRegroupIndent = 8;
SRegroupRowLayout RegroupRowLayout(int depth, int captionWidth, int firstColumnWidth);

}  // namespace zizuzoz
