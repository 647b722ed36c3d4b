/*
 * Keeps the answer values of each interview position, and beside them a set of changed positions.
 * The methods that edit single values leave that set alone; Clear and ClickResponse mark the
 * position themselves. For hierarchical questions, Build first cuts the captions into a
 * rectangular table, which ApplyHierarchicalFilter then reads with the current choices to refill
 * the lower levels and list the remaining codes. The gauge and entry code functions keep no state,
 * so the typed characters stay with the caller.
 */
#include "authoring/screens/controls/ScreenAnswers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"

namespace duvodi {

namespace {
// Get and Text return references, so a missing entry needs an object that outlives the call.
const std::vector<std::int32_t> kNoAnswers;
const std::string kNoText;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

void CScreenAnswers::AppendAnswer(int position, std::int32_t value) { m_answers[position].push_back(value); }

void CScreenAnswers::SetAnswer(int position, std::int32_t value) { m_answers[position].assign(1, value); }

void CScreenAnswers::ReplaceSemiOpenAnswer(int position, std::int32_t value) {
  auto& values = m_answers[position];
  // Matches -3 and the codes below it, but not -1 or -2: with -12 as the new value, [4, -3]
  // becomes [4, -12]. Without a match nothing is added.
  auto it = std::find_if(values.begin(), values.end(), [](std::int32_t v) { return v < -2; });
  if (it != values.end()) *it = value;
}

void CScreenAnswers::RemoveAnswer(int position, std::int32_t value) {
  // Indexing creates an entry for an unknown position, so Has is true afterwards even when there
  // was nothing to remove.
  auto& values = m_answers[position];
  auto it = std::find(values.begin(), values.end(), value);
  if (it != values.end()) values.erase(it);
}

void CScreenAnswers::ClearAnswers(int position) {
  // Looks the position up instead of indexing, so an unknown one stays unknown. A known one keeps
  // its entry, now empty, and Has stays true.
  auto it = m_answers.find(position);
  if (it != m_answers.end()) it->second.clear();
}

const std::vector<std::int32_t>& CScreenAnswers::Get(int position) const {
  auto it = m_answers.find(position);
  return it == m_answers.end() ? kNoAnswers : it->second;
}

bool CScreenAnswers::Clear(int position, std::int16_t kind) {
  switch (kind) {
    case kElemSingle:
    case kElemMultiple:
    case kElemOtherCombo:
    case kElemResponseCombo:
    case kElemResponseList:
      // Leaves an empty entry even where there was none: Has then answers true and Get gives no
      // values.
      m_answers[position].clear();
      MarkChanged(position);
      return true;
    default:
      return false;
  }
}

bool ClickResponse(CScreenAnswers& answers, int position, std::vector<SResponseControl>& controls, int clicked,
                   bool* entriesDisabled) {
  if (clicked < 0 || clicked >= static_cast<int>(controls.size())) return false;
  SResponseControl& c = controls[static_cast<std::size_t>(clicked)];
  switch (c.m_kind) {
    case kElemSingle:
      if (c.m_ticked) return false;
      for (SResponseControl& other : controls)
        if (other.m_kind == kElemSingle || other.m_kind == kElemMultiple) other.m_ticked = false;
      c.m_ticked = true;
      // Replaces the whole list, in step with the unticking of both response kinds above.
      // No-answer buttons keep their ticks.
      answers.SetAnswer(position, c.m_value);
      break;
    case kElemMultiple:
      if (c.m_ticked) {
        c.m_ticked = false;
        answers.RemoveAnswer(position, c.m_value);
        break;
      }
      // Exclusive ticks and their values go before the new value is appended: [99] becomes [] and
      // then [3]. Other non-exclusive ticks stay.
      for (SResponseControl& other : controls)
        if (other.m_kind == kElemSingle && other.m_ticked) {
          other.m_ticked = false;
          answers.RemoveAnswer(position, other.m_value);
        }
      c.m_ticked = true;
      answers.AppendAnswer(position, c.m_value);
      break;
    case kElemNoAnswerButton:
      c.m_ticked = !c.m_ticked;
      if (c.m_ticked)
        for (std::size_t i = 0; i < controls.size(); ++i)
          if (static_cast<int>(i) != clicked && controls[i].m_kind == kElemNoAnswerButton) controls[i].m_ticked = false;
      // Written for this kind only; after a click on a response the caller's flag is as it was.
      // The button leaves the stored values alone.
      if (entriesDisabled) *entriesDisabled = c.m_ticked;
      break;
    default:
      return false;
  }
  answers.MarkChanged(position);
  return true;
}

SLevelTable SLevelTable::Build(const CQuestion& question) {
  SLevelTable table;
  const int count = question.GetNbreModalite();
  // Without a separator each caption is one level, so no depth exceeds 1.
  const char separator = question.m_levelSeparator.empty() ? '\0' : question.m_levelSeparator.front();
  for (int r = 0; r < count; ++r) {
    const CModalite& response = question.GetModalite(r);
    table.m_codes.push_back(response.GetCode());
    std::vector<std::string> parts;
    if (separator)
      CStaticTools::LireChaineSeparateurString(response.GetShortCaption(), separator, parts);
    else
      parts.push_back(response.GetShortCaption());
    if (table.m_levels.size() < parts.size()) table.m_levels.resize(parts.size());
    // Every level gets a slot for every response before the write below, and Text relies on it.
    // With '/' as separator, "Fruit/Pomme" and "Sel" give the levels {"Fruit", "Sel"} and
    // {"Pomme", ""}.
    for (auto& level : table.m_levels) level.resize(static_cast<std::size_t>(count));
    for (std::size_t l = 0; l < parts.size(); ++l) table.m_levels[l][static_cast<std::size_t>(r)] = parts[l];
  }
  return table;
}

const std::string& SLevelTable::Text(int level, int response) const {
  if (level < 0 || level >= static_cast<int>(m_levels.size()) || response < 0 || response >= ResponseCount())
    return kNoText;
  return m_levels[static_cast<std::size_t>(level)][static_cast<std::size_t>(response)];
}

int SLevelTable::Depth(int response) const {
  // Searches from the deepest level up, so a gap does not end the count: "A", "", "C" has depth 3.
  for (int l = static_cast<int>(m_levels.size()) - 1; l >= 0; --l)
    if (!Text(l, response).empty()) return l + 1;
  return 0;
}

std::string SLevelTable::Joined(int response) const {
  std::string joined;
  for (int l = 0; l < static_cast<int>(m_levels.size()); ++l) {
    const std::string& text = Text(l, response);
    if (text.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  return joined;
}

std::vector<std::string> SLevelTable::FilterTexts(int level, const std::vector<std::uint8_t>& masked) const {
  std::set<std::string> texts;
  for (int r = 0; r < ResponseCount(); ++r) {
    if (r < static_cast<int>(masked.size()) && masked[static_cast<std::size_t>(r)]) continue;
    // At level 0, "Fruit" of "Fruit/Pomme" is offered but "Sel" is not, since nothing lies below
    // it.
    if (Depth(r) >= level + 2) texts.insert(Text(level, r));
  }
  return {texts.begin(), texts.end()};
}

// Works in two passes: the first refills the levels after `changedLevel` and drops stale choices,
// the second applies all the choices left. With -1 no choice narrows the first pass and every
// level is refilled.
void ApplyHierarchicalFilter(const SLevelTable& table, const std::vector<std::uint8_t>& masked,
                             int changedLevel, const std::string& filterText,
                             SHierarchicalFilter& filter) {
  const int levels = static_cast<int>(filter.m_choices.size());
  auto isMasked = [&](int r) { return r < static_cast<int>(masked.size()) && masked[static_cast<std::size_t>(r)]; };
  // Texts of the levels after the changed one, from the responses that the
  // choices up to it still allow.
  std::vector<std::set<std::string>> sets(static_cast<std::size_t>(std::max(levels, 0)));
  for (int r = 0; r < table.ResponseCount(); ++r) {
    if (isMasked(r)) continue;
    const int depth = table.Depth(r);
    bool passed = false;
    for (int l = 0; l <= changedLevel && l < levels && !passed; ++l) {
      const std::string& choice = filter.m_choices[static_cast<std::size_t>(l)];
      // `passed` means passed over. A response too shallow for level `l` is not judged here, but
      // it is also too shallow to add a text to any later level.
      if (l + 1 < depth && !choice.empty() && choice != table.Text(l, r)) passed = true;
    }
    if (passed) continue;
    for (int k = changedLevel + 1; k < levels; ++k)
      if (depth >= k + 2) sets[static_cast<std::size_t>(k)].insert(table.Text(k, r));
  }
  // Levels up to the changed one keep an empty list, which means not refilled, not that they have
  // no texts.
  filter.m_levelTexts.assign(static_cast<std::size_t>(std::max(levels, 0)), {});
  for (int k = changedLevel + 1; k < levels; ++k) {
    auto& set = sets[static_cast<std::size_t>(k)];
    filter.m_levelTexts[static_cast<std::size_t>(k)].assign(set.begin(), set.end());
    std::string& choice = filter.m_choices[static_cast<std::size_t>(k)];
    // Has to happen before the second pass, where a choice no longer offered would still exclude
    // responses.
    if (!choice.empty() && set.count(choice) == 0) choice.clear();
  }
  const std::string text = Lower(filterText);
  filter.m_remaining.clear();
  for (int r = 0; r < table.ResponseCount(); ++r) {
    if (isMasked(r)) continue;
    const int depth = table.Depth(r);
    bool remains = true;
    for (int k = 0; k < levels && remains; ++k) {
      const std::string& choice = filter.m_choices[static_cast<std::size_t>(k)];
      // A chosen level must match and have a level below it: the choice "Fruit" keeps
      // "Fruit/Pomme" but drops a response that is just "Fruit".
      if (!choice.empty() && (depth < k + 2 || table.Text(k, r) != choice)) remains = false;
    }
    // The search runs over the joined levels, so "fruit pom" finds "Fruit/Pomme".
    if (remains && !text.empty() && Lower(table.Joined(r)).find(text) == std::string::npos) remains = false;
    if (remains) filter.m_remaining.push_back(table.m_codes[static_cast<std::size_t>(r)]);
  }
}

std::string GaugeText(int position, double minimum, double maximum, int decimals) {
  char buffer[64];
  // With either bound unset there is no scale, and the position itself is the answer.
  if (minimum == nuv::kNotSet || maximum == nuv::kNotSet) {
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, position);
    return std::string(buffer, end);
  }
  // From 0 to 10, position 25 gives 2.5: "3" when `decimals` is 0, otherwise "2.5".
  const double value = minimum + (maximum - minimum) * position / 100.0;
  if (decimals == 0) {
    const auto whole = static_cast<long long>(value + 0.5);
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole);
    return std::string(buffer, end);
  }
  // Shortest form that reads back the same (the C "%g" spirit, locale-free).
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
  return std::string(buffer, end);
}

int MatchEntryCode(const std::string& typed, int codeLength, const std::vector<std::string>& codes) {
  // With length 2 and codes "01" and "02", "0" gives -1, "02" gives 1 and "07" gives -2.
  if (static_cast<int>(typed.size()) < codeLength) return -1;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == typed) return static_cast<int>(i);
  return -2;
}

}  // namespace duvodi
