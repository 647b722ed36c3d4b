#include "nuvcmn/script/MasqueLanguage.h"

#include "nuvcmn/Liste.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

CMasqueLanguage::CMasqueLanguage(const CQuestionnaire* questionnaire, std::int32_t contextCode)
    : m_questionnaire(questionnaire) {
  int index = -1;
  if (questionnaire && contextCode != -1 && questionnaire->FindQuestionById(contextCode, index)) m_contextIndex = index;
}

bool CMasqueLanguage::LookupQuestion(std::string_view shortcut, SScriptQuestion& info) const {
  if (!m_questionnaire) return false;
  int index = m_questionnaire->FindQuestionByShortcut(shortcut);
  if (index < 0) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(index);
  info.index = index;
  info.element = q.GetTypeElement();
  info.type = q.GetTypeQuestion();
  CListe loops;
  info.loops.clear();
  if (m_questionnaire->IsQuestionInLoop(index, loops))
    for (int l : loops) info.loops.push_back(l);
  return true;
}

std::vector<int> CMasqueLanguage::GetContextLoops() const {
  std::vector<int> out;
  CListe loops;
  if (m_questionnaire && m_contextIndex >= 0) {
    if (m_questionnaire->GetQuestion(m_contextIndex).EstBoucle()) out.push_back(m_contextIndex);
    if (m_questionnaire->IsQuestionInLoop(m_contextIndex, loops))
      for (int l : loops) out.push_back(l);
  }
  return out;
}

std::string CMasqueLanguage::GetQuestionType(int questionIndex) const {
  if (!m_questionnaire || questionIndex < 0 || questionIndex >= m_questionnaire->GetNbreQuestion()) return "anything";
  const CQuestion& q = m_questionnaire->GetQuestion(questionIndex);
  if (q.EstBoucle()) return "numberarray";
  switch (q.GetTypeQuestion()) {
    case 1: case 6: case 7: return "numberarray";
    case 5: return "number";
    case 4: return "string";
    case 3: return "date";
    default: return "anything";
  }
}

std::vector<std::string> CMasqueLanguage::GetExtendedScripts() const {
  std::vector<std::string> out;
  if (!m_questionnaire) return out;
  for (int i = 0; i < m_questionnaire->GetResourceCount(); ++i) {
    const CMediaResource& r = m_questionnaire->GetResource(i);
    if (r.GetType() != CMediaResource::kKsx || r.IsDeleted()) continue;
    std::string text = r.GetMemory();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}
