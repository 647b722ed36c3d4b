// Layouts given in dialog units, as the programs' dialog and form templates
// give them: a horizontal unit is a quarter of the dialog font's average
// character width, a vertical unit an eighth of its height.
#pragma once

class wxPoint;
class wxRect;
class wxSize;
class wxWindow;

namespace platform::ui {

// left, top, right, bottom in dialog units, as a template writes a control
// (x, y, cx, cy becomes {x, y, x + cx, y + cy}).
struct CDlgRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  static CDlgRect FromXYWH(int x, int y, int cx, int cy) { return {x, y, x + cx, y + cy}; }
  bool operator==(const CDlgRect&) const = default;
};

// The pixel rectangle for a given character cell, rounding as the system
// did (x * cellWidth / 4 and y * cellHeight / 8, to the nearest pixel).
struct CPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CPixelRect&) const = default;
};
CPixelRect MapDialogRect(const CDlgRect& rect, int cellWidth, int cellHeight);

// Through the window's own font (wxWindow::ConvertDialogToPixels).
wxRect DialogToPixels(const wxWindow& window, const CDlgRect& rect);
wxSize DialogToPixels(const wxWindow& window, int cx, int cy);
// Places a control at a template rectangle of its parent.
void MoveToDialogRect(wxWindow& control, const CDlgRect& rect);

}  // namespace platform::ui
