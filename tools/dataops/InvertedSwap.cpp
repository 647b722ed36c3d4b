/*
 * Replaces a survey's data by renaming a prepared version into place. CInvertedSwap copies the
 * folder and opens the copy as a store in Begin, then puts it in place in Commit; its destructor
 * removes a copy that was not committed. ReplaceSurvey moves a built survey file and its folder
 * over an existing survey, through pending names and with an undo for a step that fails.
 */
#include "tools/dataops/InvertedSwap.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/Files.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools::dataops {

void (*CInvertedSwap::g_betweenRenames)() = nullptr;
void (*CInvertedSwap::g_afterExchange)() = nullptr;
// When set, Commit skips the exchange, so the two renames also run on a file system that could
// exchange.
bool CInvertedSwap::g_renamePair = false;

CInvertedSwap::~CInvertedSwap() {
  // The store goes before the folder it was opened on is removed.
  m_store.reset();
  if (!m_copyFolder.empty()) platform::files::RemoveFolder(m_copyFolder);
}

bool CInvertedSwap::Begin(const CToolsData& source, std::string& error) {
  const std::string& path = source.GetSurveyPath();
  m_folder = CInvertedDB::FolderOf(path);
  CInvertedDB::SettleSwap(m_folder);
  if (!platform::files::FolderExists(m_folder)) {
    error = ToolsText(64343, {m_folder});
    return false;
  }
  // A three-letter extension keeps the copy's folder beside the survey's.
  const std::size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  // The dot counts when it lies in the file name: "/d/wave.qes" gives "/d/wave", while "/d.1/wave"
  // stays whole.
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? path.substr(0, dot)
                               : path;
  m_copyPath = stem + "-swap.qes";
  // Set before the copying starts, so the destructor also removes a copy that stopped halfway.
  m_copyFolder = CInvertedDB::FolderOf(m_copyPath);
  platform::files::RemoveFolder(m_copyFolder);  // left by a killed run
  std::error_code ec;
  std::filesystem::copy(m_folder, m_copyFolder, std::filesystem::copy_options::recursive, ec);
  if (ec) {
    error = ToolsText(64344, {ec.message()});
    return false;
  }
  m_store = std::make_unique<CDBStructureInverted>(m_copyPath, source.GetStorageMode());
  if (!m_store->Open(false)) {
    error = m_store->GetLastError();
    return false;
  }
  return true;
}

// Needs a Begin that returned true, and runs once: the store is given up before the folders move.
bool CInvertedSwap::Commit(std::string& error) {
  if (!m_store->FlushPendingInterviews()) {
    error = m_store->GetLastError();
    return false;
  }
  m_store.reset();
  // One exchange of the two folders: a reader or a kill finds the old one or
  // the new one in place, never none. The old one is then at the copy's
  // path, removed here or, after a kill, by the next swap's Begin.
  if (!g_renamePair) {
    if (::renameat2(AT_FDCWD, m_copyFolder.c_str(), AT_FDCWD, m_folder.c_str(), RENAME_EXCHANGE) == 0) {
      if (g_afterExchange) g_afterExchange();
      platform::files::RemoveFolder(m_copyFolder);
      // An empty name tells the destructor that nothing is left to remove.
      m_copyFolder.clear();
      return true;
    }
    // File systems that cannot exchange take the two renames below.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      error = ToolsText(64364, {m_folder, std::strerror(errno)});
      return false;
    }
  }
  const std::string aside = CInvertedDB::AsideFolderOf(m_folder);
  platform::files::RemoveFolder(aside);
  // Until the next rename no folder stands at m_folder; the old one waits under the aside name.
  if (!platform::files::ReplaceFile(m_folder, aside, &error)) return false;
  if (g_betweenRenames) g_betweenRenames();
  if (!platform::files::ReplaceFile(m_copyFolder, m_folder, &error)) {
    // Called without the error argument, so the message of the rename that failed is kept.
    platform::files::ReplaceFile(aside, m_folder);
    return false;
  }
  m_copyFolder.clear();
  platform::files::RemoveFolder(aside);
  return true;
}

// Called with 1 to 5 after the stages of ReplaceSurvey, even when a stage had nothing to move.
void (*g_betweenSurveyRenames)(int) = nullptr;

bool ReplaceSurvey(const std::string& builtFile, const std::string& target, std::string& error) {
  namespace files = platform::files;
  CInvertedDB::SettleSurveySwap(target);  // a move killed earlier ends first
  const std::string live = CInvertedDB::FolderOf(target), aside = CInvertedDB::AsideFolderOf(live);
  const std::string pendingFile = CInvertedDB::PendingFileOf(target);
  const std::string pendingFolder = CInvertedDB::PendingFolderOf(live);
  const std::string builtFolder = CInvertedDB::FolderOf(builtFile);
  files::RemoveFile(pendingFile);
  files::RemoveFolder(pendingFolder);
  auto step = [](int n) {
    if (g_betweenSurveyRenames) g_betweenSurveyRenames(n);
  };
  // The folder takes its pending name before the file does, so a pending file means that its
  // folder has been moved too.
  if (files::FolderExists(builtFolder) && !files::ReplaceFile(builtFolder, pendingFolder, &error))
    return false;
  step(1);
  if (!files::ReplaceFile(builtFile, pendingFile, &error)) {
    files::ReplaceFile(pendingFolder, builtFolder);
    return false;
  }
  step(2);
  // From here the new pair is complete: a kill rolls forward.
  const bool hadFolder = files::FolderExists(live);
  bool moved = false;
  // Reads moved at the time of the call to know where the new folder is, which must leave live
  // before the old one can return there. The false it returns becomes the caller's result.
  auto undo = [&] {
    if (moved)
      files::ReplaceFile(live, builtFolder);
    else
      files::ReplaceFile(pendingFolder, builtFolder);
    if (hadFolder) files::ReplaceFile(aside, live);
    files::ReplaceFile(pendingFile, builtFile);
    return false;
  };
  if (hadFolder && !files::ReplaceFile(live, aside, &error)) return undo();
  step(3);
  if (files::FolderExists(pendingFolder)) {
    if (!files::ReplaceFile(pendingFolder, live, &error)) return undo();
    moved = true;
  }
  step(4);
  if (!files::ReplaceFile(pendingFile, target, &error)) return undo();
  step(5);
  files::RemoveFolder(aside);
  return true;
}

}  // namespace nuvratools::dataops
