/*
 * Creates, opens and closes campaigns, and tracks whether the open one has unsaved changes. An
 * interactive open loads the file into fresh objects and replaces the current campaign, through
 * CloseCampaign and then InstallCampaign, only once the load has succeeded. The command-line open
 * closes first and, when unattended, must get the file lock before it reads. CloseCampaign empties
 * the path, so the path is set after it, and HoldCampaignFile follows. Unsaved changes are found
 * by comparing the history's undo count with the count at the last save, so RecordSave belongs
 * after each load.
 */
#include "campaign/shell/WaveAppCore.h"

#include "campaign/shell/WaveAppInternal.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"

namespace tide {

using namespace detail;

CWaveAppCore::CWaveAppCore() : m_productVersion(nuvra_wave::kProgramVersion) {}

CWaveAppCore::~CWaveAppCore() {
  // Destroying a std::thread that is still joinable ends the program, and the worker uses the
  // history and the campaign, so it is joined before either goes.
  if (m_worker.joinable()) m_worker.join();
  m_history.Clear();
}

bool CWaveAppCore::IsQewxFile(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  // The extension is compared in lower case, so "Survey.QEWX" counts as an archive too.
  return Lower(ext) == ".qewx";
}

bool CWaveAppCore::HasCampaignFile() const {
  // A campaign opened from an archive has no database object, so this is false for it even though
  // its path is set.
  return m_database && !m_campaignPath.empty() && platform::files::FileExists(m_campaignPath);
}

std::string CWaveAppCore::GetCampaignFilesFolder() {
  if (m_campaignPath.empty()) return {};
  // Worked out on first use and kept until CloseCampaign empties it. Without a campaign path the
  // result is empty.
  if (m_campaignFilesFolder.empty()) m_campaignFilesFolder = GetDataFolderPath(m_campaignPath);
  return m_campaignFilesFolder;
}

void CWaveAppCore::SetCampaignPath(const std::string& path) {
  m_campaignPath = nuvra_wave::AbsoluteFilePath(path);
}

std::time_t CWaveAppCore::Now() const { return m_hooks.now ? m_hooks.now() : std::time(nullptr); }

// ---- life cycle -------------------------------------------------------

void CWaveAppCore::InstallCampaign(bool archive, std::unique_ptr<CDBAccessDAO> database,
                                   std::unique_ptr<nuvra_wave::CCampaign> campaign) {
  // For an archive the database argument is ignored and m_database stays as it was, which is null
  // after CloseCampaign. Otherwise a missing database or campaign is replaced by a new, empty one.
  if (!archive) m_database = database ? std::move(database) : std::make_unique<CDBAccessDAO>();
  m_campaign = campaign ? std::move(campaign) : std::make_unique<nuvra_wave::CCampaign>();
  // The cache is built before the lock is taken, so threads in GetDiffsCache wait only for the
  // pointer to be swapped.
  auto cache = m_hooks.makeDiffsCache ? m_hooks.makeDiffsCache(*m_campaign) : nullptr;
  {
    std::lock_guard<std::mutex> lock(m_diffsLock);
    m_diffsCache = std::move(cache);
  }
  m_modified = false;
  m_changedMetaData.clear();
  m_changedCaseData.clear();
  // A starting value; the open functions replace it with the campaign's highest volume ID.
  m_savedVolumeWatermark = 999999999;
}

// Drops everything tied to the open file without asking about unsaved changes; callers that must
// ask use SaveModifiedCampaign first. The history goes first because its commands refer to the
// campaign.
void CWaveAppCore::CloseCampaign() {
  m_history.Clear();
  if (m_database) m_database->Close();
  m_database.reset();
  m_campaign.reset();
  m_campaignPath.clear();
  m_campaignFilesFolder.clear();
  // Matches the undo count of the cleared history, so the next campaign starts as unmodified.
  m_savedPosition = 0;
  m_fileLock.Release();
  m_hasFileStamp = false;
  // Takes the cache out under the lock and destroys it after the lock is released, so the cache's
  // destructor never runs with m_diffsLock held.
  std::unique_ptr<CCampaignDiffsCache> gone;
  {
    std::lock_guard<std::mutex> lock(m_diffsLock);
    gone = std::move(m_diffsCache);
  }
}

CCampaignDiffsCache* CWaveAppCore::GetDiffsCache() const {
  std::lock_guard<std::mutex> lock(m_diffsLock);
  return m_diffsCache.get();
}

bool CWaveAppCore::NewCampaign() {
  if (!SaveModifiedCampaign()) return false;
  // Done while the campaign path is still set, since CloseCampaign empties it.
  WriteLocalDiffsOptions();
  CloseCampaign();
  InstallCampaign(false, nullptr, nullptr);
  // The first language is put into the model directly and not through a command. The undo count
  // stays at zero, so the new campaign counts as unmodified and this step cannot be undone.
  auto language = std::make_unique<nuvra_wave::CLanguage>(m_programLanguage);
  language->IsDefault = 1;
  m_campaign->AddLanguage(std::move(language));
  m_campaign->DefaultLanguageID = m_programLanguage;
  m_campaign->CurrentLanguageID = m_programLanguage;
  m_settings.localOptionsExist = false;
  m_settings.useGlobalOptions = true;
  if (m_hooks.setDocumentPath) m_hooks.setDocumentPath({});
  UpdateModifiedFromHistory();
  if (m_hooks.showCampaign) m_hooks.showCampaign();
  return true;
}

bool LoadCampaignFromDatabase(SLoadRecord& record) {
  // ReadAll runs only if Open succeeded. After a success the database stays open.
  record.success = record.database->Open() && record.database->ReadAll(*record.campaign);
  if (!record.success) {
    // The error text is fetched before Close, which could replace it.
    record.error = record.database->GetLastErrorText();
    record.database->Close();
  }
  // Set after a failure too, so that a thread watching the progress sees the end either way.
  record.progress = 100;
  return record.success;
}

bool LoadCampaignFromArchive(SLoadRecord& record) {
  record.success = record.campaign->LoadArchive(record.path);
  if (!record.success) record.error = record.campaign->GetLastArchiveError();
  record.progress = 100;
  return record.success;
}

// Fills the caller's objects and leaves the open campaign alone. After an archive load database is
// still as the caller passed it. After a failure campaign is not null but may be incomplete, so
// the result decides whether to use it.
bool CWaveAppCore::LoadCampaignFile(const std::string& path,
                                    std::unique_ptr<nuvra_wave::CCampaign>& campaign,
                                    std::unique_ptr<CDBAccessDAO>& database, std::string& error) {
  campaign = std::make_unique<nuvra_wave::CCampaign>();
  SLoadRecord record;
  record.campaign = campaign.get();
  record.path = path;
  // Archives are recognised before the existence test, so a missing archive gets its error text
  // from LoadArchive.
  if (IsQewxFile(path)) {
    LoadCampaignFromArchive(record);
  } else if (!platform::files::FileExists(path)) {
    record.error = "The file '" + path + "' does not exist.";
  } else {
    database = std::make_unique<CDBAccessDAO>();
    database->SetDatabasePath(path);
    record.database = database.get();
    LoadCampaignFromDatabase(record);
  }
  error = record.error;
  return record.success;
}

bool CWaveAppCore::OpenCampaign(const std::string& given) {
  // The campaign's path stays absolute from open to save: its sources are
  // stored relative to it.
  const std::string path = nuvra_wave::AbsoluteFilePath(given);
  // Another path is asked about too: the document is replaced either way.
  if (!SaveModifiedCampaign()) return false;
  std::unique_ptr<nuvra_wave::CCampaign> campaign;
  std::unique_ptr<CDBAccessDAO> database;
  std::string error;
  // Everything is loaded into local objects, so this early return leaves the previous campaign
  // open and unchanged.
  if (!LoadCampaignFile(path, campaign, database, error)) {
    AfxMessageBox(FormatS(LoadString(IDS_OPEN_DB_ERROR), {error}), MB_ICONWARNING);
    return false;
  }
  const bool archive = IsQewxFile(path);
  WriteLocalDiffsOptions();
  CloseCampaign();
  InstallCampaign(archive, std::move(database), std::move(campaign));
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  RecordSave();
  m_campaignPath = path;
  // Comes before AfterOpenChecks, whose upgrade may write to the file.
  HoldCampaignFile();
  AfterOpenChecks();
  // A campaign this user may not write is read as it is; a save will say why it fails.
  if (!m_unattended && !platform::jet::CanWriteFile(path))
    AfxMessageBox(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly,
                                         {path}),
                  MB_ICONINFORMATION);
  if (m_hooks.validateOpenedCampaign && !m_unattended) m_hooks.validateOpenedCampaign(*m_campaign);
  if (m_hooks.showCampaign) m_hooks.showCampaign();
  if (m_hooks.setDocumentPath) m_hooks.setDocumentPath(path);
  // An upgrade during the checks may have added to the history, so the flag is worked out again
  // once they are over.
  UpdateModifiedFromHistory();
  m_settings.localOptionsExist = ReadLocalDiffsOptions();
  // Local options, when the campaign has them, take effect on opening; otherwise the global ones
  // do.
  m_settings.useGlobalOptions = !m_settings.localOptionsExist;
  return true;
}

bool CWaveAppCore::IsReadOnly() const {
  // A campaign without a path, or whose file does not exist, is not read-only.
  return m_campaign && !m_campaignPath.empty() && platform::files::FileExists(m_campaignPath) &&
         !platform::jet::CanWriteFile(m_campaignPath);
}

void CWaveAppCore::AfterOpenChecks() {
  const std::string& fileVersion = m_campaign->VersionNumber;
  // The comparison is true when its second version is the newer one. Here that means a file newer
  // than the program; in the test below it means a file older than the current database version.
  if (CompareVersionStrings(m_productVersion, fileVersion))
    AfxMessageBox(FormatS(LoadString(IDS_NEWER_VERSION), {m_productVersion, fileVersion}),
                  MB_ICONWARNING);
  if (!m_hooks.makeUpgradeCommand || !CompareVersionStrings(fileVersion, kCurrentDatabaseVersion))
    return;
  if (AfxMessageBox(IDS_UPGRADE_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  std::string backup, error;
  // The second question is asked only if the backup failed, and anything but Yes then leaves the
  // campaign as it is.
  if (!BackupCampaign(backup, error) &&
      AfxMessageBox(IDS_UPGRADE_WITHOUT_BACKUP, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::unique_ptr<CCmdVirtual> upgrade = m_hooks.makeUpgradeCommand(*m_campaign, m_database.get());
  std::unique_ptr<CPostExecuteDelegatesBase> delegates = std::make_unique<CPostExecuteDelegates>();
  if (!upgrade || !ExecuteCommand(upgrade, delegates)) return;
  HoldCampaignFile();  // the upgrade wrote the file itself
  // A save can fail without an error text, and then no message is shown.
  if (!SaveCampaign(error) && !error.empty()) AfxMessageBox(error, MB_ICONWARNING);
}

// Unlike OpenCampaign, this closes the previous campaign before loading, so a failure does not
// bring it back.
bool CWaveAppCore::OpenCampaignForCommandLine(const std::string& given, std::string& error) {
  const std::string path = nuvra_wave::AbsoluteFilePath(given);
  CloseCampaign();
  // A run without windows never writes under an open Tide: its next save
  // would erase what the run added.
  m_campaignInUse = false;
  if (m_unattended) {
    std::string why;
    if (!m_fileLock.Acquire(path, &why, kUnattendedHolder)) {
      // The message names who holds it: a window of Tide, or another run.
      const unsigned inUse = platform::files::CFileLock::HolderOf(path) == kUnattendedHolder
                                 ? IDS_CAMPAIGN_IN_UNATTENDED_RUN
                                 : IDS_CAMPAIGN_IN_USE;
      // Only the reason "in use" is turned into a message naming the kind of holder and sets
      // m_campaignInUse; any other reason is passed on as it is.
      error = why == "in use" ? FormatS(LoadString(inUse), {path}) : why;
      m_campaignInUse = why == "in use";
      return false;
    }
    m_lockedPath = platform::files::CFileLock::LockPathFor(path);
  }
  auto database = std::make_unique<CDBAccessDAO>();
  database->SetDatabasePath(path);
  InstallCampaign(false, std::move(database), nullptr);
  if (!m_database->Open() || !m_database->ReadAll(*m_campaign)) {
    error = m_database->GetLastErrorText();
    return false;
  }
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  m_campaignPath = path;
  RecordSave();
  HoldCampaignFile();
  if (m_hooks.makeUpgradeCommand &&
      CompareVersionStrings(m_campaign->VersionNumber, kCurrentDatabaseVersion)) {
    std::unique_ptr<CCmdVirtual> upgrade =
        m_hooks.makeUpgradeCommand(*m_campaign, m_database.get());
    std::unique_ptr<CPostExecuteDelegatesBase> delegates =
        std::make_unique<CPostExecuteDelegates>();
    // The last argument keeps postCommandExecuted from being called.
    if (upgrade) ExecuteCommand(upgrade, delegates, nullptr, nullptr, false);
    HoldCampaignFile();  // the upgrade wrote the file itself
  }
  return true;
}

bool CWaveAppCore::OnFileOpen() {
  EnterModalState();
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "vad";
  request.filter = LoadString(IDS_FILE_FILTER);
  std::vector<std::string> paths;
  const bool chosen = platform::ui::Prompter().FileDialog(request, paths) && !paths.empty();
  // The modal state covers the file dialog alone and ends before OpenCampaign asks its own
  // questions.
  LeaveModalState();
  return chosen && OpenCampaign(paths.front());
}

// True means that the campaign may be replaced: it was unmodified, it was saved, or the user chose
// No. Cancel and a failed save both give false, so no changes are lost unasked.
bool CWaveAppCore::SaveModifiedCampaign() {
  if (!m_modified) return true;
  const std::string name = m_campaignPath.empty() ? LoadString(IDS_UNTITLED) : m_campaignPath;
  const int answer = AfxMessageBox(FormatS(LoadString(IDS_SAVE_CHANGES), {name}),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  std::string error;
  if (SaveCampaign(error)) return true;
  if (!error.empty()) AfxMessageBox(error, MB_ICONWARNING);
  return false;
}

// ---- modified flag ----------------------------------------------------

void CWaveAppCore::SetModified(bool modified, bool notify) {
  m_modified = modified;
  if (notify && !m_unattended && m_hooks.setDocumentModified) m_hooks.setDocumentModified(modified);
}

void CWaveAppCore::UpdateModifiedFromHistory() {
  // With a save at undo count 5, a sixth command gives 6 and sets the flag; undoing it returns to
  // 5 and clears the flag without a save.
  SetModified(GetUndoCount() != m_savedPosition, true);
}

void CWaveAppCore::RecordSave() {
  // The count is recorded with the flag, otherwise the next UpdateModifiedFromHistory would
  // compare with an older save.
  m_savedPosition = GetUndoCount();
  SetModified(false, true);
}

}  // namespace tide
