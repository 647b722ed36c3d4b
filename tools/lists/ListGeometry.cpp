/*
 * Integer arithmetic on rectangles, colours and style bits; it keeps no state and asks no window.
 * The two margin functions feed both TextRect and LabelTipNeeded, so a text's rectangle and the
 * cut-off test agree on the room it needs. CellHitFlags takes finished rectangles and only ranks
 * them.
 */
#include "tools/lists/ListGeometry.h"

#include <algorithm>

namespace nuvratools {

SListColour SortColumnTint(SListColour c) {
  if (c.red > 240 && c.green > 240 && c.blue > 240) return {c.red - 8, c.green - 8, c.blue - 8};
  // 232 + 23 is exactly 255, so larger values are capped there; 100 becomes 110, and values below
  // 10 stay as they are.
  auto lighten = [](int v) { return v >= 232 ? 255 : v + v / 10; };
  return {lighten(c.red), lighten(c.green), lighten(c.blue)};
}

std::uint32_t MergeExtendedStyle(std::uint32_t old, std::uint32_t mask, std::uint32_t value) {
  if (mask == 0) mask = ~0u;
  return (old & ~mask) | (value & mask);
}

int TextMarginLeft(bool labelColumn) { return labelColumn ? 2 : 6; }
int TextMarginRight(bool column0AsLabel) { return column0AsLabel ? 2 : 6; }

SListRect TextRect(const SListRect& label, int textWidth, bool labelColumn, bool column0AsLabel,
                   int format) {
  SListRect r = label;
  const int width = textWidth + TextMarginLeft(labelColumn) + TextMarginRight(column0AsLabel);
  // A text that fills or exceeds the label keeps the whole rectangle. Centred, a 40 wide text in a
  // non-label cell 0..100 needs 52 and gets 24..76.
  if (width < r.Width()) {
    switch (format & kFormatAlignMask) {
      case kFormatRight:
        r.left = r.right - width;
        break;
      case kFormatCenter:
        r.left += (r.Width() - width) / 2;
        r.right = r.left + width;
        break;
      default:
        r.right = r.left + width;
    }
  }
  return r;
}

bool LabelTipNeeded(int textWidth, int labelWidth, bool labelColumn, bool column0AsLabel,
                    bool explorerStyle) {
  const int needed = textWidth + TextMarginLeft(labelColumn) + TextMarginRight(column0AsLabel) +
                     (explorerStyle ? 2 : 0);
  return needed > labelWidth;
}

SListRect StateImageRect(const SListRect& bounds, const SListRect& icon, int gap) {
  SListRect r = bounds;
  r.left = bounds.left + gap;
  r.right = icon.Width() > 0 ? icon.left - 1 : icon.left;
  r.right = std::min(r.right, bounds.right - 1);
  return r;
}

unsigned CellHitFlags(int x, int y, const SListRect& text, const SListRect* icon,
                      const SListRect* stateImage, const SListRect* itemBounds, int gap) {
  // The order decides overlaps: text wins over icon, icon over state image.
  if (text.Contains(x, y)) return kHitOnItemLabel;
  if (icon && icon->Contains(x, y)) return kHitOnItemIcon;
  if (stateImage && stateImage->Contains(x, y)) return kHitOnItemStateIcon;
  if (!itemBounds) return kHitOnItem;
  // With gap 4 and left 0, x 0..3 is nowhere; scrolled to left -2 only 0..1 is, and from -4 on the
  // whole row counts.
  if (itemBounds->Contains(x, y) &&
      (itemBounds->left <= -gap || x >= std::min(gap, itemBounds->left + gap)))
    return kHitOnItem;
  return kHitNowhere;
}

}  // namespace nuvratools
