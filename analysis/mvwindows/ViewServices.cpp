/*
 * Disables the listed buttons whose dialog DialogBuilt reports as missing; an id that matches no
 * window is skipped, and nothing is enabled again.
 */
#include "analysis/mvwindows/ViewServices.h"

#include <wx/window.h>

namespace zizuzoz {

void GreyUnbuiltButtons(wxWindow& window, const SViewServices& services,
                        std::initializer_list<std::pair<int, int>> buttonDialogs) {
  for (const auto& [button, dialog] : buttonDialogs)
    if (wxWindow* control = window.FindWindow(button); control && !DialogBuilt(services, dialog))
      control->Disable();
}

}  // namespace zizuzoz
