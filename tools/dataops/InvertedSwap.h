// A change to an inverted folder made on a copy beside it, swapped in when
// complete: a kill or a failure before the swap leaves the survey's folder
// as it was, and a reader meanwhile sees it as before.
#pragma once

#include <memory>
#include <string>

#include "tools/datastore/DBStructureInverted.h"

namespace nuvratools {
class CToolsData;
}

namespace nuvratools::dataops {

class CInvertedSwap {
 public:
  CInvertedSwap() = default;
  CInvertedSwap(const CInvertedSwap&) = delete;
  CInvertedSwap& operator=(const CInvertedSwap&) = delete;
  // The working copy is removed unless it was swapped in.
  ~CInvertedSwap();
  // Copies the source's folder beside it and opens the copy for writing.
  bool Begin(const CToolsData& source, std::string& error);
  CDBStructureInverted& Store() { return *m_store; }
  // Writes the copy's buffered interviews and puts it in place of the folder.
  bool Commit(std::string& error);
  // Called between the two renames of a commit; tests stop the process there.
  static void (*g_betweenRenames)();

 private:
  std::string m_folder, m_copyPath, m_copyFolder;
  std::unique_ptr<CDBStructureInverted> m_store;
};

}  // namespace nuvratools::dataops
