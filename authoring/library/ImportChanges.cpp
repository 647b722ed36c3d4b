/*
 * Plans how a question and its sub-questions are replaced by the block with the same shortcut in
 * another questionnaire. Nothing is applied here: the questionnaires are const, and the result is
 * a plan of renumbered question copies, additions, deletions and a map from source response ids to
 * final ones. Questions pair up by shortcut, their responses by numeric entry code. Paired items
 * keep their existing ids; the others draw new ids from counters that go back in the plan.
 */
#include "authoring/library/ImportChanges.h"

#include <algorithm>
#include <charconv>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace nuv::library {
namespace {

constexpr unsigned kIdsNotInSource = 64115;
constexpr unsigned kIdsDefinedElsewhere = 64116;

// The table's text with its %s replaced by `value`.
std::string WithValue(unsigned id, const std::string& value) {
  std::string text = platform::strings::LoadString(id);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Drops outer spaces and one leading '+', then the whole rest must be a decimal number: " +07 "
// gives 7, while "3a", an empty text or an overflowing value gives false.
bool ToNumber(std::string_view text, long long& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ResponseCodes(const CQuestion& question, std::vector<long long>& codes) {
  std::vector<std::string> texts;
  if (question.GetNbreModalite() == 0 || !question.GetStandardEntryCodes(texts, {}, {}))
    return false;
  // The responses' codes are the last texts, so 5 texts for 3 responses are read from index 2, and
  // codes[k] belongs to response k.
  const std::size_t offset = texts.size() - static_cast<std::size_t>(question.GetNbreModalite());
  codes.clear();
  for (std::size_t i = offset; i < texts.size(); ++i) {
    long long value = 0;
    if (!ToNumber(texts[i], value)) return false;
    codes.push_back(value);
  }
  return true;
}

}  // namespace

// Pairs each incoming response index with the first unused existing one of equal code. Incoming
// codes 1, 2, 2 against existing 2, 1 pair 0 with 1 and 1 with 0, and leave the third unmatched.
// When either side has no responses or a non-numeric code, the answer is false with nothing
// matched and nothing used.
bool MatchResponsesByEntryCode(const CQuestion& incoming, const CQuestion& existing,
                               std::map<int, int>& matched, std::vector<bool>& used) {
  matched.clear();
  used.assign(static_cast<std::size_t>(existing.GetNbreModalite()), false);
  std::vector<long long> in, ex;
  if (!ResponseCodes(incoming, in) || !ResponseCodes(existing, ex)) return false;
  for (std::size_t k = 0; k < in.size(); ++k)
    for (std::size_t m = 0; m < ex.size(); ++m)
      if (!used[m] && ex[m] == in[k]) {
        matched[static_cast<int>(k)] = static_cast<int>(m);
        used[m] = true;
        break;
      }
  return true;
}

std::string RemapResponseIds(std::string_view list,
                             const std::map<std::int32_t, std::int32_t>& map) {
  std::string out;
  while (!list.empty()) {
    const std::size_t semi = list.find(';');
    long long id = 0;
    // An entry that is no number, exceeds 32 bits or has no mapping is dropped: "4;9;7" with 4 to
    // 12 and 7 to 30 gives "12;30".
    if (ToNumber(list.substr(0, semi), id))
      if (auto it = map.find(static_cast<std::int32_t>(id));
          id == static_cast<std::int32_t>(id) && it != map.end())
        out += (out.empty() ? "" : ";") + std::to_string(it->second);
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return out;
}

bool PlanImportChanges(const CQuestionnaire& tree, const CQuestionnaire& edited, int selected,
                       const CQuestionnaire& source, ImportPlan& plan, std::string& error) {
  plan = ImportPlan();
  // An index out of range fails without setting the error text.
  if (selected < 0 || selected >= tree.GetNbreQuestion()) return false;
  const CQuestion& root = tree.GetQuestion(selected);
  const int s = source.FindQuestionByShortcut(root.GetShortcut());
  if (s < 0) {
    error = WithValue(kIdsNotInSource, root.GetShortcut());
    return false;
  }
  // Both block ends are inclusive.
  const int treeEnd = selected + tree.DonnerNbreSousQuestion(selected);
  const int sourceEnd = s + source.DonnerNbreSousQuestion(s);
  // A root at level 2 here and 0 in the source moves each copy down by 2.
  const int levelShift = root.GetLevel() - source.GetQuestion(s).GetLevel();
  std::int32_t lastQuestion = edited.m_lastQuestionId, lastResponse = edited.m_lastResponseId;
  // The stored counter may lag behind the ids in use, so the highest of them all is the starting
  // point.
  for (const auto& q : edited.GetQuestions())
    lastQuestion = std::max(lastQuestion, q->GetCodeQuestion());
  plan.firstNewQuestionId = lastQuestion + 1;

  for (int j = s; j <= sourceEnd; ++j) {
    const CQuestion& incoming = source.GetQuestion(j);
    // A shortcut already used outside the replaced block would end up twice in the questionnaire,
    // so the whole plan is refused and emptied.
    const int t = tree.FindQuestionByShortcut(incoming.GetShortcut());
    if (t >= 0 && (t < selected || t > treeEnd)) {
      error = WithValue(kIdsDefinedElsewhere, incoming.GetShortcut());
      plan = ImportPlan();
      return false;
    }
    auto copy = incoming.Clone();
    copy->SetLevel(static_cast<std::int16_t>(incoming.GetLevel() + levelShift));
    if (t >= 0) {
      // An update: the existing question's identity and storage stay.
      const CQuestion& existing = tree.GetQuestion(t);
      copy->SetCodeQuestion(existing.GetCodeQuestion());
      copy->m_linkSource = existing.m_linkSource;
      copy->m_responseTable = existing.m_responseTable;
      copy->m_responseField = existing.m_responseField;
      copy->m_levelTable = existing.m_levelTable;
      copy->SetAdditionalTables(existing.m_additionalTables);
      copy->m_tablePerResponse = existing.m_tablePerResponse;
      copy->m_tablePerPosition = existing.m_tablePerPosition;
      std::map<int, int> matched;
      std::vector<bool> used(static_cast<std::size_t>(existing.GetNbreModalite()), false);
      if (copy->GetNbreModalite() > 0 && existing.GetNbreModalite() > 0)
        MatchResponsesByEntryCode(*copy, existing, matched, used);
      for (int k = 0; k < copy->GetNbreModalite(); ++k) {
        CModalite* response = copy->GetAdrModalite(k);
        // Read before SetCode overwrites it, since the plan's map is keyed by the source id.
        const std::int32_t sourceId = response->GetCode();
        if (auto it = matched.find(k); it != matched.end()) {
          response->SetCode(existing.GetModalite(it->second).GetCode());
        } else {
          response->SetCode(++lastResponse);
          // Additions name the source's question and response ids, while deletions name the
          // existing questionnaire's.
          plan.responsesToAdd.emplace_back(incoming.GetCodeQuestion(), sourceId);
        }
        plan.responseIds[sourceId] = response->GetCode();
      }
      for (int m = 0; m < existing.GetNbreModalite(); ++m)
        if (!used[static_cast<std::size_t>(m)])
          plan.responsesToDelete.emplace_back(existing.GetCodeQuestion(),
                                              existing.GetModalite(m).GetCode());
    } else {
      copy->SetCodeQuestion(++lastQuestion);
      for (int k = 0; k < copy->GetNbreModalite(); ++k) {
        CModalite* response = copy->GetAdrModalite(k);
        const std::int32_t sourceId = response->GetCode();
        response->SetCode(++lastResponse);
        plan.responseIds[sourceId] = response->GetCode();
      }
      plan.questionsToAdd.push_back(incoming.GetCodeQuestion());
    }
    plan.questions.push_back(std::move(copy));
  }
  // An existing question goes when its shortcut is absent from the source or lies outside the
  // source block; absent gives -1, which is below s.
  for (int t = selected; t <= treeEnd; ++t) {
    const int in = source.FindQuestionByShortcut(tree.GetQuestion(t).GetShortcut());
    if (in < s || in > sourceEnd)
      plan.questionsToDelete.push_back(tree.GetQuestion(t).GetCodeQuestion());
  }
  plan.lastQuestionId = lastQuestion;
  plan.lastResponseId = lastResponse;
  return true;
}

}  // namespace nuv::library
