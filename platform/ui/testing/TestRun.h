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

}  // namespace nuvtest
