// The main window of the authoring program.
#pragma once

#include <wx/frame.h>

namespace duvodi {

class CMainFrame : public wxFrame {
 public:
  CMainFrame();
};

}  // namespace duvodi
