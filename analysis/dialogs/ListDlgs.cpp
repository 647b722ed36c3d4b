/*
 * Provides two pick-one-from-a-list dialogs, for calculations and for items, and a dialog that
 * sets how point sizes are derived on a map. The list dialogs share a template and two helpers:
 * one attaches a code to each string, the other reads the code of the selection back into m_code
 * on OK. The sizing dialog works on its own copy of the settings: the radio buttons drive m_mode,
 * which decides the visible rows, and OnOK checks the values before writing them to that copy.
 */
#include "analysis/dialogs/ListDlgs.h"

#include <wx/listbox.h>
#include <wx/spinctrl.h>

#include <cstdint>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

namespace {

// The style applies to the list box alone; the item dialog uses it to ask for sorting, the
// calculation dialog passes 0 and keeps the order of its vector.
platform::ui::CDialogTemplate ListTemplate(int id, unsigned caption, int list, unsigned style) {
  return {id,
          DlgStr(caption),
          186,
          150,
          false,
          false,
          {{list, CtrlKind::ListBox, "", 7, 7, 172, 114, style},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 73, 129, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 129, 129, 50, 14}}};
}

// The list's strings with their codes as item data; a double click is OK.
void FillCodes(platform::ui::CDialog& dialog, int id,
               const std::vector<std::pair<std::string, std::int32_t>>& rows) {
  auto* list = dialog.Item<wxListBox>(id);
  if (!list) return;
  for (const auto& [text, code] : rows) {
    // The returned position must be used for the code, not a running count: in a sorted list,
    // adding "b" and then "a" puts both at position 0 in turn.
    const int at = list->Append(wxString::FromUTF8(text));
    // The pointer is only a carrier for the integer: it points to nothing, must not be
    // dereferenced or freed, and SelectedCode casts it back the same way.
    list->SetClientData(static_cast<unsigned>(at),
                        reinterpret_cast<void*>(static_cast<std::intptr_t>(code)));
  }
  list->Bind(wxEVT_LISTBOX_DCLICK, [&dialog](wxCommandEvent&) { dialog.SendCommand(IDOK); });
}

// The code of the selected string; false when none is selected.
bool SelectedCode(const platform::ui::CDialog& dialog, int id, std::int32_t& code) {
  // Without a selection the caller's code is left unchanged.
  auto* list = dialog.Item<wxListBox>(id);
  if (!list || list->GetSelection() == wxNOT_FOUND) return false;
  code = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(
      list->GetClientData(static_cast<unsigned>(list->GetSelection()))));
  return true;
}

}  // namespace

// ---- a calculation ----

CSelectCalculationDlg::CSelectCalculationDlg(
    const std::vector<std::unique_ptr<CCalcul>>& calculations, wxWindow* parent)
    : CDialog(ListTemplate(IDD, kStrSelectCalculationCaption, IDC_LIST, 0), parent),
      m_calculations(calculations) {}

bool CSelectCalculationDlg::OnInitDialog() {
  std::vector<std::pair<std::string, std::int32_t>> rows;
  // Null entries are left out, so a list position need not equal the index in the vector. This is
  // why the code travels with the string.
  for (const auto& c : m_calculations)
    if (c) rows.emplace_back(c->m_caption, c->m_code);
  FillCodes(*this, IDC_LIST, rows);
  CDialog::OnInitDialog();
  // The focus is placed by hand on the OK button, hence the fixed false instead of the base
  // class's result.
  SetInitialFocus(GetDlgItem(IDOK));
  return false;
}

void CSelectCalculationDlg::OnOK() {
  // Without a selection the dialog stays open, so IDOK implies that m_code holds the code of a
  // listed calculation.
  if (!SelectedCode(*this, IDC_LIST, m_code)) {
    AfxMessageBox(DlgStr(kStrSelectOperation), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}

// ---- an item ----

CSelectItemDlg::CSelectItemDlg(const std::vector<const CIdName*>& items, wxWindow* parent)
    : CDialog(ListTemplate(IDD, kStrSelectItemCaption, IDC_LIST, platform::ui::kCtrlSort), parent),
      m_items(items) {}

bool CSelectItemDlg::OnInitDialog() {
  std::vector<std::pair<std::string, std::int32_t>> rows;
  // Null items are skipped. The list sorts the names itself, so the order of m_items does not show
  // and only the attached code identifies an item.
  for (const CIdName* item : m_items)
    if (item) rows.emplace_back(item->m_name, item->m_code);
  FillCodes(*this, IDC_LIST, rows);
  CDialog::OnInitDialog();
  SetInitialFocus(GetDlgItem(IDOK));
  return false;
}

void CSelectItemDlg::OnOK() {
  if (!SelectedCode(*this, IDC_LIST, m_code)) {
    AfxMessageBox(DlgStr(kStrSelectItem), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}

// ---- sizing ----

namespace {

// The five radio buttons form one group, and DDX_Radio turns their position into m_mode. Their
// order must therefore match the kMap constants, from kMapNone to kMapQuestion. The three Custom
// entries are the number fields made by CreateCustomControl.
platform::ui::CDialogTemplate SizingTemplate() {
  using D = CSizingDlg;
  return {
      D::IDD,
      DlgStr(kStrSizingCaption),
      230,
      172,
      false,
      false,
      {{D::IDC_NONE, CtrlKind::RadioButton, DlgStr(kStrSizeNone), 7, 7, 200, 10,
        platform::ui::kCtrlGroup},
       {D::IDC_COORDINATES, CtrlKind::RadioButton, DlgStr(kStrSizeCoordinates), 7, 20, 200, 10},
       {D::IDC_QUALITIES, CtrlKind::RadioButton, DlgStr(kStrSizeQualities), 7, 33, 200, 10},
       {D::IDC_CONTRIBUTIONS, CtrlKind::RadioButton, DlgStr(kStrSizeContributions), 7, 46, 200, 10},
       {D::IDC_QUESTION, CtrlKind::RadioButton, DlgStr(kStrSizeQuestion), 7, 59, 200, 10},
       {D::IDC_AXIS_LABEL, CtrlKind::Static, DlgStr(kStrAxisLabel), 7, 78, 50, 9},
       {D::IDC_AXIS, CtrlKind::Custom, "", 60, 74, 100, 17},
       {D::IDC_QUESTION_LABEL, CtrlKind::Static, DlgStr(kStrQuestionLabel), 7, 96, 50, 9},
       {D::IDC_QUESTION_NAME, CtrlKind::Static, "", 60, 96, 130, 9},
       {D::IDC_CHOOSE, CtrlKind::Button, "...", 195, 94, 20, 12},
       {IDC_STATIC, CtrlKind::Static, DlgStr(kStrLowValues), 7, 116, 70, 9},
       {D::IDC_LOW, CtrlKind::Custom, "", 80, 112, 100, 17},
       {IDC_STATIC, CtrlKind::Static, DlgStr(kStrHighValues), 7, 135, 70, 9},
       {D::IDC_HIGH, CtrlKind::Custom, "", 80, 131, 100, 17},
       {IDOK, CtrlKind::Button, DlgStr(kStrOk), 117, 152, 50, 14, platform::ui::kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 173, 152, 50, 14}}};
}

}  // namespace

// Takes a copy of the sizing, so the caller's object is not changed by the dialog. The axis count
// is raised to at least 1, because it is the upper limit of a range starting at 1: a count of 0
// gives the range 1 to 1.
CSizingDlg::CSizingDlg(const CMappingSizing& sizing, bool questionSizing, bool qualitySizing,
                       bool contributionSizing, int axisCount, SDialogServices services,
                       wxWindow* parent)
    : CDialog(SizingTemplate(), parent),
      m_sizing(sizing),
      m_questionSizing(questionSizing),
      m_qualitySizing(qualitySizing),
      m_contributionSizing(contributionSizing),
      m_axisCount(axisCount < 1 ? 1 : axisCount),
      m_services(std::move(services)) {
  // A kind outside the known range falls back to kMapNone, so one of the radio buttons matches
  // m_mode.
  m_mode = sizing.m_kind >= kMapNone && sizing.m_kind <= kMapQuestion ? sizing.m_kind : kMapNone;
  m_axis = sizing.m_axis;
  m_low = sizing.m_lowSize;
  m_high = sizing.m_highSize;
  for (int id : {IDC_NONE, IDC_COORDINATES, IDC_QUALITIES, IDC_CONTRIBUTIONS, IDC_QUESTION})
    MapCommand(id, [this] {
      // Outside OnOK this transfer reads the mode only, so switching buttons raises no range
      // message about a half-typed size.
      UpdateData(true);
      ApplyVisibility();
    });
  MapCommand(IDC_CHOOSE, [this] { ChooseQuestion(); });
}

wxWindow* CSizingDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                          wxWindow* parent) {
  // One spin control each, a value typed out of its range held at the edge.
  const bool axis = control.id == IDC_AXIS;
  // The limits are 1 to m_axisCount for the axis and 2 to 30 for the sizes. DoDataExchange checks
  // the same limits, so the two places must change together.
  return new wxSpinCtrl(parent, WxIdOf(control.id), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                        wxSP_ARROW_KEYS, axis ? 1 : 2, axis ? m_axisCount : 30, axis ? 1 : 2);
}

bool CSizingDlg::OnInitDialog() {
  // Options the caller has ruled out remain visible but cannot be picked.
  EnableItem(IDC_QUESTION, m_questionSizing);
  EnableItem(IDC_QUALITIES, m_qualitySizing);
  EnableItem(IDC_CONTRIBUTIONS, m_contributionSizing);
  ShowQuestionName();
  const bool result = CDialog::OnInitDialog();
  ApplyVisibility();
  return result;
}

// Loading fills all the controls. Saving has two forms: a radio click takes the mode alone, while
// OnOK raises m_validating to take and check the axis and both sizes too. Each range check
// directly follows the transfer of its value.
void CSizingDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_NONE, m_mode);
  // The axis and the sizes are checked when they are taken, on OK.
  if (dx.Saving() && !m_validating) return;
  platform::ui::DDX_Text(dx, IDC_AXIS, m_axis);
  platform::ui::DDV_MinMaxInt(dx, m_axis, 1, m_axisCount);
  platform::ui::DDX_Text(dx, IDC_LOW, m_low);
  platform::ui::DDV_MinMaxInt(dx, m_low, 2, 30);
  platform::ui::DDX_Text(dx, IDC_HIGH, m_high);
  platform::ui::DDV_MinMaxInt(dx, m_high, 2, 30);
}

// The axis row and the question row are shown by separate tests on m_mode, and a mode that meets
// neither hides both. The first test is a range, so it depends on the kMap constants from
// coordinates to contribution being consecutive. The low and high sizes are not touched.
void CSizingDlg::ApplyVisibility() {
  const bool axis = m_mode >= kMapCoordinates && m_mode <= kMapContribution;
  const bool question = m_mode == kMapQuestion;
  for (int id : {IDC_AXIS_LABEL, IDC_AXIS})
    if (wxWindow* w = GetDlgItem(id)) w->Show(axis);
  for (int id : {IDC_QUESTION_LABEL, IDC_QUESTION_NAME, IDC_CHOOSE})
    if (wxWindow* w = GetDlgItem(id)) w->Show(question);
}

void CSizingDlg::ShowQuestionName() {
  SetDlgItemText(IDC_QUESTION_NAME,
                 m_sizing.m_question ? m_sizing.m_question->GetShortCaption() : std::string());
}

void CSizingDlg::ChooseQuestion() {
  if (!m_services.Has(kQuestionDialog)) return;
  SQuestionChoice choice;
  choice.mode = 4;  // closed single-response or numeric questions
  // The choice struct holds a non-const pointer, hence the cast; here it only preselects the
  // current question.
  choice.question = const_cast<CQuestionAna*>(m_sizing.m_question);
  // Cancelling, or confirming without a question, keeps the previous one.
  if (m_services.runModal(kQuestionDialog, GetSafeHwnd(), &choice) != IDOK || !choice.question)
    return;
  m_sizing.m_question = choice.question;
  ShowQuestionName();
}

void CSizingDlg::OnOK() {
  // Raised for this one transfer and lowered before the result is tested. Left on after a failed
  // check, it would make the next radio click validate the sizes as well.
  m_validating = true;
  const bool valid = UpdateData(true);
  m_validating = false;
  if (!valid) return;
  if (m_mode == kMapQuestion && !m_sizing.m_question) {
    AfxMessageBox(DlgStr(kStrSelectAQuestion), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A negative mode means that no button is on and is stored as kMapNone. The axis and sizes are
  // stored whatever the mode, so they are kept even when the mode does not use them.
  m_sizing.m_kind = m_mode < 0 ? kMapNone : m_mode;
  m_sizing.m_axis = m_axis;
  m_sizing.m_lowSize = m_low;
  m_sizing.m_highSize = m_high;
  EndDialog(IDOK);
}

}  // namespace zizuzoz
