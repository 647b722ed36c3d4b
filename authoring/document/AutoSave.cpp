/*
 * Keeps a crash copy of the edited questionnaire, and a profile list that ties each copy to the
 * questionnaire it came from. SaveIfDue checks the delay and hands over to SaveNow, which makes
 * the file once, lists it and exports into it at every save. The destructor deletes the copy and
 * its entry, while Keep leaves both for a later TakeRecoverable. A copy taken that way has left
 * the list, so Adopt has to list it again.
 */
#include "authoring/document/AutoSave.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/QuestionnaireFiles.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace duvodi {

namespace {
// One line per running designer: its file, a tab, the questionnaire's path.
constexpr char kSeparator = '\n';
constexpr char kPathSeparator = '\t';

// Without a tab, find gives npos and substr returns the whole line, so a line that holds only a
// file is valid.
std::string FileOf(const std::string& line) { return line.substr(0, line.find(kPathSeparator)); }
std::string QuestionnaireOf(const std::string& line) {
  const auto tab = line.find(kPathSeparator);
  return tab == std::string::npos ? std::string() : line.substr(tab + 1);
}

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  std::istringstream in(CIniFile().GetAutoSavePath());
  for (std::string line; std::getline(in, line, kSeparator);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Separators go only between lines, so an empty list is stored as an empty text, which Lines reads
// back as no lines.
void WriteLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& e : lines) text += (text.empty() ? "" : std::string(1, kSeparator)) + e;
  CIniFile().SetAutoSavePath(text);
}

// Sets (or adds) the line of `file`.
void SetLine(const std::string& file, const std::string& questionnaire) {
  auto lines = Lines();
  const std::string line = questionnaire.empty() ? file : file + kPathSeparator + questionnaire;
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return FileOf(l) == file; });
  if (it != lines.end()) {
    // SaveNow comes through here at every save; an unchanged line spares the profile a rewrite.
    if (*it == line) return;
    *it = line;
  } else {
    lines.push_back(line);
  }
  WriteLines(lines);
}
}  // namespace

std::string CAutoSave::Folder() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) base = data;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else base = platform::files::TempFolder();
  const std::string folder = platform::files::WithSeparator(base) + "Quorlen/Duvodi/AutoSave/";
  // Errors go into ec and are ignored, so the path comes back even when the folder could not be
  // made; SaveNow then relies on its check for an empty path from CreateTempFile.
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return folder;
}

std::vector<std::string> CAutoSave::Entries() {
  std::vector<std::string> entries;
  for (const std::string& line : Lines()) entries.push_back(FileOf(line));
  return entries;
}

void CAutoSave::RemoveEntry(const std::string& path) {
  auto lines = Lines();
  lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) { return FileOf(l) == path; }),
              lines.end());
  WriteLines(lines);
}

CAutoSave::~CAutoSave() {
  // The path is empty when no file was ever made or when Keep has let go of it; nothing is deleted
  // then.
  if (m_path.empty()) return;
  RemoveEntry(m_path);
  platform::files::RemoveFile(m_path);
  platform::files::RemoveFolder(CQuestionnaire::GetTempFolderOfFile(m_path));
}

void CAutoSave::Keep() {
  if (m_path.empty()) return;
  platform::files::RemoveFolder(CQuestionnaire::GetTempFolderOfFile(m_path));
  m_path.clear();
}

bool CAutoSave::SaveIfDue(CQuestionnaireDocument& document, int delayMinutes, long long nowSeconds) {
  if (delayMinutes <= 0 || !document.IsOpen() || !document.Flags().m_changedSinceAutoSave) return false;
  // With a delay of 5 and a last save at 1000, the next one is due from 1300 on.
  if (nowSeconds - m_lastSave < delayMinutes * 60LL) return false;
  return SaveNow(document, nowSeconds);
}

bool CAutoSave::SaveNow(CQuestionnaireDocument& document, long long nowSeconds) {
  if (!document.IsOpen()) return false;
  if (m_path.empty()) {
    // Made exclusively with a random name, so nobody can prepare it for us.
    m_path = platform::files::CreateTempFile("autosave-", ".qex", Folder());
    if (m_path.empty()) return false;
    if (m_created) m_created(m_path);
  }
  // The entry names the questionnaire, so a recovery can give it back its name.
  SetLine(m_path, document.GetFilePath().empty() ? m_original : document.GetFilePath());
  // A failed export leaves the flag and m_lastSave as they were, so the next SaveIfDue tries again
  // without waiting for a new delay.
  if (!document.ExportWorkingCopy(m_path)) return false;
  document.Flags().m_changedSinceAutoSave = false;
  m_lastSave = nowSeconds;
  return true;
}

void CAutoSave::Adopt(const std::string& path, const std::string& questionnaire) {
  if (!m_path.empty() || path.empty()) return;
  m_path = path;
  m_original = questionnaire;
  if (m_created) m_created(m_path);
  SetLine(m_path, questionnaire);
}

std::string CAutoSave::TakeRecoverable(const std::function<bool(const std::string&)>& ownerRunning,
                                       std::string* questionnaire) {
  const std::string folder = Folder();
  std::vector<std::string> kept;
  std::string found;
  for (const std::string& line : Lines()) {
    const std::string entry = FileOf(line);
    if (!IsInsideFolder(entry, folder) || !platform::files::FileExists(entry)) continue;
    // Once one file is found, the later ones stay listed for another start. Without an
    // ownerRunning function, every owner counts as ended.
    if (found.empty() && !(ownerRunning && ownerRunning(entry))) {
      found = entry;
      if (questionnaire) *questionnaire = QuestionnaireOf(line);
      continue;
    }
    kept.push_back(line);
  }
  WriteLines(kept);
  return found;
}

}  // namespace duvodi
