// Duvodi's services of the geographic exchange: its settings (CIniFile), its
// text-file writer (CStdioFileEx), the program started through wxWidgets and
// waits that keep the windows alive. Installed once at start-up.
#pragma once

#include <string>
#include <vector>

#include "authoring/screens/run/VorcallRun.h"

namespace duvodi {

// The parameter file as Duvodi writes it: Windows-1252, CR LF, no byte-order mark.
bool WriteVorcallLines(const std::string& path, const std::vector<std::string>& lines);
CVorcallServices DuvodiVorcallServices();
void InstallDuvodiVorcallServices();

}  // namespace duvodi
