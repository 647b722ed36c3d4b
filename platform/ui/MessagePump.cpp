#include "platform/ui/MessagePump.h"

#include <wx/app.h>
#include <wx/toplevel.h>

namespace platform::ui {

bool PumpPendingMessages() {
  if (!wxTheApp) return false;
  // Events queued for handlers (CallAfter, posted commands) first, then the toolkit's.
  wxTheApp->ProcessPendingEvents();
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
  // With its last window gone the program is ending.
  return !wxTopLevelWindows.IsEmpty();
}

}  // namespace platform::ui
