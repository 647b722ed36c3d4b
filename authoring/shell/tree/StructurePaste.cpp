/*
 * Turns the tokens in pasted questions into text taken from the edited questionnaire, then appends
 * the questions that are left. Match goes through the pasted questions in order: it first fills
 * the dictionary from a question's texts and only then may map that question onto an existing one.
 * MergeStructure needs a finished Match, since it reads both the dictionary and the question map
 * before it hands a rewritten copy to AppendQuestionnaire. Until that hand-over only the match
 * object changes, so a refusal leaves the questionnaire as it was.
 */
#include "authoring/shell/tree/StructurePaste.h"

#include <algorithm>
#include <memory>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

constexpr unsigned kIdsMissingQuestion = 63999;
constexpr unsigned kIdsTokenNoQuestion = 64001;
constexpr unsigned kIdsTokenFewResponses = 64002;
constexpr unsigned kIdsDifferentKinds = 64003;
constexpr unsigned kIdsTokenOnlyResponses = 64004;

// A string of the table with its %s and %d filled in order (%% is one %).
std::string Fill(unsigned id, const std::vector<std::string>& values) {
  const std::string format = platform::strings::LoadString(id);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A % at the very end has no letter after it to read, so it is copied like ordinary text.
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[i + 1];
    if (c == '%') {
      out += '%';
      ++i;
    } else if (c == 's' || c == 'd') {
      // A placeholder with no value left yields nothing.
      if (next < values.size()) out += values[next++];
      ++i;
    } else if (c == 'l' && i + 2 < format.size() && format[i + 2] == 'd') {
      if (next < values.size()) out += values[next++];
      i += 2;
    } else {
      // Only the % is written; the next turn copies the character after it, so "%x" comes out
      // whole.
      out += '%';
    }
  }
  return out;
}

}  // namespace

CStructureMatch::CStructureMatch(const CQuestionnaire& current, Resolver itemAfter)
    : m_current(current), m_itemAfter(std::move(itemAfter)) {}

bool CStructureMatch::ResolveQuestion(int number, int& question) {
  // The comma expression sets the out value before returning true. Only successes are cached, so a
  // number that failed is asked of the resolver again.
  if (auto it = m_numbers.find(number); it != m_numbers.end()) return question = it->second, true;
  if (number < 0 || !m_itemAfter || !m_itemAfter(number, question)) return false;
  // On this return `question` already holds the rejected index, so callers may read it only after
  // true.
  if (question < 0 || question >= m_current.GetNbreQuestion()) return false;
  m_numbers[number] = question;
  return true;
}

bool CStructureMatch::BuildTokens(std::string_view text, bool responseText, std::string& error) {
  CStructureText split;
  SplitStructureTokens(text, split);
  for (std::size_t t = 0; t < split.tokens.size(); ++t) {
    const std::string& token = split.tokens[t];
    const int number = split.numbers[t];
    const int code = split.codes[t];
    int index = -1;
    if (!ResolveQuestion(number, index)) {
      error = Fill(kIdsTokenNoQuestion, {token});
      return false;
    }
    const CQuestion& question = m_current.GetQuestion(index);
    const int responses = question.GetNbreModalite();
    // Numbers count from 0 here and from 1 in the token text: number 1 gives the prefix "2.".
    const std::string prefix = std::to_string(number + 1) + ".";
    auto put = [&](const std::string& key, const std::string& value) {
      m_dictionary[prefix + key] = value;
      // The question at the paste point can be named without its number, so its third response is
      // stored under both "1.3" and "3".
      if (number == 0) m_dictionary[key] = value;
    };
    auto needResponses = [&](int count) {
      if (responses >= count) return true;
      error = Fill(kIdsTokenFewResponses, {token, question.GetShortcut(), std::to_string(count)});
      return false;
    };
    switch (code) {
      case kTokenEveryResponse:
        if (!responseText) {
          error = Fill(kIdsTokenOnlyResponses, {token});
          return false;
        }
        if (!needResponses(1)) return false;
        // Three responses give the keys 1 to 3, the same ones the default case stores for a single
        // response.
        for (int h = 1; h <= responses; ++h) put(std::to_string(h), question.GetModalite(h - 1).GetShortCaption());
        break;
      case kTokenLastResponse:
      case kTokenBeforeLastResponse: {
        // `need` is also the distance from the end: with 5 responses the last is index 4 and the
        // one before it index 3.
        const int need = code == kTokenLastResponse ? 1 : 2;
        if (!needResponses(need)) return false;
        put(TokenCodeText(token), question.GetModalite(responses - need).GetShortCaption());
        break;
      }
      case kTokenShortcut: put(TokenCodeText(token), question.GetShortcut()); break;
      case kTokenShortCaption: put(TokenCodeText(token), question.GetShortCaption()); break;
      case kTokenLongCaption: put(TokenCodeText(token), question.GetLongCaption()); break;
      default:
        if (!needResponses(code)) return false;
        put(std::to_string(code), question.GetModalite(code - 1).GetShortCaption());
        break;
    }
  }
  return true;
}

bool CStructureMatch::BuildQuestionTokens(const CQuestion& question, std::string& error) {
  if (!BuildTokens(question.GetShortcut(), false, error)) return false;
  for (const auto& [language, text] : question.m_shortCaptions)
    if (!BuildTokens(text, false, error)) return false;
  for (const auto& [language, text] : question.m_longCaptions)
    if (!BuildTokens(text, false, error)) return false;
  // Only response captions pass true, so a token for every response is refused in a shortcut or in
  // a question's own captions.
  for (int r = 0; r < question.GetNbreModalite(); ++r)
    for (const auto& [language, text] : question.GetModalite(r).m_shortCaptions)
      if (!BuildTokens(text, true, error)) return false;
  return true;
}

bool CStructureMatch::Match(const CQuestionnaire& pasted, std::string& error) {
  for (int i = 0; i < pasted.GetNbreQuestion(); ++i) {
    const CQuestion& question = pasted.GetQuestion(i);
    if (!BuildQuestionTokens(question, error)) return false;
    const std::string& shortcut = question.GetShortcut();
    // A leading '-' marks a question that stands for an existing one: "-AGE" looks up "AGE".
    // Tokens in the name can be replaced because this question's texts are already in the
    // dictionary.
    if (!shortcut.empty() && shortcut[0] == '-') {
      const std::string name = ReplaceTokens(std::string_view(shortcut).substr(1), m_dictionary);
      const int existing = m_current.FindQuestionByShortcut(name);
      if (existing < 0) {
        error = Fill(kIdsMissingQuestion, {name});
        return false;
      }
      const CQuestion& other = m_current.GetQuestion(existing);
      if (other.GetTypeElement() != question.GetTypeElement() ||
          (question.GetTypeElement() != nuv::kElementChapter && other.GetTypeQuestion() != question.GetTypeQuestion())) {
        error = Fill(kIdsDifferentKinds, {shortcut, other.GetShortcut()});
        return false;
      }
      m_questions[i] = existing;
      continue;
    }
    if (shortcut.size() > 2 && shortcut.front() == '%' && shortcut.back() == '%') {
      const std::string inside = shortcut.substr(1, shortcut.size() - 2);
      // Without a '#' find gives npos and the whole text stays; "2.s#age" becomes "2.s".
      const std::string text = inside.substr(0, inside.find('#'));
      int number = 1;
      std::string code = text;
      bool ordinary = false;
      if (const auto dot = text.find('.'); dot != std::string::npos) {
        // Text before the dot that is no whole number makes this an ordinary shortcut, which is
        // appended and not mapped.
        ordinary = !ParseWholeNumber(std::string_view(text).substr(0, dot), number);
        code = text.substr(dot + 1);
      }
      if (!ordinary && LowerTokenText(code) == "s") {
        int existing = -1;
        if (!ResolveQuestion(number - 1, existing)) {
          error = Fill(kIdsTokenNoQuestion, {inside});
          return false;
        }
        m_questions[i] = existing;
      }
    }
  }
  return true;
}

CAppendResult MergeStructure(CQuestionnaire& current, const CQuestionnaire& pasted, const CStructureMatch& match,
                             std::vector<int>& levels) {
  levels.clear();
  // The pasted questionnaire without its mapped questions, whose references
  // then name the existing questions.
  CQuestionnaire source(pasted);
  source.DeleteQuestions();
  std::map<std::int32_t, std::int32_t> existingIds;
  const CTokenDictionary& dictionary = match.Dictionary();
  for (int i = 0; i < pasted.GetNbreQuestion(); ++i) {
    const CQuestion& question = pasted.GetQuestion(i);
    if (auto it = match.QuestionMap().find(i); it != match.QuestionMap().end()) {
      // The match holds positions in two questionnaires; references go by question code, so the
      // pair is stored as codes.
      existingIds[question.GetCodeQuestion()] = current.GetQuestion(it->second).GetCodeQuestion();
      continue;
    }
    auto copy = question.Clone();
    copy->SetShortcut(ReplaceTokens(copy->GetShortcut(), dictionary));
    for (auto& [language, text] : copy->m_shortCaptions) text = ReplaceTokens(text, dictionary);
    for (auto& [language, text] : copy->m_longCaptions) text = ReplaceTokens(text, dictionary);
    for (int r = 0; r < copy->GetNbreModalite(); ++r)
      for (auto& [language, text] : copy->GetAdrModalite(r)->m_shortCaptions) text = ReplaceTokens(text, dictionary);
    // Mapped questions add no level, so levels[k] belongs to the k-th appended question, not to
    // the k-th pasted one.
    levels.push_back(question.GetLevel());
    source.AddQuestion(std::move(copy));
  }
  return AppendQuestionnaire(current, source, &existingIds);
}

}  // namespace duvodi
