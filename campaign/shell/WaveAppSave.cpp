// Saving a campaign: Save, Save As and the copies of volume sources.
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveAppInternal.h"

namespace tide {

using namespace detail;
// ---- saving -----------------------------------------------------------

void CWaveAppCore::CopyChangedVolumeSources(const std::string& dataFolder) {
  // Metadata sources go first because a volume whose two paths match needs just one copy. Both
  // pending sets end up empty, so a caller that may have to undo the work must keep its own copies
  // of them.
  for (std::int32_t id : m_changedMetaData) {
    nuvra_wave::CVolume* volume = m_campaign->FindVolume(id);
    if (!volume) continue;
    // This has to be compared before MetaData is redirected to the copy; afterwards the two paths
    // would differ.
    const bool samePath = SamePath(volume->MetaData.SourceString, volume->CaseData.SourceString);
    const std::string copy =
        CopySourceFileToFolder(volume->MetaData.SourceString, dataFolder, true);
    if (copy.empty()) continue;
    volume->MetaData.SourceString = copy;
    if (samePath) {
      volume->CaseData.SourceString = copy;
      // CaseData now points at the copy made here, so dropping the id keeps the second loop from
      // copying the same file again.
      m_changedCaseData.erase(id);
    }
  }
  m_changedMetaData.clear();
  for (std::int32_t id : m_changedCaseData) {
    nuvra_wave::CVolume* volume = m_campaign->FindVolume(id);
    if (!volume) continue;
    const std::string copy =
        CopySourceFileToFolder(volume->CaseData.SourceString, dataFolder, true);
    if (!copy.empty()) volume->CaseData.SourceString = copy;
  }
  m_changedCaseData.clear();
}

// Returns false with an empty error when there is no campaign or the user declines, so callers can
// tell that from a failed write. The lock and the file stamp are both checked before anything is
// written, and a conflict offers Save As, or is reported through `error` when unattended.
bool CWaveAppCore::SaveCampaign(std::string& error) {
  error.clear();
  if (!m_campaign) return false;
  if (m_campaignPath.empty()) return SaveCampaignAs(error);
  // SaveCampaignAs sets m_saveConfirmed around its own call, which can come back here when the
  // chosen path is the current one. Without the flag the user would be asked twice.
  if (!m_saveConfirmed && !m_unattended && m_hooks.confirmSave && !m_hooks.confirmSave(*m_campaign)) return false;
  // The lock is tried first because HeldElsewhere reports a conflict only when this program does
  // not hold it.
  TakeCampaignLockIfFree();
  if (HeldElsewhere()) {
    // Only the program that holds the campaign writes it; this window's
    // changes can still go to another file.
    const bool run = platform::files::CFileLock::HolderOf(m_campaignPath) == kUnattendedHolder;
    const std::string text =
        FormatS(LoadString(run ? IDS_HELD_BY_RUN_SAVE_AS : IDS_HELD_BY_WINDOW_SAVE_AS), {m_campaignPath});
    if (m_unattended) {
      error = text;
      return false;
    }
    if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) == IDYES) return SaveCampaignAs(error);
    return false;
  }
  if (CampaignFileChangedElsewhere()) {
    // Writing now would erase what the other program saved.
    const std::string text = FormatS(LoadString(IDS_CAMPAIGN_CHANGED_ELSEWHERE), {m_campaignPath});
    if (m_unattended) {
      error = text;
      return false;
    }
    if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING) == IDYES) return SaveCampaignAs(error);
    return false;
  }
  bool ok;
  // Without an open database object the campaign lives in an archive file, which SaveArchive
  // writes whole. Otherwise the changed sources are copied before SaveAll, so the database stores
  // the new paths.
  if (!m_database) {
    ok = m_campaign->SaveArchive(m_campaignPath);
    if (!ok)
      error = FormatS(LoadString(IDS_SAVE_FILE_ERROR),
                      {m_campaignPath, m_campaign->GetLastArchiveError()});
  } else {
    CopyChangedVolumeSources(GetCampaignFilesFolder());
    ok = (m_database->IsOpen() || m_database->Open()) && m_database->SaveAll(*m_campaign);
    // A file held, read-only or full says so itself, with what to do.
    if (!ok)
      error = m_database->GetLastCase() != platform::jet::FailCase::kOther
                  ? m_database->GetLastErrorText()
                  : FormatS(LoadString(IDS_SAVE_DB_ERROR), {m_database->GetLastErrorText()});
  }
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  if (ok) {
    // The write has just changed the file, so its stamp must be taken again; with the old one the
    // next save would take this program's own write for someone else's.
    RecordSave();
    HoldCampaignFile();
  }
  return ok;
}

// Call this whenever m_campaignPath changes or its file has been written: it ties both the lock
// and the stamp to that path. With no path, both are dropped.
void CWaveAppCore::HoldCampaignFile() {
  if (m_campaignPath.empty()) {
    m_fileLock.Release();
    m_hasFileStamp = false;
    return;
  }
  // Another Tide holding the lock keeps it; the stamp still guards the saves.
  TakeCampaignLockIfFree();
  m_hasFileStamp = platform::files::GetFileStamp(m_campaignPath, m_fileStamp);
}

bool CWaveAppCore::TakeCampaignLockIfFree() {
  if (m_campaignPath.empty()) return false;
  // A held lock counts only if it belongs to the current path. After Save As the old file's lock
  // is still held, the paths differ, and Acquire is called for the new file.
  if (m_fileLock.IsHeld() && platform::files::CFileLock::LockPathFor(m_campaignPath) == m_lockedPath)
    return true;
  m_fileLock.Acquire(m_campaignPath, nullptr, m_unattended ? kUnattendedHolder : kWindowHolder);
  m_lockedPath = m_fileLock.IsHeld() ? platform::files::CFileLock::LockPathFor(m_campaignPath) : std::string();
  return m_fileLock.IsHeld();
}

bool CWaveAppCore::HeldElsewhere() const {
  return !m_campaignPath.empty() && !m_fileLock.IsHeld() &&
         platform::files::CFileLock::IsLockedElsewhere(m_campaignPath);
}

bool CWaveAppCore::CampaignFileChangedElsewhere() const {
  if (!m_hasFileStamp) return false;
  platform::files::SFileStamp now;
  // A stamp that can't be read counts as a change, so a file deleted or moved since the last save
  // is also reported. Without a recorded stamp there is nothing to compare and the answer is
  // false.
  return !platform::files::GetFileStamp(m_campaignPath, now) || !(now == m_fileStamp);
}

bool CWaveAppCore::SaveCampaignAs(std::string& error) {
  error.clear();
  if (m_campaign && !m_unattended && m_hooks.confirmSave && !m_hooks.confirmSave(*m_campaign)) return false;
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.title = LoadString(IDS_SAVE_AS_TITLE);
  request.defaultExtension = "qewx";
  request.fileName = m_campaignPath;
  request.filter = LoadString(IDS_FILE_FILTER);
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  EnterModalState();
  const bool chosen = platform::ui::Prompter().FileDialog(request, paths) && !paths.empty();
  LeaveModalState();
  if (!chosen) return false;
  // The flag covers just this nested call and is cleared again whatever the result, so the next
  // ordinary save asks for confirmation.
  m_saveConfirmed = true;
  const bool saved = SaveCampaignTo(paths.front(), error);
  m_saveConfirmed = false;
  return saved;
}

bool CWaveAppCore::SaveCampaignTo(const std::string& given, std::string& error) {
  error.clear();
  // A name typed in the dialog is taken from the current folder, once.
  const std::string path = nuvra_wave::AbsoluteFilePath(given);
  if (!m_campaign) return false;
  // Saving onto the current file must take the ordinary route: the steps below empty the target's
  // data folder, which here would be the campaign's own.
  if (!m_campaignPath.empty() && SamePath(path, m_campaignPath)) return SaveCampaign(error);

  // The data folder goes with the campaign: the new one is the old one's
  // content plus the pending source copies, staged beside it and moved in
  // only once the campaign file is written; volume paths into the old folder
  // follow it.
  const std::string oldFolder =
      m_campaignPath.empty() ? std::string() : DataFolderOf(m_campaignPath);
  const std::string newFolder = DataFolderOf(path);
  const std::string staged = BesideName(newFolder);
  std::error_code ec;
  fs::create_directories(staged, ec);
  struct SOldPaths {
    nuvra_wave::CVolume* volume;
    std::string meta, caseData;
  };
  // The paths are recorded before any is rewritten, so that a failed save can put each volume back
  // exactly.
  std::vector<SOldPaths> oldPaths;
  for (const auto& wave : m_campaign->Waves)
    for (const auto& volume : wave->Volumes)
      oldPaths.push_back(
          {volume.get(), volume->MetaData.SourceString, volume->CaseData.SourceString});
  if (!oldFolder.empty() && platform::files::FolderExists(oldFolder)) {
    CopyFolderContent(oldFolder, staged, true);
    // The trailing separator keeps a sibling folder from matching: "/c/old/" is a prefix of
    // "/c/old/a.wav" but not of "/c/old2/a.wav".
    const std::string prefix = Lower(platform::files::WithSeparator(oldFolder));
    for (const auto& wave : m_campaign->Waves)
      for (const auto& volume : wave->Volumes) {
        // The break skips the rest of this wave's volumes, not just this one, so it relies on them
        // being in ascending VolumeID order. Volumes above the watermark were added since the last
        // save and keep their paths here.
        if (volume->VolumeID > m_savedVolumeWatermark) break;
        if (!IsFileSource(volume->MetaData)) continue;
        for (nuvra_wave::VolumeSourceInfo* info : {&volume->MetaData, &volume->CaseData})
          if (Lower(info->SourceString).rfind(prefix, 0) == 0)
            info->SourceString =
                (fs::path(newFolder) / fs::path(info->SourceString).filename()).string();
      }
  }
  // CopyChangedVolumeSources clears both sets; these copies let a failed save restore the pending
  // work.
  const std::set<std::int32_t> changedMeta = m_changedMetaData, changedCase = m_changedCaseData;
  CopyChangedVolumeSources(staged);
  // The copies were made in the staging folder; they live in the new one.
  const std::string stagedPrefix = platform::files::WithSeparator(staged);
  // This must happen before the campaign is written, or the file would store paths into a staging
  // folder that is removed below.
  for (const auto& wave : m_campaign->Waves)
    for (const auto& volume : wave->Volumes)
      for (nuvra_wave::VolumeSourceInfo* info : {&volume->MetaData, &volume->CaseData})
        if (info->SourceString.rfind(stagedPrefix, 0) == 0)
          info->SourceString = platform::files::WithSeparator(newFolder) +
                               info->SourceString.substr(stagedPrefix.size());

  bool ok;
  if (IsQewxFile(path)) {
    ok = m_campaign->SaveArchive(path);
    if (!ok)
      error = FormatS(LoadString(IDS_SAVE_FILE_ERROR), {path, m_campaign->GetLastArchiveError()});
    // The campaign now lives in an archive. Dropping the database object makes later calls to
    // SaveCampaign take the archive branch.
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
  // The target's old data folder is emptied only now that the campaign file is written, so a save
  // that failed earlier leaves its contents alone. The staged files must be copied over before the
  // staging folder is removed.
  EmptyDataFolder(path);
  GetDataFolderPath(path);
  CopyFolderContent(staged, newFolder, true);
  fs::remove_all(staged, ec);
  // The new path has to be in place before HoldCampaignFile, which locks and stamps whatever
  // m_campaignPath names.
  m_campaignPath = path;
  m_campaignFilesFolder = newFolder;
  m_savedVolumeWatermark = m_campaign->GetMaxVolumeID();
  RecordSave();
  HoldCampaignFile();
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
  // Every failure before the rename ends here. The database is closed before its file is deleted,
  // since Windows may refuse to remove an open file, and the text is wrapped in the general save
  // message.
  auto fail = [&](const std::string& text) {
    error = FormatS(LoadString(IDS_SAVE_DB_ERROR), {text});
    database->Close();
    std::error_code ec;
    fs::remove(beside, ec);
    fs::remove(beside + "-journal", ec);
    return false;
  };
  // Starting from a copy of the current database carries over whatever lies outside the campaign
  // tables; those are cleared and then refilled from memory by SaveAll. A campaign coming from an
  // archive, or never saved, starts from a newly created database instead.
  const bool copyOld = m_database && !m_campaignPath.empty() && !IsQewxFile(m_campaignPath) &&
                       platform::files::FileExists(m_campaignPath);
  if (copyOld) {
    std::error_code ec;
    if (!fs::copy_file(m_campaignPath, beside, fs::copy_options::none, ec))
      return fail(ec.message());
    if (!database->Open() || !database->ClearCampaignTables())
      return fail(database->GetLastErrorText());
  } else {
    if (!database->CreateDatabase() || !database->Close() || !database->Open())
      return fail(database->GetLastErrorText());
  }
  if (!database->SaveAll(*m_campaign)) return fail(database->GetLastErrorText());
  // The file must be closed before it is renamed over the target, and is then reopened under its
  // final path.
  database->Close();
  std::string why;
  if (!platform::files::ReplaceFile(beside, path, &why)) return fail(why);
  database->SetDatabasePath(path);
  if (!database->Open()) {
    error = FormatS(LoadString(IDS_SAVE_DB_ERROR), {database->GetLastErrorText()});
    return false;
  }
  // The previous database is let go only after the new one has opened, so m_database is still the
  // old one on every failing return above.
  if (m_database) m_database->Close();
  m_database = std::move(database);
  return true;
}

// Writes the campaign as it stands in memory, unsaved changes included, into a new database. The
// current path, lock, stamp and open database are untouched, and volume sources are not copied, so
// the copy refers to the same source files.
bool CWaveAppCore::WriteCampaignCopy(const std::string& target, std::string& error) {
  error.clear();
  if (!m_campaign || m_busy) {
    error = LoadString(IDS_NOT_YET_SAVED);
    return false;
  }
  CDBAccessDAO database;
  database.SetDatabasePath(target);
  std::error_code ec;
  // An existing target is deleted first, so the database is created afresh; on failure the partial
  // file is removed and the earlier one is not brought back.
  fs::remove(target, ec);
  if (!database.CreateDatabase() || !database.Close() || !database.Open() ||
      !database.SaveAll(*m_campaign)) {
    error = database.GetLastErrorText();
    database.Close();
    fs::remove(target, ec);
    fs::remove(target + "-journal", ec);
    return false;
  }
  database.Close();
  return true;
}

// Unlike WriteCampaignCopy, this copies the file on disk, so changes not yet saved are left out
// and the format stays the same. Without `overwrite`, an existing target makes the copy fail and
// the system's error number goes into the message.
bool CWaveAppCore::DuplicateCampaignFile(const std::string& target, bool overwrite,
                                         std::string& error) {
  if (m_campaignPath.empty()) {
    error = LoadString(IDS_NOT_YET_SAVED);
    return false;
  }
  std::error_code ec;
  fs::copy_file(m_campaignPath, target,
                overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
  if (ec) {
    error = FormatD(LoadString(IDS_DUPLICATE_FAILED), {ec.value()});
    return false;
  }
  return true;
}

}  // namespace tide
