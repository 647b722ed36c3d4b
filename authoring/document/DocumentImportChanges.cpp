/*
 * Imports changes from another questionnaire into the edited one as a single undoable step. The
 * plan is worked out first and shown to the caller's confirm function, and only then applied; what
 * the application saved of the former state is moved into one group of undo records.
 */
#include "authoring/document/DocumentMessages.h"
#include "authoring/document/ImportChanges.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/TreePosition.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {
namespace {

template <typename T>
std::unique_ptr<CScreenAction> Record(std::int16_t kind,
                                      std::vector<std::pair<int, std::unique_ptr<T>>>& states,
                                      std::int32_t detail) {
  // The two arrays run in parallel: the object at position i is the saved state of the item whose
  // index is at position i. The states are moved out, so the caller's list ends up empty.
  ObArray<CObjet> objects;
  CDWordArray indexes;
  for (auto& [index, state] : states) {
    objects.push_back(std::move(state));
    indexes.push_back(static_cast<std::uint32_t>(index));
  }
  states.clear();
  return std::make_unique<CScreenAction>(kind, std::move(objects), std::move(indexes), detail);
}

}  // namespace

bool CQuestionnaireDocument::ImportChanges(
    const CQuestionnaire& tree, int selected, const CQuestionnaire& source,
    const std::function<bool(const nuv::library::ImportPlan&)>& confirm,
    nuv::library::ImportApplied& applied, ObArray<CObjet> treePositions) {
  CQuestionnaire* edited = GetMainQuestionnaire();
  if (!edited) return false;
  nuv::library::ImportPlan plan;
  std::string error;
  if (!nuv::library::PlanImportChanges(tree, *edited, selected, source, plan, error)) {
    // An empty error means there is nothing to tell, and the import ends silently.
    if (!error.empty()) TellUserText(error, DocumentMessageKind::Note);
    return false;
  }
  // Up to here the questionnaire is untouched, so a refusal needs no undo.
  if (!confirm(plan)) return false;
  nuv::library::ApplyImportChanges(*edited, tree, selected, source, plan, applied);
  // One step: the tree takes the added questions away, the saved states
  // bring back the questions, routings and screens as they were.
  ObArray<CObjet> positions = std::move(treePositions);
  // The added questions come after the positions the caller gave; an added question 12 gives the
  // entry 12, -2, -1.
  for (const int index : applied.addedQuestions)
    positions.push_back(std::make_unique<CTreePosition>(index, -2, -1));
  ObArray<CObjet> group;
  group.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::move(positions)));
  group.push_back(Record(CScreenAction::kQuestions, applied.questions, 1));
  group.push_back(Record(CScreenAction::kRoutings, applied.routings, 0));
  group.push_back(Record(CScreenAction::kScreens, applied.screens, 0));
  AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(group)));
  return true;
}

}  // namespace duvodi
