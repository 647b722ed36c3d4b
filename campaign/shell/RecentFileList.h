// The recently opened campaign files: up to 16 paths kept in the profile
// section "Recent File List" as "File1", "File2", ...; the size can change
// while the program runs and the list can be emptied on request.
#pragma once

#include <string>
#include <vector>

namespace tide {

inline constexpr unsigned kFirstRecentFileCommand = 57616;  // ID_FILE_MRU_FILE1

class CRecentFileListEx {
 public:
  // `start`: the number of the first entry (0).
  CRecentFileListEx(unsigned start, std::string section, std::string entryFormat, int size,
                    int maxDisplayLength);

  // Above 16 nothing happens; otherwise the first entries are kept.
  void SetSize(int count);
  int GetSize() const { return static_cast<int>(m_paths.size()); }
  void SetMaxDisplayLength(int length) { m_maxDisplayLength = length; }
  // Puts the path first (once).
  void Add(const std::string& path);
  void Remove(int index);
  // Empties the list, writes it and reads it back.
  void Clear();
  void ReadList();
  void WriteList() const;
  // The path of an entry; empty when there is none.
  std::string GetPath(int index) const;
  int GetEntryCount() const;

  // The menu labels of the entries, numbered as the File menu shows them:
  // "&1 " to "&9 ", "1&0 ", then "11 " and up without a mnemonic; every "&"
  // of a name doubled. Names are shown relative to `currentFolder` and
  // shortened to the display length.
  std::vector<std::string> MenuLabels(const std::string& currentFolder) const;
  unsigned FirstCommand() const { return kFirstRecentFileCommand + m_start; }

 private:
  std::string DisplayName(const std::string& path, const std::string& currentFolder) const;

  unsigned m_start;
  std::string m_section, m_entryFormat;
  std::vector<std::string> m_paths;  // empty strings past the last entry
  int m_maxDisplayLength;
};

}  // namespace tide
