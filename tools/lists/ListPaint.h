// What owner drawing asks of a device context, without naming one: the
// engine lays out a row (highlight, cells, icons, texts, focus mark) and a
// painter puts it on a wxDC (ListPaintDC.h) or records it in tests.
#pragma once

#include <string>

#include "tools/lists/ListGeometry.h"

namespace nuvratools {

// Item state bits, as the engine hands them to the drawing operations.
constexpr unsigned kStateFocused = 0x1;
constexpr unsigned kStateSelected = 0x2;
constexpr unsigned kStateOverlayMask = 0x0F00;
constexpr unsigned kStateImageMask = 0xF000;
constexpr int StateImageIndex(unsigned state) {
  return static_cast<int>((state & kStateImageMask) >> 12);
}

// The colours of the desktop that owner drawing uses.
enum class EListColour { kWindow, kWindowText, kHighlight, kHighlightText, kButtonFace, kHot };

enum class EImageList { kSmall, kState };

// The theme's list-item states.
constexpr int kThemeHot = 2;
constexpr int kThemeSelected = 3;
constexpr int kThemeSelectedNotFocus = 5;
constexpr int kThemeHotSelected = 6;

// An item or a cell as drawing sees it.
struct SDrawItem {
  long item = -1;
  int subItem = 0;  // logical
  std::string text;
  int image = -1;
  unsigned state = 0;
};

// What a paint pass knows of the window.
struct SDrawEnv {
  bool hasFocus = false;
  bool showSelectionAlways = false;
  bool themed = false;
  int scrollX = 0;
};

class CListPainter {
 public:
  virtual ~CListPainter() = default;
  virtual SListColour System(EListColour colour) const = 0;
  // Paints a rectangle in the list's background.
  virtual void Erase(const SListRect& rect) = 0;
  virtual void Fill(const SListRect& rect, SListColour colour) = 0;
  virtual void DrawThemedItem(const SListRect& rect, int themeState) = 0;
  virtual void SetUnderline(bool on) = 0;
  virtual void SetTextColours(SListColour text, SListColour background) = 0;
  // One line, vertically centred, no mnemonics, an ellipsis at the end when
  // it does not fit, placed by the format's alignment bits.
  virtual void DrawText(const std::string& text, const SListRect& rect, int format) = 0;
  virtual bool ImageSize(EImageList list, int index, int& width, int& height) const = 0;
  // Draws an image at (x, y) clipped to `clip`; `blend` mixes a quarter of
  // the selection colour into it.
  virtual void DrawImage(EImageList list, int index, int overlay, int x, int y,
                         const SListRect& clip, bool blend) = 0;
  virtual void DrawFocusRect(const SListRect& rect) = 0;
};

// Custom drawing of an ordinary list: the stage's notification and answer.
constexpr int kDrawPrePaint = 0x1;
constexpr int kDrawPostPaint = 0x2;
constexpr int kDrawItem = 0x10000;
constexpr int kDrawSubItem = 0x20000;
constexpr int kDrawItemPrePaint = kDrawItem | kDrawPrePaint;
constexpr int kDrawItemPostPaint = kDrawItem | kDrawPostPaint;
constexpr int kDrawSubItemPrePaint = kDrawItem | kDrawSubItem | kDrawPrePaint;
constexpr int kDrawSubItemPostPaint = kDrawItem | kDrawSubItem | kDrawPostPaint;

constexpr unsigned kDrawDoDefault = 0x0;
constexpr unsigned kDrawNewFont = 0x2;
constexpr unsigned kDrawNotifyPostPaint = 0x10;
constexpr unsigned kDrawNotifyItemDraw = 0x20;
constexpr unsigned kDrawNotifySubItemDraw = 0x20;

struct SCustomDraw {
  int stage = kDrawPrePaint;
  long item = -1;
  int subItem = 0;  // physical
  bool selected = false;
  // The client area's top and bottom, for the repaint list.
  int clientTop = 0;
  int clientBottom = 0;
  SListColour textBackground;  // set by the sub-item stage
};

}  // namespace nuvratools
