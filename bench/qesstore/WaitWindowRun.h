// The wait window's side of the waiting save: the toolkit started on the
// display, a frame shown, the shared window installed for the one save.
#pragma once

#include <functional>
#include <string>

namespace nuvbench {

// Runs `save` (it returns its seconds) with the window; false with the
// reason when the toolkit cannot start (no display).
bool SaveBesideLockWithWindow(const std::function<double()>& save, double& seconds, std::string& why);

}  // namespace nuvbench
