// CFiltre's compiled scripts. They live with the script language because the
// questionnaire model (nuvcmn) does not depend on it; a caller that asks a
// routing for its compiled scripts links nuvcmn_script.
#include <array>
#include <memory>
#include <mutex>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

enum : int { kCondition = 0, kValueTrue, kValueFalse, kReadWrite, kScriptCount };

// Condition kinds that are a script: 11 now, 5 (closed) and 9 (numeric) in older files.
bool ConditionIsScript(std::int16_t kind) { return kind == 11 || kind == 5 || kind == 9; }

}  // namespace

struct CFiltre::SCompiledStacks {
  // One script and what it was compiled from. Never changed once made: a
  // recompile replaces it whole, so a run that holds the old one reads it
  // to its end while another thread compiles the new one.
  struct SEntry {
    const CQuestionnaire* questionnaire = nullptr;
    std::int32_t start = 0;
    std::uint64_t names = 0;  // the questionnaire's names revision it was compiled under
    std::string text;
    bool ok = false;
    CPrecompiledScript script;
  };
  std::array<std::shared_ptr<const SEntry>, kScriptCount> entries;
};

std::shared_ptr<const CPrecompiledScript> CFiltre::CompiledStack(int which, const CQuestionnaire& questionnaire,
                                                                 bool* ok) const {
  using SEntry = SCompiledStacks::SEntry;
  const std::size_t slot = static_cast<std::size_t>(which);
  const std::string& text = which == kCondition ? m_condition : which == kValueFalse ? m_valueIfFalse : m_valueIfTrue;
  // A renamed, added or removed question may change what the text names.
  const std::uint64_t names = questionnaire.GetNamesRevision();
  {
    // Const callers on several threads (the test server and the editor) share the cache.
    std::lock_guard<std::mutex> lock(m_stacks.m_mutex);
    if (!m_stacks.m_stacks) m_stacks.m_stacks = std::make_shared<SCompiledStacks>();
    const std::shared_ptr<const SEntry>& e = m_stacks.m_stacks->entries[slot];
    // Fields are public and written directly too: the text itself tells whether
    // the kept script is still the routing's.
    if (e && e->questionnaire == &questionnaire && e->start == m_codeQuestionDepart && e->names == names &&
        e->text == text) {
      if (ok) *ok = e->ok;
      return std::shared_ptr<const CPrecompiledScript>(e, &e->script);
    }
  }
  // Compiled outside the lock: other routings' callers need not wait for it.
  auto made = std::make_shared<SEntry>();
  made->questionnaire = &questionnaire;
  made->start = m_codeQuestionDepart;
  made->names = names;
  made->text = text;
  int code = 0, at = 0, length = 0;
  if (which == kReadWrite) {
    CMasqueRWLanguage lang(&questionnaire, m_codeQuestionDepart);
    made->ok = lang.Compile(text, 1, made->script, false, code, at, length);
  } else {
    CMasqueLanguage lang(&questionnaire, m_codeQuestionDepart);
    made->ok = lang.Compile(text, 1, made->script, false, code, at, length);
  }
  if (!made->ok) made->script.Clean();
  std::shared_ptr<const SEntry> done = std::move(made);
  {
    std::lock_guard<std::mutex> lock(m_stacks.m_mutex);
    if (!m_stacks.m_stacks) m_stacks.m_stacks = std::make_shared<SCompiledStacks>();
    m_stacks.m_stacks->entries[slot] = done;
  }
  if (ok) *ok = done->ok;
  return std::shared_ptr<const CPrecompiledScript>(done, &done->script);
}

std::shared_ptr<const CPrecompiledScript> CFiltre::GetConditionSafeCompiledStack(
    const CQuestionnaire& questionnaire) const {
  return CompiledStack(kCondition, questionnaire);
}

std::shared_ptr<const CPrecompiledScript> CFiltre::GetValueTrueSafeCompiledStack(
    const CQuestionnaire& questionnaire) const {
  return CompiledStack(kValueTrue, questionnaire);
}

std::shared_ptr<const CPrecompiledScript> CFiltre::GetValueFalseSafeCompiledStack(
    const CQuestionnaire& questionnaire) const {
  return CompiledStack(kValueFalse, questionnaire);
}

std::shared_ptr<const CPrecompiledScript> CFiltre::GetRWNuvraScriptCompiledStack(
    const CQuestionnaire& questionnaire) const {
  return CompiledStack(kReadWrite, questionnaire);
}

bool CFiltre::Preparer(const CQuestionnaire& questionnaire) {
  InvalidateCompiledStacks();
  ReadBornes();
  auto compiles = [&](int which, const std::string& text) {
    if (text.empty()) return true;
    bool compiled = false;
    CompiledStack(which, questionnaire, &compiled);
    return compiled;
  };
  bool ok = true;
  if (ConditionIsScript(m_conditionKind)) ok = compiles(kCondition, m_condition) && ok;
  switch (m_typeFiltre) {
    case kIgnorerReponses:
      if (!m_listMode) ok = compiles(kValueTrue, m_valueIfTrue) && ok;
      break;
    case kSpecifierValeur: case kValeurEtCacher:
      ok = compiles(kValueTrue, m_valueIfTrue) && ok;
      ok = compiles(kValueFalse, m_valueIfFalse) && ok;
      break;
    case kChangeOrdre: case kChangerOrdreReponses: ok = compiles(kValueTrue, m_valueIfTrue) && ok; break;
    case kScriptNuvra: ok = compiles(kReadWrite, m_valueIfTrue) && ok; break;
    default: break;
  }
  return ok;
}

bool CFiltre::GetCompiledStackFromExpression(const std::string& text, CPrecompiledScript& out,
                                             const CQuestionnaire& questionnaire, std::int32_t contextCode, bool,
                                             bool, int& errorCode, int& errorStart, int& errorLength) {
  out.Clean();
  errorCode = errorStart = errorLength = 0;
  CMasqueLanguage lang(&questionnaire, contextCode == 0 ? -1 : contextCode);
  if (lang.Compile(text, 1, out, false, errorCode, errorStart, errorLength)) return true;
  out.Clean();
  return false;
}
