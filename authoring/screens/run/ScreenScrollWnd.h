// CScreenScrollWnd: the view inside a screen window that holds its
// controls. It draws the screen's background colour and picture under them,
// scrolls, and hands what the controls report (messages 1034 to 1047) to
// its screen window.
#pragma once

#include <wx/scrolwin.h>

namespace duvodi {

class CScreenWnd;

class CScreenScrollWnd : public wxScrolledWindow {
 public:
  enum : int { kId = 100 };
  CScreenScrollWnd(wxWindow* parent, CScreenWnd& screen, const wxRect& rect);
  // The screen window is going: the view, destroyed later, tells it nothing more.
  void Detach() { m_screen = nullptr; }

 private:
  void OnPaint(wxPaintEvent&);
  CScreenWnd* m_screen;
};

}  // namespace duvodi
