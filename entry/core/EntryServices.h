// What the shared screen code asks of the running program, answered by
// NuvraEntry: the geographic exchange's settings from NuvraEntry's own
// settings and its parameter file written through NuvraEntry's text file.
#pragma once

#include <string>
#include <vector>

#include "authoring/screens/run/VorcallRun.h"

namespace nuvraentry {

// The parameter file: the ANSI code page, "#" for what it lacks, no
// byte-order mark, the lines ended by CR LF; written beside the target and
// renamed over it, so a failure leaves the old file whole.
bool WriteParameterLines(const std::string& path, const std::vector<std::string>& lines);
// `base` (the program start, waits and messages) with NuvraEntry's settings
// and writer.
duvodi::CVorcallServices EntryVorcallServices(duvodi::CVorcallServices base);

}  // namespace nuvraentry
