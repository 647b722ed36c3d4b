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
  // Called after the exchange of the two folders, before the old one is
  // removed; tests stop the process there.
  static void (*g_afterExchange)();
  // Called between the two renames of a commit where the file system cannot
  // exchange two folders; tests stop the process there.
  static void (*g_betweenRenames)();
  // Tests take the two renames even where the exchange works.
  static bool g_renamePair;

 private:
  std::string m_folder, m_copyPath, m_copyFolder;
  std::unique_ptr<CDBStructureInverted> m_store;
};

// Puts the survey file `builtFile` and its folder in place of `target` and
// its folder. The pair waits complete under fixed names first, so a kill at
// any moment opens as before or after: every open finishes the move
// (CInvertedDB::SettleSurveySwap). On a failure the old pair is put back.
bool ReplaceSurvey(const std::string& builtFile, const std::string& target, std::string& error);
// Called between the renames of ReplaceSurvey; tests stop the process there.
extern void (*g_betweenSurveyRenames)(int step);

}  // namespace nuvratools::dataops
