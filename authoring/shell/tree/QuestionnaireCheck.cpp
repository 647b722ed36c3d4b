/*
 * Checks a questionnaire in two passes over its ordered copy, each step returning false to stop
 * the run once the shared result describes the error. The first pass settles shortcuts, long
 * captions, links and loop contents; the second, run only if the first succeeds, checks types,
 * bounds, responses and counts, and relies on the links already being valid. Repairs go to the
 * ordered copy and to the main questionnaire, with the position map translating between the two.
 * The two link helpers at the end keep no state and take the questionnaire as a parameter, so they
 * also work outside a run.
 */
#include "authoring/shell/tree/QuestionnaireCheck.h"

#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/script/NuvraLanguage.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

// String table ids: Fail uses the same number as the result's message and to load its text.
// kIgnoreSimilar is only the prompt wrapped around a warning and is not reported as an error.
constexpr unsigned kNoQuestion = 63695, kNoShortcut = 63611, kShortcutTaken = 63612, kNoLongCaption = 63613,
                   kNoResponses = 63614, kNoResponseCaption = 63615, kResponseTwice = 63616,
                   kLoopWithoutQuestion = 63630, kLoopWithoutVisibleQuestion = 63631, kLinkGone = 63632,
                   kLinkNotClosed = 63633, kLinkAfter = 63634, kLevelLinkOutside = 63635, kLevelLinkNotLoop = 63636,
                   kLinkCircular = 63577, kNoQuestionType = 63638, kBoundsCrossed = 63640, kNoLoopType = 63641,
                   kNoMaximum = 63642, kMinimumAboveMaximum = 64108, kEntryCodeTwice = 63789,
                   kNotExclusive = 64007, kForbiddenCharacters = 64075, kIgnoreSimilar = 64076,
                   kScriptWord = 64077;

// Exact comparison with the marker for a missing bound; test it before doing arithmetic on a
// bound.
bool IsSet(double value) { return value != nuv::kNotSet; }

// Holds references only, so the arguments must outlive the object; it is built for a single run.
class CCheck {
 public:
  CCheck(CQuestionnaire& ordered, const std::vector<int>& map, CQuestionnaire& main,
         const CQuestionnaireCheckOptions& options, CQuestionnaireCheckResult& result)
      : m_ordered(ordered), m_map(map), m_main(main), m_options(options), m_result(result) {}

  bool Run();

 private:
  // A non-empty map needs an entry for each ordered position: with {2, 0, 1}, position 0 is main
  // question 2.
  int MainIndex(int position) const {
    return m_map.empty() ? position : m_map[static_cast<std::size_t>(position)];
  }
  // The same question in the main questionnaire, where fixes are kept.
  CQuestion* Main(int position) { return m_main.GetAdrQuestion(MainIndex(position)); }
  // Returns false so that a caller can report and stop in one statement. Position -1 marks an
  // error of the whole questionnaire and leaves the question index at -1.
  bool Fail(unsigned message, int position, int response = -1) {
    m_result.message = message;
    m_result.text = platform::strings::LoadString(message);
    m_result.question = position >= 0 ? MainIndex(position) : -1;
    m_result.response = response;
    return false;
  }
  // Both copies take the fix.
  template <class F>
  void Fix(int position, F fix) {
    // The fix runs once per copy, so it must assign settled values rather than adjust what it
    // finds. References to the ordered question held by callers see the change at once.
    fix(*m_ordered.GetAdrQuestion(position));
    if (CQuestion* main = Main(position)) fix(*main);
  }
  bool FirstPass();
  // False when the designer cancels on a shortcut warning.
  bool WarnAboutShortcut(int position, const std::string& shortcut);
  bool SecondPass();
  bool CheckLink(int position);
  bool CheckResponses(int position);
  bool CheckCounts(int position);
  // The ordered copy holds questions only: the languages are the main questionnaire's.
  std::uint32_t Language() const { return m_main.GetDefaultLanguage(); }

  CQuestionnaire& m_ordered;
  const std::vector<int>& m_map;
  CQuestionnaire& m_main;
  const CQuestionnaireCheckOptions& m_options;
  CQuestionnaireCheckResult& m_result;
};

bool CCheck::Run() {
  if (m_ordered.GetNbreQuestion() == 0) return Fail(kNoQuestion, -1);
  return FirstPass() && SecondPass();
}

bool CCheck::FirstPass() {
  std::set<wxString> shortcuts;
  // visible[n] tells whether the latest entry at level n and its ancestors are shown. A visible
  // question at level 2 under a hidden chapter at level 1 gets false.
  std::vector<bool> visible{true};  // one flag per level, level 0 always visible
  const auto visibility = [&visible](const CQuestion& q) {
    // Clamped to 1 so that level - 1 below is a valid index.
    const std::size_t level = static_cast<std::size_t>(std::max<int>(1, q.GetLevel()));
    if (visible.size() <= level) visible.resize(level + 1, false);
    visible[level] = visible[level - 1] && q.m_visible;
    return static_cast<bool>(visible[level]);
  };
  for (int p = 0; p < m_ordered.GetNbreQuestion(); ++p) {
    CQuestion& q = *m_ordered.GetAdrQuestion(p);
    wxString shortcut = wxString::FromUTF8(q.GetShortcut());
    // Trimmed on both sides, so a shortcut made of blanks counts as missing.
    shortcut.Trim(false).Trim(true);
    if (shortcut.empty()) return Fail(kNoShortcut, p);
    if (!WarnAboutShortcut(p, q.GetShortcut())) return false;
    // By default " Age" and "age" both become "age" and the second is refused; with the option on,
    // the difference in case keeps them apart.
    if (!m_options.duplicateMCShortcuts) shortcut.MakeLower();
    if (!shortcuts.insert(shortcut).second) return Fail(kShortcutTaken, p);

    if (q.GetLocalisedLongCaption(Language()).empty()) {
      // The first non-empty caption wins, in the order of the main questionnaire's languages.
      std::string found;
      for (int l = 0; l < m_main.GetLanguageCount() && found.empty(); ++l)
        found = q.GetLocalisedLongCaption(m_main.GetLanguage(l).GetId());
      if (m_main.GetLanguageCount() == 0 || found.empty()) return Fail(kNoLongCaption, p);
      Fix(p, [&](CQuestion& x) { x.SetLocalisedLongCaption(Language(), found); });
    }
    if (!CheckLink(p)) return false;

    // Must run for each entry, not just for loops, because it also records the level state that
    // deeper entries read.
    const bool shown = visibility(q);
    if (q.EstBoucle()) {
      const int below = m_ordered.GetSubQuestionCount(p);
      if (below <= 0) return Fail(kLoopWithoutQuestion, p);
      // Scanning the loop's contents overwrites the flags of deeper levels. They are restored
      // afterwards because the outer loop visits the same entries again.
      std::vector<bool> saved = visible;
      bool question = false, visibleQuestion = false;
      for (int s = p + 1; s <= p + below && s < m_ordered.GetNbreQuestion(); ++s) {
        const CQuestion& sub = m_ordered.GetQuestion(s);
        const bool subShown = visibility(sub);
        // Chapters and inner loops do not count by themselves: a loop that holds nothing but an
        // empty chapter fails.
        if (sub.EstQuestion()) {
          question = true;
          visibleQuestion = visibleQuestion || subShown;
        }
      }
      visible = saved;
      if (!question) return Fail(kLoopWithoutQuestion, p);
      // A hidden loop is exempt, since everything under it is hidden too and the test could not
      // succeed.
      if (shown && !visibleQuestion) return Fail(kLoopWithoutVisibleQuestion, p);
    }
  }
  return true;
}

bool CCheck::WarnAboutShortcut(int p, const std::string& shortcut) {
  if (!m_options.verifyShortcut || !m_options.askIgnoreSimilar) return true;
  bool* ignore = m_options.ignoreSimilar;
  // Returns true to carry on. Yes silences later warnings through the caller's flag, No lets this
  // one pass but asks again next time, and Cancel alone sets the message. After a successful run
  // the text may therefore be filled while the message is still 0.
  const auto warn = [&](unsigned message, std::string text) {
    if (ignore && *ignore) return true;
    // The warning stays in the result: it is what a later question reports.
    m_result.text = text;
    m_result.question = MainIndex(p);
    m_result.response = -1;
    std::string question = platform::strings::LoadString(kIgnoreSimilar);
    if (auto at = question.find("%s"); at != std::string::npos) question.replace(at, 2, text);
    switch (m_options.askIgnoreSimilar(question)) {
      case CQuestionnaireCheckOptions::Answer::kCancel: m_result.message = message; return false;
      case CQuestionnaireCheckOptions::Answer::kYes:
        if (ignore) *ignore = true;
        return true;
      default: return true;
    }
  };
  if (!CNuvraLanguage::IsValidKeyword(shortcut) &&
      !warn(kForbiddenCharacters, platform::strings::LoadString(kForbiddenCharacters)))
    return false;
  if (CNuvraLanguage::IsRegisteredKeyword(shortcut)) {
    std::string text = platform::strings::LoadString(kScriptWord);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, shortcut);
    if (!warn(kScriptWord, text)) return false;
  }
  return true;
}

// Clears link settings that the kind of entry cannot use, then validates what remains: the source
// exists, has responses, comes earlier, and does not lead back here.
bool CCheck::CheckLink(int p) {
  CQuestion& q = *m_ordered.GetAdrQuestion(p);
  if (q.EstChapitre()) {
    Fix(p, [](CQuestion& x) {
      x.m_levelLink = false;
      x.m_linkSource = 0;
      x.m_linkType = 0;
    });
    return true;
  }
  if (q.EstQuestion()) {
    Fix(p, [](CQuestion& x) { x.m_levelLink = false; });
    // Only a question with responses (a closed one) can take them from a link.
    if (!q.EstAModalite()) {
      Fix(p, [](CQuestion& x) {
        x.m_linkSource = 0;
        x.m_linkType = 0;
      });
      return true;
    }
  }
  if (q.m_linkType == 0) {
    if (q.EstBoucle()) Fix(p, [](CQuestion& x) { x.m_levelLink = false; });
    return true;
  }
  int source = -1;
  // Links store a question id, while everything below works with positions in the ordered copy.
  if (!m_ordered.FindQuestionById(q.m_linkSource, source) || source < 0) return Fail(kLinkGone, p);
  const CQuestion& target = m_ordered.GetQuestion(source);
  if (!target.EstAModalite()) return Fail(kLinkNotClosed, p);
  if (!IsLinkTargetBefore(source, p, m_ordered)) return Fail(kLinkAfter, p);
  if (q.EstBoucle() && q.m_levelLink) {
    if (!target.EstBoucle()) return Fail(kLevelLinkNotLoop, p);
    // Lists the loops around an entry, innermost first, skipping chapters. A source directly in
    // loop 2 and a linked loop in a chapter of loop 2 both give {2} and match; a source outside
    // gives {} and is refused.
    const auto enclosingLoops = [this](int index) {
      std::vector<int> loops;
      for (int i = m_ordered.GetParentQuestion(index); i >= 0; i = m_ordered.GetParentQuestion(i))
        if (m_ordered.GetQuestion(i).EstBoucle()) loops.push_back(i);
      return loops;
    };
    if (enclosingLoops(source) != enclosingLoops(p)) return Fail(kLevelLinkOutside, p);
  }
  // A question linked to itself passes the position test, which accepts equal indexes, and is
  // caught here.
  if (!IsLinkChainOpen(q.GetCodeQuestion(), {}, m_ordered)) return Fail(kLinkCircular, p);
  return true;
}

bool CCheck::SecondPass() {
  for (int p = 0; p < m_ordered.GetNbreQuestion(); ++p) {
    CQuestion& q = *m_ordered.GetAdrQuestion(p);
    if (q.EstQuestion()) {
      const int type = q.GetTypeQuestion();
      if (type < 1 || type > 7 || type == nuv::kTypeNoData) return Fail(kNoQuestionType, p);
      if (type == nuv::kTypeDate) {
        // Kind 1 drops the fraction and kind 2 keeps only the fraction: 45000.75 becomes 45000 or
        // 0.75. A missing bound is returned untouched, as rounding could turn the marker into a
        // real value.
        const auto round = [&q](double v) {
          if (!IsSet(v)) return v;
          if (q.m_dateKind == 1) return std::floor(v);
          if (q.m_dateKind == 2) return v - std::floor(v);
          return v;
        };
        const double minimum = round(q.m_minimum), maximum = round(q.m_maximum);
        Fix(p, [&](CQuestion& x) {
          x.m_minimum = minimum;
          x.m_maximum = maximum;
        });
      }
      // Runs after the rounding, and equal bounds fail too: with kind 1, 45000.25 and 45000.75
      // both become 45000 and are refused.
      if ((type == nuv::kTypeDate || type == nuv::kTypeNumeric) && IsSet(q.m_minimum) && IsSet(q.m_maximum) &&
          !(q.m_minimum < q.m_maximum))
        return Fail(kBoundsCrossed, p);
    } else if (!q.EstChapitre()) {
      const int type = q.GetTypeQuestion();
      // Relies on the loop type constants being consecutive from kLoopTable to kLoopCounter.
      if (type < nuv::kLoopTable || type > nuv::kLoopCounter) return Fail(kNoLoopType, p);
      if (type == nuv::kLoopIteration) Fix(p, [](CQuestion& x) { x.m_allowDK = true; });
    }
    if (q.EstAModalite() && !CheckResponses(p)) return false;
    if (!CheckCounts(p)) return false;
  }
  return true;
}

// Works in three steps: fill in missing captions, check captions while collecting entry codes,
// then compare the codes. The last step needs its own loop because the form of comparison depends
// on all the codes.
bool CCheck::CheckResponses(int p) {
  CQuestion& q = *m_ordered.GetAdrQuestion(p);
  CQuestion* main = Main(p);
  const int count = q.GetNbreModalite();
  // A linked question takes its responses from its source when interviewed.
  // (the link check made sure its source has responses).
  if (count == 0 && q.m_linkType != 0) return true;
  if (count == 0) return Fail(kNoResponses, p);
  for (int j = 0; j < count; ++j) {
    CModalite& r = *q.GetAdrModalite(j);
    if (!r.GetLocalisedShortCaption(Language()).empty()) continue;
    std::string found;
    for (int l = 0; l < m_main.GetLanguageCount() && found.empty(); ++l)
      found = r.GetLocalisedShortCaption(m_main.GetLanguage(l).GetId());
    // A caption kept outside the questionnaire's languages (a response made
    // detached) is the one every view shows.
    if (found.empty()) found = r.GetShortCaption();
    // Left empty here; the next loop reports it with its response index.
    if (found.empty()) continue;
    r.SetLocalisedShortCaption(Language(), found);
    if (main && j < main->GetNbreModalite()) main->GetAdrModalite(j)->SetLocalisedShortCaption(Language(), found);
  }
  std::set<std::string> captions;
  std::vector<std::string> codes;
  bool explicitCode = false, allNumbers = true;
  std::size_t width = 0;
  for (int j = 0; j < count; ++j) {
    const CModalite& r = q.GetModalite(j);
    const std::string& caption = r.GetLocalisedShortCaption(Language());
    if (caption.empty()) return Fail(kNoResponseCaption, p, j);
    if (!m_options.duplicateResponses && !captions.insert(caption).second) return Fail(kResponseTwice, p, j);
    const std::string& code = r.GetEntryCode();
    codes.push_back(code);
    if (code.empty()) {
      // A response without a code is known by its rank, so the third one counts as "3".
      width = std::max(width, std::to_string(j + 1).size());
    } else {
      explicitCode = true;
      width = std::max(width, code.size());
      long value = 0;
      char* end = nullptr;
      value = std::strtol(code.c_str(), &end, 10);
      (void)value;
      // One code that is not entirely a number, such as "1a", switches the whole list to
      // comparison as text.
      if (!end || *end != '\0') allNumbers = false;
    }
    if (q.m_baseType != 0 && r.m_baseType != 0 && !r.IsExclusive()) return Fail(kNotExclusive, p, j);
  }
  // Ranks alone cannot collide.
  if (!explicitCode) return true;
  std::set<std::string> seen;
  for (int j = 0; j < count; ++j) {
    const std::string& code = codes[static_cast<std::size_t>(j)];
    std::string key;
    if (allNumbers) {
      // As numbers, "01" and "1" are the same code. An explicit "2" on the first response also
      // clashes with a second response that has none.
      key = std::to_string(code.empty() ? j + 1 : std::strtol(code.c_str(), nullptr, 10));
    } else if (code.empty()) {
      const std::string number = std::to_string(j + 1);
      key = std::string(width > number.size() ? width - number.size() : 0, '0') + number;
    } else {
      // Explicit codes are padded with spaces but ranks with zeros. For "2", none and "AB" the
      // width is 2 and the keys are " 2", "02" and "AB", so nothing clashes.
      key = std::string(width > code.size() ? width - code.size() : 0, ' ') + code;
    }
    if (!seen.insert(key).second) return Fail(kEntryCodeTwice, p, j);
  }
  return true;
}

bool CCheck::CheckCounts(int p) {
  CQuestion& q = *m_ordered.GetAdrQuestion(p);
  const auto codes = static_cast<std::int16_t>(q.GetNbreModalite());
  const auto setMaximum = [&](std::int16_t maximum) { Fix(p, [maximum](CQuestion& x) { x.m_maxResponses = maximum; }); };
  if (q.EstQuestion()) {
    if (q.GetTypeQuestion() != nuv::kTypeClosed) {
      Fix(p, [](CQuestion& x) { x.m_multiple = false; });
      // Only a maximum above 1 is lowered; smaller values stay as stored.
      if (q.m_maxResponses > 1) setMaximum(1);
    } else if (q.m_multiple) {
      if (q.m_maxResponses < 1) return Fail(kNoMaximum, p);
      if (q.m_minResponses > q.m_maxResponses) return Fail(kMinimumAboveMaximum, p);
      // A semi-open question may keep a maximum above its number of listed responses.
      if (!q.m_semiOpen && q.m_maxResponses > codes) setMaximum(codes);
    } else {
      setMaximum(1);
    }
  } else if (q.EstBoucle() && q.m_linkType == 0) {
    // A linked loop turns once per response chosen at its source: its own
    // count says nothing.
    switch (q.GetTypeQuestion()) {
      // A table loop takes its response count whatever was stored, a counter needs just a positive
      // maximum, and the others need one that is then capped: 10 with 4 responses becomes 4.
      case nuv::kLoopTable: setMaximum(codes); break;
      case nuv::kLoopCounter:
        if (q.m_maxResponses <= 0) return Fail(kNoMaximum, p);
        break;
      default:
        if (q.m_maxResponses <= 0) return Fail(kNoMaximum, p);
        if (q.m_maxResponses > codes) setMaximum(codes);
        break;
    }
  }
  return true;
}

}  // namespace

// An index of -1 on either side means there is nothing to compare and gives true.
bool IsLinkTargetBefore(int target, int question, const CQuestionnaire& q) {
  if (target == -1 || question == -1) return true;
  if (question < target) return false;
  const auto chain = [&q](int index) {
    std::vector<int> out;
    for (int i = index; i >= 0; i = q.GetParentQuestion(i)) out.push_back(i);
    return out;
  };
  const std::vector<int> targetChain = chain(target), questionChain = chain(question);
  // Each chain runs from the entry up to the top, so the first shared index is the nearest common
  // ancestor. With questions 1 and 2 in rotating chapter 0, the chains {1, 0} and {2, 0} meet at 0
  // and the link is refused. Rotation further up is ignored because it moves both together.
  for (int ancestor : targetChain)
    if (std::find(questionChain.begin(), questionChain.end(), ancestor) != questionChain.end()) {
      const CQuestion& shared = q.GetQuestion(ancestor);
      return !(shared.EstChapitre() && shared.m_rotationType != 0);
    }
  return true;
}

bool IsLinkChainOpen(std::int32_t id, std::vector<std::int32_t> met, const CQuestionnaire& q) {
  // Iterative: a long chain of links must not exhaust the stack.
  for (;;) {
    // For links 5 to 7 and 7 to 5, the list grows to {5, 7} and the return to 5 gives false.
    if (std::find(met.begin(), met.end(), id) != met.end()) return false;
    int index = -1;
    // A missing source ends the chain without a cycle; CheckLink reports a missing direct source
    // itself.
    if (!q.FindQuestionById(id, index) || index < 0) return true;
    const CQuestion& question = q.GetQuestion(index);
    if (question.m_linkType == 0) return true;
    met.push_back(id);
    id = question.m_linkSource;
  }
}

bool CheckQuestionnaire(CQuestionnaire& ordered, const std::vector<int>& map, CQuestionnaire& main,
                        const CQuestionnaireCheckOptions& options, CQuestionnaireCheckResult& result) {
  // Clears what an earlier run left, since a successful run does not write the message.
  result = {};
  return CCheck(ordered, map, main, options, result).Run();
}

}  // namespace duvodi
