// A window's popup menu whose chosen command runs once the popup is down.
#pragma once

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "platform/ui/Commands.h"

namespace zizuzoz {

// Shows `menu` over `window` at `at` (client coordinates, or where the
// pointer is) and sends the chosen command to `window` after: a dialog the
// command opens inside the popup's own loop, the popup's pointer grab still
// held, never gets the keyboard.
inline void RunPopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& at = wxDefaultPosition) {
  unsigned chosen = 0;
  menu.Bind(wxEVT_MENU, [&chosen](wxCommandEvent& event) { chosen = platform::ui::CommandId(event.GetId()); });
  window.PopupMenu(&menu, at);
  if (chosen) platform::ui::SendCommand(window, chosen);
}

}  // namespace zizuzoz
