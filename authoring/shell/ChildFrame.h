// CChildFrame: the window of a screen or resource document. Becoming active
// asks the main frame to refresh its property bar.
#pragma once

#include <wx/panel.h>

namespace duvodi {

class CChildFrame : public wxPanel {
 public:
  explicit CChildFrame(wxWindow* parent);

  // Called when the frame becomes the active document window.
  void OnActivate(bool active);
};

}  // namespace duvodi
