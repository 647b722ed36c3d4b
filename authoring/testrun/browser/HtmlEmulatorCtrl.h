// CHtmlEmulatorCtrl: the browser host of the test run. It shows one
// browser view and simulates a device screen by centring it at a size
// inside a scrolling area.
#pragma once

#include <wx/scrolwin.h>

#include <string>

#include "authoring/testrun/browser/HtmlBrowserView.h"

namespace duvodi::testrun {

class CHtmlEmulatorCtrl : public wxScrolledWindow {
 public:
  CHtmlEmulatorCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  // Chromium is never available here: only kind 0 switches.
  bool SwitchBrowser(int kind) { return kind == 0; }
  void SetSize(int width, int height, bool force);
  void Navigate(const std::string& address) { m_view->Navigate(address); }
  void ExecScript(const std::string& script, int = 0) { m_view->ExecScript(script); }
  bool PressButton(int which) { return m_view->PressButton(which); }
  void Focus();
  CHtmlBrowserView* GetView() const { return m_view; }
  int GetSimulatedWidth() const { return m_width; }
  int GetSimulatedHeight() const { return m_height; }

 private:
  void OnSize(wxSizeEvent& event);
  CHtmlBrowserView* m_view;
  int m_width = 0, m_height = 0;
};

}  // namespace duvodi::testrun
