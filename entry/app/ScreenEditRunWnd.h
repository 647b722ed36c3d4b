// Screen-based entry on the shared run window: CScreenEditRunWnd adds the
// go-to command (the go-to dialog over the interview), and the factory
// gives the screen loop one such window per screen.
#pragma once

#include <functional>

#include "authoring/screens/run/ScreenRunWnd.h"
#include "entry/app/NuvraEntryDlg.h"

namespace nuvraentry {

class CScreenEditRunWnd : public duvodi::CScreenRunWnd {
 public:
  CScreenEditRunWnd(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info);
  ~CScreenEditRunWnd() override;
  // The go-to dialog; on OK the engine moves to the chosen position.
  bool ConfirmGoTo() override;
};

// Windows shown over `parent` (the main window); a window's go-to end code
// is the loop's 106. `prepare` (tests) sees each window before it runs.
ScreenWindowFactory MakeScreenWindows(wxWindow* parent,
                                      std::function<void(CScreenEditRunWnd&)> prepare = nullptr);

// Settings/IsFullScreen for the screen windows, from NuvraEntry's settings.
void InstallEntryScreenServices();

}  // namespace nuvraentry
