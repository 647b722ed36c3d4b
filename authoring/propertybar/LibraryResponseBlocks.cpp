/*
 * Caches what each library file holds, so filling the caller's map opens a file again only when
 * its size or write time no longer matches the stored stamp. A different stamp leads to a fresh
 * read that replaces the whole entry for that path. Either way the cached pairs are then copied
 * into the map. Entries live as long as the object does.
 */
#include "authoring/propertybar/LibraryResponseBlocks.h"

#include <filesystem>
#include <system_error>

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/ResponseBlock.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// What changes when the file is written again.
std::string StampOf(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // A file that cannot be examined gets a constant, non-empty stamp. Its failure is cached like a
  // success, and the path is not opened again until the file appears.
  if (error) return "missing";
  const auto time = std::filesystem::last_write_time(path, error);
  if (error) return "missing";
  return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
}

}  // namespace

void CLibraryResponseBlocks::Load(const std::string& path, bool report, bool createTable,
                                  std::map<std::string, std::string>& blocks) {
  if (path.empty()) return;
  SRead& read = m_libraries[path];
  const std::string stamp = StampOf(path);
  if (read.stamp != stamp || (read.stamp.empty() && !read.failed)) {
    read = SRead{};
    ++m_reads;
    CDBLibrary library(path);
    std::vector<CResponseBlock> found;
    std::string message;
    if (!library.Open(true)) {
      std::string text = platform::strings::LoadString(63686);
      if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, library.GetLastError());
      message = text;
    } else if (!library.ReadResponseBlocks(createTable, found)) {
      message = library.GetLastError();
    }
    read.failed = !message.empty();
    for (const CResponseBlock& block : found) read.blocks.emplace_back(block.GetRBName(), block.GetResponseBlockAsString());
    // Making the table wrote the file: that state is the one just read.
    read.stamp = StampOf(path);
    if (read.failed && report) {
      read.reported = true;
      AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  for (const auto& [name, definition] : read.blocks) blocks[name] = definition;
}

}  // namespace duvodi
