/*
 * Lists the questions of a source with a box each and turns the ticks back into a set of question
 * IDs. SetSource has to run before the dialog opens, because OnInitDialog reads the source from
 * the stored path, type and language. Filling the list also fills m_rowIDs, through which OnOK
 * gets from a row number back to an ID.
 */
#include "campaign/dialogs/QuestionsDlg.h"

#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate QuestionsTemplate() {
  using ui::CtrlKind;
  using D = CQuestionsDlg;
  return {D::IDD,
          "Questions",
          276,
          200,
          false,
          false,
          {{D::IDC_QUESTIONS, CtrlKind::Custom, "", 7, 7, 262, 162},
           {IDOK, CtrlKind::Button, "OK", 165, 179, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 219, 179, 50, 14}}};
}

}  // namespace

CQuestionsDlg::CQuestionsDlg(wxWindow* parent) : CDialog(QuestionsTemplate(), parent) {}

void CQuestionsDlg::SetSource(const std::string& path, std::int32_t sourceType,
                              const std::set<std::int32_t>& selected, std::uint16_t language) {
  m_path = path;
  m_sourceType = sourceType;
  m_selected = selected;
  m_language = language;
}

wxWindow* CQuestionsDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_QUESTIONS) {
    auto* list = new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition,
                                        wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    // Only a click on its box ticks a question.
    list->AllowSpaceToggle(false);
    return list;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CQuestionsDlg::OnInitDialog() {
  m_list = Item<ui::CCheckListCtrl>(IDC_QUESTIONS);
  CDialog::OnInitDialog();
  m_list->AppendColumn("", wxLIST_FORMAT_CENTRE, 28);
  // The column takes what the box column leaves: 28 for that column and 4 to spare make the 32.
  m_list->AppendColumn("Shortcut", wxLIST_FORMAT_LEFT, m_list->GetClientSize().x - 32);
  // A source that cannot be read leaves the list empty.
  CQuestionnaire questionnaire;
  m_rowIDs.clear();
  if (!m_path.empty() &&
      ReadQuestionnaireIfEmpty(questionnaire, m_path, m_sourceType, 1, m_language)) {
    m_list->Freeze();
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
      const CQuestion& question = questionnaire.GetQuestion(i);
      const std::int32_t id = question.GetCodeQuestion();
      // Pushed in step with AppendRow, so that row 0 belongs to m_rowIDs[0] and so on. Sorting or
      // skipping rows without doing the same here would make OnOK return the wrong IDs.
      m_rowIDs.push_back(id);
      m_list->AppendRow({"", wxString::FromUTF8(question.GetShortcut())}, m_selected.count(id) > 0);
    }
    m_list->Thaw();
  }
  return true;
}

void CQuestionsDlg::OnOK() {
  // The set is built anew from the rows, so an entry ID that has no row does not survive OK.
  m_selected.clear();
  for (long row = 0; row < m_list->GetRowCount(); ++row)
    if (m_list->IsChecked(row)) m_selected.insert(m_rowIDs[static_cast<std::size_t>(row)]);
  EndDialog(IDOK);
}

}  // namespace tide
