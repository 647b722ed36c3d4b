// The application object of the authoring program.
#pragma once

#include <wx/app.h>

namespace duvodi {

class CMainFrame;

class CDesignApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  // Start-up without windows: the vendor key, the string tables and the
  // settings. Shared by OnInit and the tests.
  static void InitInstanceCore();

  CMainFrame* GetMainFrame() const { return m_mainFrame; }

 private:
  CMainFrame* m_mainFrame = nullptr;  // owned by wxWidgets once shown
};

}  // namespace duvodi

wxDECLARE_APP(duvodi::CDesignApp);
