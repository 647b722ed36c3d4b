// What CTest gives a test program, found again when the program is started
// by hand, and the display of its own that each window test program runs on.
#pragma once

#include <string>

namespace nuvtest {

// Sets the variables CTest gives this program (the checkout, the shared
// folder, the tests' folder) that the caller's environment lacks, from the
// CTest file the build wrote beside the program. Nothing when the program
// does not stand in a build folder.
void FindTestEnvironment();
// The same from one line of that file (the test's set_tests_properties).
void SetMissingFrom(const std::string& line);

// Starts a virtual display for this program alone (Xvfb) and points DISPLAY
// at it, so window tests of several programs run side by side without
// sharing focus, pointer, keys or clipboard. NUV_TEST_DISPLAY=inherit keeps
// the caller's display (to watch the tests). False when no Xvfb could start;
// DISPLAY is then left as it was.
bool StartOwnDisplay();
// Fonts and theme the same on every machine: fontconfig pointed at a
// configuration of its own (one font family, resolution and hinting fixed)
// and GTK at its own theme and scale, with none of the user's GTK
// configuration (XDG_CONFIG_HOME an empty folder of its own), for this
// program and those it starts.
// Gives the folder that holds the configuration (the caller removes it), or
// nothing when the family is not installed. Call before the toolkit starts.
std::string UseOwnFontsAndTheme();
// The toolkit's settings (font, resolution, hinting, theme) set to the same,
// over a desktop's settings files; with NUV_TEST_LARGE_TEXT=1 the serif face
// at 144 dots an inch (text one and a half times as large). Call once the
// toolkit has started.
void FixToolkitSettings();
// Starts the window manager NUV_TEST_WM names ("openbox") on the display
// started above, with a configuration of its own written beside it, and
// waits until it tells the display it manages the screen. True when none
// was asked for or it runs; false, with the reason on stderr, when it could
// not start (not installed, no display of our own, it never took the screen).
// Call after UseOwnFontsAndTheme: the frames' titles use the same fonts.
bool StartWindowManager();
// Whether the window manager above runs.
bool OwnWindowManager();
// Ends the window manager started above, if any.
void StopWindowManager();
// Ends the display started above, if any.
void StopOwnDisplay();

}  // namespace nuvtest
