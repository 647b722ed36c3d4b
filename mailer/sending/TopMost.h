// Always-on-top for the mailer's small windows (recipients picker, find and
// replace, link appearance, tip).
#pragma once

#include <string>

class wxWindow;

namespace postrel {

// Puts a window into (out of) the always-on-top state, keeping its position
// and size. False, with the reason, when `window` is no top-level window.
bool MakeTopMost(wxWindow* window, std::string* error = nullptr);
bool MakeNotTopMost(wxWindow* window, std::string* error = nullptr);

}  // namespace postrel
