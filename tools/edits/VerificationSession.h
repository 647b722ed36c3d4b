// A verification script run interactively over a survey's interviews, the
// state the verification dialog shows: the interview list and the current
// interview, the program counter, run and continue (stopping at a failed
// assert when asked), a single step, restart, reset, navigation, the failure
// rows and the assert summary, and their export as two tab files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/script/PrecompiledScript.h"
#include "tools/edits/Verification.h"

class CMasqueSaisie;
class CDBStructureVirtual;
class CQuestionnaire;

namespace nuvratools {

class CToolsData;

struct SFailureRow {
  int position = 0;  // 0-based, in the interview list
  std::int32_t interview = 0;
  int line = 0;
  std::string message;
  std::vector<std::string> contexts;
};

class CVerificationSession {
 public:
  explicit CVerificationSession(const CToolsData& source);
  ~CVerificationSession();

  // Compiles the script (CR LF read as LF); the run starts over on the
  // current interview. False with the compiler's message.
  bool SetScript(const std::string& text, std::string& error);
  // With reduced data the interviews are read against a copy of the
  // questionnaire holding only the questions the script uses; it takes
  // effect at the next SetScript, the current interview dropped.
  void SetReducedData(bool on);
  bool ReducedData() const { return m_reduced; }
  // The questionnaire the run reads the interviews with.
  CQuestionnaire* Working() const;

  // The interviews to run: completes only or all, those the condition
  // keeps. The list is selected again at its next use.
  void SetSelection(bool completesOnly, const std::string& condition);

  // Selects the list when it is empty; false with the selection's own error.
  bool EnsureInterviewList(std::string& error);
  // Reads the interview at a 0-based position of the list; the script
  // starts over on it.
  bool Goto(int position, std::string& error);

  enum class EStop { kFinished, kFailedAssert, kStopped, kError };
  // Runs from the program counter, interview after interview, to the end of
  // the list, or to the first failed assert when `stopOnFailure`. The pump
  // runs every 100 tokens and after each move to the next interview; a
  // stop asked meanwhile ends the run after its token (kStopped).
  EStop RunContinue(bool stopOnFailure, std::string& error);
  // One token of the current interview; never moves to another interview.
  bool Step(std::string& error);
  void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }
  void RequestStop() { m_userStop = true; }
  // The current interview's script from its first token again.
  bool RestartInterview(std::string& error);
  // Forgets every result and goes back to the first interview.
  bool Reset(std::string& error);

  int Position() const { return m_position; }
  int Count() const { return static_cast<int>(m_ids.size()); }
  int ProgramCounter() const { return m_pc; }
  int TokenCount() const { return m_script.GetTokenCount(); }
  bool Finished() const { return m_finished; }
  // The current interview as the script reads it; null before one is read.
  CMasqueSaisie* Runtime() const { return m_runtime.get(); }
  const std::vector<SFailureRow>& Failures() const { return m_failures; }
  // The summary by assert, in script order.
  const AssertMap& Asserts() const { return m_asserts; }
  int AssertsRun() const { return m_assertsRun; }
  int AssertsFailed() const { return m_assertsFailed; }
  int FailingInterviews() const { return static_cast<int>(m_failing.size()); }

  // With the speed test on, every token run adds its time (monotonic clock,
  // nanoseconds) to its own counter and to the total; a compile zeroes them.
  void SetSpeedTest(bool on) { m_speedTest = on; }
  const CPrecompiledScript& Script() const { return m_script; }
  std::int64_t TokenNanos(int token) const;
  std::int64_t TotalNanos() const { return m_totalNanos; }
  // The value a variable or declaration token names, as text; empty for
  // other tokens and before values exist.
  std::string TokenValue(int token) const;

  // A console line: compiled over the script's global variables and run on
  // the current interview's values, where it may set them.
  enum class EConsole { kNoInterview, kCompileError, kRunError, kDone };
  EConsole EvaluateLine(const std::string& line, std::string& out);

  // The failure rows into `path` and the summary into the same name with
  // "-Summary" before its extension, cells joined by tabs, no header.
  bool Export(const std::string& path, std::string& error) const;
  static std::string SummaryPath(const std::string& path);

  // Called by the runtime.
  void OnRunAssert(int assertIndex, bool passed, const std::string& message);
  void OnAddAssertContext(const std::string& context);
  void OnClearAssertContexts() { m_contexts.clear(); }

 private:
  bool ReadCurrent(std::string& error);
  bool AllocateValues(std::string& error);
  bool RunOneToken(std::string& error);

  const CToolsData& m_source;
  std::string m_text;  // as compiled
  CPrecompiledScript m_script;
  CPrecompiledScript::CGlobalValues m_values;
  bool m_compiled = false;
  bool m_completesOnly = false;
  std::string m_condition;
  std::vector<std::int32_t> m_ids;
  bool m_listSelected = false;
  int m_position = 0;
  int m_pc = 0;
  bool m_finished = false;
  bool m_stopRequested = false;
  bool m_stopOnFailure = false;
  bool m_userStop = false;
  std::function<void()> m_pump;
  long long m_steps = 0;
  bool m_reduced = false;
  std::unique_ptr<CQuestionnaire> m_sub;  // the reduced copy, with its source
  std::unique_ptr<CToolsData> m_subSource;
  std::unique_ptr<CDBStructureVirtual> m_store;
  std::unique_ptr<CMasqueSaisie> m_runtime;
  AssertMap m_asserts;
  std::vector<SFailureRow> m_failures;
  std::vector<std::string> m_contexts;
  std::vector<std::int32_t> m_failing;  // distinct, in first-failure order
  int m_assertsRun = 0;
  int m_assertsFailed = 0;
  bool m_speedTest = false;
  std::vector<std::int64_t> m_nanos;  // one per token
  std::int64_t m_totalNanos = 0;
};

}  // namespace nuvratools
