/*
 * Puts numbers such as "3" or "2.1" in front of the captions of questions, chapters and loop
 * items. NumberQuestions starts a run that walks the tree order recursively and passes one counter
 * string along by reference, while the texts are changed in the main questionnaire. Each question
 * is cloned before its change, and the clones of those really changed are returned. An old number
 * is stripped before the new one is added, so renumbering replaces it. The options travel as a
 * property list.
 */
#include "authoring/properties/Numbering.h"

#include <algorithm>
#include <charconv>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "platform/encoding/TextEncoding.h"

namespace duvodi {

namespace {

// ToSettings leaves out texts equal to these and FromSettings puts them back, so changing a
// default also changes the meaning of settings already stored without that key.
const CNumberingOptions kDefaults;

// Text without leading digits, or a number too large for a long, gives 0; "12a" gives 12.
long ToLong(std::string_view text) {
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lies above the last Unicode code point, so it cannot be mistaken for a real character.
constexpr char32_t kNoChar = 0xFFFFFFFF;

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    out.push_back(platform::encoding::NextCodePoint(text, pos, c) ? c : kNoChar);
  }
  return out;
}

// kNoChar is refused explicitly because a malformed template may itself contain it.
bool Contains(const std::vector<char32_t>& chars, char32_t c) {
  return c != kNoChar && std::find(chars.begin(), chars.end(), c) != chars.end();
}

// One numbering pass. Structure and flags are read from m_tree, texts are changed in m_main, and
// m_map leads from a position in the first to an index in the second: with {4, 0, 2}, position 1
// is main question 0. An empty map means both have the same order. The four references must
// outlive the run.
class CNumberingRun {
 public:
  CNumberingRun(const CNumberingOptions& options, const CQuestionnaire& tree, const std::vector<int>& map,
                CQuestionnaire& main)
      : m_options(options), m_tree(tree), m_map(map), m_main(main) {}

  void Walk(int a, int b, std::string& counter);
  std::vector<CNumberingChange> m_changes;

 private:
  // An invisible node counts as hidden unless the option includes such nodes. Walk then skips
  // everything below it as well.
  bool IsHidden(const CQuestion& node) const { return !node.m_visible && !m_options.hidden; }
  CQuestion* MainQuestion(int position) {
    const int index = m_map.empty() ? position : m_map[static_cast<std::size_t>(position)];
    return m_main.GetAdrQuestion(index);
  }
  int MainIndex(int position) const {
    return m_map.empty() ? position : m_map[static_cast<std::size_t>(position)];
  }
  void NumberCaptions(int position, const std::string& counter);
  void NumberItems(int position, std::string& counter);
  bool HasOneVisibleQuestionBelow(int position, int count) const;

  const CNumberingOptions& m_options;
  const CQuestionnaire& m_tree;
  const std::vector<int>& m_map;
  CQuestionnaire& m_main;
};

void CNumberingRun::NumberCaptions(int position, const std::string& counter) {
  CQuestion* question = MainQuestion(position);
  if (!question) return;
  // The copy has to be taken before the first text is set. It is kept only if some language
  // changed, as one entry for the whole question.
  std::unique_ptr<CQuestion> saved = question->Clone();
  CDWordArray languages;
  std::vector<std::string> longCaptions, shortCaptions;
  question->GetAllLocalisedTexts(languages, longCaptions, shortCaptions);
  bool changed = false;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    // An empty caption stays empty instead of turning into a bare number.
    if (!longCaptions[i].empty()) {
      const std::string text = PrefixText(longCaptions[i], m_options.longCaption, counter);
      if (text != longCaptions[i]) {
        question->SetLocalisedLongCaption(languages[i], text);
        changed = true;
      }
    }
    if (!shortCaptions[i].empty()) {
      const std::string text = PrefixText(shortCaptions[i], m_options.shortCaption, counter);
      if (text != shortCaptions[i]) {
        question->SetLocalisedShortCaption(languages[i], text);
        changed = true;
      }
    }
  }
  if (changed) m_changes.push_back({MainIndex(position), std::move(saved)});
}

void CNumberingRun::NumberItems(int position, std::string& counter) {
  CQuestion* loop = MainQuestion(position);
  if (!loop) return;
  std::unique_ptr<CQuestion> saved = loop->Clone();
  bool changed = false;
  for (int i = 0; i < loop->GetNbreModalite(); ++i) {
    // Each item uses up a number, even if its texts are empty or already right. From "4", three
    // items get "5", "6" and "7", and the next question continues with "8".
    counter = IncrementCounter(counter);
    CModalite* item = loop->GetAdrModalite(i);
    CDWordArray languages;
    std::vector<std::string> texts;
    item->GetAllLocalisedTexts(languages, texts);
    for (std::size_t l = 0; l < languages.size() && l < texts.size(); ++l) {
      if (texts[l].empty()) continue;
      const std::string text = PrefixText(texts[l], m_options.loopItem, counter);
      if (text == texts[l]) continue;
      item->SetLocalisedShortCaption(languages[l], text);
      changed = true;
    }
  }
  if (changed) m_changes.push_back({MainIndex(position), std::move(saved)});
}

// Counts visible questions at any depth below the position. The option for hidden nodes plays no
// part, and loops or chapters are not counted themselves.
bool CNumberingRun::HasOneVisibleQuestionBelow(int position, int count) const {
  int found = 0;
  for (int i = position + 1; i <= position + count && i < m_tree.GetNbreQuestion(); ++i) {
    const CQuestion& node = m_tree.GetQuestion(i);
    if (node.GetTypeElement() == nuv::kElementQuestion && node.m_visible) ++found;
  }
  return found == 1;
}

// Handles positions a to b inclusive; a range with b below a does nothing, which covers nodes
// without children. The counter is left at the last number given, so the caller carries on from
// there.
void CNumberingRun::Walk(int a, int b, std::string& counter) {
  int position = a;
  while (position <= b && position < m_tree.GetNbreQuestion()) {
    const CQuestion& node = m_tree.GetQuestion(position);
    const int below = m_tree.GetSubQuestionCount(position);
    const int after = position + below + 1;
    switch (node.GetTypeElement()) {
      case nuv::kElementQuestion:
        if (IsHidden(node)) {
          position = after;
          break;
        }
        // The counter moves on even if the captions turn out unchanged. Without the indented
        // option, the nodes below the question are jumped over and keep their texts.
        counter = IncrementCounter(counter);
        NumberCaptions(position, counter);
        // Indented questions are numbered as if they stood at the same level.
        position = m_options.indented ? position + 1 : after;
        break;
      case nuv::kElementLoop:
        if (IsHidden(node)) {
          position = after;
          break;
        }
        // Loops of types 2 to 4 take a number themselves only when displayed, and their contents
        // go on with the same counter. For type 1 either the items or the contents are numbered,
        // never the loop's own caption. Any other type is passed over with all it contains.
        if (node.GetTypeQuestion() >= 2 && node.GetTypeQuestion() <= 4) {
          if (node.m_display) {
            counter = IncrementCounter(counter);
            NumberCaptions(position, counter);
          }
          Walk(position + 1, position + below, counter);
        } else if (node.GetTypeQuestion() == 1) {
          if (m_options.itemsAsQuestion && HasOneVisibleQuestionBelow(position, below))
            NumberItems(position, counter);
          else
            Walk(position + 1, position + below, counter);
        }
        position = after;
        break;
      case nuv::kElementChapter: {
        if (IsHidden(node)) {
          position = after;
          break;
        }
        bool numbered = false;
        if (m_options.chapter && node.m_display) {
          counter = IncrementCounter(counter);
          NumberCaptions(position, counter);
          numbered = true;
        }
        if (m_options.hierarchy && below > 0) {
          // The children need a number of their own to build on even when the chapter shows none;
          // a chapter already numbered must not count twice.
          if (!numbered) counter = IncrementCounter(counter);
          // Starting at ".0" makes the first child ".1". With the counter at "2" the children
          // become "2.1" and "2.2"; the outer counter stays at "2", so the next node at this level
          // gets "3".
          std::string sub = counter + ".0";
          Walk(position + 1, position + below, sub);
        } else {
          Walk(position + 1, position + below, counter);
        }
        position = after;
        break;
      }
      // Only the node itself is passed, so whatever lies below it is visited at the same level.
      default: ++position; break;
    }
  }
}

}  // namespace

CNumberingOptions CNumberingOptions::FromSettings(std::string_view text) {
  const CPropertyList list{text};
  CNumberingOptions o;
  o.longCaption = list.GetPropertyString("LongCaption", kDefaults.longCaption);
  o.shortCaption = list.GetPropertyString("ShortCaption", kDefaults.shortCaption);
  o.loopItem = list.GetPropertyString("LoopItem", kDefaults.loopItem);
  o.hidden = list.GetPropertyBool("Hidden", false);
  o.indented = list.GetPropertyBool("Indented", false);
  o.chapter = list.GetPropertyBool("Chapter", false);
  o.hierarchy = list.GetPropertyBool("Hierarchy", false);
  o.itemsAsQuestion = list.GetPropertyBool("ItemsAsQuestion", false);
  return o;
}

// Only differences from the defaults are written. A flag that is off is left out because
// FromSettings reads a missing one as false.
std::string CNumberingOptions::ToSettings() const {
  CPropertyList list;
  if (longCaption != kDefaults.longCaption) list.SetProperty("LongCaption", longCaption);
  if (shortCaption != kDefaults.shortCaption) list.SetProperty("ShortCaption", shortCaption);
  if (loopItem != kDefaults.loopItem) list.SetProperty("LoopItem", loopItem);
  if (hidden) list.SetProperty("Hidden", true);
  if (indented) list.SetProperty("Indented", true);
  if (chapter) list.SetProperty("Chapter", true);
  if (hierarchy) list.SetProperty("Hierarchy", true);
  if (itemsAsQuestion) list.SetProperty("ItemsAsQuestion", true);
  return list.GetString();
}

// Only the part after the last dot grows, as a number: "2.9" becomes "2.10" and "7" becomes "8".
std::string IncrementCounter(std::string_view counter) {
  const std::size_t dot = counter.rfind('.');
  if (dot == std::string_view::npos) return std::to_string(ToLong(counter) + 1);
  return std::string(counter.substr(0, dot)) + "." + std::to_string(ToLong(counter.substr(dot + 1)) + 1);
}

// Walks over the characters that can belong to an old number and cuts after the last one accepted.
// With the template "NN. ", the text "12. Age" passes "1", "2", the dot and the space, stops at
// "A" and gives "Age". Dots are accepted throughout because counters such as "2.1" contain them.
std::string StripNumberPrefix(std::string_view text, std::string_view templ) {
  const std::size_t nn = templ.find("NN");
  const std::string_view suffix = nn == std::string_view::npos ? std::string_view() : templ.substr(nn + 2);
  // Characters, not bytes: a template such as "NN° " must never cut a
  // multi-byte character of the caption in two.
  const std::vector<char32_t> templChars = CodePoints(templ), suffixChars = CodePoints(suffix);
  // Bounds how much can be cut: with "NN. " at most six characters are removed.
  const std::size_t limit = templChars.size() + 2;
  bool digits = false, suffixMet = false;
  std::size_t pos = 0, cut = 0;
  for (std::size_t count = 0; pos < text.size() && count < limit; ++count) {
    std::size_t next = pos;
    char32_t c = 0;
    // A malformed byte matches nothing of a template.
    if (!platform::encoding::NextCodePoint(text, next, c)) c = kNoChar;
    // The range test has to come before the cast: narrowed to a byte, U+0130 would turn into the
    // digit "0".
    if (c < 0x80 && IsDigit(static_cast<char>(c))) {
      // Once the template's ending has been met, a further digit belongs to the caption: with "NN.
      // ", "3. 2 enfants" keeps "2 enfants".
      if (suffixMet) break;
      digits = true;
    } else if (c == U'.') {
    } else if (!digits) {
      // Before the first digit only characters of the template may appear, such as the Q of "QNN".
      // Anything else means there is no number, and the text is returned whole.
      if (!Contains(templChars, c)) return std::string(text);
    } else {
      if (nn == std::string_view::npos || suffixChars.empty() || !Contains(suffixChars, c)) break;
      suffixMet = true;
    }
    pos = next;
    cut = pos;
  }
  // Characters of the template without a digit are no number, so nothing is cut.
  if (!digits) return std::string(text);
  return std::string(text.substr(cut));
}

// Every "NN" of the template becomes the counter. With "NN. " and counter "2.1", "1. Age" turns
// into "2.1. Age".
std::string PrefixText(std::string_view text, std::string_view templ, std::string_view counter) {
  std::string prefix;
  for (std::size_t i = 0; i < templ.size();) {
    if (templ.compare(i, 2, "NN") == 0) {
      prefix += counter;
      i += 2;
    } else {
      prefix += templ[i++];
    }
  }
  return prefix + StripNumberPrefix(text, templ);
}

// A map that is not empty needs an entry for each position of treeOrder, since it is indexed
// without a check. The changes come back in walking order, each with its index in main and the
// question as it was before.
std::vector<CNumberingChange> NumberQuestions(const CNumberingOptions& options, const CQuestionnaire& treeOrder,
                                              const std::vector<int>& map, CQuestionnaire& main) {
  CNumberingRun run(options, treeOrder, map, main);
  // The counter is raised before it is used, so the first number given is 1.
  std::string counter = "0";
  run.Walk(0, treeOrder.GetNbreQuestion() - 1, counter);
  // A member of a local object is not moved on its own by return; without the move the vector
  // would be copied.
  return std::move(run.m_changes);
}

}  // namespace duvodi
