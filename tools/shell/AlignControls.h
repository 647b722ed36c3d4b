// CAlignControls: what a resizable tools dialog uses to lay its controls out
// again in its size handler: one control at a time is moved or stretched,
// in the dialog's client coordinates.
#pragma once

class wxWindow;

namespace nuvratools {

class CAlignControls {
 public:
  virtual ~CAlignControls() = default;
  // The dialog whose client coordinates are meant.
  virtual wxWindow* GetAlignWindow() = 0;

  int AlignTop(wxWindow& control, int top);        // the new bottom
  int AlignBottom(wxWindow& control, int bottom);  // the new top
  int AlignLeft(wxWindow& control, int left);      // the new right
  int AlignRight(wxWindow& control, int right);    // the width
  void CentreVertically(wxWindow& control, int centre);
  void StretchBottom(wxWindow& control, int bottom);
  void StretchRight(wxWindow& control, int right);
  // Control `index` of a row of `count` across `totalWidth`, with `margin`
  // on both sides and `gap` between controls.
  void DistributeHorizontally(wxWindow& control, int margin, int gap, int index, int count,
                              int totalWidth);

 private:
  struct SBox {
    int left, top, width, height;
  };
  SBox BoxOf(wxWindow& control);
  void Place(wxWindow& control, const SBox& box);
};

}  // namespace nuvratools
