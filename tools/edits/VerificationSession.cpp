/*
 * Runs a compiled verification script token by token over a chosen list of interviews and gathers
 * what its asserts report. A script must be set before a run, and a run then chooses the
 * interviews on first need, reads one into a fresh runtime, allocates the script's values and
 * advances a token index that survives between calls, so a stopped run can be continued, stepped
 * or queried from a console line. The runtime's assert callbacks write back into the session,
 * which keeps the counts per assert and the failure rows that the export later writes out.
 * Changing the script, the selection or the reduced mode drops the loaded interview.
 */
#include "tools/edits/VerificationSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/ConsoleMasqueLanguage.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/VerificationEditor.h"

namespace nuvratools {

namespace {

// The interactive runtime: the session records what the script asserts.
class CMasqueSaisieVerification : public CMasqueSaisie {
 public:
  CMasqueSaisieVerification(CQuestionnaire* q, CVerificationSession& session)
      : CMasqueSaisie(q), m_session(session) {}
  // Called while a token is being run, so the session's current position and contexts still belong
  // to the interview that asserted.
  void RunAssert(int assertIndex, bool passed, const std::string& message, int) override {
    m_session.OnRunAssert(assertIndex, passed, message);
  }
  void AddAssertContext(const std::string& context) override {
    m_session.OnAddAssertContext(context);
  }
  void ResetAssertContext() override { m_session.OnClearAssertContexts(); }

 private:
  // A plain reference is enough because the session owns the runtime and so outlives it.
  CVerificationSession& m_session;
};

// A cell of an exported row: tabs and line ends would split it.
std::string Cell(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

// Text that cannot be converted is returned as the UTF-8 it came in, so an export still gets its
// content.
std::string Ansi(const std::string& utf8) {
  std::string ansi;
  return platform::encoding::Utf8ToAnsi(utf8, ansi) ? ansi : utf8;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  // Binary mode keeps the \r\n already in the text from becoming \r\r\n on Windows.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": cannot be created";
    return false;
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing comes first in the test so that the file is closed even after a short write; its
  // result counts because buffered bytes may only reach the disk here.
  if (std::fclose(f) != 0 || !ok) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

CVerificationSession::CVerificationSession(const CToolsData& source) : m_source(source) {}

CVerificationSession::~CVerificationSession() = default;

// Even a failed compile replaces the previous script, text and timings, and leaves the session
// uncompiled, so a run is refused until a later call succeeds.
bool CVerificationSession::SetScript(const std::string& text, std::string& error) {
  m_runtime.reset();
  // The store reads with the working questionnaire: both are made again.
  if (m_sub || m_reduced) {
    // Testing m_sub as well as m_reduced also drops the copy left over when reduced data has just
    // been switched off. The store goes first, then the source made on the copy, then the copy
    // itself, so that nothing outlives what it was built on.
    m_store.reset();
    m_subSource.reset();
    m_sub.reset();
  }
  m_pc = 0;
  m_compiled = false;
  m_script = CPrecompiledScript();
  CQuestionnaire* q = m_source.GetQuestionnaire();
  if (!q) {
    error = "no questionnaire";
    return false;
  }
  const SEditorCompile c = CompileForEditor(*q, text, m_script);
  // One time slot per token, so a token's index is also its index in the timings.
  m_nanos.assign(static_cast<std::size_t>(m_script.GetTokenCount()), 0);
  m_totalNanos = 0;
  m_text = text;
  // Each \r\n becomes \n; assert offsets are turned into line numbers against this text.
  for (std::size_t at; (at = m_text.find("\r\n")) != std::string::npos;) m_text.erase(at, 1);
  if (!c.ok && c.code != 0) {
    error = c.message + " (" + std::to_string(c.from.line + 1) + ":" +
            std::to_string(c.from.ch + 1) + ")";
    return false;
  }
  if (m_reduced) {
    // Ascending and distinct: the copy keeps the questionnaire's order.
    std::vector<int> used;
    // A script naming questions 7, 2 and 7 gives 7, 2, 7 here and 2, 7 after the sort and unique.
    for (const CToken& t : m_script.GetTokens())
      if (t.IsQuestion() && t.m_question >= 0) used.push_back(t.m_question);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    auto sub = std::make_unique<CQuestionnaire>();
    std::vector<int> subToSource;
    if (!q->CreateWorkingSubQuestionnaire(used, *sub, subToSource)) {
      error = "the questions of the script cannot be copied: " + q->GetLastError();
      return false;
    }
    sub->PreparerSaisie();
    m_sub = std::move(sub);
    m_subSource = std::make_unique<CToolsData>(m_sub.get(), m_source);
    // The first compile's tokens hold question indexes of the full questionnaire, while the
    // working copy has its own numbering, so the text is compiled again against the copy.
    m_script = CPrecompiledScript();
    CompileForEditor(*m_sub, text, m_script);
  }
  m_compiled = true;
  return true;
}

// The script has to be set again after this call: the working questionnaire is only rebuilt there,
// and clearing m_compiled blocks runs until then.
void CVerificationSession::SetReducedData(bool on) {
  m_reduced = on;
  m_runtime.reset();
  m_pc = 0;
  m_compiled = false;
  m_store.reset();
}

CQuestionnaire* CVerificationSession::Working() const {
  return m_sub ? m_sub.get() : m_source.GetQuestionnaire();
}

// The list is only marked as stale here; the next call that needs interviews makes the choice and
// goes back to position 0.
void CVerificationSession::SetSelection(bool completesOnly, const std::string& condition) {
  m_completesOnly = completesOnly;
  m_condition = condition;
  m_ids.clear();
  m_listSelected = false;
  m_runtime.reset();
}

bool CVerificationSession::EnsureInterviewList(std::string& error) {
  if (m_listSelected) return true;
  CSurveySelection selection;
  selection.incompletes = !m_completesOnly;
  selection.filter = m_condition;
  std::vector<std::int32_t> ids;
  if (!selection.Choose(m_source, ids)) {
    // The selection says what went wrong, not that there is nothing to show.
    error = selection.GetLastError().empty() ? "the interview selection failed" : selection.GetLastError();
    return false;
  }
  m_ids = std::move(ids);
  m_listSelected = true;
  m_position = 0;
  return true;
}

// Positions count from 0 but are reported from 1: asking for 10 in a list of 10 gives "position 11
// of 10". Contexts are cleared because they describe the interview being left.
bool CVerificationSession::Goto(int position, std::string& error) {
  if (!EnsureInterviewList(error)) return false;
  if (position < 0 || position >= Count()) {
    error = "no interview at position " + std::to_string(position + 1) + " of " +
            std::to_string(Count());
    return false;
  }
  m_position = position;
  m_contexts.clear();
  return ReadCurrent(error);
}

bool CVerificationSession::ReadCurrent(std::string& error) {
  // The store is opened once and kept for the following interviews; a failed open drops it, so the
  // next call tries again.
  if (!m_store) {
    std::string why;
    m_store = (m_subSource ? *m_subSource : m_source).CreateStructure(&why);
    if (!m_store || !m_store->Open(true)) {
      error = m_store ? m_store->GetLastError() : why;
      m_store.reset();
      return false;
    }
  }
  // A new runtime for each interview keeps answers of the previous one out. When the read fails it
  // is dropped, and a null runtime makes the next run load this position again.
  m_runtime = std::make_unique<CMasqueSaisieVerification>(Working(), *this);
  if (!m_store->ReadMasque(*m_runtime, m_ids[static_cast<std::size_t>(m_position)], true)) {
    error = m_store->GetLastError();
    m_runtime.reset();
    return false;
  }
  return AllocateValues(error);
}

// Puts the script back at its first token with newly allocated values, so globals do not carry
// over from one interview to the next.
bool CVerificationSession::AllocateValues(std::string& error) {
  m_pc = 0;
  m_values = CPrecompiledScript::CGlobalValues();
  CMasqueLanguage language(Working(), -1);
  return language.AllocateValuesAndModules(m_script, m_values, error);
}

bool CVerificationSession::RunOneToken(std::string& error) {
  CMasqueScriptHost host(*m_runtime, -1);
  CMasqueLanguage language(Working(), -1);
  language.SetHost(&host);
  int code = 0;
  if (m_speedTest && m_pc >= 0 && m_pc < static_cast<int>(m_nanos.size())) {
    // RunToken moves m_pc, so the index is saved first; otherwise the time would go to the token
    // that follows. Time is counted even when the token fails.
    const int token = m_pc;
    const auto started = std::chrono::steady_clock::now();
    const bool ran = language.RunToken(m_script, m_values, m_pc, code);
    const std::int64_t spent = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
    m_nanos[static_cast<std::size_t>(token)] += spent;
    m_totalNanos += spent;
    if (ran) return true;
  } else if (language.RunToken(m_script, m_values, m_pc, code)) {
    return true;
  }
  error = ScriptErrorText(code) + " (interview " +
          std::to_string(m_ids[static_cast<std::size_t>(m_position)]) + ")";
  return false;
}

// Picks up at the current token when an interview is loaded. After a finished run it first clears
// the results and starts again from the first interview.
CVerificationSession::EStop CVerificationSession::RunContinue(bool stopOnFailure,
                                                              std::string& error) {
  if (!m_compiled) {
    error = "the script is not compiled";
    return EStop::kError;
  }
  if (!EnsureInterviewList(error)) return EStop::kError;
  if (m_finished && !Reset(error)) return EStop::kError;
  if (TokenCount() == 0 || Count() == 0) return EStop::kFinished;
  if (!m_runtime && !Goto(m_position, error)) return EStop::kError;
  m_stopOnFailure = stopOnFailure;
  // Requests left from before this call are dropped, so they cannot stop the new run at once.
  m_stopRequested = false;
  m_userStop = false;
  for (;;) {
    if (m_pc >= TokenCount()) {
      if (m_position + 1 >= Count()) {
        m_finished = true;
        return EStop::kFinished;
      }
      if (!Goto(m_position + 1, error)) return EStop::kError;
      if (m_pump) m_pump();
      // Stopping here leaves the next interview loaded at its first token, and continuing loses
      // nothing.
      if (m_userStop) {
        m_userStop = false;
        return EStop::kStopped;
      }
      continue;
    }
    if (!RunOneToken(error)) return EStop::kError;
    // Calling the pump on every hundredth token keeps its cost low in long scripts.
    if (m_pump && m_steps % 100 == 0) m_pump();
    ++m_steps;
    // The flag is raised inside the token and read after it, so m_pc is already past the failed
    // assert and continuing does not run it twice. A failed assert takes precedence over a user
    // stop, and both flags are cleared.
    if (m_stopRequested) {
      m_stopRequested = false;
      m_userStop = false;
      return EStop::kFailedAssert;
    }
    if (m_userStop) {
      m_userStop = false;
      return EStop::kStopped;
    }
  }
}

bool CVerificationSession::Step(std::string& error) {
  if (!m_compiled || !EnsureInterviewList(error)) return false;
  // With no interview loaded, or at the script's end, a step succeeds without doing anything; it
  // does not move on to the next interview.
  if (!m_runtime || m_pc >= TokenCount()) return true;
  m_stopOnFailure = false;
  return RunOneToken(error);
}

bool CVerificationSession::RestartInterview(std::string& error) {
  if (!m_compiled || !EnsureInterviewList(error)) return false;
  m_contexts.clear();
  if (!m_runtime) return Goto(m_position, error);
  // The loaded runtime is kept and not read again from the store; only the values and the token
  // index start over. Recorded failures and counts stay.
  return AllocateValues(error);
}

bool CVerificationSession::Reset(std::string& error) {
  m_failures.clear();
  m_asserts.clear();
  m_failing.clear();
  m_assertsRun = m_assertsFailed = 0;
  m_finished = false;
  if (!EnsureInterviewList(error)) return false;
  // An empty selection is a success with nothing loaded.
  return Count() == 0 || Goto(0, error);
}

// The index points into the script's assert table, which gives the token; the token's start offset
// keys the record, so one assert adds up over all interviews.
void CVerificationSession::OnRunAssert(int assertIndex, bool passed, const std::string& message) {
  if (assertIndex < 0 || assertIndex >= static_cast<int>(m_script.m_asserts.size())) return;
  const int tokenIndex = m_script.m_asserts[static_cast<std::size_t>(assertIndex)];
  if (tokenIndex < 0 || tokenIndex >= m_script.GetTokenCount()) return;
  const CToken& token = m_script.GetToken(tokenIndex);
  auto [it, added] = m_asserts.try_emplace(token.m_start);
  SAssertRecord& record = it->second;
  if (added) {
    record.start = token.m_start;
    record.length = token.m_length;
    record.line = 1 + PositionToLineCh(m_text, token.m_start).line;
  }
  ++record.runCount;
  ++m_assertsRun;
  if (passed) return;
  ++record.failedCount;
  // The summary keeps the first non-empty failure message, while each failure row keeps its own.
  if (record.message.empty()) record.message = message;
  ++m_assertsFailed;
  const std::int32_t id = m_ids[static_cast<std::size_t>(m_position)];
  // The contexts are copied, so later changes to the current list leave this row as it was.
  m_failures.push_back({m_position, id, record.line, message, m_contexts});
  if (std::find(m_failing.begin(), m_failing.end(), id) == m_failing.end()) m_failing.push_back(id);
  if (m_stopOnFailure) m_stopRequested = true;
}

void CVerificationSession::OnAddAssertContext(const std::string& context) {
  if (std::find(m_contexts.begin(), m_contexts.end(), context) == m_contexts.end())
    m_contexts.push_back(context);
}

// "out/checks.txt" gives "out/checks-Summary.txt". In "v1.2/checks" the last dot comes before the
// slash and belongs to the folder, so the suffix goes at the end: "v1.2/checks-Summary".
std::string CVerificationSession::SummaryPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return path + "-Summary";
  return path.substr(0, dot) + "-Summary" + path.substr(dot);
}

bool CVerificationSession::Export(const std::string& path, std::string& error) const {
  // Rows are padded to the widest context list: if one failure has 3 contexts and another 1, both
  // get 4 + 3 = 7 cells, the second ending in two empty ones.
  std::size_t columns = 0;
  for (const SFailureRow& row : m_failures) columns = std::max(columns, row.contexts.size());
  std::string failures;
  for (const SFailureRow& row : m_failures) {
    failures += std::to_string(row.position + 1) + "\t" + std::to_string(row.interview) + "\t" +
                std::to_string(row.line) + "\t" + Cell(row.message);
    for (std::size_t k = 0; k < columns; ++k)
      failures += "\t" + (k < row.contexts.size() ? Cell(row.contexts[k]) : "");
    failures += "\r\n";
  }
  std::string summary;
  for (const auto& [start, record] : m_asserts)
    summary += std::to_string(record.line) + "\t" + std::to_string(record.runCount) + "\t" +
               std::to_string(record.failedCount) + "\t" + Cell(record.message) + "\r\n";
  // The summary is only attempted once the failures file has been written.
  return WriteText(path, Ansi(failures), error) &&
         WriteText(SummaryPath(path), Ansi(summary), error);
}

// Runs one console line against the stopped script's own values, with its own token index, so m_pc
// does not move. Without a compiled script and a loaded interview, out is left untouched.
CVerificationSession::EConsole CVerificationSession::EvaluateLine(const std::string& line,
                                                                  std::string& out) {
  std::string error;
  if (!m_compiled || !EnsureInterviewList(error) || !m_runtime) return EConsole::kNoInterview;
  // Each global by its declaring token, so that the line reads its slot.
  std::vector<SConsoleVariable> variables;
  for (int i = 0; i < m_script.GetTokenCount(); ++i) {
    const CToken& t = m_script.GetToken(i);
    if (t.m_kind != kTokDim || t.m_attr16 != 0 || t.m_attr32 < 0 ||
        t.m_attr32 >= static_cast<int>(m_script.m_globalNames.size()))
      continue;
    variables.push_back(
        {m_script.m_globalNames[static_cast<std::size_t>(t.m_attr32)], t.m_attr16, t.m_attr32, i});
  }
  CMasqueScriptHost host(*m_runtime, -1);
  CConsoleMasqueLanguage language(Working(), -1);
  language.SetHost(&host);
  CPrecompiledScript compiled;
  int code = 0, start = 0, length = 0;
  std::string text = line;
  // A pasted text of several lines is compiled as a single line.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  if (!language.CompileWithVariables(variables, text, compiled, code, start, length)) {
    out = ScriptErrorText(code);
    return EConsole::kCompileError;
  }
  // The stopped script's stack and frames stay as they are.
  const std::size_t stack = m_values.m_stack.size();
  const CTokenRunValue result = m_values.m_result;
  const bool hadResult = m_values.m_hasResult;
  // A statement leaves no value: nothing stale is shown for it.
  m_values.m_result = CTokenRunValue();
  m_values.m_hasResult = false;
  int index = 0;
  bool ran = true;
  while (ran && index < compiled.GetTokenCount())
    ran = language.RunToken(compiled, m_values, index, code);
  out = ran ? m_values.m_result.GetValueAsString(0) : ScriptErrorText(code);
  // Cuts off what the line left on the stack, for example after an error midway; the min keeps
  // resize from adding entries if the stack has become shorter.
  m_values.m_stack.resize(std::min(stack, m_values.m_stack.size()));
  m_values.m_result = result;
  m_values.m_hasResult = hadResult;
  return ran ? EConsole::kDone : EConsole::kRunError;
}

std::int64_t CVerificationSession::TokenNanos(int token) const {
  return token >= 0 && token < static_cast<int>(m_nanos.size())
             ? m_nanos[static_cast<std::size_t>(token)]
             : 0;
}

// Gives an empty string for a token that is not a global variable or its declaration, and while no
// interview is loaded.
std::string CVerificationSession::TokenValue(int token) const {
  if (token < 0 || token >= m_script.GetTokenCount() || !m_runtime) return {};
  const CToken& t = m_script.GetToken(token);
  // Globals only: a local's slot means nothing outside its call.
  if ((t.m_kind != kTokVariable && t.m_kind != kTokDim) || t.m_attr16 != 0) return {};
  // The slot is checked against the allocated values, since these may hold fewer entries than the
  // token refers to.
  if (t.m_attr32 < 0 || t.m_attr32 >= static_cast<int>(m_values.m_variables.size())) return {};
  return m_values.m_variables[static_cast<std::size_t>(t.m_attr32)].GetValueAsString(0);
}

}  // namespace nuvratools
