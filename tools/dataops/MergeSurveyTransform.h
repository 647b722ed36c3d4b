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

  // ---- The tree rearranged from match files (survey files) ----------------
  // Each line "A<tab>B" of the text file moves B with its block to the end
  // of A's block, one level below A. A line that cannot be used is asked
  // about ("... Voulez-vous continuer?": Yes passes it, No stops with
  // nothing changed). True once the questionnaire is saved.
  bool ReorderQuestionsFromMatchFile(const CToolsData& source, const std::string& path);
  // The questionnaire XML file gives the order and levels; its entries the
  // survey lacks become chapters, the survey's questions it does not name
  // follow their predecessor.
  bool RebuildTreeFromMatchFile(const CToolsData& source, const std::string& path);
  // The pairs of a pair file's text (A, B shortcuts) checked against `q`;
  // false when a problem was answered No (`m_lastError` empty) or the text
  // is refused.
  bool ReadMatchPairs(const std::string& text, const CQuestionnaire& q,
                      std::vector<std::pair<std::string, std::string>>& pairs);
  // The match questionnaire of an XML file's bytes; false with "Fichier XML
  // invalide".
  static bool ReadMatchQuestionnaire(const std::string& bytes, CQuestionnaire& match);

  // The shortest text that reads back as `value`, with a point.
  static std::string NumberCaption(double value);
  // The shortcut before its last underscore (the whole without one).
  static std::string ShortcutBase(const std::string& shortcut);

 private:
  bool Refuse(const std::string& text, bool batch);
  bool SaveTree(const CToolsData& source, CQuestionnaire& changed);
  bool Ask(const std::string& text, bool batch);
  bool GroupByPattern(const CToolsData& source, const std::string& pattern, bool expression, bool multiple,
                      const std::function<bool(const std::vector<int>&, const std::string&)>& transform);
  std::function<bool(const std::string&)> m_confirm;
};

}  // namespace nuvratools
