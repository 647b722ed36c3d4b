/*
 * Ties the script language to one questionnaire: question names found in a script become question
 * indexes, and names and responses are turned from the written form into the stored one and back.
 * Lookup and name translation both go through FindNamed, so a shortcut and a "#17" name work in
 * either. The questionnaire is a borrowed pointer that may be null; the methods then answer with
 * not found, an empty list or "anything". Indexes handed out here are positions in the
 * questionnaire, while the stored forms carry ids and codes.
 */
#include "nuvcmn/script/MasqueLanguage.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "nuvcmn/Liste.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

CMasqueLanguage::CMasqueLanguage(const CQuestionnaire* questionnaire, std::int32_t contextCode)
    : m_questionnaire(questionnaire) {
  int index = -1;
  // Without a questionnaire, with code -1 or with an unknown id, the context index keeps its -1
  // and the script has no context question.
  if (questionnaire && contextCode != -1 && questionnaire->FindQuestionById(contextCode, index)) m_contextIndex = index;
}

namespace {

// "#17": the stored name of the question of id 17.
bool StoredId(std::string_view name, std::int32_t& id) {
  if (name.size() < 2 || name[0] != '#') return false;
  const char* end = name.data() + name.size();
  auto [p, ec] = std::from_chars(name.data() + 1, end, id);
  // The digits must run to the end of the name: "#17" is an id, but "#17a" or a number too large
  // for 32 bits is looked up as a shortcut.
  return ec == std::errc() && p == end;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int CMasqueLanguage::FindNamed(std::string_view name) const {
  if (!m_questionnaire) return -1;
  std::int32_t id = 0;
  int index = -1;
  // A well-formed "#id" is not tried again as a shortcut when no question has that id.
  if (StoredId(name, id)) return m_questionnaire->FindQuestionById(id, index) ? index : -1;
  return m_questionnaire->FindQuestionByShortcut(name);
}

bool CMasqueLanguage::LookupQuestion(std::string_view shortcut, SScriptQuestion& info) const {
  const int index = FindNamed(shortcut);
  if (index < 0) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(index);
  info.index = index;
  info.element = q.GetTypeElement();
  info.type = q.GetTypeQuestion();
  info.shortcut = q.GetShortcut();
  CListe loops;
  // The caller's structure may hold the loops of an earlier lookup, so they are dropped even when
  // this question is in no loop.
  info.loops.clear();
  if (m_questionnaire->IsQuestionInLoop(index, loops))
    for (int l : loops) info.loops.push_back(l);
  return true;
}

std::vector<int> CMasqueLanguage::GetContextLoops() const {
  std::vector<int> out;
  CListe loops;
  if (m_questionnaire && m_contextIndex >= 0) {
    // A context question that is itself a loop counts as its own innermost loop, so it goes in
    // front of the loops around it.
    if (m_questionnaire->GetQuestion(m_contextIndex).EstBoucle()) out.push_back(m_contextIndex);
    if (m_questionnaire->IsQuestionInLoop(m_contextIndex, loops))
      for (int l : loops) out.push_back(l);
  }
  return out;
}

std::string CMasqueLanguage::GetQuestionType(int questionIndex) const {
  if (!m_questionnaire || questionIndex < 0 || questionIndex >= m_questionnaire->GetNbreQuestion()) return "anything";
  const CQuestion& q = m_questionnaire->GetQuestion(questionIndex);
  // Tested before the switch, so a loop gives "numberarray" whatever its type number.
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
    // The UTF-8 byte order mark would otherwise reach the tokenizer as text. A resource holding
    // just the mark becomes empty and is skipped.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

bool CMasqueLanguage::TranslateQuestionName(std::string_view name, bool toStored, std::string& out, int& index) const {
  index = FindNamed(name);
  if (index < 0) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(index);
  out = toStored ? "#" + std::to_string(q.GetCodeQuestion()) : q.GetShortcut();
  return true;
}

bool CMasqueLanguage::TranslateResponse(int questionIndex, std::string_view response, bool toStored,
                                        std::string& out, std::string& error) const {
  if (!m_questionnaire || questionIndex < 0 || questionIndex >= m_questionnaire->GetNbreQuestion()) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(questionIndex);
  if (q.GetNbreModalite() == 0) {
    out = std::string(response);  // not a question with responses: a plain number
    return true;
  }
  // Entry codes may be shared by several responses; the count tells a usable code (1) from a
  // missing (0) or ambiguous (2 or more) one.
  auto entryCount = [&q](std::string_view entry) {
    int n = 0;
    for (int i = 0; i < q.GetNbreModalite(); ++i) n += q.GetModalite(i).GetEntryCode() == entry;
    return n;
  };
  const std::string name = "\"" + q.GetShortcut() + "\"";
  if (toStored) {
    const int n = entryCount(response);
    if (n > 1) {
      error = "the entry code " + std::string(response) + " names several responses of " + name;
      return false;
    }
    // With n at 0 the loop body does not run and control falls to the "no response" error.
    for (int i = 0; i < q.GetNbreModalite() && n == 1; ++i)
      if (q.GetModalite(i).GetEntryCode() == response) {
        out = std::to_string(q.GetModalite(i).GetCode());
        return true;
      }
    error = name + " has no response of entry code " + std::string(response);
    return false;
  }
  std::int32_t code = 0;
  auto [p, ec] = std::from_chars(response.data(), response.data() + response.size(), code);
  // The parse result sits in the loop condition: a text such as "3x" gives no pass at all and ends
  // in the error below.
  for (int i = 0; ec == std::errc() && p == response.data() + response.size() && i < q.GetNbreModalite(); ++i) {
    const CModalite& m = q.GetModalite(i);
    if (m.GetCode() != code) continue;
    // Written back, the entry code must name this response alone.
    if (!AllDigits(m.GetEntryCode()) || entryCount(m.GetEntryCode()) != 1) {
      // If codes 3 and 4 share the entry code "7", writing 3 as 7 would give a text that the
      // stored direction refuses as ambiguous, so the translation stops here.
      error = "the response " + std::to_string(code) + " of " + name + " has the entry code \"" + m.GetEntryCode() +
              "\", which a script cannot name";
      return false;
    }
    out = m.GetEntryCode();
    return true;
  }
  error = name + " has no response of code " + std::string(response);
  return false;
}
