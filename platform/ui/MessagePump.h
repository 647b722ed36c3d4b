// Lets a long computation on the user-interface thread keep its windows
// answering: every waiting event is handled, then the idle handlers run.
#pragma once

namespace platform::ui {

// False when the program is ending (no application, or its last window gone):
// the caller should stop. True otherwise.
bool PumpPendingMessages();

}  // namespace platform::ui
