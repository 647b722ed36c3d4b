// The response blocks of the question libraries as the property pane offers
// them: each library file is read once, and again only once it changed; a
// library that cannot be read says so once for that state of its file.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace duvodi {

class CLibraryResponseBlocks {
 public:
  // Puts the blocks of the library at `path` into `blocks` by name (a later
  // name overwrites). `createTable`: a library without blocks gets the
  // default ones. `report`: a failure is shown, once per state of the file.
  void Load(const std::string& path, bool report, bool createTable, std::map<std::string, std::string>& blocks);
  // Times a library file was opened so far.
  int Reads() const { return m_reads; }

 private:
  struct SRead {
    std::string stamp;
    std::vector<std::pair<std::string, std::string>> blocks;
    bool failed = false;
    bool reported = false;
  };
  std::map<std::string, SRead> m_libraries;
  int m_reads = 0;
};

}  // namespace duvodi
