/*
 * Passes activation on to the main frame; deactivation and a missing main window are ignored.
 */
#include "authoring/shell/ChildFrame.h"

#include "authoring/shell/MainFrame.h"

namespace duvodi {

CChildFrame::CChildFrame(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

void CChildFrame::OnActivate(bool active) {
  if (!active) return;
  if (CMainFrame* main = GetMainWindow()) main->RequestPropertyRefresh();
}

}  // namespace duvodi
