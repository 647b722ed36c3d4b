#include "tools/dataops/InvertedSwap.h"

#include <filesystem>
#include <system_error>

#include "platform/files/Files.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools::dataops {

void (*CInvertedSwap::g_betweenRenames)() = nullptr;

CInvertedSwap::~CInvertedSwap() {
  m_store.reset();
  if (!m_copyFolder.empty()) platform::files::RemoveFolder(m_copyFolder);
}

bool CInvertedSwap::Begin(const CToolsData& source, std::string& error) {
  const std::string& path = source.GetSurveyPath();
  m_folder = CInvertedDB::FolderOf(path);
  CInvertedDB::SettleSwap(m_folder);
  if (!platform::files::FolderExists(m_folder)) {
    error = "The data folder " + m_folder + " does not exist.";
    return false;
  }
  // A three-letter extension keeps the copy's folder beside the survey's.
  const std::size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? path.substr(0, dot)
                               : path;
  m_copyPath = stem + "-swap.qes";
  m_copyFolder = CInvertedDB::FolderOf(m_copyPath);
  platform::files::RemoveFolder(m_copyFolder);  // left by a killed run
  std::error_code ec;
  std::filesystem::copy(m_folder, m_copyFolder, std::filesystem::copy_options::recursive, ec);
  if (ec) {
    error = "The data folder cannot be copied beside the survey: " + ec.message();
    return false;
  }
  m_store = std::make_unique<CDBStructureInverted>(m_copyPath, source.GetStorageMode());
  if (!m_store->Open(false)) {
    error = m_store->GetLastError();
    return false;
  }
  return true;
}

bool CInvertedSwap::Commit(std::string& error) {
  if (!m_store->FlushPendingInterviews()) {
    error = m_store->GetLastError();
    return false;
  }
  m_store.reset();
  const std::string aside = CInvertedDB::AsideFolderOf(m_folder);
  platform::files::RemoveFolder(aside);
  if (!platform::files::ReplaceFile(m_folder, aside, &error)) return false;
  if (g_betweenRenames) g_betweenRenames();
  if (!platform::files::ReplaceFile(m_copyFolder, m_folder, &error)) {
    platform::files::ReplaceFile(aside, m_folder);
    return false;
  }
  m_copyFolder.clear();
  platform::files::RemoveFolder(aside);
  return true;
}

}  // namespace nuvratools::dataops
