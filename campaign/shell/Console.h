// The caller's console: a program that starts Tide may make three FIFOs
// named after Tide's process id in the user's runtime folder, "<pid>cout",
// "<pid>cin" and "<pid>cerr", and read its output from them.
#pragma once

#include <string>

namespace tide {

// The three FIFO paths for a process id in a runtime folder.
struct SConsolePipes {
  std::string out, in, err;
};
SConsolePipes ConsolePipePaths(const std::string& runtimeFolder, long pid);

// Connects the standard streams to the FIFOs of this process. They are used
// only when the runtime folder ($XDG_RUNTIME_DIR) is the user's own and
// private (no access for group or others) and each path is a FIFO owned by
// the user (not a link): no one else can read the output or feed the input.
// Without them an unattended run keeps its own streams. True when connected.
bool AttachConsole(bool unattended);

}  // namespace tide
