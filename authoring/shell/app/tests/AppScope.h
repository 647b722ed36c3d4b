// A designer application object for one test: it is the running application
// while the test holds it, and the test program's own comes back after.
#pragma once

#include <wx/app.h>

#include <memory>

#include "authoring/shell/app/DesignApp.h"

namespace duvodi::testing {

class CAppScope {
 public:
  CAppScope() : m_previous(wxApp::GetInstance()), m_app(std::make_unique<CDesignApp>()) {}
  ~CAppScope() {
    m_app.reset();
    wxApp::SetInstance(m_previous);
  }
  CAppScope(const CAppScope&) = delete;
  CAppScope& operator=(const CAppScope&) = delete;

  CDesignApp& App() { return *m_app; }
  CDesignApp* operator->() { return m_app.get(); }

 private:
  wxAppConsole* m_previous;
  std::unique_ptr<CDesignApp> m_app;
};

}  // namespace duvodi::testing
