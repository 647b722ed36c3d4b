/*
 * Moves or stretches one control at a time by reading its box, changing an edge or a size and
 * writing the box back. BoxOf gives the box in the align window's client coordinates and Place
 * converts it to those of the control's parent, so controls in nested panels can be lined up with
 * each other. Nothing is kept between calls, so a second call on a control starts from where the
 * first left it.
 */
#include "tools/shell/AlignControls.h"

#include <wx/window.h>

namespace nuvratools {

CAlignControls::SBox CAlignControls::BoxOf(wxWindow& control) {
  wxWindow* dialog = GetAlignWindow();
  const wxRect r = control.GetScreenRect();
  const wxPoint at = dialog ? dialog->ScreenToClient(r.GetTopLeft()) : control.GetPosition();
  return {at.x, at.y, r.width, r.height};
}

// Back from the dialog's client coordinates to those of the control's parent.
void CAlignControls::Place(wxWindow& control, const SBox& box) {
  wxWindow* dialog = GetAlignWindow();
  wxWindow* parent = control.GetParent();
  wxPoint at(box.left, box.top);
  if (dialog && parent && parent != dialog) at = parent->ScreenToClient(dialog->ClientToScreen(at));
  // Without the flag wxWidgets takes a coordinate of -1 as "keep the present one", though here it
  // can be a real position.
  control.SetSize(at.x, at.y, box.width, box.height, wxSIZE_ALLOW_MINUS_ONE);
}

int CAlignControls::AlignTop(wxWindow& control, int top) {
  SBox b = BoxOf(control);
  b.top = top;
  Place(control, b);
  return b.top + b.height;
}

int CAlignControls::AlignBottom(wxWindow& control, int bottom) {
  SBox b = BoxOf(control);
  b.top = bottom - b.height;
  Place(control, b);
  return b.top;
}

int CAlignControls::AlignLeft(wxWindow& control, int left) {
  SBox b = BoxOf(control);
  b.left = left;
  Place(control, b);
  return b.left + b.width;
}

int CAlignControls::AlignRight(wxWindow& control, int right) {
  SBox b = BoxOf(control);
  b.left = right - b.width;
  Place(control, b);
  return b.width;
}

void CAlignControls::CentreVertically(wxWindow& control, int centre) {
  SBox b = BoxOf(control);
  // The half is rounded down: a height of 25 centred on 100 gives a top of 88.
  b.top = centre - b.height / 2;
  Place(control, b);
}

void CAlignControls::StretchBottom(wxWindow& control, int bottom) {
  SBox b = BoxOf(control);
  b.height = bottom - b.top;
  Place(control, b);
}

void CAlignControls::StretchRight(wxWindow& control, int right) {
  SBox b = BoxOf(control);
  b.width = right - b.left;
  Place(control, b);
}

void CAlignControls::DistributeHorizontally(wxWindow& control, int margin, int gap, int index,
                                            int count, int totalWidth) {
  // An empty row would mean a division by zero, so the control stays where it is.
  if (count <= 0) return;
  SBox b = BoxOf(control);
  b.width = (totalWidth - 2 * margin) / count - gap / 2;
  b.left = margin + index * (b.width + gap);
  Place(control, b);
}

}  // namespace nuvratools
