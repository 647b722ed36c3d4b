// What both test mains share: the scripted prompter, the checks around
// every test and the exit code CTest reads.
#pragma once

namespace nuvtest {

// The exit code of a run where nothing failed but some tests were skipped;
// CTest reports the program as skipped (SKIP_RETURN_CODE), not passed.
inline constexpr int kSkippedExitCode = 77;

// Runs every test with the scripted prompter installed; gives 0, 1 or
// kSkippedExitCode. Call after testing::InitGoogleTest.
int RunAllTests(bool hasDisplay);

// Puts the test program, and the programs its tests start (PSPP, LibreOffice,
// R, helper processes), under a UTF-8 locale whatever the caller's shell has:
// the tests' texts are UTF-8, and in the C locale wxWidgets cannot convert
// them and outside programs write every accented letter as "?". Tests of
// locale behaviour set their own. Call first in main.
void UseUtf8Locale();

}  // namespace nuvtest
