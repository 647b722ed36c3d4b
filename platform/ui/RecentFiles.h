// CRecentFiles: a program's recent files on its File menu, kept in the
// profile as the framework kept them (a section of File1, File2, ...,
// File1 the newest). The menu items carry the commands 57616 and up.
#pragma once

#include <wx/filehistory.h>

#include <string>

class wxMenu;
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
  // Kept absolute, so a start from another folder finds it again.
  void Add(const std::string& path);
  void Remove(int i) { RemoveFileFromHistory(static_cast<size_t>(i)); }
  std::string GetPath(int i) const { return std::string(GetHistoryFile(static_cast<size_t>(i)).utf8_str()); }
  int GetFileCount() const { return static_cast<int>(GetCount()); }
  // The command of entry `i` (0 the newest), and back; -1 for another command.
  static unsigned CommandOf(int i);
  int IndexOfCommand(unsigned command) const;
  // The entries follow the File menu (the bar's first) of whichever menu
  // bar the frame shows; `old` is the bar shown before, or null.
  void FollowMenuBar(wxMenuBar* old, wxMenuBar& shown);

  // For settings that change while the program runs: a new size of 1 to 16
  // keeps the newest entries (anything else changes nothing, false); Clear
  // empties the list, writes it and reads it back.
  bool SetMaxCount(int count);
  void Clear();

  // A program that rebuilds its File menu each time it opens, instead of
  // FollowMenuBar: the entries take the place of the placeholder item (the
  // first command) or of the entries shown before, whatever the size was,
  // numbered "&1 " to "&9 ", "1&0 ", then "11 " and up without a mnemonic.
  // An empty list shows the placeholder, disabled, with its first text.
  // Names are shown relative to `currentFolder` (with its trailing "/"; none
  // when empty) and shortened to the display length, the file name whole.
  // False when the menu holds neither placeholder nor entries.
  bool RebuildMenu(wxMenu& menu, const std::string& currentFolder);
  void SetMaxDisplayLength(int length) { m_maxDisplayLength = length; }
  int GetMaxDisplayLength() const { return m_maxDisplayLength; }
  // The label of entry `i` (0 the newest) with its number; every "&" of the
  // name doubled.
  static std::string MenuLabel(int i, const std::string& displayName);
  std::string DisplayName(const std::string& path, const std::string& currentFolder) const;

 private:
  int m_maxFiles;
  std::string m_section;
  // Save empties the entries of a larger size used before.
  int m_largestCount;
  int m_maxDisplayLength = 30;
  std::string m_placeholderText;
};

}  // namespace platform::ui
