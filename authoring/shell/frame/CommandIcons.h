// Icons of the command bars: the desktop theme's where it has one for the
// command, else a small drawing of our own.
#pragma once

class wxBitmapBundle;

namespace duvodi {

wxBitmapBundle CommandIcon(unsigned id);

}  // namespace duvodi
