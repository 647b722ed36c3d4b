/*
 * Warns before a wave is reconciled again and collects two yes/no choices for it. The constructor
 * ties the caption library box to the callback it receives, and OnInitDialog enables that box only
 * if there is one. DoDataExchange links both boxes to m_applyCaptionLibrary and m_keepChapters,
 * which hold the answers after OK. The icon and the warning are children of m_banner, so the
 * banner must be created before them.
 */
#include "campaign/dialogs/ReReconciliationOptionsDlg.h"

#include <wx/artprov.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

constexpr char kWarning[] =
    "Warning: redoing the reconciliation will remove any manual matching for this wave! If "
    "this is the first wave in the campaign, you may also lose any variables and responses "
    "added to this campaign using Duvodi.";

ui::CDialogTemplate ReReconciliationTemplate() {
  using ui::CtrlKind;
  using D = CReReconciliationOptionsDlg;
  return {
      D::IDD,
      "Redo Reconciliation",
      332,
      107,
      false,
      false,
      {{D::IDC_BANNER, CtrlKind::Custom, "", 0, 0, 332, 48},
       {D::IDC_ICON, CtrlKind::Custom, "", 10, 12, 21, 20},
       {D::IDC_WARNING, CtrlKind::Custom, kWarning, 40, 8, 284, 34},
       {D::IDC_APPLY_LIBRARY, CtrlKind::CheckBox, "Apply caption library", 10, 58, 200, 10,
        ui::kCtrlDisabled},
       {D::IDC_KEEP_CHAPTERS, CtrlKind::CheckBox, "Keep chapters added in Duvodi", 10, 72, 200, 10},
       {IDOK, CtrlKind::Button, "Reconcile", 221, 86, 50, 14, ui::kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, "Cancel", 275, 86, 50, 14}}};
}

}  // namespace

CReReconciliationOptionsDlg::CReReconciliationOptionsDlg(wxWindow* parent,
                                                         std::function<void()> openCaptionLibrary)
    : CDialog(ReReconciliationTemplate(), parent),
      m_openCaptionLibrary(std::move(openCaptionLibrary)) {
  // The libraries' dialog is only for choosing them; its answer changes
  // nothing here.
  MapCommand(IDC_APPLY_LIBRARY, [this] {
    // The exchange comes first, so that the test below sees the box's new state: ticking gives 1
    // and runs the callback, unticking gives 0 and does not. It covers both boxes, so
    // m_keepChapters is brought up to date as well.
    UpdateData(true);
    if (m_applyCaptionLibrary && m_openCaptionLibrary) m_openCaptionLibrary();
  });
}

std::string CReReconciliationOptionsDlg::ToolTipOf(int id) {
  switch (id) {
    case IDOK:
      return "Redo the reconciliation.";
    case IDCANCEL:
      return "Cancel without making any changes.";
    case IDC_APPLY_LIBRARY:
      return "Redo the reconciliation for the selected wave using a caption library.";
    case IDC_KEEP_CHAPTERS:
      return "Keep any chapters that have been added in this wave but which are not matched "
             "anywhere. These have usually been added manually using Duvodi.";
    default:
      return {};
  }
}

wxWindow* CReReconciliationOptionsDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                           wxWindow* parent) {
  // The icon and the text sit on the white banner, which starts at the
  // dialog's corner, so their places carry over unchanged.
  if (control.id == IDC_BANNER) {
    // Kept in m_banner because the icon and the warning are created later with it as their parent.
    // In the template the banner's entry therefore has to stay ahead of theirs.
    m_banner = new wxPanel(parent, WxIdOf(control.id));
    m_banner->SetBackgroundColour(*wxWHITE);
    return m_banner;
  }
  if (control.id == IDC_ICON)
    return new wxStaticBitmap(m_banner, WxIdOf(control.id),
                              wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
  if (control.id == IDC_WARNING) {
    auto* text = new wxStaticText(m_banner, WxIdOf(control.id), wxString::FromUTF8(control.text));
    // The label gets the banner's white itself, so that its own background does not show as a
    // patch on it.
    text->SetBackgroundColour(*wxWHITE);
    return text;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CReReconciliationOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Wrap puts line breaks into the text at the width the control has at this point, so the control
  // must already have its size from the template.
  if (auto* text = Item<wxStaticText>(IDC_WARNING)) text->Wrap(text->GetSize().x);
  // An empty std::function compares equal to nullptr. The template starts the box disabled, and
  // this line lifts that when a callback was given.
  EnableItem(IDC_APPLY_LIBRARY, m_openCaptionLibrary != nullptr);
  // The casts give the braced list a single element type, which the loop needs to deduce it. A
  // control added to ToolTipOf shows its text only if its ID is listed here too.
  for (int id : {int(IDOK), int(IDCANCEL), int(IDC_APPLY_LIBRARY), int(IDC_KEEP_CHAPTERS)})
    if (wxWindow* control = GetDlgItem(id)) control->SetToolTip(wxString::FromUTF8(ToolTipOf(id)));
  return true;
}

void CReReconciliationOptionsDlg::DoDataExchange(ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  ui::DDX_Check(dx, IDC_APPLY_LIBRARY, m_applyCaptionLibrary);
  ui::DDX_Check(dx, IDC_KEEP_CHAPTERS, m_keepChapters);
}

}  // namespace tide
