// What closing a mail editor window asks, and whether it closes: the
// questions go through the prompter, the save through the caller.
#pragma once

#include <functional>

namespace postrel {

struct CloseOutcome {
  bool close = false;
  bool clearSchedule = false;  // the armed schedule ends with the window
};

// `save` runs the main window's save command on the window and says whether
// the mail was written; a cancelled or failed save keeps the window open.
CloseOutcome DecideClose(bool scheduleArmed, bool edited, const std::function<bool()>& save);

}  // namespace postrel
