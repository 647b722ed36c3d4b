// Tide's application object: start-up in the interactive mode (splash,
// frame) or the unattended one, the one key filter for undo and redo, and
// shut-down. The work without windows is CWaveAppCore's.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>

#include "platform/ui/RecentFiles.h"
#include "campaign/shell/WaveAppCore.h"

namespace tide {

class CMainFrame;

class CWaveApp : public wxApp {
 public:
  CWaveApp();
  ~CWaveApp() override;

  bool OnInit() override;
  int OnExit() override;
  int FilterEvent(wxEvent& event) override;

  CWaveAppCore& Core() { return *m_core; }
  CMainFrame* GetMainFrame() const { return m_frame; }
  platform::ui::CRecentFiles& RecentFiles() { return *m_recent; }
  // The text of a recent-file entry, empty when there is none.
  std::string GetRecentFileName(int index) const;
  void ClearRecentFileList();
  bool ConsoleAttached() const { return m_consoleAttached; }

 private:
  void LoadRecentFileList(int maximum);

  std::unique_ptr<CWaveAppCore> m_core;
  std::unique_ptr<platform::ui::CRecentFiles> m_recent;
  CMainFrame* m_frame = nullptr;
  bool m_consoleAttached = false;
  int m_previewPages = 0;
};

// The wait that ends start-up: 1000 ms, or $NUV_TIDE_START_WAIT_MS (tests 0).
int StartupWaitMs();

}  // namespace tide
