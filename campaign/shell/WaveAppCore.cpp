#include "campaign/shell/WaveAppCore.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/AppDataFolder.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Volume.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Zip.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace fs = std::filesystem;
using platform::strings::LoadString;

namespace {

std::string FormatS(std::string text, std::initializer_list<std::string> args) {
  for (const std::string& arg : args) {
    const auto pos = text.find("%s");
    if (pos == std::string::npos) break;
    text.replace(pos, 2, arg);
  }
  return text;
}

std::string FormatD(std::string text, std::initializer_list<long> args) {
  for (long arg : args) {
    const auto pos = text.find("%d");
    if (pos == std::string::npos) break;
    text.replace(pos, 2, std::to_string(arg));
  }
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SamePath(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool IsFileSource(const nuvra_wave::VolumeSourceInfo& info) {
  return info.SourceStorageType == 0 || info.SourceStorageType == 1;
}

bool ZipWithCommonLibrary(const std::string& zipPath, const std::string& filePath) {
  HZIP zip = CreateZipZ(zipPath);
  if (!zip) return false;
  const ZRESULT added = ZipAddFile(zip, fs::path(filePath).filename().string(), filePath);
  const ZRESULT closed = CloseZipZ(zip);
  return added == ZR_OK && closed == ZR_OK;
}

// A name for a file written beside `target` before it is renamed over it.
std::string BesideName(const std::string& target) {
  const fs::path p(target);
  return (p.parent_path() / ("." + p.filename().string() + "." + MakeShortUniqueName() + ".tmp")).string();
}

int CountCharacters(const std::string& text) {
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool ValidateNameLength(unsigned id, const std::string& text, std::string& message) {
  const int length = CountCharacters(text);
  if (length >= 1 && length <= 50) return true;
  message = FormatD(LoadString(id), {1, 50, length});
  return false;
}

}  // namespace

CWaveAppCore::CWaveAppCore() : m_productVersion(nuvra_wave::kProgramVersion) {}

CWaveAppCore::~CWaveAppCore() {
  if (m_worker.joinable()) m_worker.join();
  m_history.Clear();
}

bool CWaveAppCore::IsQewxFile(const std::string& path) {
  const std::string ext = fs::path(path).extension().string();
  return Lower(ext) == ".qewx";
}

bool CWaveAppCore::HasCampaignFile() const {
  return m_database && !m_campaignPath.empty() && platform::files::FileExists(m_campaignPath);
}

std::string CWaveAppCore::GetCampaignFilesFolder() {
  if (m_campaignPath.empty()) return {};
  if (m_campaignFilesFolder.empty()) m_campaignFilesFolder = GetDataFolderPath(m_campaignPath);
  return m_campaignFilesFolder;
}

std::time_t CWaveAppCore::Now() const { return m_hooks.now ? m_hooks.now() : std::time(nullptr); }

// ---- life cycle -------------------------------------------------------

void CWaveAppCore::InstallCampaign(bool archive, std::unique_ptr<CDBAccessDAO> database,
                                   std::unique_ptr<nuvra_wave::CCampaign> campaign) {
  if (!archive) m_database = database ? std::move(database) : std::make_unique<CDBAccessDAO>();
  m_campaign = campaign ? std::move(campaign) : std::make_unique<nuvra_wave::CCampaign>();
  auto cache = m_hooks.makeDiffsCache ? m_hooks.makeDiffsCache(*m_campaign) : nullptr;
  {
    std::lock_guard<std::mutex> lock(m_diffsLock);
    m_diffsCache = std::move(cache);
  }
  m_modified = false;
  m_changedMetaData.clear();
  m_changedCaseData.clear();
  m_savedVolumeWatermark = 999999999;
}

void CWaveAppCore::CloseCampaign() {
  m_history.Clear();
  if (m_database) m_database->Close();
  m_database.reset();
  m_campaign.reset();
  m_campaignPath.clear();
  m_campaignFilesFolder.clear();
  m_savedPosition = 0;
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
  CloseCampaign();
  InstallCampaign(false, nullptr, nullptr);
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
  record.success = record.database->Open() && record.database->ReadAll(*record.campaign);
  if (!record.success) {
    record.error = record.database->GetLastErrorText();
    record.database->Close();
  }
  record.progress = 100;
  return record.success;
}

bool LoadCampaignFromArchive(SLoadRecord& record) {
  record.success = record.campaign->LoadArchive(record.path);
  if (!record.success) record.error = record.campaign->GetLastArchiveError();
  record.progress = 100;
  return record.success;
}

bool CWaveAppCore::LoadCampaignFile(const std::string& path, std::unique_ptr<nuvra_wave::CCampaign>& campaign,
                                    std::unique_ptr<CDBAccessDAO>& database, std::string& error) {
  campaign = std::make_unique<nuvra_wave::CCampaign>();
  SLoadRecord record;
  record.campaign = campaign.get();
  record.path = path;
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

bool CWaveAppCore::OpenCampaign(const std::string& path) {
  // Another path is asked about too: the document is replaced either way.
  if (!SaveModifiedCampaign()) return false;
  std::unique_ptr<nuvra_wave::CCampaign> campaign;
  std::unique_ptr<CDBAccessDAO> database;
  std::string error;
  if (!LoadCampaignFile(path, campaign, database, error)) {
    AfxMessageBox(FormatS(LoadString(IDS_OPEN_DB_ERROR), {error}), MB_ICONWARNING);
    return false;
  }
  const bool archive = IsQewxFile(path);
  CloseCampaign();
  InstallCampaign(archive, std::move(database), std::move(campaign));
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  RecordSave();
  m_campaignPath = path;
  AfterOpenChecks();
  if (m_hooks.showCampaign) m_hooks.showCampaign();
  if (m_hooks.setDocumentPath) m_hooks.setDocumentPath(path);
  UpdateModifiedFromHistory();
  m_settings.localOptionsExist = false;  // the local options file is read by its own code
  m_settings.useGlobalOptions = true;
  return true;
}

void CWaveAppCore::AfterOpenChecks() {
  const std::string& fileVersion = m_campaign->VersionNumber;
  if (CompareVersionStrings(m_productVersion, fileVersion))
    AfxMessageBox(FormatS(LoadString(IDS_NEWER_VERSION), {m_productVersion, fileVersion}), MB_ICONWARNING);
  if (!m_hooks.makeUpgradeCommand || !CompareVersionStrings(fileVersion, kCurrentDatabaseVersion)) return;
  if (AfxMessageBox(IDS_UPGRADE_QUESTION, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  std::string backup, error;
  if (!BackupCampaign(backup, error) &&
      AfxMessageBox(IDS_UPGRADE_WITHOUT_BACKUP, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::unique_ptr<CCmdVirtual> upgrade = m_hooks.makeUpgradeCommand(*m_campaign, m_database.get());
  std::unique_ptr<CPostExecuteDelegatesBase> delegates = std::make_unique<CPostExecuteDelegates>();
  if (!upgrade || !ExecuteCommand(upgrade, delegates)) return;
  if (!SaveCampaign(error) && !error.empty()) AfxMessageBox(error, MB_ICONWARNING);
}

bool CWaveAppCore::OpenCampaignForCommandLine(const std::string& path, std::string& error) {
  CloseCampaign();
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
  if (m_hooks.makeUpgradeCommand && CompareVersionStrings(m_campaign->VersionNumber, kCurrentDatabaseVersion)) {
    std::unique_ptr<CCmdVirtual> upgrade = m_hooks.makeUpgradeCommand(*m_campaign, m_database.get());
    std::unique_ptr<CPostExecuteDelegatesBase> delegates = std::make_unique<CPostExecuteDelegates>();
    if (upgrade) ExecuteCommand(upgrade, delegates, nullptr, nullptr, false);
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
  LeaveModalState();
  return chosen && OpenCampaign(paths.front());
}

bool CWaveAppCore::SaveModifiedCampaign() {
  if (!m_modified) return true;
  const std::string name = m_campaignPath.empty() ? LoadString(IDS_UNTITLED) : m_campaignPath;
  const int answer = AfxMessageBox(FormatS(LoadString(IDS_SAVE_CHANGES), {name}), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  std::string error;
  if (SaveCampaign(error)) return true;
  if (!error.empty()) AfxMessageBox(error, MB_ICONWARNING);
  return false;
}

// ---- saving -----------------------------------------------------------

void CWaveAppCore::CopyChangedVolumeSources(const std::string& dataFolder) {
  for (std::int32_t id : m_changedMetaData) {
    nuvra_wave::CVolume* volume = m_campaign->FindVolume(id);
    if (!volume) continue;
    const bool samePath = SamePath(volume->MetaData.SourceString, volume->CaseData.SourceString);
    const std::string copy = CopySourceFileToFolder(volume->MetaData.SourceString, dataFolder, true);
    if (copy.empty()) continue;
    volume->MetaData.SourceString = copy;
    if (samePath) {
      volume->CaseData.SourceString = copy;
      m_changedCaseData.erase(id);
    }
  }
  m_changedMetaData.clear();
  for (std::int32_t id : m_changedCaseData) {
    nuvra_wave::CVolume* volume = m_campaign->FindVolume(id);
    if (!volume) continue;
    const std::string copy = CopySourceFileToFolder(volume->CaseData.SourceString, dataFolder, true);
    if (!copy.empty()) volume->CaseData.SourceString = copy;
  }
  m_changedCaseData.clear();
}

bool CWaveAppCore::SaveCampaign(std::string& error) {
  error.clear();
  if (!m_campaign) return false;
  if (m_campaignPath.empty()) return SaveCampaignAs(error);
  bool ok;
  if (!m_database) {
    ok = m_campaign->SaveArchive(m_campaignPath);
    if (!ok) error = FormatS(LoadString(IDS_SAVE_FILE_ERROR), {m_campaignPath, m_campaign->GetLastArchiveError()});
  } else {
    CopyChangedVolumeSources(GetCampaignFilesFolder());
    ok = (m_database->IsOpen() || m_database->Open()) && m_database->SaveAll(*m_campaign);
    if (!ok) error = FormatS(LoadString(IDS_SAVE_DB_ERROR), {m_database->GetLastErrorText()});
  }
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  if (ok) RecordSave();
  return ok;
}

bool CWaveAppCore::SaveCampaignAs(std::string& error) {
  error.clear();
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "qewx";
  request.fileName = m_campaignPath;
  request.filter = LoadString(IDS_FILE_FILTER);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  EnterModalState();
  const bool chosen = platform::ui::Prompter().FileDialog(request, paths) && !paths.empty();
  LeaveModalState();
  if (!chosen) return false;
  return SaveCampaignTo(paths.front(), error);
}

bool CWaveAppCore::SaveCampaignTo(const std::string& path, std::string& error) {
  error.clear();
  if (!m_campaign) return false;
  if (!m_campaignPath.empty() && SamePath(path, m_campaignPath)) return SaveCampaign(error);

  // The data folder goes with the campaign: the new one is the old one's
  // content plus the pending source copies, staged beside it and moved in
  // only once the campaign file is written; volume paths into the old folder
  // follow it.
  const std::string oldFolder = m_campaignPath.empty() ? std::string() : DataFolderOf(m_campaignPath);
  const std::string newFolder = DataFolderOf(path);
  const std::string staged = BesideName(newFolder);
  std::error_code ec;
  fs::create_directories(staged, ec);
  struct SOldPaths {
    nuvra_wave::CVolume* volume;
    std::string meta, caseData;
  };
  std::vector<SOldPaths> oldPaths;
  for (const auto& wave : m_campaign->Waves)
    for (const auto& volume : wave->Volumes)
      oldPaths.push_back({volume.get(), volume->MetaData.SourceString, volume->CaseData.SourceString});
  if (!oldFolder.empty() && platform::files::FolderExists(oldFolder)) {
    CopyFolderContent(oldFolder, staged, true);
    const std::string prefix = Lower(platform::files::WithSeparator(oldFolder));
    for (const auto& wave : m_campaign->Waves)
      for (const auto& volume : wave->Volumes) {
        if (volume->VolumeID > m_savedVolumeWatermark) break;
        if (!IsFileSource(volume->MetaData)) continue;
        for (nuvra_wave::VolumeSourceInfo* info : {&volume->MetaData, &volume->CaseData})
          if (Lower(info->SourceString).rfind(prefix, 0) == 0)
            info->SourceString = (fs::path(newFolder) / fs::path(info->SourceString).filename()).string();
      }
  }
  const std::set<std::int32_t> changedMeta = m_changedMetaData, changedCase = m_changedCaseData;
  CopyChangedVolumeSources(staged);
  // The copies were made in the staging folder; they live in the new one.
  const std::string stagedPrefix = platform::files::WithSeparator(staged);
  for (const auto& wave : m_campaign->Waves)
    for (const auto& volume : wave->Volumes)
      for (nuvra_wave::VolumeSourceInfo* info : {&volume->MetaData, &volume->CaseData})
        if (info->SourceString.rfind(stagedPrefix, 0) == 0)
          info->SourceString = platform::files::WithSeparator(newFolder) + info->SourceString.substr(stagedPrefix.size());

  bool ok;
  if (IsQewxFile(path)) {
    ok = m_campaign->SaveArchive(path);
    if (!ok) error = FormatS(LoadString(IDS_SAVE_FILE_ERROR), {path, m_campaign->GetLastArchiveError()});
    if (ok && m_database) {
      m_database->Close();
      m_database.reset();
    }
  } else {
    ok = SaveToDatabaseAs(path, error);
  }
  if (!ok) {
    // The campaign stays as it was: its file, its paths, its pending copies.
    for (const SOldPaths& old : oldPaths) {
      old.volume->MetaData.SourceString = old.meta;
      old.volume->CaseData.SourceString = old.caseData;
    }
    m_changedMetaData = changedMeta;
    m_changedCaseData = changedCase;
    fs::remove_all(staged, ec);
    return false;
  }
  EmptyDataFolder(path);
  GetDataFolderPath(path);
  CopyFolderContent(staged, newFolder, true);
  fs::remove_all(staged, ec);
  m_campaignPath = path;
  m_campaignFilesFolder = newFolder;
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  RecordSave();
  if (m_hooks.setDocumentPath) m_hooks.setDocumentPath(path);
  return true;
}

// The new database is built in a file beside the target and renamed over it
// only once complete; until then the current file stays open and the target
// keeps what it held.
bool CWaveAppCore::SaveToDatabaseAs(const std::string& path, std::string& error) {
  const std::string beside = BesideName(path);
  auto database = std::make_unique<CDBAccessDAO>();
  database->SetDatabasePath(beside);
  auto fail = [&](const std::string& text) {
    error = FormatS(LoadString(IDS_SAVE_DB_ERROR), {text});
    database->Close();
    std::error_code ec;
    fs::remove(beside, ec);
    fs::remove(beside + "-journal", ec);
    return false;
  };
  const bool copyOld = m_database && !m_campaignPath.empty() && !IsQewxFile(m_campaignPath) &&
                       platform::files::FileExists(m_campaignPath);
  if (copyOld) {
    std::error_code ec;
    if (!fs::copy_file(m_campaignPath, beside, fs::copy_options::none, ec)) return fail(ec.message());
    if (!database->Open() || !database->ClearCampaignTables()) return fail(database->GetLastErrorText());
  } else {
    if (!database->CreateDatabase() || !database->Close() || !database->Open())
      return fail(database->GetLastErrorText());
  }
  if (!database->SaveAll(*m_campaign)) return fail(database->GetLastErrorText());
  database->Close();
  std::string why;
  if (!platform::files::ReplaceFile(beside, path, &why)) return fail(why);
  database->SetDatabasePath(path);
  if (!database->Open()) {
    error = FormatS(LoadString(IDS_SAVE_DB_ERROR), {database->GetLastErrorText()});
    return false;
  }
  if (m_database) m_database->Close();
  m_database = std::move(database);
  return true;
}

bool CWaveAppCore::DuplicateCampaignFile(const std::string& target, bool overwrite, std::string& error) {
  if (m_campaignPath.empty()) {
    error = LoadString(IDS_NOT_YET_SAVED);
    return false;
  }
  std::error_code ec;
  fs::copy_file(m_campaignPath, target, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none,
                ec);
  if (ec) {
    error = FormatD(LoadString(IDS_DUPLICATE_FAILED), {ec.value()});
    return false;
  }
  return true;
}

// ---- modified flag ----------------------------------------------------

void CWaveAppCore::SetModified(bool modified, bool notify) {
  m_modified = modified;
  if (notify && !m_unattended && m_hooks.setDocumentModified) m_hooks.setDocumentModified(modified);
}

void CWaveAppCore::UpdateModifiedFromHistory() { SetModified(GetUndoCount() != m_savedPosition, true); }

void CWaveAppCore::RecordSave() {
  m_savedPosition = GetUndoCount();
  SetModified(false, true);
}

// ---- backups and packages ---------------------------------------------

bool CWaveAppCore::MakeBackupNames(std::string& folder, std::string& copyName, std::string& zipName,
                                   std::string& error) {
  const fs::path campaignFile(m_campaignPath);
  const std::string campaignName = m_campaign ? m_campaign->Name : std::string();
  folder = (campaignFile.parent_path() / "Backups").string();
  if (m_campaignPath.empty()) {
    error = FormatS(LoadString(IDS_BACKUP_FOLDER_ERROR), {folder, campaignName, ""});
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    error = FormatS(LoadString(IDS_BACKUP_FOLDER_ERROR), {folder, campaignName, ec.message()});
    return false;
  }
  const std::string extension = campaignFile.extension().string();
  std::string name = campaignFile.filename().string();
  char stamp[64];
  const std::time_t now = Now();
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, " [%Y-%m-%d %H-%M-%S]", &local);
  if (!extension.empty())
    for (auto pos = name.find(extension); pos != std::string::npos; pos = name.find(extension, pos + std::strlen(stamp)))
      name.replace(pos, extension.size(), stamp);
  const fs::path base = fs::path(folder) / name;
  copyName = base.string() + extension;
  zipName = base.string() + ".zip";
  if (!fs::exists(copyName, ec) && !fs::exists(zipName, ec)) return true;
  for (int n = 1; n <= 9999; ++n) {
    copyName = base.string() + " (" + std::to_string(n) + ")" + extension;
    zipName = base.string() + " (" + std::to_string(n) + ").zip";
    if (!fs::exists(copyName, ec) && !fs::exists(zipName, ec)) return true;
  }
  error = FormatS(LoadString(IDS_BACKUP_FOLDER_ERROR), {folder, campaignName, ""});
  return false;
}

bool CWaveAppCore::BackupCampaign(std::string& backupPath, std::string& error) {
  backupPath.clear();
  std::string folder, copyName, zipName;
  if (!MakeBackupNames(folder, copyName, zipName, error)) return false;
  std::error_code ec;
  if (!fs::copy_file(m_campaignPath, copyName, fs::copy_options::none, ec)) {
    error = FormatS(LoadString(IDS_BACKUP_COPY_ERROR), {copyName, m_campaign ? m_campaign->Name : "", ec.message()});
    return false;
  }
  const auto zip = m_hooks.zipFile ? m_hooks.zipFile : ZipWithCommonLibrary;
  bool zipped = false;
  try {
    zipped = zip(zipName, copyName);
  } catch (...) {
    zipped = false;
  }
  if (zipped) {
    fs::remove(copyName, ec);
    backupPath = zipName;
  } else {
    fs::remove(zipName, ec);
    backupPath = copyName;
  }
  return true;
}

void CWaveAppCore::OnBackupCampaign() {
  std::string path, error;
  if (!BackupCampaign(path, error)) {
    AfxMessageBox(error, MB_ICONWARNING);
    return;
  }
  if (AfxMessageBox(IDS_BACKED_UP, MB_YESNO | MB_ICONQUESTION) == IDYES && m_hooks.openFolder)
    m_hooks.openFolder(platform::files::FolderOf(path));
}

bool CWaveAppCore::PackageCampaign(const std::string& folder, std::string& packageFolder, std::string& error) {
  error.clear();
  if (!m_campaign || m_campaignPath.empty()) return false;
  std::unique_ptr<CProgressSink> progress =
      m_hooks.makeProgress ? m_hooks.makeProgress(LoadString(IDS_PACKAGING), LoadString(IDS_CREATING_PACKAGE), 10000)
                           : std::make_unique<CProgressSink>();
  auto advance = [&](int by) { progress->SetPos(progress->GetPos() + by); };
  advance(100);
  nuvra_wave::CCampaign copy(*m_campaign);
  advance(500);

  int volumes = 0, files = 0;
  for (const auto& wave : copy.Waves)
    for (const auto& volume : wave->Volumes) {
      ++volumes;
      if (IsFileSource(volume->MetaData)) ++files;
      if (IsFileSource(volume->CaseData) && !SamePath(volume->CaseData.SourceString, volume->MetaData.SourceString))
        ++files;
    }
  const int waveStep = 1000 / (static_cast<int>(copy.Waves.size()) + volumes + 1);
  const int fileStep = 3500 / std::max(files, 1);

  const std::string title = MakeSafeFileName(fs::path(m_campaignPath).stem().string());
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    progress->Close();
    error = LoadString(IDS_INVALID_PACKAGE_PATH);
    return false;
  }
  fs::path package = fs::path(folder) / (title + " Package");
  for (int n = 1; !fs::create_directory(package, ec); ++n) {
    if (n > 999) {
      progress->Close();
      return false;
    }
    package = fs::path(folder) / (title + " Package " + std::to_string(n));
  }
  packageFolder = package.string();
  auto failed = [&] {
    progress->Close();
    error = LoadString(IDS_PACKAGE_FAILED);
    return false;
  };
  advance(waveStep);
  int n = 0;
  for (const auto& wave : copy.Waves) {
    progress->SetText(LoadString(IDS_CREATING_WAVE_FOLDER));
    const fs::path waveFolder = package / ("Wave " + std::to_string(++n) + " (" + MakeSafeFileName(wave->Name) + ")");
    if (!fs::create_directory(waveFolder, ec)) return failed();
    advance(waveStep);
    int m = 0;
    for (const auto& volume : wave->Volumes) {
      progress->SetText(LoadString(IDS_CREATING_VOLUME_FOLDER));
      const fs::path volumeFolder =
          waveFolder / ("Volume " + std::to_string(++m) + " (" + MakeSafeFileName(volume->Name) + ")");
      fs::create_directory(volumeFolder, ec);
      if (ec) return failed();
      advance(waveStep);
      const bool caseIsMeta = SamePath(volume->CaseData.SourceString, volume->MetaData.SourceString);
      if (IsFileSource(volume->MetaData) && !volume->MetaData.SourceString.empty()) {
        progress->SetText(FormatS(LoadString(IDS_COPYING_FILE), {fs::path(volume->MetaData.SourceString).filename().string()}));
        const std::string moved = CopySourceFileToFolder(volume->MetaData.SourceString, volumeFolder.string(), false);
        advance(fileStep);
        if (!moved.empty()) {
          volume->MetaData.SourceString = moved;
          volume->MetaData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
          if (caseIsMeta) {
            volume->CaseData.SourceString = moved;
            volume->CaseData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
          }
        }
      }
      if (IsFileSource(volume->CaseData) && !caseIsMeta && !volume->CaseData.SourceString.empty()) {
        progress->SetText(FormatS(LoadString(IDS_COPYING_FILE), {fs::path(volume->CaseData.SourceString).filename().string()}));
        const std::string moved = CopySourceFileToFolder(volume->CaseData.SourceString, volumeFolder.string(), false);
        advance(fileStep);
        if (!moved.empty()) {
          volume->CaseData.SourceString = moved;
          volume->CaseData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
        }
      }
    }
  }
  progress->SetText(LoadString(IDS_CREATING_VAD));
  CDBAccessDAO database;
  database.SetDatabasePath((package / (title + ".vad")).string());
  const bool created = database.CreateDatabase();
  progress->SetText(LoadString(IDS_SAVING_CAMPAIGN));
  advance(fileStep);
  if (!created || !database.SaveAll(copy)) {
    progress->Close();
    error = FormatS(LoadString(IDS_SAVE_DB_ERROR), {database.GetLastErrorText()});
    database.Close();
    return false;
  }
  database.Close();
  progress->SetPos(10000);
  progress->Close();
  return true;
}

void CWaveAppCore::OnPackageCampaign() {
  platform::ui::FolderDialogRequest request;
  request.title = LoadString(IDS_PACKAGE_FOLDER_TITLE);
  request.initialFolder = platform::files::FolderOf(m_campaignPath);
  std::string folder, package, error;
  EnterModalState();
  const bool chosen = platform::ui::Prompter().FolderDialog(request, folder) && !folder.empty();
  LeaveModalState();
  if (!chosen) return;
  if (!PackageCampaign(folder, package, error)) {
    if (!error.empty()) AfxMessageBox(error, MB_ICONWARNING);
    return;
  }
  if (AfxMessageBox(IDS_PACKAGED, MB_YESNO | MB_ICONQUESTION) == IDYES && m_hooks.openFolder)
    m_hooks.openFolder(package);
}

void CWaveAppCore::OnOpenTutorialFolder() {
  std::string folder;
  const bool found = nuvra_wave::GetCommonAppDataFolder(folder);
  folder += "/Nuvra/NuvraTide/Tutorial";
  std::string error;
  if (!found || !platform::files::FolderExists(folder) || !OpenInBrowser(error, folder))
    AfxMessageBox(LoadString(IDS_NO_TUTORIAL_FOLDER) + "\n\n\"" + folder + "\"", MB_ICONWARNING);
}

void CWaveAppCore::OnHelpTopics() {
  std::string error;
  if (!OpenInBrowser(error, LoadString(IDS_HELP_ADDRESS))) AfxMessageBox(error, MB_ICONWARNING);
}

void CWaveAppCore::OnWiki() {
  std::string error;
  if (!OpenInBrowser(error, LoadString(IDS_WIKI_ADDRESS))) AfxMessageBox(error, MB_ICONWARNING);
}

// ---- commands ---------------------------------------------------------

bool CWaveAppCore::ExecuteCommand(std::unique_ptr<CCmdVirtual>& command,
                                  std::unique_ptr<CPostExecuteDelegatesBase>& delegates,
                                  std::unique_ptr<SPreCommandCallbacks> preCallbacks,
                                  std::unique_ptr<SViewSelection> viewSelection, bool post) {
  if (m_busy) return false;
  if (!preCallbacks) preCallbacks = std::make_unique<SPreCommandCallbacks>();
  const bool ran = m_history.ExecuteAndRecordCommand(command, delegates, preCallbacks, viewSelection);
  if (ran && post && !m_unattended && m_hooks.postCommandExecuted) m_hooks.postCommandExecuted();
  return ran;
}

bool CWaveAppCore::StartWorkerCommand(std::unique_ptr<CCmdVirtual> command,
                                      std::unique_ptr<CPostExecuteDelegatesBase> delegates,
                                      std::function<void()> done) {
  if (m_busy || !command) return false;
  m_busy = true;
  m_workerDone.store(false, std::memory_order_relaxed);
  m_workerRan = false;
  m_workerError.clear();
  m_worker = std::thread([this, command = std::move(command), delegates = std::move(delegates),
                          done = std::move(done)]() mutable {
    auto pre = std::make_unique<SPreCommandCallbacks>();
    std::unique_ptr<SViewSelection> selection;
    m_workerRan = m_history.ExecuteAndRecordCommand(command, delegates, pre, selection);
    if (!m_workerRan) m_workerError = command->GetErrorText();
    m_workerDone.store(true, std::memory_order_release);
    if (done) done();
  });
  return true;
}

bool CWaveAppCore::FinishWorkerCommand(std::string* error) {
  if (!m_busy) return false;
  if (m_worker.joinable()) m_worker.join();
  m_busy = false;
  if (error) *error = m_workerError;
  if (m_workerRan) {
    if (!m_unattended && m_hooks.postCommandExecuted) m_hooks.postCommandExecuted();
    UpdateModifiedFromHistory();
  }
  return m_workerRan;
}

bool CWaveAppCore::ReadCampaign(const std::function<void(const nuvra_wave::CCampaign&)>& reader) const {
  if (m_busy || !m_campaign) return false;
  reader(*m_campaign);
  return true;
}

bool CWaveAppCore::CanUndo() const { return !m_modal && !m_busy && m_history.CanUndoLastCommandGroup(); }
bool CWaveAppCore::CanRedo() const { return !m_modal && !m_busy && m_history.CanRedoLastCommandGroup(); }

bool CWaveAppCore::Undo() {
  if (!CanUndo()) return false;
  if (const SViewSelection* selection = m_history.GetLastUndoViewSelection(); selection && m_hooks.restoreViewSelection)
    m_hooks.restoreViewSelection(*selection);
  if (!m_history.UndoLastCommandGroup()) return false;
  UpdateModifiedFromHistory();
  return true;
}

bool CWaveAppCore::Redo() {
  if (!CanRedo()) return false;
  if (const SViewSelection* selection = m_history.GetLastRedoViewSelection(); selection && m_hooks.restoreViewSelection)
    m_hooks.restoreViewSelection(*selection);
  if (!m_history.RedoLastCommandGroup()) return false;
  UpdateModifiedFromHistory();
  return true;
}

std::string CWaveAppCore::GetUndoMenuText() const {
  const CCmdVirtual* command = m_busy ? nullptr : m_history.GetLastUndoCommand();
  if (!command) return LoadString(IDS_UNDO);
  return FormatS(LoadString(IDS_UNDO_FORMAT), {command->GetDescription()});
}

std::string CWaveAppCore::GetRedoMenuText() const {
  const CCmdVirtual* command = m_busy ? nullptr : m_history.GetLastRedoCommand();
  if (!command) return LoadString(IDS_REDO);
  return FormatS(LoadString(IDS_REDO_FORMAT), {command->GetDescription()});
}

bool CWaveAppCore::DropLastUndoEntry() {
  if (m_busy || !m_history.DiscardLastUndoEntry()) return false;
  UpdateModifiedFromHistory();
  return true;
}

std::unique_ptr<SViewSelection> CWaveAppCore::CaptureViewSelection() const {
  auto selection = std::make_unique<SViewSelection>();
  if (m_hooks.captureViewSelection) *selection = m_hooks.captureViewSelection();
  return selection;
}

bool CWaveAppCore::AreAllVolumesReconciled() const {
  if (!m_campaign) return true;
  for (const auto& wave : m_campaign->Waves)
    for (const auto& volume : wave->Volumes)
      if (volume->Status != nuvra_wave::CVolume::kStatusReconciled) return false;
  return true;
}

void CWaveAppCore::Shutdown(CSettingsWriter& writer) {
  if (m_worker.joinable()) m_worker.join();
  m_busy = false;
  m_history.Clear();
  m_campaign.reset();
  if (m_database) m_database->Close();
  m_database.reset();
  {
    std::lock_guard<std::mutex> lock(m_diffsLock);
    m_diffsCache.reset();
  }
  m_settings.Save(writer);
}

bool ValidateCampaignNameLength(const std::string& text, std::string& message) {
  return ValidateNameLength(IDS_CAMPAIGN_NAME_LENGTH, text, message);
}
bool ValidateWaveNameLength(const std::string& text, std::string& message) {
  return ValidateNameLength(IDS_WAVE_NAME_LENGTH, text, message);
}
bool ValidateVolumeNameLength(const std::string& text, std::string& message) {
  return ValidateNameLength(IDS_VOLUME_NAME_LENGTH, text, message);
}

}  // namespace tide
