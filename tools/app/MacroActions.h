// Recorded questionnaire transformations (questions into a loop, yes/no
// questions into one multiple) and their XML macro files: written in
// UTF-16 with its byte-order mark, read back in any of the encodings a
// macro file comes in, and replayed on another survey by shortcut.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMarkup;
class CQuestionnaire;

namespace nuvratools {

class CToolsData;

// The engine's two transformations; the entries stay empty until the data
// operations engine has them (an action then fails), and tests put
// recording fakes in them.
struct CMacroEngine {
  using MakeLoop = std::function<bool(CToolsData&, const std::vector<std::int32_t>& indexes, bool deleteSource,
                                      const std::string& shortcut, const std::string& caption,
                                      const std::string& responses, bool quiet)>;
  using MakeMultiple = std::function<bool(CToolsData&, const std::vector<std::int32_t>& indexes, bool deleteSource,
                                          const std::string& shortcut, const std::string& caption,
                                          const std::string& responses, bool quiet, bool yesNo)>;
  MakeLoop makeLoop;
  MakeMultiple makeMultiple;
};
CMacroEngine& MacroEngine();

class CToolsMacroAction {
 public:
  enum Kind : int { kMakeMultiple = 0, kMakeLoop = 1 };
  CToolsMacroAction() = default;
  // The indexes become the questionnaire's shortcuts; an index out of range is skipped.
  CToolsMacroAction(int kind, const std::vector<std::int32_t>& indexes, std::string shortcut, std::string caption,
                    std::string responses, bool deleteSource, bool yesNo, const CQuestionnaire& q);

  // "MakeMultiple", "MakeLoop", or "" for another kind.
  static std::string KindName(int kind);
  void Write(CMarkup& xml) const;
  // False, with the reason, when the engine has no such operation or failed.
  bool Run(CToolsData& data, std::string& error) const;

  int m_kind = kMakeMultiple;
  std::vector<std::string> m_questions;
  std::string m_shortcut, m_caption, m_responses;
  bool m_yesNo = false, m_deleteSource = false;
};

using MacroActionList = std::vector<std::unique_ptr<CToolsMacroAction>>;

void WriteMacroActions(CMarkup& xml, const MacroActionList& actions);
// The whole file: FF FE, the declaration line, the document, in UTF-16LE.
std::string MacroFileBytes(const MacroActionList& actions);
// False when the document has no "Actions". Shortcuts the target lacks are
// left out with a warning each; actions of another type are dropped.
bool ReadMacroActions(CMarkup& xml, MacroActionList& actions, std::vector<std::string>& warnings,
                      const CQuestionnaire& target);
// A macro file's bytes as UTF-8 text: after FF FE UTF-16LE; otherwise
// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
std::string MacroFileText(const std::string& bytes);

struct SMacroRun {
  bool ran = false;     // the actions were run
  bool failed = false;  // a file or XML error, a refused run, or an action that failed
  std::vector<std::string> errors;
};
// Reads, checks and runs a macro file. With `exitOnError` no box is shown:
// a file or XML error, or warnings, run nothing and fail; a macro without
// warnings runs. `force` runs whatever the warnings. Interactively the
// warnings are put to the user (64059).
SMacroRun RunMacroFile(CToolsData& data, const std::string& path, bool exitOnError, bool force);

}  // namespace nuvratools
