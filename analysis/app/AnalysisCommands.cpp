#include "analysis/app/AnalysisCommands.h"

#include "analysis/study/QuestionAna.h"

namespace zizuzoz {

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

const SAnalysisCommand* FindAnalysisCommand(unsigned id) {
  for (const SAnalysisCommand& c : AnalysisCommands())
    if (c.id == id) return &c;
  return nullptr;
}

bool SelectionAllows(ESelectionRule rule, const CQuestionAna* q, const CQuestionAna* parent) {
  if (rule == ESelectionRule::kNone) return true;
  if (!q) return false;
  switch (rule) {
    case ESelectionRule::kClosed: return q->IsClosed();
    case ESelectionRule::kRegrouping: return parent && q->IsRecodageModalite();
    case ESelectionRule::kNumeric: return q->EstNumerique();
    case ESelectionRule::kNumericClosed: return q->EstNumerique() && q->IsClosed();
    case ESelectionRule::kClosedMultiple: return q->IsClosed() && q->m_multiple;
    case ESelectionRule::kOpen: return q->EstOuverte();
    default: return false;
  }
}

}  // namespace zizuzoz
