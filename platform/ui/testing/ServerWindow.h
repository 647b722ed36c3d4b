// What the X server itself reports about this program's windows, asked
// through the toolkit's own connection: the toolkit's record of a window
// may run ahead of the server (a window asked to show, not yet mapped).
#pragma once

namespace nuvtest {

// Whether the server has the toolkit window `gdkWindow` (a GdkWindow*)
// mapped with every ancestor mapped: on the screen, able to take the
// pointer. False off X or for no window.
bool ViewableOnServer(void* gdkWindow);

}  // namespace nuvtest
