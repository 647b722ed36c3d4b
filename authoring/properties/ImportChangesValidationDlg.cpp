/*
 * Turns lists of question and response ids into a read-only table and asks for a yes or no on the
 * whole. BuildChangeActions resolves ids to positions, deletions against the tree questionnaire
 * and additions against the source, and ColumnText later turns those positions back into text from
 * the same questionnaire. Routing changes skip that route: SetRoutingChanges stores them as ready
 * text, which has to happen before DoModal because OnInitDialog fills the list once. Both
 * questionnaires are held by reference, so they must outlive the dialog and keep their question
 * order while it is open.
 */
#include "authoring/properties/ImportChangesValidationDlg.h"

#include <wx/listctrl.h>

#include "authoring/document/ImportChanges.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned kIdsType = 63490, kIdsQuestion = 63561, kIdsResponse = 63471;
// Indexed by CChangeAction::kind, so the order must follow the kinds: 0 and 1 are deletions, 2 and
// 3 additions.
constexpr unsigned kIdsKinds[] = {64117, 64118, 64119, 64120};
constexpr unsigned kIdsRoutingKinds[] = {67100, 67101, 67102};  // to delete, to change, to add

CDialogTemplate ValidationTemplate() {
  using D = CImportChangesValidationDlg;
  return {D::IDD,
          "Validation des modifications",
          300,
          200,
          true,
          false,
          {{D::IDC_LIST, CtrlKind::ListView, "", 7, 7, 286, 166},
           {IDOK, CtrlKind::Button, "OK", 186, 179, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 243, 179, 50, 14}}};
}

// Linear search by code; the first match wins, and -1 makes the callers below leave the id out.
int QuestionIndex(const CQuestionnaire& q, std::int32_t id) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).GetCodeQuestion() == id) return i;
  return -1;
}

}  // namespace

CImportChangesValidationDlg::CImportChangesValidationDlg(
    const CQuestionnaire& tree, std::vector<std::int32_t> questionsToDelete,
    ResponseRefs responsesToDelete, const CQuestionnaire& source,
    std::vector<std::int32_t> questionsToAdd, ResponseRefs responsesToAdd, wxWindow* parent)
    : CDialog(ValidationTemplate(), parent),
      m_tree(tree),
      m_source(source),
      m_questionsToDelete(std::move(questionsToDelete)),
      m_questionsToAdd(std::move(questionsToAdd)),
      m_responsesToDelete(std::move(responsesToDelete)),
      m_responsesToAdd(std::move(responsesToAdd)) {}

// Example: with questionsToDelete {12, 99} and a tree that has code 12 at position 0 and no code
// 99, id 12 gives {0, 0, -1} and 99 gives no line. Positions are stored rather than ids, so a line
// is valid for the questionnaire it was built from.
std::vector<CImportChangesValidationDlg::CChangeAction>
CImportChangesValidationDlg::BuildChangeActions(const CQuestionnaire& tree,
                                                const std::vector<std::int32_t>& questionsToDelete,
                                                const ResponseRefs& responsesToDelete,
                                                const CQuestionnaire& source,
                                                const std::vector<std::int32_t>& questionsToAdd,
                                                const ResponseRefs& responsesToAdd) {
  std::vector<CChangeAction> actions;
  auto questions = [&](const CQuestionnaire& q, const std::vector<std::int32_t>& ids,
                       std::int16_t kind) {
    for (std::int32_t id : ids)
      if (const int index = QuestionIndex(q, id); index >= 0) actions.push_back({kind, index, -1});
  };
  auto responses = [&](const CQuestionnaire& q, const ResponseRefs& refs, std::int16_t kind) {
    for (const auto& [questionId, responseId] : refs) {
      const int index = QuestionIndex(q, questionId);
      int response = -1;
      // index is tested first because GetQuestion needs a real position; FindModaliteById then
      // fills response with the position of the response it finds.
      if (index >= 0 && q.GetQuestion(index).FindModaliteById(responseId, response))
        actions.push_back({kind, index, response});
    }
  };
  questions(tree, questionsToDelete, 0);
  responses(tree, responsesToDelete, 1);
  questions(source, questionsToAdd, 2);
  responses(source, responsesToAdd, 3);
  return actions;
}

std::string CImportChangesValidationDlg::ColumnText(const CChangeAction& action, int column) const {
  // Kinds 0 and 1 index the tree, the others the source; mixing them up would show the text of an
  // unrelated question.
  const CQuestionnaire& q = action.kind < 2 ? m_tree : m_source;
  if (column == 0) return platform::strings::LoadString(kIdsKinds[action.kind & 3]);
  if (action.question < 0 || action.question >= q.GetNbreQuestion()) return {};
  const CQuestion& question = q.GetQuestion(action.question);
  if (column == 1) return question.GetShortcut();
  // Question lines carry response -1 and so get an empty third column here.
  if (action.response < 0 || action.response >= question.GetNbreModalite()) return {};
  return question.GetModalite(action.response).GetShortCaption();
}

bool CImportChangesValidationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Built before the list is looked up, so Actions() is filled even when the control is missing.
  m_actions = BuildChangeActions(m_tree, m_questionsToDelete, m_responsesToDelete, m_source,
                                 m_questionsToAdd, m_responsesToAdd);
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list) return true;
  for (unsigned id : {kIdsType, kIdsQuestion, kIdsResponse})
    list->AppendColumn(wxString::FromUTF8(platform::strings::LoadString(id)), wxLIST_FORMAT_LEFT,
                       140);
  for (std::size_t i = 0; i < m_actions.size(); ++i) {
    const long row =
        list->InsertItem(static_cast<long>(i), wxString::FromUTF8(ColumnText(m_actions[i], 0)));
    list->SetItem(row, 1, wxString::FromUTF8(ColumnText(m_actions[i], 1)));
    list->SetItem(row, 2, wxString::FromUTF8(ColumnText(m_actions[i], 2)));
    list->SetItemData(row, static_cast<long>(i));
  }
  for (const std::vector<std::string>& line : m_routingLines) {
    const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(line[0]));
    list->SetItem(row, 1, wxString::FromUTF8(line[1]));
    list->SetItem(row, 2, wxString::FromUTF8(line[2]));
    // Rows with -1 have no entry in m_actions; the rows above carry their index into it.
    list->SetItemData(row, -1);
  }
  return true;
}

void CImportChangesValidationDlg::SetRoutingChanges(const std::vector<nuv::library::ImportRoutingChange>& changes) {
  m_routingLines.clear();
  // A kind outside 0 to 2 is dropped, since it would index past kIdsRoutingKinds. Each stored line
  // has exactly three texts, which OnInitDialog relies on when it reads line[0] to line[2].
  for (const nuv::library::ImportRoutingChange& change : changes)
    if (change.kind >= 0 && change.kind < 3)
      m_routingLines.push_back({platform::strings::LoadString(kIdsRoutingKinds[change.kind]), change.start, change.action});
}

bool CImportChangesValidationDlg::Confirm(const CQuestionnaire& tree,
                                          const nuv::library::ImportPlan& plan,
                                          const CQuestionnaire& source, wxWindow* parent) {
  CImportChangesValidationDlg dialog(tree, plan.questionsToDelete, plan.responsesToDelete, source,
                                     plan.questionsToAdd, plan.responsesToAdd, parent);
  dialog.SetRoutingChanges(plan.routingChanges);
  return dialog.DoModal() == IDOK;
}

}  // namespace duvodi
