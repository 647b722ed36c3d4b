/*
 * Compiles scripts through a cache and runs them on an interview. Run gets its script from
 * Compile, executes it through a host created for that call, then keeps what it wrote and reports
 * an error to the debug window. Contexts built on a shared one fill and read its cache, while the
 * written text stays with each context.
 */
#include "nuvcmn/interview/MasqueLanguageContext.h"

#include "nuvcmn/Questionnaire.h"

#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

std::unique_ptr<CMasqueLanguageContext> CMasqueLanguageContext::GetQuestionnaireContext(
    const CQuestionnaire* questionnaire) {
  return std::unique_ptr<CMasqueLanguageContext>(new CMasqueLanguageContext(questionnaire, nullptr, nullptr));
}

std::unique_ptr<CMasqueLanguageContext> CMasqueLanguageContext::GetMasqueContext(CMasqueSaisie& interview,
                                                                                 CMasqueLanguageContext* shared) {
  // A questionnaire context of another questionnaire would give scripts whose
  // question indexes mean other questions.
  if (shared && shared->m_questionnaire != interview.GetQuestionnaire()) shared = nullptr;
  // Cache() follows a single link, so the link must lead to the context that owns the map, not to
  // another borrower.
  if (shared && shared->m_shared) shared = shared->m_shared;
  return std::unique_ptr<CMasqueLanguageContext>(
      new CMasqueLanguageContext(interview.GetQuestionnaire(), &interview, shared));
}

CMasqueLanguageContext::~CMasqueLanguageContext() = default;

std::shared_ptr<const CPrecompiledScript> CMasqueLanguageContext::Compile(const std::string& text,
                                                                          std::int32_t contextCode, bool readWrite,
                                                                          int& errorCode, int& errorStart,
                                                                          int& errorLength) {
  // The letter ends the digits, so two requests cannot share a key: code 12, read only, text "a"
  // gives "12ra".
  const std::string key = std::to_string(contextCode) + (readWrite ? "w" : "r") + text;
  CacheMap& cache = Cache();
  auto it = cache.find(key);
  const std::uint64_t names = m_questionnaire ? m_questionnaire->GetNamesRevision() : 0;
  // A failed compile is cached too, with a null script and its error values, so it is not retried
  // until the names revision changes. The new entry then replaces the old one under the same key.
  if (it == cache.end() || it->second.names != names) {
    SEntry entry;
    entry.names = names;
    if (m_questionnaire) {
      std::unique_ptr<CMasqueLanguage> lang = readWrite ? std::make_unique<CMasqueRWLanguage>(m_questionnaire, contextCode)
                                                        : std::make_unique<CMasqueLanguage>(m_questionnaire, contextCode);
      auto script = std::make_shared<CPrecompiledScript>();
      if (lang->Compile(text, 1, *script, false, entry.code, entry.start, entry.length)) entry.script = script;
    }
    it = cache.insert_or_assign(key, entry).first;
  }
  errorCode = it->second.code;
  errorStart = it->second.start;
  errorLength = it->second.length;
  return it->second.script;
}

bool CMasqueLanguageContext::Run(const std::string& text, std::int32_t contextCode, bool readWrite, int position,
                                 CTokenRunValue& result) {
  if (!m_interview) return false;
  int code = 0, start = 0, length = 0;
  std::shared_ptr<const CPrecompiledScript> script = Compile(text, contextCode, readWrite, code, start, length);
  bool ok = false;
  if (script) {
    std::unique_ptr<CMasqueLanguage> lang = readWrite ? std::make_unique<CMasqueRWLanguage>(m_questionnaire, contextCode)
                                                      : std::make_unique<CMasqueLanguage>(m_questionnaire, contextCode);
    CMasqueScriptHost host(*m_interview, position);
    lang->SetHost(&host);
    // The interview's text accumulates over runs, so only the tail is copied: with 10 bytes before
    // and 14 after, the last 4. This happens even when the script fails midway.
    const std::size_t before = m_interview->GetWrittenText().size();
    ok = lang->Run(*script, result, code, start, length);
    const std::string& written = m_interview->GetWrittenText();
    if (written.size() > before) m_written.append(written, before, std::string::npos);
  }
  IMasqueDebugWindow* window = m_interview->GetDebugWindow();
  // The values come from Compile when there is no script, otherwise from the run. A failure with
  // code 0, such as a context without a questionnaire, is not posted.
  if (!ok && code != 0 && window) window->PostScriptError({text, code, start, length});
  return ok;
}
