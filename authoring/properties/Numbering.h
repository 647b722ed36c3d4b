// The question numbering run: running numbers in front of the captions of
// the questions, chapters and loops, in every language, replacing a number
// left by an earlier run. The run collects one saved copy per changed node so
// that the caller records the whole run as one undo step.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CQuestion;
class CQuestionnaire;

namespace duvodi {

struct CNumberingOptions {
  std::string longCaption = "Q.NN ";
  std::string shortCaption = "Q.NN ";
  std::string loopItem = "NN ";
  bool hidden = false;
  bool indented = false;
  bool chapter = false;
  bool hierarchy = false;
  bool itemsAsQuestion = false;

  // The settings' text (a property list); missing keys keep the defaults.
  static CNumberingOptions FromSettings(std::string_view text);
  // Only what differs from the defaults.
  std::string ToSettings() const;
};

// "3" -> "4", "2.4" -> "2.5".
std::string IncrementCounter(std::string_view counter);
// Removes a number an earlier run (or the author) put in front of `text`.
std::string StripNumberPrefix(std::string_view text, std::string_view templ);
// The template with every "NN" replaced by the counter, in front of the stripped text.
std::string PrefixText(std::string_view text, std::string_view templ, std::string_view counter);

struct CNumberingChange {
  int question;                      // index in the main questionnaire
  std::unique_ptr<CQuestion> saved;  // the node before the run
};

// Walks `treeOrder` (the questionnaire in the order of its tree) and numbers
// the matching questions of `main`; `map[i]` is the main index of tree
// position i. Returns the changes in the order they were made.
std::vector<CNumberingChange> NumberQuestions(const CNumberingOptions& options, const CQuestionnaire& treeOrder,
                                              const std::vector<int>& map, CQuestionnaire& main);

}  // namespace duvodi
