// Copies of tree branches of questions from one questionnaire into another,
// with their media resources, routings and screens, and the merge that
// appends a whole questionnaire (paste, the question library). Headless:
// a branch comes as plain data (UtilArbreModel.h), the tree collects it.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "authoring/document/MergeQuestionnaire.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Objet.h"

class CQuestion;
class CQuestionnaire;

namespace duvodi {

// Source resource index to target resource index, filled on first use.
using CResourceMap = std::map<int, int>;

// The target index of source resource `sourceIndex`: a copy is appended to the
// target the first time. -1 (no resource) and bad indexes give -1.
int CopyResourceOnce(int sourceIndex, CQuestionnaire& target, const CQuestionnaire& source,
                     CResourceMap& map);
// Every response picture of `question` (a target question) through CopyResourceOnce.
void RemapResponseResources(CQuestion& question, CQuestionnaire& target,
                            const CQuestionnaire& source, CResourceMap& map);

// Copies the questions of `branch` into the target in pre-order, the first
// item at `level` and each depth one more, with their modified flags set.
// `resources` null: media indexes are kept (the same resources). Questions
// whose id the target holds are skipped when `skipExisting`. An item without
// a question (key < 0) passes its level to its children when `passLevel`,
// else counts as a depth. `sourceIndexes` (optional) gets each copied
// question's source index.
void CopyBranchQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                         const CTreeBranch& branch, int level, CResourceMap* resources,
                         std::vector<int>* sourceIndexes, bool skipExisting, bool passLevel);

// The clipboard's copy of the selected branches: questions at levels from 1
// (each once), their responses' media, then after asking (63684, 63685) the
// routings that start at them and the screens meant for them; without `ask`
// both come unasked.
void CopyQuestionsWithRoutingsAndScreens(CQuestionnaire& target, CQuestionnaire& source,
                                         const std::vector<CTreeBranch>& branches, bool ask = true);

// What AppendQuestionnaire added: the first new index of each part.
struct CAppendResult {
  int firstQuestion = 0, questions = 0;
  int firstRouting = 0, routings = 0;
  int firstScreen = 0, screens = 0;
  int firstResource = 0, resources = 0;
  // The copied routings whose target was not copied and is now the end.
  std::vector<CMergeQuestionnaire::SEndedRouting> ended;
  // The copied routings whose scripts still name questions that were not copied.
  std::vector<CMergeQuestionnaire::SLeftReferences> left;
};

// Appends `source` to `target` through CMergeQuestionnaire (the one merge);
// missing screen groups are made only when the target has no live group.
// `existingIds`: ids of questions not in the source that stand for target
// questions (source id to target id), for the references to them.
CAppendResult AppendQuestionnaire(
    CQuestionnaire& target, const CQuestionnaire& source,
    const std::map<std::int32_t, std::int32_t>* existingIds = nullptr);

// The message naming each routing that a copy sent to "{Fin}": its start
// question in `target`, its action and the target it had, named by the
// shortcut the copy carried, else by `before` (the questionnaire the copy
// was taken from, when the caller holds it) or by its id. Then the routings
// whose scripts still name questions left out of the copy, with those names.
// Empty for none.
std::string EndedRoutingsText(const CQuestionnaire& target,
                              const std::vector<CMergeQuestionnaire::SEndedRouting>& ended,
                              const CQuestionnaire* before,
                              const std::vector<CMergeQuestionnaire::SLeftReferences>& left = {});

class CQuestionnaireUtility : public CObjet {
 public:
  static void CopyBranches(const CQuestionnaire& source, CQuestionnaire& target,
                           const std::vector<CTreeBranch>& items, bool copyScreens,
                           bool copyRoutings, bool ask);
  static void CopyBranch(const CQuestionnaire& source, CQuestionnaire& target,
                         const CTreeBranch& item, int level, bool copyScreens, bool copyRoutings,
                         bool ask);
  // `table`: one entry per source resource, -1 not copied yet.
  static int MapResource(int sourceIndex, CQuestionnaire& target, const CQuestionnaire& source,
                         std::vector<std::int32_t>& table);
  // Appends the source to the target; with `save` writes the target as an
  // exchange file at `path`. False only when that save fails.
  static bool MergeAndSave(const CQuestionnaire& source, CQuestionnaire& target,
                           const std::string& path, bool save);
  static void CopyTreeBranch(CQuestionnaire& target, const CQuestionnaire& source,
                             const CTreeBranch& item, int level);
  static void CopyTreeBranchMapped(CQuestionnaire& target, const CQuestionnaire& source,
                                   const CTreeBranch& item, int level,
                                   std::vector<int>& sourceIndexes);
  // True when a screen of `b` is meant for a question of `a`.
  static bool ScreensConcernQuestions(const CQuestionnaire& a, const CQuestionnaire& b);
};

}  // namespace duvodi
