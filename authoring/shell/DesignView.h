// CDesignView: the view of the design document. Its frame lays out the real
// panes itself, so the view draws and prints nothing; it owns the frame.
#pragma once

#include <wx/docview.h>
#include <wx/weakref.h>

namespace duvodi {

class CDesignView : public wxView {
 public:
  CDesignView() = default;
  ~CDesignView() override;

  bool OnCreate(wxDocument* document, long flags) override;
  void OnDraw(wxDC* dc) override;
  bool OnClose(bool deleteWindow) override;

 private:
  void DestroyFrame();
  // Gone when the main frame took it down first.
  wxWeakRef<wxWindow> m_frame;
  wxDECLARE_DYNAMIC_CLASS(CDesignView);
};

}  // namespace duvodi
