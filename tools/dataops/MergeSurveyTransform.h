// Series of questions made into one loop or one multiple question, and a
// numeric or open question made into a closed one; the grouping of series
// by shortcut pattern. Each change is whole: the questionnaire, every
// interview's moved answers and the deleted sources go in one change of
// the survey, and a failure, a stop or a kill leaves it as it was.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/dataops/MergeSurvey.h"

namespace nuvratools {

class CMergeSurveyTransform : public CMergeSurvey {
 public:
  // Asked (Yes/No) outside batch runs; unset, the answer is Yes.
  void SetConfirm(std::function<bool(const std::string&)> confirm) { m_confirm = std::move(confirm); }

  // The questions at `positions` (at least 2, plain, outside loops, of one
  // kind) as the items of a new table loop with one sub-question carrying
  // their answers, after the last of them; the sources are hidden from
  // analysis, or deleted. `itemCaptions` is ";"-separated. True once the
  // whole change is in the survey; false with GetLastError otherwise (an
  // empty error when fewer than 2 questions were given or the user
  // declined). Outside batch runs failures also go to the notice.
  bool TransformIntoLoop(const CToolsData& source, const std::vector<int>& positions, bool deleteSources,
                         const std::string& shortcut, const std::string& caption,
                         const std::string& itemCaptions, bool batch);
  // A yes/no series (the first response is "yes" with `yes`, else the
  // second), a free numeric series (a value other than 0) or a series of
  // closed questions of one list (the responses given) as one multiple
  // question.
  bool TransformIntoMultiple(const CToolsData& source, const std::vector<int>& positions, bool deleteSources,
                             const std::string& shortcut, const std::string& caption,
                             const std::string& itemCaptions, bool batch, bool yes);
  // Groups of questions whose shortcuts split alike (before the last
  // `pattern`, or the capture groups of the regular expression `pattern`
  // matched with a bounded number of steps), each transformed; false at the
  // first transformation that fails or for a pattern that cannot be used.
  bool TransformIntoLoopByPattern(const CToolsData& source, const std::string& pattern, bool deleteSources,
                                  bool batch, bool expression);
  bool TransformIntoMultipleByPattern(const CToolsData& source, const std::string& pattern, bool deleteSources,
                                      bool batch, bool yes, bool expression);
  // The free numeric or open question at `position` as a closed question of
  // its distinct values (numbers ascending, texts in character order),
  // right after it, every answer recoded.
  bool CreateClosedQuestion(const CToolsData& source, int position, bool deleteSource, const std::string& shortcut,
                            const std::string& caption, bool keepVisible, bool batch);

  // Every multiple question of a survey file limited to the answer slots
  // its interviews use (at least 1): the fields of the slots beyond, as the
  // store's planner names them, dropped and the maximum lowered, with the
  // questionnaire saved, in one transaction. `removed` counts the fields.
  bool ReduceMultiples(const CToolsData& source, int& removed);

  // The shortest text that reads back as `value`, with a point.
  static std::string NumberCaption(double value);
  // The shortcut before its last underscore (the whole without one).
  static std::string ShortcutBase(const std::string& shortcut);

 private:
  bool Refuse(const std::string& text, bool batch);
  bool Ask(const std::string& text, bool batch);
  bool GroupByPattern(const CToolsData& source, const std::string& pattern, bool expression, bool multiple,
                      const std::function<bool(const std::vector<int>&, const std::string&)>& transform);
  std::function<bool(const std::string&)> m_confirm;
};

}  // namespace nuvratools
