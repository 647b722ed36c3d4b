/*
 * Shows a mirror browser at a simulated device size inside a scrolling host, and places it again
 * when the host is resized.
 */
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"

#include <wx/webview.h>

namespace duvodi::testrun {

CHtmlEmulatorCtrl::CHtmlEmulatorCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxBORDER_SUNKEN | wxHSCROLL | wxVSCROLL) {
  m_view = new CHtmlBrowserView(this, 101, CHtmlBrowserView::Mode::Mirror);
  m_view->SetSize(GetClientSize());
  SetScrollRate(1, 1);
  // Bound after m_view exists, since the handler moves it.
  Bind(wxEVT_SIZE, &CHtmlEmulatorCtrl::OnSize, this);
}

void CHtmlEmulatorCtrl::SetSize(int width, int height, bool force) {
  if (width == m_width && height == m_height && !force) return;
  m_width = width;
  m_height = height;
  wxSize client = GetClientSize();
  SDevicePlacement p = PlaceDevice(width, height, client.x, client.y);
  SetVirtualSize(p.m_fill ? client : wxSize(p.m_scrollWidth, p.m_scrollHeight));
  // Converts the position by the current scroll offset; otherwise placing a scrolled view again
  // would shift it.
  m_view->SetSize(CalcScrolledPosition(wxPoint(p.m_left, p.m_top)).x,
                  CalcScrolledPosition(wxPoint(p.m_left, p.m_top)).y, p.m_width, p.m_height);
  Refresh();
}

void CHtmlEmulatorCtrl::Focus() {
  SetFocus();
  if (m_view->GetWebView()) m_view->GetWebView()->SetFocus();
}

void CHtmlEmulatorCtrl::OnSize(wxSizeEvent& event) {
  event.Skip();
  // The device size is unchanged here, so without force the early return would skip the new
  // centring.
  SetSize(m_width, m_height, true);
}

}  // namespace duvodi::testrun
