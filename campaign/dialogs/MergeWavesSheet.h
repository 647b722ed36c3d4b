// The merge-waves wizard (Edit > Merge Waves...): the waves to merge, the
// merged wave's name and the backup, a confirmation, and the run. The run
// exports the chosen waves' interviews into one questionnaire file on a
// thread of its own, then runs the one "merge waves" command on the
// application's worker.
#pragma once

#include <wx/window.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "campaign/dialogs/MergeExport.h"
#include "campaign/dialogs/MergeWaves.h"
#include "platform/ui/PropertySheet.h"

class wxTimer;

namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CWaveAppCore;
class CPostExecuteDelegatesBase;

// The run's progress, 0 to 100. GTK's own progress bar, on this page, keeps
// drawing the filled part it laid out earlier when only its value changes;
// this bar paints its value with the theme's renderer at each repaint.
class CMergeProgressBar : public wxWindow {
 public:
  CMergeProgressBar(wxWindow* parent, wxWindowID id);
  void SetValue(int value);
  int GetValue() const { return m_value; }

 private:
  int m_value = 0;
};

// The run's status line. A static label on this page is drawn over what it
// showed before when its text changes; this one clears its whole area and
// draws its text at each repaint, and repaints all of it on a new text.
class CMergeStatusText : public wxWindow {
 public:
  CMergeStatusText(wxWindow* parent, wxWindowID id, const wxString& text);
  void SetLabel(const wxString& text) override;
  wxString GetLabel() const override { return m_text; }

 private:
  wxString m_text;
};

// What the wizard's run needs of the application.
struct SMergeWavesServices {
  CWaveAppCore* core = nullptr;
  // Runs the command on the worker; `finished` comes on the UI thread.
  std::function<bool(std::unique_ptr<CCmdVirtual>, std::unique_ptr<CPostExecuteDelegatesBase>,
                     std::function<void(bool ran, const std::string& error)>)>
      runWorker;
  // The main frame's notifications of the command's execution, undo, redo.
  std::function<std::unique_ptr<CPostExecuteDelegatesBase>()> makeDelegates;
};

class CMergeWavesSelectionPage : public platform::ui::CPropertyPage {
 public:
  enum { IDD = 163, IDC_WAVES = 1166 };
  explicit CMergeWavesSelectionPage(CWaveAppCore& core);
  std::vector<std::int32_t> GetSelectedWaveIDs() const;
  platform::ui::CCheckListCtrl* List() const { return m_list; }

 protected:
  bool OnInitDialog() override;
  bool OnSetActive() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void UpdateRows();
  CWaveAppCore& m_core;
  std::vector<SMergeWaveRow> m_rows;
  platform::ui::CCheckListCtrl* m_list = nullptr;
};

class CMergeWavesOptionsPage : public platform::ui::CPropertyPage {
 public:
  enum { IDD = 166, IDC_NAME = 1267, IDC_BACKUP = 1268, IDC_KEEP_CHAPTERS = 1090 };
  explicit CMergeWavesOptionsPage(CWaveAppCore& core);
  const std::string& GetWaveName() const { return m_waveName; }
  bool GetBackup() const { return m_backup != 0; }

 protected:
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  CWaveAppCore& m_core;
  std::string m_waveName;
  int m_backup = 0;
  int m_keepChapters = 0;
};

class CMergeWavesConfirmationPage : public platform::ui::CPropertyPage {
 public:
  enum { IDD = 164 };
  CMergeWavesConfirmationPage();

 protected:
  bool OnSetActive() override;
};

class CMergeWavesFinalPage : public platform::ui::CPropertyPage {
 public:
  enum { IDD = 169, IDC_PROGRESS = 1180, IDC_STATUS = 1270, IDC_FAILED = 1271, IDC_DETAILS = 1272 };
  CMergeWavesFinalPage(SMergeWavesServices services, CMergeWavesSelectionPage& selection,
                       CMergeWavesOptionsPage& options);
  ~CMergeWavesFinalPage() override;

  void StartMerge();
  // Stops the export while it runs; later the merge goes on.
  void RequestCancel();
  bool IsRunning() const { return m_running; }
  bool HasStarted() const { return m_started; }
  bool IsExporting() const { return m_exporting; }
  const std::string& ErrorText() const { return m_error; }

 protected:
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void SetStatus(unsigned id);
  void SetProgress(int position);
  void Fail(const std::string& error);
  void Finish(const std::string& error, bool merged = false);
  void OnPoll();
  void StopExport();
  void RemoveOutputIfNew();
  void RunCommand();

  SMergeWavesServices m_services;
  CMergeWavesSelectionPage& m_selection;
  CMergeWavesOptionsPage& m_options;
  CMergeProgressBar* m_gauge = nullptr;
  std::unique_ptr<wxTimer> m_timer;
  std::thread m_export;
  std::atomic<bool> m_cancelExport{false}, m_exportDone{false};
  std::atomic<int> m_exportProgress{0};
  // The merge command's reconciliation as it runs on the worker, to 10000.
  std::atomic<int> m_commandProgress{0};
  bool m_commanding = false;
  bool m_exported = false;
  std::string m_exportError;
  std::vector<std::int32_t> m_waveIds;
  std::string m_waveName, m_output, m_error;
  bool m_started = false, m_running = false, m_cancel = false, m_exporting = false;
};

class CMergeWavesSheet : public platform::ui::CPropertySheet {
 public:
  CMergeWavesSheet(wxWindow* parent, SMergeWavesServices services);
  CMergeWavesSelectionPage& Selection() { return m_selection; }
  CMergeWavesOptionsPage& Options() { return m_optionsPage; }
  CMergeWavesFinalPage& Final() { return m_final; }

 private:
  CMergeWavesSelectionPage m_selection;
  CMergeWavesOptionsPage m_optionsPage;
  CMergeWavesConfirmationPage m_confirmation;
  CMergeWavesFinalPage m_final;
};

}  // namespace tide
