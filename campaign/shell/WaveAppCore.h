// What Tide's application object does without windows: it owns the open
// campaign with its database access object, the command history and the
// settings; creates, opens, saves and saves-as campaigns as .vad or .qewx;
// backs a campaign up and packages it; and runs every edit as a command
// through the history. The window side (CWaveApp) plugs in through hooks.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/CaptionLibrary.h"
#include "campaign/shell/TideSettings.h"
#include "platform/files/Files.h"

namespace nuvra_wave {
class CCampaign;
class CLanguage;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CDBAccessDAO;

// A progress window as the long file operations drive it.
class CProgressSink {
 public:
  virtual ~CProgressSink() = default;
  virtual void SetText(const std::string&) {}
  virtual void SetPos(int) {}
  virtual int GetPos() const { return 0; }
  virtual void Close() {}
};

// The differences between campaign items and their sources, cached per
// campaign (built with the reconciliation; only its interface here).
class CCampaignDiffsCache {
 public:
  virtual ~CCampaignDiffsCache() = default;
  // Clears the cached differences of the wave and every later one; all with null.
  virtual void InvalidateFromWave(const nuvra_wave::CWave* wave) = 0;
};

// What the maximise commands report: how many questions they changed.
class CCallBackInfoMaximiseNumericDecimals : public CCallBackInfo {
 public:
  int count = 0;
};
class CCallBackInfoMaximiseResponseCnt : public CCallBackInfo {
 public:
  int count = 0;
};

// What the languages dialog chose: positions in the campaign's language list.
struct SLanguageChoice {
  int defaultIndex = -1;
  int currentIndex = -1;
};

struct ValidationFindings;

struct SWaveAppHooks {
  // The document's modified marker (" *" after its title).
  std::function<void(bool)> setDocumentModified;
  // The document's path (also into the recent files); empty for a new campaign.
  std::function<void(const std::string&)> setDocumentPath;
  // WM_COMMAND_EXECUTED to the main window.
  std::function<void()> postCommandExecuted;
  // The panes show the (new) campaign.
  std::function<void()> showCampaign;
  std::function<SViewSelection()> captureViewSelection;
  std::function<void(const SViewSelection&)> restoreViewSelection;
  std::function<std::unique_ptr<CProgressSink>(const std::string& title, const std::string& text,
                                               int range)>
      makeProgress;
  // Brings a campaign to the current file version (the upgrade command,
  // built elsewhere); none: opening offers no upgrade.
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, CDBAccessDAO*)>
      makeUpgradeCommand;
  // Zips one file into a new zip; the zip functions of the common library
  // by default (tests make it fail).
  std::function<bool(const std::string& zipPath, const std::string& filePath)> zipFile;
  // Local time for the backup names (tests fix it).
  std::function<std::time_t()> now;
  // The maximise commands (built elsewhere): decimals with the keep-higher
  // switch, response counts with the choice 0 to 2; none: not offered.
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, bool keepHigher)>
      makeMaximiseDecimalsCommand;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, int choice)>
      makeMaximiseResponseCountCommand;
  // The response-count dialog: shows `choice` and answers whether OK chose
  // one (then in `choice`).
  std::function<bool(int& choice)> chooseMaximiseResponseCount;
  // The languages dialog (none: the command is not offered) and the three
  // commands that change a language, the campaign and the default
  // language's captions (built elsewhere).
  std::function<bool(const nuvra_wave::CCampaign&, SLanguageChoice&)> chooseLanguages;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CLanguage&,
                                             int property, const CValue&)>
      makeChangeLanguageCommand;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, int property, const CValue&)>
      makeChangeCampaignCommand;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&)> makePrepDefLangCommand;
  // The item pane shows its reconciliation page again (the views, later).
  std::function<void()> refreshReconciliationPage;
  // After an interactive open: checks the campaign against its sources and
  // shows what it found (built elsewhere); none: no check.
  std::function<void(nuvra_wave::CCampaign&)> validateOpenedCampaign;
  // Before a save: false abandons it, e.g. when questions share a shortcut
  // and the user does not want to save anyway; none: no check.
  std::function<bool(nuvra_wave::CCampaign&)> confirmSave;
  // A modeless report window with a title and a page; none: not shown.
  std::function<void(const std::string& title, const std::string& html)> showReport;
  // Runs `work` on a thread behind a progress window that follows `counter`
  // up to `range` and whose one button, "Skip Validation", sets `cancel`;
  // returns once the work has ended. None: the work runs here, unseen.
  std::function<void(int range, std::atomic<int>& counter, std::atomic<bool>& cancel,
                     const std::function<void()>& work)>
      runSkippableValidation;
  // The campaign validation dialog with an opened campaign's findings and
  // their report (modal); none: the report window shows the report.
  std::function<void(nuvra_wave::CCampaign&, const ValidationFindings&, const std::string& html)>
      showValidation;
  // Makes the differences cache of a new campaign; none meanwhile.
  std::function<std::unique_ptr<CCampaignDiffsCache>(nuvra_wave::CCampaign&)> makeDiffsCache;
  // Opens a folder in the file manager.
  std::function<void(const std::string&)> openFolder;
  // Writes the stripped metadata copies of the sources and of the campaign
  // (built elsewhere); none: the command is not offered.
  std::function<int(nuvra_wave::CCampaign&, const std::string& campaignPath,
                    std::uint16_t language)>
      writeMetadataCopies;
};

class CWaveAppCore {
 public:
  CWaveAppCore();
  CWaveAppCore(const CWaveAppCore&) = delete;
  CWaveAppCore& operator=(const CWaveAppCore&) = delete;
  ~CWaveAppCore();

  SWaveAppHooks& Hooks() { return m_hooks; }
  CTideSettings& Settings() { return m_settings; }
  CCommandHistory& History() { return m_history; }

  // Language of new campaigns (the program's language).
  void SetProgramLanguage(std::int32_t languageID) { m_programLanguage = languageID; }
  std::int32_t GetProgramLanguage() const { return m_programLanguage; }
  // The program's own version, compared with a file's version.
  void SetProductVersion(std::string version) { m_productVersion = std::move(version); }
  void SetUnattended(bool unattended) { m_unattended = unattended; }
  bool IsUnattended() const { return m_unattended; }

  // The campaign and its parts.
  nuvra_wave::CCampaign* GetCampaign() const { return m_campaign.get(); }
  CDBAccessDAO* GetDatabase() const { return m_database.get(); }
  const std::string& GetCampaignPath() const { return m_campaignPath; }
  // The unattended run names the file of a campaign it creates.
  void SetCampaignPath(const std::string& path);
  bool HasCampaignFile() const;
  // The data folder beside the campaign file, created on first use.
  std::string GetCampaignFilesFolder();
  static bool IsQewxFile(const std::string& path);

  // Life cycle.
  void InstallCampaign(bool archive, std::unique_ptr<CDBAccessDAO> database,
                       std::unique_ptr<nuvra_wave::CCampaign> campaign);
  void CloseCampaign();
  // File > New; false when the save question was cancelled.
  bool NewCampaign();
  // Opens a campaign file; a failed load keeps the previous campaign.
  bool OpenCampaign(const std::string& path);
  // The open of the unattended run: no question, the upgrade without asking;
  // false with the database's error text.
  bool OpenCampaignForCommandLine(const std::string& path, std::string& error);
  // True when the last OpenCampaignForCommandLine of an unattended run was
  // refused because a Tide window has the campaign open.
  bool CampaignInUse() const { return m_campaignInUse; }
  // The lock on the open campaign's file, taken when no other program holds
  // it (a Tide that opened it under another takes it once that one closes).
  bool TakeCampaignLockIfFree();
  // True while another program holds the open campaign's file.
  bool HeldElsewhere() const;
  // After Tide itself wrote the open file outside a save (an upgrade): the
  // file as it is now is the one the next save expects.
  void CampaignFileWrittenByTide() { HoldCampaignFile(); }
  // File > Open: the file dialog, then OpenCampaign.
  bool OnFileOpen();
  // The question before the campaign is replaced; false when cancelled.
  bool SaveModifiedCampaign();
  bool SaveCampaign(std::string& error);
  // Save As with the file dialog; SaveCampaignTo with the chosen path.
  bool SaveCampaignAs(std::string& error);
  bool SaveCampaignTo(const std::string& path, std::string& error);
  bool DuplicateCampaignFile(const std::string& target, bool overwrite, std::string& error);
  // Writes the campaign as it stands in memory (unsaved changes included) to
  // a new database file; the open campaign keeps its file and state.
  bool WriteCampaignCopy(const std::string& target, std::string& error);
  // Volumes whose metadata or case-data file is copied into the data folder
  // at the next save to a database.
  void AddSourceWorkingCopy(std::int32_t volumeID) { m_changedMetaData.insert(volumeID); }
  void AddInterviewWorkingCopy(std::int32_t volumeID) { m_changedCaseData.insert(volumeID); }

  // Modified flag.
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified, bool notify);
  void UpdateModifiedFromHistory();
  void RecordSave();
  int GetUndoCount() const { return m_history.GetUndoCount(); }

  // Backups and packages.
  bool MakeBackupNames(std::string& folder, std::string& copyName, std::string& zipName,
                       std::string& error);
  bool BackupCampaign(std::string& backupPath, std::string& error);
  void OnBackupCampaign();
  // Packages into `folder`; answers the package folder.
  bool PackageCampaign(const std::string& folder, std::string& packageFolder, std::string& error);
  void OnPackageCampaign();
  // Help > Open Tutorial Folder, Help Topics, Tide Wiki.
  void OnOpenTutorialFolder();
  // Tools > Application1 and Application2 (which 1 or 2): the menu text
  // (the title, empty when none) and whether it can start (a title and a
  // path); the command starts the program with the campaign's path.
  void GetUserAppState(int which, std::string& title, bool& enabled) const;
  void OnUserApp(int which);
  void OnHelpTopics();
  void OnWiki();

  // Commands. On failure the caller keeps everything it passed.
  bool ExecuteCommand(std::unique_ptr<CCmdVirtual>& command,
                      std::unique_ptr<CPostExecuteDelegatesBase>& delegates,
                      std::unique_ptr<SPreCommandCallbacks> preCallbacks = nullptr,
                      std::unique_ptr<SViewSelection> viewSelection = nullptr, bool post = true);
  // Runs a long command on a worker thread. The campaign and the history are
  // the worker's until FinishWorkerCommand: meanwhile every read path of the
  // panes and menus (ReadCampaign, the undo texts, CanUndo) keeps off them.
  // `done` is called on the worker thread when it ends (the window side
  // posts a message and calls FinishWorkerCommand from it).
  bool StartWorkerCommand(std::unique_ptr<CCmdVirtual> command,
                          std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                          std::function<void()> done);
  bool IsWorkerDone() const { return m_workerDone.load(std::memory_order_acquire); }
  // On the UI thread: waits for the worker, ends the busy state; answers
  // whether its command ran (else `error` has why).
  bool FinishWorkerCommand(std::string* error = nullptr);
  bool IsBusy() const { return m_busy; }
  // Whether the open campaign's file is one this user cannot write: Save
  // is then greyed, Save As stays.
  bool IsReadOnly() const;
  // Calls `reader` with the campaign unless a worker holds it.
  bool ReadCampaign(const std::function<void(const nuvra_wave::CCampaign&)>& reader) const;

  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  std::string GetUndoMenuText() const;
  std::string GetRedoMenuText() const;
  bool DropLastUndoEntry();
  void EnterModalState() { m_modal = true; }
  void LeaveModalState() { m_modal = false; }
  bool IsModal() const { return m_modal; }
  std::unique_ptr<SViewSelection> CaptureViewSelection() const;
  bool AreAllVolumesReconciled() const;
  // Edit > Maximise Numeric Decimals and Maximise Response Counts; enabled
  // while every volume is reconciled. Without a choice the dialog asks,
  // starting from the last one; Cancel changes nothing.
  // Edit > Languages: the dialog, then one command for the new default (and
  // current) language, or one for the current language alone.
  void OnLanguages();
  // The commands of a choice of the languages dialog (none when nothing changes).
  void ApplyLanguageChoice(const SLanguageChoice& choice);
  bool LanguagesChanged() const { return m_languagesChanged; }
  void OnMaximiseNumericDecimals();
  // File > Improve Metadata Speed: every readable source and the campaign
  // copied without captions; nothing is reported. Enabled while the
  // campaign has a wave.
  void OnImproveMetadataSpeed();
  bool CanImproveMetadataSpeed() const;
  // The options toolbar's choice between the global and the campaign
  // folder's local difference options; neither reads nor writes a file.
  void OnUseGlobalOptions();
  void OnUseLocalOptions();
  bool CanUseLocalOptions() const { return m_settings.localOptionsExist; }
  bool IsUsingGlobalOptions() const { return m_settings.useGlobalOptions; }
  void OnMaximiseResponseCounts();
  void OnMaximiseResponseCounts(int choice);
  bool CanMaximise() const;
  // The differences cache, read under the lock that guards its replacement
  // (worker threads call this); the cache must outlive its use.
  CCampaignDiffsCache* GetDiffsCache() const;

  // Shut-down: the history, the campaign and its database go, then the
  // settings are written (in the order of their sections).
  void Shutdown(CSettingsWriter& writer);

  // The caption library, read once at start-up from the setting's path and
  // written back there at shut-down. A file that exists but cannot be read
  // is reported and never written over.
  bool LoadCaptionLibrary();
  bool SaveCaptionLibrary();
  nuvra_wave::CCaptionLibraryStore& CaptionLibrary() { return m_captionLibrary; }
  bool IsCaptionLibraryWritable() const { return m_captionLibraryWritable; }
  // The campaign folder's local difference options: read after each open,
  // written while they are in force before the campaign goes.
  bool ReadLocalDiffsOptions();
  bool WriteLocalDiffsOptions();

 private:
  bool LoadCampaignFile(const std::string& path, std::unique_ptr<nuvra_wave::CCampaign>& campaign,
                        std::unique_ptr<CDBAccessDAO>& database, std::string& error);
  void AfterOpenChecks();
  bool SaveToDatabaseAs(const std::string& path, std::string& error);
  // The open file as read or last saved; a save into a file another
  // program wrote since is refused.
  void HoldCampaignFile();
  bool CampaignFileChangedElsewhere() const;
  void CopyChangedVolumeSources(const std::string& dataFolder);
  std::time_t Now() const;

  SWaveAppHooks m_hooks;
  nuvra_wave::CCaptionLibraryStore m_captionLibrary;
  bool m_captionLibraryWritable = false;  // set by LoadCaptionLibrary
  CTideSettings m_settings;
  std::string m_campaignPath;
  std::unique_ptr<CDBAccessDAO> m_database;
  std::unique_ptr<nuvra_wave::CCampaign> m_campaign;
  bool m_modified = false;
  std::string m_campaignFilesFolder;
  std::set<std::int32_t> m_changedMetaData, m_changedCaseData;
  std::int32_t m_savedVolumeWatermark = 999999999;
  CCommandHistory m_history;
  bool m_modal = false;
  int m_savedPosition = 0;
  std::int32_t m_programLanguage = 1033;
  std::string m_productVersion;
  bool m_unattended = false;
  bool m_saveConfirmed = false;  // a save-as asked already
  platform::files::CFileLock m_fileLock;  // on the open campaign, while Tide can get it
  std::string m_lockedPath;
  bool m_campaignInUse = false;  // the last command-line open met another holder
  platform::files::SFileStamp m_fileStamp;
  bool m_hasFileStamp = false;

  bool m_languagesChanged = false;
  mutable std::mutex m_diffsLock;
  std::unique_ptr<CCampaignDiffsCache> m_diffsCache;

  // The worker's command: m_busy is written and read on the UI thread only;
  // the thread's start and join order the worker's work around it.
  bool m_busy = false;
  std::thread m_worker;
  std::atomic<bool> m_workerDone{false};
  bool m_workerRan = false;
  std::string m_workerError;
};

// What a campaign load needs and reports; either load may run on another
// thread while the user-interface thread shows the progress.
struct SLoadRecord {
  nuvra_wave::CCampaign* campaign = nullptr;
  CDBAccessDAO* database = nullptr;  // the database form, its path set
  std::string path;                  // the archive form
  unsigned progressTextId = 63543;   // "Opening the file"
  std::atomic<int> progress{0};      // 100 at the end
  bool success = false;
  std::string error;
};
bool LoadCampaignFromDatabase(SLoadRecord& record);
bool LoadCampaignFromArchive(SLoadRecord& record);

// The name checks of the campaign, wave and volume dialogs (1 to 50 characters).
bool ValidateCampaignNameLength(const std::string& text, std::string& message);
bool ValidateWaveNameLength(const std::string& text, std::string& message);
bool ValidateVolumeNameLength(const std::string& text, std::string& message);

}  // namespace tide
