/*
 * Shows the matching methods as a check list and reads the ticked ones back. SetMethods stores the
 * kind and the codes, OnInitDialog turns them into rows through BuildMatchingMethodTable, and OnOK
 * replaces m_methods with the ticked codes. SetMethods must therefore run before the dialog is
 * initialised. Cancelling leaves m_methods as given, since the rows are written back in OnOK
 * alone.
 */
#include "campaign/dialogs/MatchingMethodDlg.h"

#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate MatchingMethodTemplate() {
  using ui::CtrlKind;
  using D = CMatchingMethodDlg;
  return {D::IDD,
          "Matching Methods",
          146,
          135,
          false,
          false,
          {{D::IDC_TITLE, CtrlKind::Static, "", 7, 7, 132, 8},
           {D::IDC_METHODS, CtrlKind::Custom, "", 7, 18, 132, 92},
           {IDOK, CtrlKind::Button, "OK", 35, 114, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 89, 114, 50, 14}}};
}

}  // namespace

CMatchingMethodDlg::CMatchingMethodDlg(wxWindow* parent)
    : CDialog(MatchingMethodTemplate(), parent) {}

void CMatchingMethodDlg::SetMethods(MatchingKind kind, const nuvra_wave::IdArray& methods) {
  m_kind = kind;
  m_methods = methods;
}

wxWindow* CMatchingMethodDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                  wxWindow* parent) {
  if (control.id == IDC_METHODS) {
    auto* list =
        new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    list->AllowDragReorder(true);
    // Each tick or untick re-evaluates the OK button, so it follows the list while the user edits
    // it.
    list->Bind(ui::EVT_CHECKLIST_CHECKED, [this](wxCommandEvent&) { UpdateOk(); });
    return list;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CMatchingMethodDlg::OnInitDialog() {
  m_list = Item<ui::CCheckListCtrl>(IDC_METHODS);
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_TITLE,
                 m_kind == MatchingKind::Questions ? "Question matching" : "Response matching");
  // The second width is the remainder, not 80 percent, so rounding loses nothing: w = 203 gives 40
  // and 161, two pixels short of w.
  const int w = m_list->GetClientSize().x - 2;
  m_list->AppendColumn("", wxLIST_FORMAT_CENTRE, w * 20 / 100);
  m_list->AppendColumn("Matching method", wxLIST_FORMAT_LEFT, w - w * 20 / 100 - 2);
  m_list->ShowHeaderCheck(true);

  m_list->Freeze();
  for (const SMatchingMethodRow& row :
       BuildMatchingMethodTable(m_kind, m_methods, kDialogEmptyDefault)) {
    const long item = m_list->AppendRow({"", wxString::FromUTF8(row.name)}, row.enabled);
    // The code is kept as the row's data because the row number stops identifying the method once
    // rows are dragged.
    m_list->SetItemData(item, row.code);
    m_list->SetCellToolTip(item, 0, "Enable/disable this matching method");
    m_list->SetCellToolTip(item, 1, wxString::FromUTF8(row.tooltip));
  }
  m_list->Thaw();
  m_list->Refresh();
  UpdateOk();
  return true;
}

void CMatchingMethodDlg::UpdateOk() { EnableItem(IDOK, m_list->AnyEnabledChecked()); }

void CMatchingMethodDlg::OnOK() {
  // Returning before the clear keeps the previous codes and leaves the dialog open when nothing is
  // ticked.
  if (!m_list->AnyEnabledChecked()) return;
  m_methods.clear();
  // Going from the top row down makes the position in the list the order of the codes.
  for (long row = 0; row < m_list->GetRowCount(); ++row)
    if (m_list->IsChecked(row))
      m_methods.push_back(static_cast<std::uint32_t>(m_list->GetItemData(row)));
  EndDialog(IDOK);
}

}  // namespace tide
