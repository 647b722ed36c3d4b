/*
 * Takes a name, a description and three dates for a wave, and keeps the start, mid-point and end
 * in order while the user edits. The constructor maps the buttons and text changes,
 * CreateCustomControl makes the date pickers, and OnInitDialog fills them from the preset fields.
 * A new start or end goes through OnDateChanged into m_bounds, and ApplyBounds then passes the new
 * ranges to the pickers. OnOK copies the controls to the public fields and closes the dialog only
 * if the name passes.
 */
#include "campaign/dialogs/NewWaveDlg.h"

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/statline.h>

#include <cmath>

#include "campaign/shell/WaveAppCore.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate NewWaveTemplate() {
  using ui::CtrlKind;
  using D = CNewWaveDlg;
  return {
      D::IDD,
      "Add a New Wave to the Campaign...",
      283,
      183,
      false,
      false,
      {{ui::IDC_STATIC, CtrlKind::Static, "Name:", 7, 10, 50, 8},
       {D::IDC_NAME, CtrlKind::Edit, "", 62, 7, 214, 14},
       {ui::IDC_STATIC, CtrlKind::Static, "Description:", 7, 28, 50, 8},
       {D::IDC_DESCRIPTION, CtrlKind::Edit, "", 62, 25, 214, 62, ui::kCtrlMultiLine},
       {ui::IDC_STATIC, CtrlKind::Static, "Start date:", 7, 96, 50, 8},
       {D::IDC_START, CtrlKind::Custom, "", 62, 93, 100, 14},
       {ui::IDC_STATIC, CtrlKind::Static, "Mid-point:", 7, 114, 50, 8},
       {D::IDC_MIDPOINT, CtrlKind::Custom, "", 62, 111, 100, 14},
       {ui::IDC_STATIC, CtrlKind::Static, "End date:", 7, 132, 50, 8},
       {D::IDC_END, CtrlKind::Custom, "", 62, 129, 100, 14},
       {D::IDC_BEVEL, CtrlKind::Custom, "", 7, 152, 269, 2},
       {D::IDC_OK, CtrlKind::Button, "OK", 172, 160, 50, 14, ui::kCtrlDefault | ui::kCtrlDisabled},
       {D::IDC_CANCEL, CtrlKind::Button, "Cancel", 226, 160, 50, 14}}};
}

// Day zero of the stored day counts, so 1 January 1900 is day 2.
const wxDateTime& Epoch() {
  static const wxDateTime epoch(30, wxDateTime::Dec, 1899);
  return epoch;
}

// A missing limit becomes an invalid date, which SetRange takes as no limit on that side.
wxDateTime Bound(const std::optional<double>& days) {
  return days ? DateOfDays(*days) : wxDefaultDateTime;
}

}  // namespace

double DaysOfDate(const wxDateTime& date) {
  // Rounded, as a day across a change of summer time is not 24 hours.
  return std::round((date.GetDateOnly() - Epoch()).GetHours() / 24.0);
}

wxDateTime DateOfDays(double days) {
  // The fraction is cut off, so 2.75 gives 1 January 1900. Adding calendar days, not hours, keeps
  // the date right across a change of summer time.
  return Epoch() + wxDateSpan::Days(static_cast<int>(std::floor(days)));
}

CNewWaveDlg::CNewWaveDlg(wxWindow* parent) : CDialog(NewWaveTemplate(), parent) {
  MapCommand(IDC_OK, [this] { OnOK(); });
  MapCommand(IDC_CANCEL, [this] { OnCancel(); });
  // OK starts disabled in the template and is judged again on each edit, from the name alone.
  auto enableOk = [this] { EnableItem(IDC_OK, NewWaveCanFinish(GetDlgItemText(IDC_NAME))); };
  MapChange(IDC_NAME, enableOk);
  MapChange(IDC_DESCRIPTION, enableOk);
}

wxWindow* CNewWaveDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_BEVEL)
    return new wxStaticLine(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                            wxLI_HORIZONTAL);
  if (control.id == IDC_START || control.id == IDC_MIDPOINT || control.id == IDC_END) {
    auto* picker =
        new wxDatePickerCtrl(parent, WxIdOf(control.id), wxDateTime::Today(), wxDefaultPosition,
                             wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    // The handler runs after this call has ended, so it needs its own copy of the id.
    const int id = control.id;
    picker->Bind(wxEVT_DATE_CHANGED, [this, id](wxDateEvent&) { OnDateChanged(id); });
    return picker;
  }
  return CDialog::CreateCustomControl(control, parent);
}

wxDatePickerCtrl* CNewWaveDlg::Picker(int id) const { return Item<wxDatePickerCtrl>(id); }

bool CNewWaveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_NAME, m_name);
  SetDlgItemText(IDC_DESCRIPTION, m_description);
  EnableItem(IDC_OK, NewWaveCanFinish(m_name));
  // Only dates with a valid status are shown; the other pickers stay on today. This comes before
  // ApplyBounds, which reads the pickers and moves their values into range.
  const std::pair<int, const nuvra_wave::SOleDate*> presets[] = {
      {IDC_START, &m_start}, {IDC_MIDPOINT, &m_mid}, {IDC_END, &m_end}};
  for (const auto& [id, date] : presets)
    if (date->Status == kDateStatusValid) Picker(id)->SetValue(DateOfDays(date->Date));
  m_bounds.Preset(m_start, m_end);
  ApplyBounds();
  return true;
}

void CNewWaveDlg::ApplyBounds() {
  const std::pair<int, const SDateRange*> ranges[] = {
      {IDC_START, &m_bounds.Start()}, {IDC_MIDPOINT, &m_bounds.Mid()}, {IDC_END, &m_bounds.End()}};
  for (const auto& [id, range] : ranges) {
    wxDatePickerCtrl* picker = Picker(id);
    picker->SetRange(Bound(range->lower), Bound(range->upper));
    // A value outside its new range is moved in, so the order always holds.
    const double days = DaysOfDate(picker->GetValue());
    const double kept = ClampToRange(days, *range);
    if (kept != days) picker->SetValue(DateOfDays(kept));
  }
}

void CNewWaveDlg::OnDateChanged(int id) {
  // A reference into m_bounds, so the date must be clamped to it before StartChanged or EndChanged
  // can alter the range.
  const SDateRange& own = id == IDC_START ? m_bounds.Start()
                          : id == IDC_END ? m_bounds.End()
                                          : m_bounds.Mid();
  const double shown = DaysOfDate(Picker(id)->GetValue());
  const double days = ClampToRange(shown, own);
  // Some pickers take a date outside their range; it is put back in.
  if (days != shown) Picker(id)->SetValue(DateOfDays(days));
  // The mid-point sets no limit for the other pickers, so its change ends here.
  if (id == IDC_START)
    m_bounds.StartChanged(days);
  else if (id == IDC_END)
    m_bounds.EndChanged(days);
  else
    return;
  ApplyBounds();
}

void CNewWaveDlg::OnOK() {
  // The fields are written before the name is checked, so they hold the edited values even if the
  // dialog stays open. All three dates become valid, also those the opener left null.
  m_name = GetDlgItemText(IDC_NAME);
  m_description = GetDlgItemText(IDC_DESCRIPTION);
  m_start = {DaysOfDate(Picker(IDC_START)->GetValue()), kDateStatusValid};
  m_mid = {DaysOfDate(Picker(IDC_MIDPOINT)->GetValue()), kDateStatusValid};
  m_end = {DaysOfDate(Picker(IDC_END)->GetValue()), kDateStatusValid};
  if (!NewWaveCanFinish(m_name)) return;
  std::string message;
  if (!ValidateWaveNameLength(m_name, message)) {
    AfxMessageBox(message, MB_ICONWARNING);
    GotoDlgCtrl(IDC_NAME);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace tide
