// Tide's main frame: the menus, toolbars and status bar from the command
// table, the campaign tree on the left and the item pane above the summary
// pane on the right, the remembered placement and pane sizes, the title
// with its " *" marker and the recent-file menu.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/shell/FrameLayout.h"

class wxAuiManager;
class wxAuiToolBar;
class wxKeyEvent;
class wxMenu;
class wxSplitterWindow;

namespace platform::ui {
class CRecentFiles;
}

namespace tide {

class CBottomView;
class CLeftView;
class CPaneView;
class CRightView;
class CWaveAppCore;

inline constexpr unsigned WM_COMMAND_EXECUTED = 4024;  // WM_USER + 3000
// A merge of waves was executed, undone, redone; WPARAM carries its change
// record, which the frame then owns.
// A worker's command ended (posted by the worker, by handle).
inline constexpr unsigned WM_WORKER_COMMAND_DONE = 3031;
inline constexpr unsigned WM_MERGEWAVES_EXECUTED = 3028;
inline constexpr unsigned WM_MERGEWAVES_UNDONE = 3029;
inline constexpr unsigned WM_MERGEWAVES_REDONE = 3030;
inline constexpr unsigned ID_VIEW_TOOLBAR = 59392;
inline constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
inline constexpr unsigned ID_RECONCILIATION_TOOLBAR = 32924;
inline constexpr unsigned ID_OPTIONS_TOOLBAR = 32925;
inline constexpr unsigned ID_BACKUP_CAMPAIGN = 32916;
inline constexpr unsigned ID_PACKAGE_CAMPAIGN = 32866;
inline constexpr unsigned ID_IMPROVE_METADATA_SPEED = 32927;
inline constexpr unsigned ID_USE_GLOBAL_OPTIONS = 32894;
inline constexpr unsigned ID_USE_LOCAL_OPTIONS = 32895;
inline constexpr unsigned ID_LANGUAGES = 32842;
inline constexpr unsigned ID_MAXIMISE_DECIMALS = 32920;
inline constexpr unsigned ID_MAXIMISE_RESPONSE_COUNTS = 32898;
inline constexpr unsigned ID_OPEN_TUTORIAL_FOLDER = 32851;
inline constexpr unsigned ID_HELP_TOPICS = 32862;
inline constexpr unsigned ID_TIDE_WIKI = 32864;
inline constexpr unsigned ID_REAPPLY_MATCHES = 32853;
inline constexpr unsigned ID_VALIDATE_MATCHES = 32872;
inline constexpr unsigned ID_FIND_OPEN_NUMERIC_EQUIVALENTS = 32884;
inline constexpr unsigned ID_CHECK_FOR_DUPLICATES = 32880;
inline constexpr unsigned ID_USER_APP1 = 32902;
inline constexpr unsigned ID_USER_APP2 = 32903;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_MERGE_WAVES = 32907;
inline constexpr unsigned ID_TOOLS_OPTIONS = 32830;
inline constexpr unsigned ID_CAPTION_LIBRARIES = 32873;

class CMainFrame : public wxFrame {
 public:
  CMainFrame(CWaveAppCore& core, platform::ui::CRecentFiles& recentFiles);
  ~CMainFrame() override;

  CPaneView* GetLeftView() const { return m_left; }
  CPaneView* GetRightView() const { return m_right; }
  CPaneView* GetBottomView() const { return m_bottom; }
  CLeftView* GetCampaignTree() const { return m_leftView; }
  CRightView* GetItemPane() const { return m_rightView; }
  CBottomView* GetSummaryPane() const { return m_bottomView; }
  wxSplitterWindow* GetOuterSplitter() const { return m_outer; }
  wxSplitterWindow* GetInnerSplitter() const { return m_inner; }
  const CTitleMarker& Title() const { return m_title; }
  wxAuiToolBar* GetToolBar(unsigned id) const;

  // Rebuilds the recent files in the File menu (done when it opens).
  void UpdateRecentFileMenu();
  // Writes the placement and the panes' sizes (done when the frame closes).
  void SaveLayout();
  // Opens a recent file by its menu command.
  void OpenRecentFile(unsigned id);
  // Runs a long command on a worker thread; the panes refresh once the
  // completion message arrives, when `finished` hears whether it ran.
  bool RunWorkerCommand(std::unique_ptr<CCmdVirtual> command,
                        std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                        std::function<void(bool ran, const std::string& error)> finished = {});
  // What the panes do after a merge of waves (until the views come, nothing):
  // the record of the merge and whether it was undone.
  std::function<void(const CCallBackInfo*, bool undone)> m_onMergeWaves;

 private:
  void CreateBars();
  void CreatePanes();
  void BindCommands();
  // Edit > Check for Duplicates, with the modal flag set while it runs.
  void OnCheckForDuplicates();
  // Help > About Tide, with the modal flag set while it runs.
  void OnAppAbout();
  // Edit > Merge Waves...: warns when the analysis program is not found,
  // then runs the wizard in any case.
  void OnMergeWaves();
  // Tools > Options...: the sheet, then the panes as its changes need.
  void OnOptions();
  void OnCaptionLibraries();
  void WireCore();
  void OnShow(wxShowEvent& event);
  void FirstLayout();
  void AdjustMenu();
  void OnClose(wxCloseEvent& event);
  void ToggleBar(unsigned id);
  void SetDocumentPath(const std::string& path);
  void ShowTitle();
  void WatchCampaignLock();
  void ShowLanguage();
  wxMenu* FileMenu() const;

  CWaveAppCore& m_core;
  platform::ui::CRecentFiles& m_recent;
  std::unique_ptr<wxAuiManager> m_aui;
  wxAuiToolBar* m_mainBar = nullptr;
  wxAuiToolBar* m_reconBar = nullptr;
  wxAuiToolBar* m_optionsBar = nullptr;
  wxSplitterWindow* m_outer = nullptr;
  wxSplitterWindow* m_inner = nullptr;
  CPaneView* m_left = nullptr;
  CPaneView* m_right = nullptr;
  CPaneView* m_bottom = nullptr;
  CLeftView* m_leftView = nullptr;
  CRightView* m_rightView = nullptr;
  CBottomView* m_bottomView = nullptr;
  CTitleMarker m_title;
  // Checks for the lock of a campaign another program holds.
  static constexpr int kLockWatchMs = 2000;
  wxTimer m_lockTimer;
  bool m_readOnlyElsewhere = false;
  std::string m_recentShown;  // the folder and files the File menu lists
  bool m_firstLayoutDone = false;
  std::string m_languageShown;
  std::function<void(bool, const std::string&)> m_workerFinished;
};

// Undo (Redo) as the menu and the keys run it: busy cursor, windows painted
// first; false when there was nothing to do or it failed.
bool UndoOrRedo(CWaveAppCore& core, bool undo);
// Ctrl+Z and Ctrl+Y with either Ctrl key: undo or redo while no modal
// dialog is up and the history allows; the key is consumed in every case.
// Answers whether the event was one of them.
bool FilterUndoRedoKey(CWaveAppCore& core, const wxKeyEvent& event);

}  // namespace tide
