// The arithmetic of the report lists that needs no window: rectangles and
// their hit flags, the sort-column tint, the extended-style bits the list
// emulates.
#pragma once

#include <cstdint>

namespace nuvratools {

struct SListRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// Hit flags of the list's hit tests.
constexpr unsigned kHitNowhere = 0x1;
constexpr unsigned kHitOnItemIcon = 0x2;
constexpr unsigned kHitOnItemLabel = 0x4;
constexpr unsigned kHitOnItemStateIcon = 0x8;
constexpr unsigned kHitOnItem = kHitOnItemIcon | kHitOnItemLabel | kHitOnItemStateIcon;

// Column formats (alignment bits).
constexpr int kFormatLeft = 0;
constexpr int kFormatRight = 1;
constexpr int kFormatCenter = 2;
constexpr int kFormatAlignMask = 3;

// Extended list styles, the bits the owners use.
constexpr std::uint32_t kExSubItemImages = 0x2;
constexpr std::uint32_t kExCheckBoxes = 0x4;
constexpr std::uint32_t kExFullRowSelect = 0x20;
constexpr std::uint32_t kExOneClickActivate = 0x40;
constexpr std::uint32_t kExTwoClickActivate = 0x80;
constexpr std::uint32_t kExInfoTip = 0x400;
constexpr std::uint32_t kExUnderlineHot = 0x800;
constexpr std::uint32_t kExLabelTip = 0x4000;
constexpr std::uint32_t kExDoubleBuffer = 0x10000;
constexpr std::uint32_t kExActivationStyles =
    kExOneClickActivate | kExTwoClickActivate | kExUnderlineHot;

// The gap between a row's left edge and its state image.
constexpr int kDefaultStateImageGap = 4;

struct SListColour {
  int red = 0, green = 0, blue = 0;
  bool operator==(const SListColour&) const = default;
};

// The sort column's tint from the list's background: a very light
// background is darkened by 8, any other lightened by a tenth.
SListColour SortColumnTint(SListColour background);

// The emulated extended style after a set with a mask (0: all bits).
std::uint32_t MergeExtendedStyle(std::uint32_t old, std::uint32_t mask, std::uint32_t value);

// The margins around a cell's text: left 2 in the label column, else 6;
// right 2 for column 0 when it is shown as the label column, else 6.
int TextMarginLeft(bool labelColumn);
int TextMarginRight(bool column0AsLabel);

// The cell's text rectangle: the label rectangle cut to the text and its
// margins, placed by the column's format, when the text is narrower.
SListRect TextRect(const SListRect& label, int textWidth, bool labelColumn, bool column0AsLabel,
                   int format);

// Whether a text is cut off in its cell, so that a label tip is needed.
bool LabelTipNeeded(int textWidth, int labelWidth, bool labelColumn, bool column0AsLabel,
                    bool explorerStyle);

// The state image's place in a row: from the bounds' left plus the gap to
// the icon's left edge (less 1 when the icon has a width), no further right
// than the bounds' right less 1.
SListRect StateImageRect(const SListRect& bounds, const SListRect& icon, int gap);

// The flags of a point inside a cell: label, icon, state image, the rest of
// the item, or nowhere (the row's leftmost gap).
unsigned CellHitFlags(int x, int y, const SListRect& text, const SListRect* icon,
                      const SListRect* stateImage, const SListRect* itemBounds, int gap);

}  // namespace nuvratools
