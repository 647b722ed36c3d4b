// Tide, the campaign manager.
#include <wx/app.h>

#include <string>
#include <vector>

#include "campaign/shell/CommandLine.h"
#include "campaign/shell/Console.h"
#include "campaign/shell/Unattended.h"
#include "campaign/shell/WaveApp.h"

wxIMPLEMENT_APP_NO_MAIN(tide::CWaveApp);

int main(int argc, char** argv) {
  // The unattended run needs no display: it ends before any window.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (tide::IsUnattendedCommandLine(arguments)) {
    tide::AttachConsole(true);
    return tide::RunUnattendedJob(arguments, stdout);
  }
  return wxEntry(argc, argv);
}
