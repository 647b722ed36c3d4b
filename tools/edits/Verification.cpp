/*
 * Compiles a verification script once and runs it against each interview of a list, collecting the
 * outcome of its asserts. For each interview a runtime object receives the stored answers, a host
 * links it to the language engine, and the engine calls back RunAssert, which adds to the shared
 * SVerificationRun. FormatVerificationReport then turns that record into text. A read or script
 * error ends the loop, but the results gathered so far are still reported.
 */
#include "tools/edits/Verification.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/files/Files.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/VerificationEditor.h"

namespace nuvratools {

namespace {

// The batch runtime: records each assert of the script against the loaded interview.
class CMasqueSaisieVerificationStatic : public CMasqueSaisie {
 public:
  // The script, its text and the run are held by reference, so they must outlive this object and
  // the script must not be replaced while it runs.
  CMasqueSaisieVerificationStatic(CQuestionnaire* q, const CPrecompiledScript& script,
                                  const std::string& text, SVerificationRun& run, std::int32_t id)
      : CMasqueSaisie(q), m_script(script), m_text(text), m_run(run), m_id(id) {}

  // Turns the engine's assert number into a token, and the token's start into the key of the
  // record. A number outside either list is ignored and counts nowhere.
  void RunAssert(int assertIndex, bool passed, const std::string& message, int) override {
    // The engine gives the assert's number; the script lists their tokens.
    if (assertIndex < 0 || assertIndex >= static_cast<int>(m_script.m_asserts.size())) return;
    const int tokenIndex = m_script.m_asserts[static_cast<std::size_t>(assertIndex)];
    if (tokenIndex < 0 || tokenIndex >= m_script.GetTokenCount()) return;
    const CToken& token = m_script.GetToken(tokenIndex);
    // One record per place in the script: an assert executed again, in a loop or for another
    // interview, adds to the same record.
    auto [it, added] = m_run.asserts.try_emplace(token.m_start);
    SAssertRecord& record = it->second;
    // The 1-based start, used as a count of letters, also passes the assert's own first letter;
    // that letter is no line break, so the line comes out the same.
    if (added) {
      record.start = token.m_start;
      record.length = token.m_length;
      // The start counts letters, not bytes.
      record.line = 1 + PositionToLineCh(m_text, token.m_start).line;
    }
    ++record.runCount;
    ++m_run.assertsRun;
    if (!passed) {
      ++record.failedCount;
      // The first message that is not empty is kept; later ones are dropped.
      if (record.message.empty()) record.message = message;
      // The id is added once per failure, while the run's map has one entry per interview.
      // Interview 7 failing two asserts gives assertsFailed 2 but a single failing interview.
      record.failingInterviews.push_back(m_id);
      ++m_run.assertsFailed;
      ++m_run.failingInterviews[m_id];
    }
  }

 private:
  const CPrecompiledScript& m_script;
  const std::string& m_text;
  SVerificationRun& m_run;
  std::int32_t m_id;
};

}  // namespace

std::string FormatVerificationReport(const SVerificationRun& run, std::size_t interviews) {
  char buffer[256];
  std::snprintf(
      buffer, sizeof buffer,
      "Asserts run: %d\r\nAsserts failed: %d\r\nInterviews run: %zu\r\nInterviews failed: %zu\r\n",
      run.assertsRun, run.assertsFailed, interviews, run.failingInterviews.size());
  std::string out = buffer;
  for (const auto& [start, record] : run.asserts) {
    // Asserts that never failed appear in the totals but get no section of their own.
    if (record.failedCount == 0) continue;
    std::snprintf(buffer, sizeof buffer, "\r\n*** Line %d: %d failed\r\n", record.line,
                  record.failedCount);
    out += buffer;
    for (std::int32_t id : record.failingInterviews) {
      std::snprintf(buffer, sizeof buffer, "   Interview %ld\r\n", static_cast<long>(id));
      out += buffer;
    }
  }
  if (!run.error.empty()) out += "\r\n" + run.error + "\r\n";
  return out;
}

// Returns the number of interviews with a failed assert, or a negative EVerificationError. The
// script is read before the report is opened, so an unreadable script leaves an existing report
// untouched.
std::int32_t RunVerificationScript(const CToolsData& source, const std::string& scriptPath,
                                   const std::vector<std::int32_t>& ids,
                                   const std::string& reportPath, SVerificationRun& run, bool reduced) {
  run = {};
  std::string content;
  if (!platform::files::ReadFile(scriptPath, content, &run.error))
    return kVerificationScriptUnreadable;
  // Read as the window reads it; every line then ends with CR LF, as the
  // positions of the compiled script count them.
  const std::string lf = ScriptFromFile(content);
  std::string text;
  // The extra sixteenth is room for the added CRs; a script with shorter lines simply makes the
  // string grow.
  text.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') text += '\r';
    text += c;
  }
  // A last line without an end gets one: "a\nb" becomes "a\r\nb\r\n". An empty script stays empty.
  if (!lf.empty() && lf.back() != '\n') text += "\r\n";
  std::FILE* report = std::fopen(reportPath.c_str(), "wb");
  if (!report) return kVerificationReportFailed;
  // Closes the report on each of the return paths below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(report, std::fclose);
  CQuestionnaire* questionnaire = source.GetQuestionnaire();
  if (!questionnaire) {
    run.error = "Le questionnaire de l'enquête n'est pas lu";
    return kVerificationCompileFailed;
  }
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  {
    CMasqueLanguage compiler(questionnaire, -1);
    if (!compiler.Compile(text, 1, script, false, code, start, length)) {
      // Named as the editor marks it: line and column of the script.
      CPrecompiledScript scratch;
      // Compiled again from the LF text, because the editor's positions count one letter per line
      // end, not two. The result is 0-based, hence the + 1 in the message.
      const SEditorCompile where = CompileForEditor(*questionnaire, lf, scratch);
      run.error = "Erreur de compilation ligne " + std::to_string(where.from.line + 1) + ", colonne " +
                  std::to_string(where.from.ch + 1) + " : " +
                  (where.message.empty() ? ScriptErrorText(code) : where.message);
      const std::string out = run.error + "\r\n";
      std::fwrite(out.data(), 1, out.size(), report);
      return kVerificationCompileFailed;
    }
  }
  // Reduced data, as in the window: the interviews are read against a copy
  // of the questionnaire holding only the questions the script uses.
  std::unique_ptr<CQuestionnaire> sub;
  // Declared after `sub` so that it is destroyed first, and outside the block below because the
  // loop still reads through both.
  std::unique_ptr<CToolsData> subSource;
  const CToolsData* reading = &source;
  if (reduced) {
    std::vector<int> used;
    for (const CToken& t : script.GetTokens())
      if (t.IsQuestion() && t.m_question >= 0) used.push_back(t.m_question);
    // Sorted first, since unique drops just neighbouring repeats: 7, 2, 7 becomes 2, 7.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    sub = std::make_unique<CQuestionnaire>();
    std::vector<int> subToSource;
    if (!questionnaire->CreateWorkingSubQuestionnaire(used, *sub, subToSource)) {
      run.error = "Les questions du script ne peuvent être copiées : " + questionnaire->GetLastError();
      return kVerificationCompileFailed;
    }
    sub->PreparerSaisie();
    subSource = std::make_unique<CToolsData>(sub.get(), source);
    // The tokens hold question indexes of the full questionnaire, so the script is compiled afresh
    // against the reduced one.
    script = CPrecompiledScript();
    CMasqueLanguage compiler(sub.get(), -1);
    if (!compiler.Compile(text, 1, script, false, code, start, length)) {
      run.error = "Erreur de compilation sur donnée réduite : " + ScriptErrorText(code);
      return kVerificationCompileFailed;
    }
    // From here the runtimes and the engine must use the same questionnaire as the recompiled
    // script.
    questionnaire = sub.get();
    reading = subSource.get();
  }
  std::unique_ptr<CDBStructureVirtual> store = reading->CreateStructure(&run.error);
  if (!store || !store->Open(false)) {
    if (store) run.error = store->GetLastError();
    return kVerificationStoreFailed;
  }
  std::int32_t result = 0;
  for (std::int32_t id : ids) {
    // A new runtime for each interview, so no answer carries over from the one before.
    CMasqueSaisieVerificationStatic runtime(questionnaire, script, text, run, id);
    if (!store->ReadMasque(runtime, id, false)) {
      run.error = store->GetLastError();
      result = kVerificationReadFailed;
      break;
    }
    CMasqueScriptHost host(runtime, -1);
    CMasqueLanguage language(questionnaire, -1);
    language.SetHost(&host);
    CTokenRunValue value;
    // Asserts that ran before the error are already in `run` and stay in the report.
    if (!language.Run(script, value, code, start, length)) {
      run.errorInterview = id;
      run.error = "Script error " + std::to_string(code) + " on interview " + std::to_string(id);
      result = kVerificationScriptError;
      break;
    }
  }
  const std::string out = FormatVerificationReport(run, ids.size());
  // A report that could not be written in full takes precedence over the loop's own error code.
  if (std::fwrite(out.data(), 1, out.size(), report) != out.size())
    return kVerificationReportFailed;
  if (result < 0) return result;
  return static_cast<std::int32_t>(run.failingInterviews.size());
}

}  // namespace nuvratools
