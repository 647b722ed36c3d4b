/*
 * Writes a working copy of the open questionnaire at intervals and lists such copies in the
 * settings, so that a later run can find one whose owner ended without cleaning up. SaveIfDue
 * makes the file and its entry at the first due save and rewrites the same file afterwards; the
 * destructor removes both. At start-up TakeRecoverable hands out an abandoned copy and strikes it
 * from the list, and Adopt then enters it again for the new run.
 */
#include "authoring/shell/AutoSave.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "authoring/settings/IniFile.h"
#include "authoring/shell/QuestionnaireDocument.h"
#include "authoring/shell/QuestionnaireFiles.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace duvodi {

namespace {
// One line per running designer.
constexpr char kSeparator = '\n';
}  // namespace

std::string CAutoSave::Folder() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) base = data;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else base = platform::files::TempFolder();
  const std::string folder = platform::files::WithSeparator(base) + "Quorlen/Duvodi/AutoSave/";
  std::error_code ec;
  // Errors end up in ec instead of being thrown, and the path is returned either way.
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return folder;
}

std::vector<std::string> CAutoSave::Entries() {
  std::vector<std::string> entries;
  std::istringstream in(CIniFile().GetAutoSavePath());
  for (std::string line; std::getline(in, line, kSeparator);)
    if (!line.empty()) entries.push_back(line);
  return entries;
}

void CAutoSave::WriteEntries(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& e : entries) text += (text.empty() ? "" : std::string(1, kSeparator)) + e;
  CIniFile().SetAutoSavePath(text);
}

void CAutoSave::RemoveEntry(const std::string& path) {
  auto entries = Entries();
  // Erases every entry equal to the path, so duplicates go as well.
  entries.erase(std::remove(entries.begin(), entries.end(), path), entries.end());
  WriteEntries(entries);
}

CAutoSave::~CAutoSave() {
  if (m_path.empty()) return;
  RemoveEntry(m_path);
  platform::files::RemoveFile(m_path);
  platform::files::RemoveFolder(CQuestionnaire::GetTempFolderOfFile(m_path));
}

bool CAutoSave::SaveIfDue(CQuestionnaireDocument& document, int delayMinutes, long long nowSeconds) {
  if (delayMinutes <= 0 || !document.IsOpen() || !document.Flags().m_changedSinceAutoSave) return false;
  // With a delay of 5 and a last save at second 1000, nothing is written before second 1300.
  if (nowSeconds - m_lastSave < delayMinutes * 60LL) return false;
  if (m_path.empty()) {
    // Made exclusively with a random name, so nobody can prepare it for us.
    m_path = platform::files::CreateTempFile("autosave-", ".qex", Folder());
    if (m_path.empty()) return false;
    // Runs before the entry is listed, so the owner's lock can be in place by the time another run
    // reads the list.
    if (m_created) m_created(m_path);
    auto entries = Entries();
    entries.push_back(m_path);
    WriteEntries(entries);
  }
  // A failed export leaves the flag and the time as they were, so the next call tries again with
  // the same file.
  if (!document.ExportWorkingCopy(m_path)) return false;
  document.Flags().m_changedSinceAutoSave = false;
  m_lastSave = nowSeconds;
  return true;
}

void CAutoSave::Adopt(const std::string& path) {
  // Does nothing once this run has a file of its own, so adopting has to come before the first due
  // save.
  if (!m_path.empty() || path.empty()) return;
  m_path = path;
  if (m_created) m_created(m_path);
  auto entries = Entries();
  entries.push_back(m_path);
  WriteEntries(entries);
}

// Returns the first entry whose owner is not running and keeps the others for later runs: with A
// in use and B and C abandoned, it returns B and writes back A and C. Entries outside the folder
// or without a file are dropped. Without a callback, no owner counts as running.
std::string CAutoSave::TakeRecoverable(const std::function<bool(const std::string&)>& ownerRunning) {
  const std::string folder = Folder();
  std::vector<std::string> kept;
  std::string found;
  for (const std::string& entry : Entries()) {
    if (!IsInsideFolder(entry, folder) || !platform::files::FileExists(entry)) continue;
    if (found.empty() && !(ownerRunning && ownerRunning(entry))) {
      found = entry;
      continue;
    }
    kept.push_back(entry);
  }
  WriteEntries(kept);
  return found;
}

}  // namespace duvodi
