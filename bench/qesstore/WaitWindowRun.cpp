/*
 * Starts wxWidgets by hand, shows a frame, runs the caller's save once with the lock wait window
 * installed, then takes everything down again. `seconds` is written only on success and `why` only
 * on failure.
 */
#include "qesstore/WaitWindowRun.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdlib>

#include "platform/jet/Database.h"
#include "platform/ui/LockWaitWindow.h"

namespace nuvbench {

bool SaveBesideLockWithWindow(const std::function<double()>& save, double& seconds, std::string& why) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    why = "no display";
    return false;
  }
  int argc = 1;
  char name[] = "qesstore_bench";
  char* argv[] = {name, nullptr};
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    why = "the toolkit did not start";
    return false;
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "survey");
  frame->Show();
  wxTheApp->SetTopWindow(frame);
  platform::ui::InstallLockWaitWindow();
  seconds = save();
  platform::jet::SetLockWaitHook({});
  frame->Destroy();
  // Destroy() only schedules a frame's deletion; this pass carries it out while the toolkit still
  // runs.
  wxTheApp->ProcessPendingEvents();
  wxEntryCleanup();
  return true;
}

}  // namespace nuvbench
