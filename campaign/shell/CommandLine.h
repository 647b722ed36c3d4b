// Tide's command line as far as start-up reads it: the unattended run's
// switches ("/source:", "-?", ... keys without regard to case) and the
// campaign file to open.
#pragma once

#include <string>
#include <vector>

namespace tide {

// An argument that starts with "/" or "-" and names one of the unattended
// run's keys; on Linux any other "/..." is a path.
bool IsCommandLineSwitch(const std::string& argument);
// Any source or the help key makes the run unattended.
bool IsUnattendedCommandLine(const std::vector<std::string>& arguments);
// The first argument that is not a switch; empty when none.
std::string CommandLineFile(const std::vector<std::string>& arguments);

}  // namespace tide
