// What the X server itself reports about this program's windows, asked
// through the toolkit's own connection: the toolkit's record of a window
// may run ahead of the server (a window asked to show, not yet mapped).
#pragma once

#include <string>
#include <vector>

namespace nuvtest {

// Whether the server has the toolkit window `gdkWindow` (a GdkWindow*)
// mapped with every ancestor mapped: on the screen, able to take the
// pointer. False off X or for no window.
bool ViewableOnServer(void* gdkWindow);
// Where the server has the origin of the toolkit window `gdkWindow` on the
// screen now: a window manager may have moved it since the toolkit heard.
// False off X or for no window.
bool OriginOnServer(void* gdkWindow, int& x, int& y);
// Whether a window manager has told the display it manages the screen.
bool WindowManagerRuns();
// The window of the screen's root that holds the toolkit window
// `gdkWindow`: its window manager's frame, or the window itself without a
// window manager. 0 off X or for no window.
unsigned long ScreenWindowOf(void* gdkWindow);
// The window of the screen's root that the server shows on top at the
// screen point (x, y), passing over the windows no manager stacks (menus,
// tool tips) other than `wanted`: the window a click there goes to. 0 for
// the root.
unsigned long ScreenWindowAt(int x, int y, unsigned long wanted = 0);

// Presses and releases the keys of `keys` ('\r' is Return) through the
// server's XTEST extension, all before this program serves an event: keys
// typed faster than the program takes them, as on a busy machine. False off
// X, without the extension, or for a character that needs a modifier (only
// lower-case letters, digits, space and Return).
bool TypeAheadOnServer(const std::string& keys);
// Presses the keys of `keysyms` (X key symbols) in order, then releases them
// the other way round, through XTEST: a chord such as Control+O, or one key,
// for whichever window has the focus, this program's or another's. False off
// X, without the extension, or for a symbol the keyboard lacks.
bool PressChordOnServer(const std::vector<unsigned long>& keysyms);

}  // namespace nuvtest
