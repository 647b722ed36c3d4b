/*
 * Collects the criteria for deleting interviews or marking them complete or incomplete, and runs
 * them as one job. The controls feed the members through DoDataExchange, except the question,
 * which the combo's own handler stores. Job() copies the members into an SSelectionJob, and OnOK
 * hands it to RunSelectionJob with a host that shows its questions as boxes. The mode given to the
 * constructor decides which controls the user may change.
 */
#include "tools/edits/DeleteSelectionDlg.h"

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/utils.h>

#include <cstdint>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "tools/datamap/InterviewSelection.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;
using Dlg = CDeleteSelectionDlg;

namespace {

CDialogTemplate SelectionTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Supprimer une sélection d'interviews";
  t.cx = 374;
  t.cy = 273;
  CSelectionCriteria::AddControls(t.controls, 7, 7, 360);
  t.controls.push_back({Dlg::IDC_RANDOM, CtrlKind::CheckBox, "Pick a random selection of", 7, 78, 160, 10, 0});
  t.controls.push_back({Dlg::IDC_SAMPLE, CtrlKind::Edit, "", 172, 77, 60, 12, ui::kCtrlNumber});
  t.controls.push_back({IDC_STATIC, CtrlKind::GroupBox, "Spécifier une valeur à une question", 7, 98, 360, 146, 0});
  t.controls.push_back(
      {Dlg::IDC_VALUE_CHECK, CtrlKind::CheckBox, "Spécifier une valeur à une question", 14, 111, 340, 10, 0});
  t.controls.push_back({Dlg::IDC_QUESTION, CtrlKind::Custom, "", 14, 126, 200, 14, 0});
  t.controls.push_back({Dlg::IDC_VALUE, CtrlKind::Edit, "", 14, 146, 346, 90, ui::kCtrlMultiLine});
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 259, 252, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 317, 252, 50, 14, 0});
  return t;
}

// The dialog's questions and messages as boxes.
class CBoxHost : public ISelectionHost {
 public:
  // No is the default button, so pressing Enter by reflex declines. Closing the box without a Yes
  // counts as a refusal too.
  bool Confirm(const SSelectionMessage& m) override {
    return AfxMessageBox(EditText(m.id, m.args), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
  }
  void Tell(const SSelectionMessage& m) override { AfxMessageBox(EditText(m.id, m.args), MB_OK); }
};

}  // namespace

CDeleteSelectionDlg::CDeleteSelectionDlg(CToolsData& data, int mode, wxWindow* parent)
    : CDialog(SelectionTemplate(), parent), m_data(data), m_questionnaire(data.GetQuestionnaire()), m_mode(mode),
      m_icons(std::make_unique<duvodi::CUtilArbre>()) {
  // These starting values suit deletion and marking complete. OnInitDialog sets the completion
  // pair again for both marking modes, but leaves it alone for deletion, so a caller's change
  // there survives.
  m_criteria.m_completes = 0;
  m_criteria.m_incompletes = 1;
  m_criteria.m_from = SelectionToday();
  m_criteria.m_to = SelectionToday() - 91;
  m_criteria.Attach(*this);
  MapCommand(IDC_RANDOM, [this] { EnableControls(); });
  MapCommand(IDC_VALUE_CHECK, [this] { EnableControls(); });
}

CDeleteSelectionDlg::~CDeleteSelectionDlg() = default;

// Without a questionnaire the result is the same as for an unknown shortcut: m_question becomes
// -1, and the tick and the value keep what they had.
void CDeleteSelectionDlg::SetQuestionValue(const std::string& shortcut, const std::string& value) {
  const int index = m_questionnaire ? m_questionnaire->FindQuestionByShortcut(shortcut) : -1;
  m_question = index;
  if (index < 0) return;
  m_valueCheck = 1;
  m_value = value;
}

// The template has a single Custom control, IDC_QUESTION, so the control's id needs no test here.
wxWindow* CDeleteSelectionDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  m_combo = new wxBitmapComboBox(parent, WxIdOf(control.id), "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY);
  m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    // Each item's client data is the question index itself cast to a pointer, not an address:
    // index 3 is stored as the pointer value 3. It must never be dereferenced or freed.
    const int at = m_combo->GetSelection();
    m_question = at == wxNOT_FOUND ? -1
                                   : static_cast<int>(reinterpret_cast<std::intptr_t>(m_combo->GetClientData(
                                         static_cast<unsigned>(at))));
  });
  return m_combo;
}

bool CDeleteSelectionDlg::OnInitDialog() {
  if (m_mode == kMarkIncomplete) {
    SetWindowText(EditText(64080));
    m_criteria.m_completes = 1;
    m_criteria.m_incompletes = 0;
  } else if (m_mode == kMarkComplete) {
    SetWindowText(EditText(64083));
    m_criteria.m_completes = 0;
    m_criteria.m_incompletes = 1;
  } else {
    // Deletion writes no value, so a tick left by SetQuestionValue is dropped before the base
    // class call and Job() reports setValue as false.
    m_valueCheck = 0;
  }
  if (m_combo && m_questionnaire) {
    m_icons->SetComboImageList(*m_combo);
    for (int i = 0; i < m_questionnaire->GetNbreQuestion(); ++i) {
      const CQuestion& q = m_questionnaire->GetQuestion(i);
      // Questions are appended in index order to an unsorted combo, so row i is question i. The
      // SetSelection call below relies on this when it uses m_question as a row; its range test
      // also skips the -1 of no question.
      const unsigned at = static_cast<unsigned>(m_combo->Append(
          wxString::FromUTF8(q.GetShortcut()), wxNullBitmap, reinterpret_cast<void*>(static_cast<std::intptr_t>(i))));
      m_icons->SetComboItemImage(*m_combo, at, duvodi::GetQuestionImageIndex(q));
    }
    if (m_question >= 0 && m_question < m_questionnaire->GetNbreQuestion())
      m_combo->SetSelection(m_question);
  }
  const bool ok = CDialog::OnInitDialog();
  // When marking, the mode fixes which completion state is selected, so both boxes are locked.
  // When deleting, the value box is locked instead, and since it is unticked, EnableControls locks
  // the question and the value text with it.
  if (m_mode != kDeleteSelection) {
    EnableItem(CSelectionCriteria::kCompletes, false);
    EnableItem(CSelectionCriteria::kIncompletes, false);
  } else {
    EnableItem(IDC_VALUE_CHECK, false);
  }
  m_criteria.EnableDates(*this);
  EnableControls();
  return ok;
}

// Reads the check boxes rather than m_random and m_valueCheck, because a click changes the box at
// once while the members wait for the next data exchange.
void CDeleteSelectionDlg::EnableControls() {
  const auto* random = Item<wxCheckBox>(IDC_RANDOM);
  const auto* value = Item<wxCheckBox>(IDC_VALUE_CHECK);
  EnableItem(IDC_SAMPLE, random && random->GetValue());
  const bool on = value && value->GetValue();
  EnableItem(IDC_VALUE, on);
  EnableItem(IDC_QUESTION, on);
}

void CDeleteSelectionDlg::DoDataExchange(ui::CDataExchange& dx) {
  m_criteria.Exchange(dx);
  ui::DDX_Check(dx, IDC_RANDOM, m_random);
  ui::DDX_Text(dx, IDC_SAMPLE, m_sampleSize);
  ui::DDX_Check(dx, IDC_VALUE_CHECK, m_valueCheck);
  ui::DDX_Text(dx, IDC_VALUE, m_value);
}

// Uses members alone and touches no control, so after an edit on screen the values are current
// once UpdateData(true) has run, as OnOK does first.
SSelectionJob CDeleteSelectionDlg::Job() const {
  SSelectionJob job;
  job.mode = m_mode;
  job.completes = m_criteria.m_completes != 0;
  job.incompletes = m_criteria.m_incompletes != 0;
  job.useFrom = m_criteria.m_useFrom != 0;
  job.useTo = m_criteria.m_useTo != 0;
  job.from = m_criteria.m_from;
  job.to = m_criteria.m_to;
  job.filter = m_criteria.m_filter;
  job.random = m_random != 0;
  job.sampleSize = m_sampleSize;
  job.seed = m_seed;
  job.setValue = m_valueCheck != 0;
  job.question = m_question;
  job.expression = m_value;
  return job;
}

void CDeleteSelectionDlg::OnOK() {
  if (!UpdateData(true)) return;
  CBoxHost host;
  SSelectionMessage refusal;
  std::int32_t left = 0;
  ESelectionEnd end = ESelectionEnd::failed;
  {
    // The block restores the normal cursor before any closing message is shown.
    wxBusyCursor busy;
    end = RunSelectionJob(m_data, Job(), &host, refusal, m_run, left);
  }
  if (end == ESelectionEnd::done) {
    EndDialog(IDOK);
    return;
  }
  // A stop without a text ends quietly: the dialog stays open with the user's entries.
  if (end == ESelectionEnd::stopped && refusal.text.empty()) return;
  // A numbered refusal takes precedence over a free text. With neither, nothing is shown and the
  // dialog simply stays open.
  if (refusal.id) AfxMessageBox(EditText(refusal.id, refusal.args), MB_OK);
  else if (!refusal.text.empty()) AfxMessageBox(refusal.text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace nuvratools
