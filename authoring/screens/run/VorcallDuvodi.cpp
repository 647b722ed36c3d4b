/*
 * Connects the exchange's service hooks to wxWidgets, the settings file and the message box. The
 * start and stillRunning hooks work as a pair through g_pid, so a wait follows the program started
 * last.
 */
#include "authoring/screens/run/VorcallDuvodi.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "authoring/settings/IniFile.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {
long g_pid = 0;  // the program started last; 0 for a document handed to its program
}  // namespace

CVorcallServices DuvodiVorcallServices() {
  CVorcallServices s;
  s.vorcallDir = [] { return CIniFile().GetVorcallDir(); };
  s.vorcallExe = [] { return CIniFile().GetVorcallExe(); };
  s.writeLines = WriteVorcallLines;
  s.start = [](const std::string& exe) {
    wxString path = wxString::FromUTF8(exe);
    // A folder can carry execute permission too, hence the second test. What is not run here goes
    // to the default application, which gives back no process id.
    if (wxFileName::IsFileExecutable(path) && !wxFileName::DirExists(path)) {
      const char* args[] = {exe.c_str(), nullptr};
      g_pid = wxExecute(args, wxEXEC_ASYNC);
      return g_pid > 0;
    }
    // With 0, stillRunning answers false, so WaitForResult stops polling after one more read.
    g_pid = 0;
    return wxLaunchDefaultApplication(path);
  };
  s.stillRunning = [] { return g_pid > 0 && wxProcess::Exists(static_cast<int>(g_pid)); };
  s.wait = [](int milliseconds) {
    // The windows go on painting while the other program works.
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
      // The true argument makes a nested Yield return quietly instead of asserting.
      if (wxTheApp != nullptr) wxTheApp->Yield(true);
      wxMilliSleep(20);
    }
  };
  s.message = [](unsigned id) { AfxMessageBox(id, MB_OK | MB_ICONEXCLAMATION); };
  return s;
}

void InstallDuvodiVorcallServices() { InstallVorcallServices(DuvodiVorcallServices()); }

}  // namespace duvodi
