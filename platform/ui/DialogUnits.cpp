#include "platform/ui/DialogUnits.h"

#include <wx/gdicmn.h>
#include <wx/window.h>

namespace platform::ui {

namespace {

// a * b / c rounded half away from zero, without overflow for template sizes.
int MulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

wxPoint Corner(const wxWindow& window, int x, int y) {
  return const_cast<wxWindow&>(window).ConvertDialogToPixels(wxPoint(x, y));
}

}  // namespace

CPixelRect MapDialogRect(const CDlgRect& rect, int cellWidth, int cellHeight) {
  int left = MulDiv(rect.left, cellWidth, 4), right = MulDiv(rect.right, cellWidth, 4);
  int top = MulDiv(rect.top, cellHeight, 8), bottom = MulDiv(rect.bottom, cellHeight, 8);
  return {left, top, right - left, bottom - top};
}

wxRect DialogToPixels(const wxWindow& window, const CDlgRect& rect) {
  wxPoint topLeft = Corner(window, rect.left, rect.top);
  wxPoint bottomRight = Corner(window, rect.right, rect.bottom);
  return wxRect(topLeft, wxSize(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y));
}

wxSize DialogToPixels(const wxWindow& window, int cx, int cy) {
  wxPoint p = Corner(window, cx, cy);
  return wxSize(p.x, p.y);
}

void MoveToDialogRect(wxWindow& control, const CDlgRect& rect) {
  const wxWindow* parent = control.GetParent();
  control.SetSize(DialogToPixels(parent ? *parent : control, rect));
}

}  // namespace platform::ui
