// CMySliderControl: a slider whose channel lets the parent's background
// show through: a copy of the background behind it, taken once, is drawn
// under the control and the control's own pixels are combined onto it with
// a bitwise AND, so that white parts show the background.
#pragma once

#include <wx/bitmap.h>
#include <wx/slider.h>

class wxImage;

namespace duvodi {

class CMySliderControl : public wxSlider {
 public:
  CMySliderControl(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxSL_HORIZONTAL);

  // Takes the copy of the background behind the control; only the first call counts.
  void TakeBackground(const wxBitmap& parentBackground);
  bool HasBackground() const { return m_background.IsOk(); }
  const wxBitmap& GetBackground() const { return m_background; }

  // The channel: each pixel of `control` ANDed onto `background`.
  static wxImage CombineChannel(const wxImage& control, const wxImage& background);

 private:
  wxBitmap m_background;
};

}  // namespace duvodi
