// Backups, packages, the tutorial folder and the help pages.
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveAppInternal.h"

namespace tide {

using namespace detail;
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
    for (auto pos = name.find(extension); pos != std::string::npos;
         pos = name.find(extension, pos + std::strlen(stamp)))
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
    error = FormatS(LoadString(IDS_BACKUP_COPY_ERROR),
                    {copyName, m_campaign ? m_campaign->Name : "", ec.message()});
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

bool CWaveAppCore::PackageCampaign(const std::string& folder, std::string& packageFolder,
                                   std::string& error) {
  error.clear();
  if (!m_campaign || m_campaignPath.empty()) return false;
  std::unique_ptr<CProgressSink> progress =
      m_hooks.makeProgress
          ? m_hooks.makeProgress(LoadString(IDS_PACKAGING), LoadString(IDS_CREATING_PACKAGE), 10000)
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
      if (IsFileSource(volume->CaseData) &&
          !SamePath(volume->CaseData.SourceString, volume->MetaData.SourceString))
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
    const fs::path waveFolder =
        package / ("Wave " + std::to_string(++n) + " (" + MakeSafeFileName(wave->Name) + ")");
    if (!fs::create_directory(waveFolder, ec)) return failed();
    advance(waveStep);
    int m = 0;
    for (const auto& volume : wave->Volumes) {
      progress->SetText(LoadString(IDS_CREATING_VOLUME_FOLDER));
      const fs::path volumeFolder = waveFolder / ("Volume " + std::to_string(++m) + " (" +
                                                  MakeSafeFileName(volume->Name) + ")");
      fs::create_directory(volumeFolder, ec);
      if (ec) return failed();
      advance(waveStep);
      const bool caseIsMeta =
          SamePath(volume->CaseData.SourceString, volume->MetaData.SourceString);
      if (IsFileSource(volume->MetaData) && !volume->MetaData.SourceString.empty()) {
        progress->SetText(FormatS(LoadString(IDS_COPYING_FILE),
                                  {fs::path(volume->MetaData.SourceString).filename().string()}));
        const std::string moved =
            CopySourceFileToFolder(volume->MetaData.SourceString, volumeFolder.string(), false);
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
        progress->SetText(FormatS(LoadString(IDS_COPYING_FILE),
                                  {fs::path(volume->CaseData.SourceString).filename().string()}));
        const std::string moved =
            CopySourceFileToFolder(volume->CaseData.SourceString, volumeFolder.string(), false);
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

void CWaveAppCore::GetUserAppState(int which, std::string& title, bool& enabled) const {
  const SUserDefinedApps& apps = m_settings.userApps;
  title = which == 1 ? apps.GetApp1Title() : apps.GetApp2Title();
  const std::string path = which == 1 ? apps.GetApp1Path() : apps.GetApp2Path();
  enabled = !title.empty() && !path.empty();
}

void CWaveAppCore::OnUserApp(int which) {
  std::string title;
  bool enabled = false;
  GetUserAppState(which, title, enabled);
  if (!enabled) return;
  const SUserDefinedApps& apps = m_settings.userApps;
  const std::string path = which == 1 ? apps.GetApp1Path() : apps.GetApp2Path();
  if (LaunchProgram(path, m_campaignPath)) return;
  const int code = errno;
  AfxMessageBox(FormatD(FormatS(LoadString(IDS_USER_APP_START_FAILED), {title, title}), {code}),
                MB_ICONWARNING);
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

}  // namespace tide
