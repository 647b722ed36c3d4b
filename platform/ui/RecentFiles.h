// CRecentFiles: a program's recent files on its File menu, kept in the
// profile as the framework kept them (a section of File1, File2, ...,
// File1 the newest). The menu items carry the commands 57616 and up.
#pragma once

#include <wx/filehistory.h>

#include <string>

class wxMenuBar;

namespace platform::ui {

class CRecentFiles : public wxFileHistory {
 public:
  // At most 16 files: the commands stop at 57631.
  static constexpr int kMostFiles = 16;

  explicit CRecentFiles(int maxFiles = 4, std::string section = "Recent File List");
  int GetMaxCount() const { return m_maxFiles; }
  // Replaces the list with the profile's entries.
  void Load();
  // Writes every entry; the unused ones are emptied.
  void Save() const;
  void Add(const std::string& path) { AddFileToHistory(wxString::FromUTF8(path)); }
  void Remove(int i) { RemoveFileFromHistory(static_cast<size_t>(i)); }
  std::string GetPath(int i) const { return std::string(GetHistoryFile(static_cast<size_t>(i)).utf8_str()); }
  int GetFileCount() const { return static_cast<int>(GetCount()); }
  // The command of entry `i` (0 the newest), and back; -1 for another command.
  static unsigned CommandOf(int i);
  int IndexOfCommand(unsigned command) const;
  // The entries follow the File menu (the bar's first) of whichever menu
  // bar the frame shows; `old` is the bar shown before, or null.
  void FollowMenuBar(wxMenuBar* old, wxMenuBar& shown);

 private:
  int m_maxFiles;
  std::string m_section;
};

}  // namespace platform::ui
