// Small services around campaign files, reports and sibling programs: the
// data folder beside a campaign file, copies of volume sources, names made
// safe for files and folders, HTML reports written to files, starting the
// sibling programs and the browser.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nuvcmn/Types.h"

namespace tide {

class SUserDefinedApps;

inline constexpr int kDesignerProgram = 0;
inline constexpr int kAnalysisProgram = 1;

// A campaign, wave, volume or report name made fit to be one file or folder
// name: separators, control and reserved characters become "_", and a name
// of dots only ("..") or an empty one becomes "_". Nothing built from it can
// leave the folder it is joined to.
std::string MakeSafeFileName(const std::string& name);
// The title without double quotes, "<", ">" and "|".
std::string CleanFileTitle(const std::string& title);

// The path without its extension followed by ".dat".
std::string DataFolderOf(const std::string& filePath);
// The same, created when missing.
std::string GetDataFolderPath(const std::string& filePath);
std::string EnsureCompanionFolder(const std::string& filePath);
// Deletes the plain files of the data folder, then the folder; false when
// the folder stays (it holds sub-folders).
bool DeleteCompanionFolder(const std::string& filePath);
// Deletes every plain file (no sub-folder) of the data folder.
void EmptyDataFolder(const std::string& filePath);
// Copies every file of `source` into `target`, replacing files; with
// `recursive`, sub-folders too. Errors are skipped.
bool CopyFolderContent(const std::string& source, const std::string& target, bool recursive);
// Copies a source file (with its data folder) into `targetFolder`, as
// "<name>_<8 hex digits><ext>" when `unique`; answers the copy's path, empty
// on failure.
std::string CopySourceFileToFolder(const std::string& source, const std::string& targetFolder,
                                   bool unique);
inline bool CopyFolder(const std::string& source, const std::string& target, bool recursive) {
  return CopyFolderContent(source, target, recursive);
}
// The copy of a file with its data folder in `targetFolder` (empty on failure).
inline void BackupFileWithCompanion(std::string& backupPath, const std::string& filePath,
                                    const std::string& targetFolder, bool addUniqueSuffix) {
  backupPath = CopySourceFileToFolder(filePath, targetFolder, addUniqueSuffix);
}
// Eight upper-case hexadecimal digits of a new GUID.
std::string MakeShortUniqueName();
inline std::string MakeUniqueSuffix() { return MakeShortUniqueName(); }
// The file's folder followed by "Tide Backups", created when missing.
std::string GetBackupFolder(const std::string& filePath);
// "Backup%08d.vad" in the backup folder, created empty; empty when none.
std::string CreateNumberedBackupFile(const std::string& filePath);
inline std::string MakeBackupFileName(const std::string& filePath) {
  return CreateNumberedBackupFile(filePath);
}

std::string XmlEscape(const std::string& text);
std::string JoinTexts(const std::vector<std::string>& texts);
std::string IntToText(int value);
std::string BoolToText(bool value);
// Appends every element in order; appending a list to itself doubles it.
void AppendDWordArrayToVector(const CDWordArray& array, std::vector<std::uint32_t>& vector);
void AppendVectorToDWordArray(const std::vector<std::uint32_t>& vector, CDWordArray& array);
// For every key held by more than one entry, in key order, the first entry's text.
std::vector<std::string> FindDuplicateKeys(const std::multimap<std::string, std::string>& entries);

// Where report pages go when no path is given (the XDG cache folder).
std::string ReportPagesFolder();
// Writes the page as UTF-8 without a signature, beside the target and then
// renamed over it. With an empty `path` a new "<title> - <n>.htm" in the
// report pages folder is chosen and written back. False with `error` when
// the file cannot be deleted, created or written; never throws.
bool WriteHtmlToFile(std::string& error, const std::string& html, const std::string& title,
                     std::string& path);
inline bool WriteHtmlReportFile(std::string& error, const std::string& html,
                                const std::string& title, std::string& path) {
  return WriteHtmlToFile(error, html, title, path);
}
// Deletes an existing file, then writes the text as UTF-8.
bool WriteReportFile(const std::string& path, const std::string& text);
// Opens the file in the user's browser (xdg-open, no shell).
bool OpenInBrowser(std::string& error, const std::string& path);

// "Duvodi" or "Zizuzoz" (string table).
std::string SiblingProgramName(int kind);
bool FindRegisteredProgramPath(std::string& path, int kind);
bool FindSiblingProgramPath(std::string& path, int kind, const SUserDefinedApps& apps);
// Starts the program with the argument (none when empty) as an argument
// vector, no shell, without waiting.
bool LaunchProgram(const std::string& program, const std::string& argument);

}  // namespace tide
