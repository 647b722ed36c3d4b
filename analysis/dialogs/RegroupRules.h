// The rules of the regroup item list without windows: the block of a row
// (the row and the deeper rows after it), its siblings, the block moves that
// keep a total with its members, and where a row's caption is drawn.
#pragma once

#include <cstdint>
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

// Where a row draws, in pixels from the row's left edge.
struct SRegroupRowLayout {
  int image = 0;         // the total or member image
  int captionLeft = 0;   // the caption box
  int captionRight = 0;  // exclusive
};
constexpr int kRegroupIndent = 8;
SRegroupRowLayout RegroupRowLayout(int depth, int captionWidth, int firstColumnWidth);

}  // namespace zizuzoz
