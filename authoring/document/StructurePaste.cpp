/*
 * Pastes a questionnaire as a structure: tokens in its shortcuts and captions are replaced by
 * texts of questions that already exist. CStructureMatch::Match comes first and changes nothing in
 * either questionnaire; it resolves the token numbers, checks them and notes which pasted
 * questions stand for existing ones. MergeStructure then relies on those maps, expands the
 * remaining questions and appends them. Token numbers are zero-based in the maps and one-based in
 * the text, and a caption can be expanded into several languages and several responses.
 */
#include "authoring/document/StructurePaste.h"

#include <algorithm>
#include <memory>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

// Ids of the error texts in the string table. The values passed to Fill must follow the order of
// the placeholders in each text.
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
    // A percent sign that ends the text has nothing after it to interpret and is copied as it is.
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[i + 1];
    if (c == '%') {
      out += '%';
      ++i;
    } else if (c == 's' || c == 'd') {
      // A placeholder without a value left simply disappears. With the values Q1 and 3, "%s: %d%%"
      // becomes "Q1: 3%".
      if (next < values.size()) out += values[next++];
      ++i;
    } else if (c == 'l' && i + 2 < format.size() && format[i + 2] == 'd') {
      if (next < values.size()) out += values[next++];
      i += 2;
    } else {
      // An unknown letter after the sign is kept: the sign goes out here and the letter on the
      // next turn.
      out += '%';
    }
  }
  return out;
}

}  // namespace

// Keeps a reference to the current questionnaire, which must outlive this object.
CStructureMatch::CStructureMatch(const CQuestionnaire& current, Resolver itemAfter)
    : m_current(current), m_itemAfter(std::move(itemAfter)) {}

bool CStructureMatch::ResolveQuestion(int number, int& question) {
  // A number already resolved is answered from the map, so the same token number means the same
  // question throughout a paste. Failures are not stored and are tried again on the next call.
  if (auto it = m_numbers.find(number); it != m_numbers.end()) return question = it->second, true;
  if (number < 0 || !m_itemAfter || !m_itemAfter(number, question)) return false;
  // The resolver's answer must be an index into the current questionnaire, because later code uses
  // the stored value without asking the resolver again.
  if (question < 0 || question >= m_current.GetNbreQuestion()) return false;
  m_numbers[number] = question;
  return true;
}

// Checks the tokens of one text and records their values for ReplaceTokens. It stops at the first
// token that cannot be met, with the reason in error; entries added before that stay in the
// dictionary.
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
    // Number 0 is written as 1 in the text. Its values are filed both with and without the prefix,
    // so its third response is found under "1.3" and "3", while that of number 1 is found under
    // "2.3" alone.
    const std::string prefix = std::to_string(number + 1) + ".";
    auto put = [&](const std::string& key, const std::string& value) {
      m_dictionary[prefix + key] = value;
      if (number == 0) m_dictionary[key] = value;
    };
    // Reports the token, the question's shortcut and the count needed, so the cases below can just
    // return false.
    auto needResponses = [&](int count) {
      if (responses >= count) return true;
      error = Fill(kIdsTokenFewResponses, {token, question.GetShortcut(), std::to_string(count)});
      return false;
    };
    switch (code) {
      case kTokenEveryResponse:
        // This token multiplies responses, so it has a meaning in a response's caption and is
        // refused in shortcuts and question captions.
        if (!responseText) {
          error = Fill(kIdsTokenOnlyResponses, {token});
          return false;
        }
        if (!needResponses(1)) return false;
        for (int h = 1; h <= responses; ++h)
          put(std::to_string(h), question.GetModalite(h - 1).GetShortCaption());
        break;
      case kTokenLastResponse:
      case kTokenBeforeLastResponse: {
        // With 5 responses, the last is index 5 - 1 = 4 and the one before it 5 - 2 = 3.
        const int need = code == kTokenLastResponse ? 1 : 2;
        if (!needResponses(need)) return false;
        put(TokenCodeText(token), question.GetModalite(responses - need).GetShortCaption());
        break;
      }
      case kTokenShortcut:
        put(TokenCodeText(token), question.GetShortcut());
        break;
      case kTokenShortCaption:
        put(TokenCodeText(token), question.GetShortCaption());
        break;
      case kTokenLongCaption:
        put(TokenCodeText(token), question.GetLongCaption());
        break;
      default:
        // Here the code is itself a one-based response number: code 3 needs at least 3 responses
        // and reads index 2.
        if (!needResponses(code)) return false;
        put(std::to_string(code), question.GetModalite(code - 1).GetShortCaption());
        break;
    }
  }
  return true;
}

// Goes through the captions in all their languages, not just the one shown. Responses pass true,
// which is what lets them use the token for every response.
bool CStructureMatch::BuildQuestionTokens(const CQuestion& question, std::string& error) {
  if (!BuildTokens(question.GetShortcut(), false, error)) return false;
  for (const auto& [language, text] : question.m_shortCaptions)
    if (!BuildTokens(text, false, error)) return false;
  for (const auto& [language, text] : question.m_longCaptions)
    if (!BuildTokens(text, false, error)) return false;
  for (int r = 0; r < question.GetNbreModalite(); ++r)
    for (const auto& [language, text] : question.GetModalite(r).m_shortCaptions)
      if (!BuildTokens(text, true, error)) return false;
  return true;
}

// The responses a structure question would make at most (its captions in
// any language), counted up to `cap` + 1.
std::int64_t CStructureMatch::CountResponses(const CQuestion& question, std::int64_t cap) {
  // The result is for comparing with cap: above it, the number just says that the limit was
  // passed.
  std::int64_t total = 0;
  for (int r = 0; r < question.GetNbreModalite() && total <= cap; ++r) {
    // ExpandResponse works from a single language's caption, so the largest count among the
    // languages is the upper bound, not their sum.
    std::int64_t most = 0;
    for (const auto& [language, caption] : question.GetModalite(r).m_shortCaptions) {
      CStructureText split;
      SplitStructureTokens(caption, split);
      // Each '|' separates two alternatives. One bar and two different questions with 3 and 4
      // responses give 2 * 3 * 4 = 24.
      std::int64_t count = 1 + std::count(caption.begin(), caption.end(), '|');
      std::vector<int> named;
      for (std::size_t t = 0; t < split.codes.size() && count <= cap; ++t) {
        // A question named twice in a caption takes the same response in both places, so it
        // multiplies once.
        if (split.codes[t] != kTokenEveryResponse ||
            std::find(named.begin(), named.end(), split.numbers[t]) != named.end())
          continue;
        named.push_back(split.numbers[t]);
        int index = -1;
        if (ResolveQuestion(split.numbers[t], index))
          count *= m_current.GetQuestion(index).GetNbreModalite();
      }
      // Multiplying stopped as soon as count passed cap, and the clip keeps the running total
      // small as well.
      most = std::max(most, std::min(count, cap + 1));
    }
    total += most;
  }
  return total;
}

bool CStructureMatch::Match(const CQuestionnaire& pasted, std::string& error) {
  for (int i = 0; i < pasted.GetNbreQuestion(); ++i) {
    const CQuestion& question = pasted.GetQuestion(i);
    // Runs before the count and the shortcut tests below, which use the numbers and the dictionary
    // it fills.
    if (!BuildQuestionTokens(question, error)) return false;
    // Combinations multiply: a question keeps within a response count the model holds.
    if (CountResponses(question, kMaxStructureResponses) > kMaxStructureResponses) {
      error = "La structure '" + question.GetShortcut() + "' donnerait plus de " +
              std::to_string(kMaxStructureResponses) + " modalités.";
      return false;
    }
    const std::string& shortcut = question.GetShortcut();
    // A leading '-' means the pasted question stands for an existing one: "-AGE" is looked up as
    // "AGE", after any tokens in the name are replaced.
    if (!shortcut.empty() && shortcut[0] == '-') {
      const std::string name = ReplaceTokens(std::string_view(shortcut).substr(1), m_dictionary);
      const int existing = m_current.FindQuestionByShortcut(name);
      if (existing < 0) {
        error = Fill(kIdsMissingQuestion, {name});
        return false;
      }
      const CQuestion& other = m_current.GetQuestion(existing);
      // The element types must agree, and the question types too, except for chapters, where the
      // question type is not compared.
      if (other.GetTypeElement() != question.GetTypeElement() ||
          (question.GetTypeElement() != nuv::kElementChapter &&
           other.GetTypeQuestion() != question.GetTypeQuestion())) {
        error = Fill(kIdsDifferentKinds, {shortcut, other.GetShortcut()});
        return false;
      }
      // From pasted index to existing index. MergeStructure makes no copy of a question listed
      // here.
      m_questions[i] = existing;
      continue;
    }
    // A shortcut that is one whole token is the other way to name an existing question. The size
    // test leaves out "%%", which has nothing inside.
    if (shortcut.size() > 2 && shortcut.front() == '%' && shortcut.back() == '%') {
      const std::string inside = shortcut.substr(1, shortcut.size() - 2);
      // Text from a '#' on is ignored; without one, find gives npos and the whole text is kept.
      const std::string text = inside.substr(0, inside.find('#'));
      int number = 1;
      std::string code = text;
      bool ordinary = false;
      // "%2.s%" splits into number 2 and code "s", which resolves number 1 in the zero-based map.
      // "%s%" has no dot and keeps number 1, hence index 0. If the part before the dot is no whole
      // number, the shortcut is treated as ordinary.
      if (const auto dot = text.find('.'); dot != std::string::npos) {
        ordinary = !ParseWholeNumber(std::string_view(text).substr(0, dot), number);
        code = text.substr(dot + 1);
      }
      number = std::max(number, 1);
      // Only the shortcut code maps the question to an existing one. With another code the
      // question stays unmapped and will be copied.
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

namespace {

// An empty caption counts as missing, so that callers fall back to another one.
const std::string* CaptionIn(const CCaptionMap& captions, std::uint32_t language) {
  auto it = captions.find(language);
  return it != captions.end() && !it->second.empty() ? &it->second : nullptr;
}

// The caption the model shows in `language`: its own, else the neutral slot.
const std::string* ShownCaption(const CCaptionMap& captions, std::uint32_t language) {
  if (const std::string* text = CaptionIn(captions, language)) return text;
  return CaptionIn(captions, 0);
}

// Appends one token's captions and the literal after it to every text; a
// language the result lacks joins it as a copy of the first text so far.
void AppendCaptions(CLanguageTexts& result, const CCaptionMap* captions,
                    const std::string& literal) {
  // The first entry is the current language, so result must not be empty.
  const std::uint32_t current = result.front().first;
  const std::string* shown = captions ? ShownCaption(*captions, current) : nullptr;
  if (shown) {
    // Languages join before any text is appended, so each starts with the same beginning. From "Q
    // " in French, a caption "Oui" with English "Yes" gives "Q Oui" and "Q Yes".
    for (const auto& caption : *captions) {
      const std::uint32_t language = caption.first;
      if (language == 0 || language == current || caption.second.empty()) continue;
      if (std::none_of(result.begin(), result.end(),
                       [&](const auto& r) { return r.first == language; }))
        result.emplace_back(language, result.front().second);
    }
    for (auto& [language, text] : result) {
      // A language without its own caption here takes the shown one, so no translation ends up
      // with a gap.
      const std::string* own = CaptionIn(*captions, language);
      text += own ? *own : *shown;
    }
  }
  for (auto& entry : result) entry.second += literal;
}

}  // namespace

// Expands the tokens of one text into a list of texts by language. The list is never empty, and
// its first entry is in the target's current language, which MergeStructure uses for the shortcut.
// The map numbers leads from token number to question index in target.
CLanguageTexts ExpandStructureText(std::string_view text, const std::map<int, int>& numbers,
                                   const CQuestionnaire& target,
                                   const std::map<int, int>* current) {
  CStructureText split;
  SplitStructureTokens(text, split);
  // There is one literal more than there are tokens: the first opens the text, and literal t + 1
  // follows token t.
  CLanguageTexts result{{target.GetCurrentLanguage(), split.literals[0]}};
  for (std::size_t t = 0; t < split.tokens.size(); ++t) {
    const std::string& literal = split.literals[t + 1];
    const auto at = numbers.find(split.numbers[t]);
    // Null when the number is unknown or its index out of range; the token is then dropped and the
    // literal after it kept.
    const CQuestion* question =
        at != numbers.end() && at->second >= 0 && at->second < target.GetNbreQuestion()
            ? &target.GetQuestion(at->second)
            : nullptr;
    if (!question) {
      AppendCaptions(result, nullptr, literal);
      continue;
    }
    const int count = question->GetNbreModalite();
    int response = -1;
    switch (const int code = split.codes[t]) {
      case kTokenShortcut:
        // A shortcut has no translations, so all languages receive the same one.
        for (auto& entry : result) entry.second += question->GetShortcut() + literal;
        continue;
      case kTokenShortCaption:
        AppendCaptions(result, &question->m_shortCaptions, literal);
        continue;
      case kTokenLongCaption:
        AppendCaptions(result, &question->m_longCaptions, literal);
        continue;
      case kTokenLastResponse:
        response = count - 1;
        break;
      case kTokenBeforeLastResponse:
        response = count - 2;
        break;
      case kTokenEveryResponse:
        // The response comes from the combination ExpandResponse is working on. Without one,
        // response stays -1 and the token adds nothing.
        if (current)
          if (auto it = current->find(split.numbers[t]); it != current->end())
            response = it->second;
        break;
      default:
        response = code - 1;
        break;
    }
    // An index outside the responses gives no caption: the last response of a question with none
    // is 0 - 1 = -1, and just the literal is added.
    AppendCaptions(result,
                   response >= 0 && response < count
                       ? &question->GetModalite(response).m_shortCaptions
                       : nullptr,
                   literal);
  }
  return result;
}

// Removes the responses whose caption contains the expansion without its leading '-'. It looks for
// a part, not the whole: "-Oui" removes both "Oui" and "Oui, souvent".
void RemoveMarkedResponses(CQuestion& question, const CLanguageTexts& expansion) {
  const std::uint32_t current = expansion.empty() ? 0 : expansion.front().first;
  // Runs backwards, so a removal does not shift the responses still to be visited.
  for (int r = question.GetNbreModalite() - 1; r >= 0; --r) {
    const CModalite& response = question.GetModalite(r);
    const bool marked = std::any_of(
        response.m_shortCaptions.begin(), response.m_shortCaptions.end(), [&](const auto& caption) {
          // A neutral caption, under language 0, is compared with the text in the current
          // language.
          const std::uint32_t language = caption.first == 0 ? current : caption.first;
          return std::any_of(expansion.begin(), expansion.end(), [&](const auto& e) {
            // A lone "-" is passed over, since an empty search text would be found in any caption.
            return e.first == language && e.second.size() > 1 &&
                   caption.second.find(std::string_view(e.second).substr(1)) != std::string::npos;
          });
        });
    if (marked) question.RemoveModalite(r);
  }
}

namespace {

void SetCaptions(CCaptionMap& captions, const CLanguageTexts& texts) {
  // Starts from an empty map, so no caption of the structure survives in a language the expansion
  // lacks.
  captions = CCaptionMap();
  for (const auto& [language, text] : texts) captions[language] = text;
}

// The structure response's caption made into the new question's responses.
void ExpandResponse(CQuestion& into, const CModalite& structure, std::uint32_t structureLanguage,
                    const std::map<int, int>& numbers, CQuestionnaire& target) {
  // One caption drives the result: the one in the pasted questionnaire's language, or else the
  // neutral one. Translations come from the questions the tokens name.
  const std::string* shown = ShownCaption(structure.m_shortCaptions, structureLanguage);
  const std::string caption = shown ? *shown : std::string();
  CStructureText split;
  SplitStructureTokens(caption, split);
  std::vector<int> named;  // the "n" tokens' numbers, in order met
  for (std::size_t t = 0; t < split.codes.size(); ++t)
    if (split.codes[t] == kTokenEveryResponse &&
        std::find(named.begin(), named.end(), split.numbers[t]) == named.end())
      named.push_back(split.numbers[t]);
  std::vector<int> counts;
  // The counts run parallel to named. A question without responses leaves nothing to combine, so
  // the whole structure response yields none.
  for (int number : named) {
    const auto at = numbers.find(number);
    counts.push_back(at != numbers.end() && at->second >= 0 && at->second < target.GetNbreQuestion()
                         ? target.GetQuestion(at->second).GetNbreModalite()
                         : 0);
    if (counts.back() == 0) return;  // no combination to make
  }
  std::vector<std::string> alternatives;
  // Splits at each '|', and the last piece runs to the end of the caption. A caption without a
  // bar, even an empty one, gives one alternative.
  for (std::size_t from = 0;;) {
    const std::size_t bar = caption.find('|', from);
    alternatives.push_back(caption.substr(from, bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  // Holds one zero-based response index for each named question. With none named it is empty, and
  // the loop below runs exactly once.
  std::vector<int> combination(named.size(), 0);
  while (true) {
    // Hands the current combination to ExpandStructureText, keyed by token number. With counts 2
    // and 3 the order is (0,0), (1,0), (0,1), (1,1), (0,2), (1,2).
    std::map<int, int> current;
    for (std::size_t k = 0; k < named.size(); ++k) current[named[k]] = combination[k];
    for (const std::string& alternative : alternatives) {
      const CLanguageTexts expansion = ExpandStructureText(alternative, numbers, target, &current);
      // Such an alternative adds nothing; it removes matching responses made so far, including
      // those from earlier structure responses. The order of the alternatives therefore matters,
      // as a later one can add the same caption again.
      if (!alternative.empty() && alternative[0] == '-') {
        RemoveMarkedResponses(into, expansion);
        continue;
      }
      auto copy = structure.Clone();
      // From file version 401 on a response gets an id of its own; below that the code is 0. The
      // clone must not keep the structure's code, because several copies can come from one
      // response.
      copy->SetCode(target.GetFileVersion() >= 401 ? target.NewResponseId() : 0);
      SetCaptions(copy->m_shortCaptions, expansion);
      into.AddModalite(std::move(copy));
    }
    // The first named question varies fastest.
    std::size_t k = 0;
    while (k < combination.size() && ++combination[k] == counts[k]) combination[k++] = 0;
    // The carry has run past the last position, so all combinations are done.
    if (k == combination.size()) break;
  }
}

}  // namespace

// Needs a match whose Match succeeded on these same two questionnaires, because its indices are
// used here without a range check. The questions of current stay as they are until the final
// append, so the indices hold during the loop.
CAppendResult MergeStructure(CQuestionnaire& current, const CQuestionnaire& pasted,
                             const CStructureMatch& match, std::vector<int>& levels) {
  levels.clear();
  // The pasted questionnaire without its mapped questions, whose references
  // then name the existing questions.
  CQuestionnaire source(pasted);
  // The copy keeps what else the pasted questionnaire holds, and its questions are added again
  // below in expanded form.
  source.DeleteQuestions();
  std::map<std::int32_t, std::int32_t> existingIds;
  const std::map<int, int>& numbers = match.NumberMap();
  const std::uint32_t structureLanguage = pasted.GetCurrentLanguage();
  for (int i = 0; i < pasted.GetNbreQuestion(); ++i) {
    const CQuestion& question = pasted.GetQuestion(i);
    if (auto it = match.QuestionMap().find(i); it != match.QuestionMap().end()) {
      // Leads from the pasted question's id to the existing one's, so that AppendQuestionnaire can
      // redirect references to a question that is not copied.
      existingIds[question.GetCodeQuestion()] = current.GetQuestion(it->second).GetCodeQuestion();
      continue;
    }
    // The clone brings the structure's captions and responses along. The captions are replaced
    // when there is one to show, and the responses are emptied and built anew.
    auto copy = question.Clone();
    copy->SetShortcut(ExpandStructureText(question.GetShortcut(), numbers, current).front().second);
    if (const std::string* text = ShownCaption(question.m_shortCaptions, structureLanguage))
      SetCaptions(copy->m_shortCaptions, ExpandStructureText(*text, numbers, current));
    if (const std::string* text = ShownCaption(question.m_longCaptions, structureLanguage)) {
      SetCaptions(copy->m_longCaptions, ExpandStructureText(*text, numbers, current));
      // When the two languages differ and the expansion came out empty in the current one, the
      // structure's text goes in unexpanded, so the question still has a long caption there.
      if (current.GetCurrentLanguage() != structureLanguage &&
          !CaptionIn(copy->m_longCaptions, current.GetCurrentLanguage()))
        copy->m_longCaptions[current.GetCurrentLanguage()] = *text;
    }
    while (copy->GetNbreModalite() > 0) copy->RemoveModalite(copy->GetNbreModalite() - 1);
    for (int r = 0; r < question.GetNbreModalite(); ++r)
      ExpandResponse(*copy, question.GetModalite(r), structureLanguage, numbers, current);
    // One level for each copied question, in the order they are added. Mapped questions have no
    // entry, so the positions in levels are not those of pasted.
    levels.push_back(question.GetLevel());
    source.AddQuestion(std::move(copy));
  }
  return AppendQuestionnaire(current, source, &existingIds);
}

}  // namespace duvodi
