// The one window every program shows while the data layer waits for another
// program's lock on a file: up a moment after the wait starts, it names the
// file and who holds it, counts the seconds and has a Cancel button. The
// program's windows keep painting meanwhile and take no input; Cancel ends
// the wait, and the operation fails as cancelled, having written nothing.
// The layer's own limit stays: past it the operation fails as held.
#pragma once

namespace platform::ui {

// Installs the window for the waits of the user-interface thread (other
// threads wait without it). Once, at start-up.
void InstallLockWaitWindow();

// How long a wait runs before the window shows.
inline constexpr int kLockWaitWindowDelayMs = 150;

}  // namespace platform::ui
