/*
 * Asks whether a wave should really leave the campaign and whether its added chapters stay. The
 * caller sets m_keepChaptersAllowed before the dialog opens, and OnInitDialog uses it both to
 * enable the box and, through ToolTipOf, to choose the box's tooltip. DoDataExchange links the box
 * to m_keepChapters, which is read after OK.
 */
#include "campaign/dialogs/RemoveWaveDlg.h"

#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

constexpr char kWarning[] =
    "Are you sure you want to remove this wave from the campaign? If this is the first wave in "
    "the campaign, you may also lose any variables and responses added to this campaign using "
    "Duvodi.";

ui::CDialogTemplate RemoveWaveTemplate() {
  using ui::CtrlKind;
  using D = CRemoveWaveDlg;
  return {
      D::IDD,
      "Remove Wave",
      262,
      92,
      false,
      false,
      {{D::IDC_ICON, CtrlKind::Custom, "", 10, 10, 21, 20},
       {D::IDC_WARNING, CtrlKind::Custom, kWarning, 40, 8, 214, 42},
       {D::IDC_KEEP_CHAPTERS, CtrlKind::CheckBox, "Keep chapters added in Duvodi", 40, 54, 200, 10},
       {IDOK, CtrlKind::Button, "OK", 151, 71, 50, 14, ui::kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, "Cancel", 205, 71, 50, 14}}};
}

}  // namespace

CRemoveWaveDlg::CRemoveWaveDlg(wxWindow* parent) : CDialog(RemoveWaveTemplate(), parent) {}

// Not static, because the text for the chapters box depends on m_keepChaptersAllowed: 1 gives the
// plain explanation, 0 adds why the box is disabled.
std::string CRemoveWaveDlg::ToolTipOf(int id) const {
  switch (id) {
    case IDOK:
      return "Remove the wave.";
    case IDCANCEL:
      return "Cancel without making any changes.";
    case IDC_KEEP_CHAPTERS:
      return m_keepChaptersAllowed
                 ? "Keep any chapters that have been added in this wave but which are not matched "
                   "anywhere. These have usually been added manually using Duvodi."
                 : "Keep any chapters that have been added in this wave but which are not matched "
                   "anywhere. This option is disabled as this is the only wave in the campaign.";
    default:
      return {};
  }
}

wxWindow* CRemoveWaveDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_ICON)
    return new wxStaticBitmap(parent, WxIdOf(control.id),
                              wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
  // OnInitDialog looks this control up as a wxStaticText to wrap it, so the class created here and
  // the one asked for there must agree.
  if (control.id == IDC_WARNING)
    return new wxStaticText(parent, WxIdOf(control.id), wxString::FromUTF8(control.text));
  return CDialog::CreateCustomControl(control, parent);
}

bool CRemoveWaveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* text = Item<wxStaticText>(IDC_WARNING)) text->Wrap(text->GetSize().x);
  // Only the box's enabled state changes here; m_keepChapters is not reset.
  if (wxWindow* box = GetDlgItem(IDC_KEEP_CHAPTERS)) box->Enable(m_keepChaptersAllowed != 0);
  // The tooltips are fetched once, at this point. A change to m_keepChaptersAllowed while the
  // dialog is open would alter neither the box nor its tooltip.
  for (int id : {int(IDOK), int(IDCANCEL), int(IDC_KEEP_CHAPTERS)})
    if (wxWindow* control = GetDlgItem(id)) control->SetToolTip(wxString::FromUTF8(ToolTipOf(id)));
  return true;
}

void CRemoveWaveDlg::DoDataExchange(ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  ui::DDX_Check(dx, IDC_KEEP_CHAPTERS, m_keepChapters);
}

}  // namespace tide
