// The one question every menu, popup, submenu, tool, key and test asks of a
// command: how it shows, asked the way the menus ask.
#pragma once

#include "platform/ui/Commands.h"

namespace platform::ui {

// What a menu, tool or key shows of command `id` asked at `window`: the
// update handlers from `window` up through its parents and the routing of
// its frame; when none says, enabled exactly when a command handler
// (BindCommand) is found on that way. The enabled part is always set. A
// submenu's own entry is never asked: the router enables it when one of its
// entries is enabled.
CCmdUI CommandState(wxWindow& window, unsigned id);

// For a frame that routes without CCommandRouter: its submenus' own entries
// are enabled exactly when one of their entries is, as the router does.
void BindSubmenuUpdates(wxEvtHandler& frame);

}  // namespace platform::ui
