// The script-language context of routing passes: scripts compiled once per
// questionnaire and shared by the interviews of a run (edits, verifications),
// and, for one interview, what its scripts wrote.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CMasqueSaisie;
class CPrecompiledScript;
class CQuestionnaire;
class CTokenRunValue;

class CMasqueLanguageContext {
 public:
  // The context of a questionnaire, kept for a whole run.
  static std::unique_ptr<CMasqueLanguageContext> GetQuestionnaireContext(const CQuestionnaire* questionnaire);
  // The context of one interview; with `shared` (a questionnaire context of
  // the same questionnaire, which must outlive it) its scripts are compiled once for all.
  static std::unique_ptr<CMasqueLanguageContext> GetMasqueContext(CMasqueSaisie& interview,
                                                                  CMasqueLanguageContext* shared = nullptr);
  ~CMasqueLanguageContext();

  const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  CMasqueSaisie* GetInterview() const { return m_interview; }
  // `text` compiled in the context of question `contextCode` (-1 none); null
  // when it does not compile (the error values then say why).
  std::shared_ptr<const CPrecompiledScript> Compile(const std::string& text, std::int32_t contextCode, bool readWrite,
                                                    int& errorCode, int& errorStart, int& errorLength);
  // Runs `text` on the interview seen from `position`; false when it does
  // not compile or fails (the debug window is told as a routing's script).
  bool Run(const std::string& text, std::int32_t contextCode, bool readWrite, int position, CTokenRunValue& result);
  // What the interview's scripts wrote (Write, WriteEncoded) through this context.
  const std::string& GetWrittenText() const { return m_written; }
  int GetCompiledCount() const { return static_cast<int>(Cache().size()); }

 private:
  CMasqueLanguageContext(const CQuestionnaire* questionnaire, CMasqueSaisie* interview, CMasqueLanguageContext* shared)
      : m_questionnaire(questionnaire), m_interview(interview), m_shared(shared) {}
  struct SEntry {
    std::shared_ptr<const CPrecompiledScript> script;
    int code = 0, start = 0, length = 0;
    std::uint64_t names = 0;  // the questionnaire's names revision
  };
  using CacheMap = std::map<std::string, SEntry>;
  CacheMap& Cache() { return m_shared ? m_shared->m_cache : m_cache; }
  const CacheMap& Cache() const { return m_shared ? m_shared->m_cache : m_cache; }

  const CQuestionnaire* m_questionnaire;
  CMasqueSaisie* m_interview;        // not owned; null for a questionnaire context
  CMasqueLanguageContext* m_shared;  // not owned
  CacheMap m_cache;
  std::string m_written;
};
