/*
 * Describes the menu commands as two constant tables, one for analyses and one for study
 * operations, and answers questions about a command from its id. A caller looks the id up in one
 * table, then passes the selection rule from the row it found to SelectionAllows, along with the
 * selected question and its parent. The two tables share no id, so a lookup that fails in one can
 * be tried in the other. Nothing here opens a window or changes the study; the code only reads the
 * tables and the questions' own predicates.
 */
#include "analysis/app/AnalysisCommands.h"

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"

namespace zizuzoz {

// The table is built on the first call and lives until the program ends, so references and
// pointers to its rows stay valid. Values are matched to members by position, so reordering the
// members of SAnalysisCommand would silently change the meaning of rows. Two ids may share a
// dialog number: 32789 and 32917 both carry 167 and differ only in the sixth value, 2 against 16.
const std::vector<SAnalysisCommand>& AnalysisCommands() {
  using R = ESelectionRule;
  using M = ERemember;
  static const std::vector<SAnalysisCommand> commands = {
      {32771, R::kClosed, true, 143, -1, 0, true, false, M::kCount},
      {32804, R::kRegrouping, true, 190, -1, 0, true, false, M::kCount},
      {32793, R::kNumeric, true, 179, -1, 0, false, false, M::kStatistics},
      {32892, R::kNumericClosed, true, 275, -1, 0, false, false, M::kNothing},
      {32846, R::kClosedMultiple, false, 215, -1, 0, true, false, M::kNothing},
      {32795, R::kNone, false, 181, -1, 0, false, false, M::kCount},
      {32796, R::kNone, false, 183, -1, 0, false, false, M::kStatistics},
      {32844, R::kNone, false, 214, -1, 0, false, false, M::kCount},
      {32789, R::kClosed, true, 167, 0, 2, true, true, M::kCross},
      {32859, R::kRegrouping, false, 228, 0, 0, true, true, M::kCross},
      {32797, R::kClosed, false, 186, 2, 0, true, true, M::kCrossStatistics},
      {32917, R::kClosed, true, 167, 0, 16, true, true, M::kCross},
      {32798, R::kNone, false, 187, -1, 0, false, false, M::kCross},
      {32874, R::kNone, false, 241, -1, 0, false, false, M::kCrossStatistics},
      {32890, R::kNone, false, 260, -1, 0, false, false, M::kNothing},
      {32918, R::kNone, false, 287, -1, 0, false, false, M::kNothing},
  };
  return commands;
}

const std::vector<SStudyCommand>& StudyCommands() {
  using R = ESelectionRule;
  using A = EStudyAction;
  // The dialog numbers of the recode and computed variable rows (188, 209, 212, 259, 274, 282 and
  // 203) are repeated in ModifyDialogOf. Change both together, or creating and modifying an entry
  // would use different dialogs.
  static const std::vector<SStudyCommand> commands = {
      {32884, R::kClosed, A::kColumnWindow, 166, 0, false},
      {32893, R::kNone, A::kWindow, 0, -1, false},
      {32863, R::kNone, A::kWindow, 0, -1, true},
      {32864, R::kNone, A::kWindow, 0, -1, false},
      {32847, R::kNone, A::kWindow, 0, -1, false},
      {32861, R::kNone, A::kWindow, 0, -1, true},
      {32848, R::kNone, A::kWindow, 0, -1, false},
      {32862, R::kNone, A::kWindow, 0, -1, true},
      {32886, R::kNone, A::kWindow, 0, -1, false},
      {32856, R::kOpen, A::kWindow, 0, -1, false},
      {32857, R::kOpen, A::kColumnWindow, 166, 3, false},
      {32814, R::kOpen, A::kWindow, 0, -1, false},
      {32816, R::kOpen, A::kWindow, 0, -1, false},
      {32818, R::kOpen, A::kWindow, 0, -1, false},
      {32880, R::kOpen, A::kWindow, 0, -1, false},
      {32820, R::kOpen, A::kWindow, 0, -1, false},
      {32826, R::kOpen, A::kWindow, 0, -1, false},
      {32881, R::kOpen, A::kWindow, 0, -1, false},
      {32858, R::kNone, A::kDialog, 222, -1, false},
      {32802, R::kClosed, A::kQuestionDialog, 188, -1, false},
      {32836, R::kFreeNumericOrDate, A::kQuestionDialog, 209, -1, false},
      {32837, R::kFreeNumeric, A::kQuestionDialog, 212, -1, false},
      {32888, R::kOtherLevelClosed, A::kQuestionDialog, 259, -1, false},
      {32889, R::kOtherLevelNumeric, A::kQuestionDialog, 274, -1, false},
      {32911, R::kOtherLevelOpen, A::kQuestionDialog, 282, -1, false},
      {32822, R::kNone, A::kQuestionDialog, 203, -1, false},
      {32803, R::kModifiable, A::kModify, 0, -1, false},
      {32912, R::kClosed, A::kWindow, 0, -1, false},
      {32903, R::kNone, A::kRecalculate, 0, -1, false},
      {32887, R::kNone, A::kLevel, 258, -1, false},
      {32791, R::kNone, A::kSubPopulation, 171, -1, false},
      {32792, R::kNone, A::kWeighting, 176, -1, false},
      {32913, R::kNone, A::kDialog, 280, -1, false},
      {32920, R::kNone, A::kInterviewNames, 166, 6, false},
      {32921, R::kNone, A::kGeneralOptions, 291, -1, false},
  };
  return commands;
}

// Returns a pointer into the static table, which the caller must not delete, or null for an id
// without a row, such as 32811.
const SStudyCommand* FindStudyCommand(unsigned id) {
  for (const SStudyCommand& c : StudyCommands())
    if (c.id == id) return &c;
  return nullptr;
}

// This list is kept by hand, apart from the tables: a new command that writes must be added here,
// because an unlisted id counts as not writing.
bool WritesToSurvey(unsigned id) {
  switch (id) {
    case 32802: case 32836: case 32837: case 32888: case 32889: case 32911:  // the recodes
    case 32822: case 32803: case 32811: case 32903:  // created variables, Modify, Delete, Recalculate
    case 32791: case 32792: case 32912: return true;  // sub-populations (one a response too), weightings
    default: return false;
  }
}

// Gives 0 when there is no dialog for the entry. A calculated definition is tested first, so an
// entry that also had a recode would still give 203.
int ModifyDialogOf(const CQuestionAna& entry) {
  if (entry.GetQuestionCalculee()) return 203;
  if (!entry.GetRecodage()) return 0;
  if (entry.IsRecodageModalite()) return 188;
  if (entry.IsRecodageLevelModalite()) return 259;
  if (entry.IsRecodageIntervalle()) return 209;
  if (entry.IsRecodageDiscrete()) return 212;
  if (entry.IsRecodageLevelNumerique()) return 274;
  if (entry.IsRecodageLevelOpen()) return 282;
  return 0;
}

const SAnalysisCommand* FindAnalysisCommand(unsigned id) {
  for (const SAnalysisCommand& c : AnalysisCommands())
    if (c.id == id) return &c;
  return nullptr;
}

namespace {
// A question without a study counts as not being on another level; the first test also guards the
// call on the study.
bool OtherLevel(const CQuestionAna& q) { return q.GetEtude() && q.GetEtude()->GetQuestionLevelIndex(q) != 0; }
}  // namespace

bool SelectionAllows(ESelectionRule rule, const CQuestionAna* q, const CQuestionAna* parent) {
  // Must come before the null test: commands with this rule are allowed even when no question is
  // selected.
  if (rule == ESelectionRule::kNone) return true;
  if (!q) return false;
  switch (rule) {
    case ESelectionRule::kClosed: return q->IsClosed();
    // The parent must be given here and for kModifiable; an entry passed without one is refused
    // whatever its recode.
    case ESelectionRule::kRegrouping: return parent && q->IsRecodageModalite();
    case ESelectionRule::kNumeric: return q->EstNumerique();
    case ESelectionRule::kNumericClosed: return q->EstNumerique() && q->IsClosed();
    case ESelectionRule::kClosedMultiple: return q->IsClosed() && q->m_multiple;
    case ESelectionRule::kOpen: return q->EstOuverte();
    case ESelectionRule::kFreeNumericOrDate: return q->EstNumeriqueLibre() || q->EstDate();
    case ESelectionRule::kFreeNumeric: return q->EstNumeriqueLibre();
    case ESelectionRule::kOtherLevelClosed: return OtherLevel(*q) && q->IsClosed();
    case ESelectionRule::kOtherLevelNumeric: return OtherLevel(*q) && q->EstNumerique();
    case ESelectionRule::kOtherLevelOpen: return OtherLevel(*q) && q->EstOuverte();
    case ESelectionRule::kModifiable:
      return parent && (q->GetQuestionCalculee() || q->GetRecodage());
    default: return false;
  }
}

}  // namespace zizuzoz
