// CRecentFiles: the File menu's recent questionnaires, kept in the profile
// as the framework kept them (section "Recent File List", File1 the newest).
#pragma once

#include <wx/filehistory.h>

#include <string>

namespace duvodi {

class CRecentFiles : public wxFileHistory {
 public:
  static constexpr int kMaxFiles = 4;

  CRecentFiles();
  // Replaces the list with the profile's entries.
  void Load();
  // Writes every entry; the unused ones are emptied.
  void Save() const;
  void Add(const std::string& path) { AddFileToHistory(wxString::FromUTF8(path)); }
  std::string GetPath(int i) const { return std::string(GetHistoryFile(static_cast<size_t>(i)).utf8_str()); }
  int GetFileCount() const { return static_cast<int>(GetCount()); }
};

}  // namespace duvodi
