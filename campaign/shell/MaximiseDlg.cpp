/*
 * Builds a fixed dialog of a question icon, a prompt and three radio buttons, and keeps the picked
 * button's position, 0 to 2, in m_choice. The constructor corrects the starting value and maps the
 * clicks, DoDataExchange ties m_choice to the group, and CreateCustomControl fills the place the
 * template keeps for the icon.
 */
#include "campaign/shell/MaximiseDlg.h"

#include <wx/artprov.h>
#include <wx/statbmp.h>

#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// The radio buttons must stay in this order, as their position is the value of m_choice;
// kCtrlGroup on the first one starts the group.
platform::ui::CDialogTemplate MaximiseTemplate() {
  using platform::ui::CtrlKind;
  using D = CMaximiseResponseCountsDlg;
  return {
      D::IDD,
      "Maximise Response Counts",
      540,
      104,
      false,
      false,
      {{D::IDC_QUESTION_ICON, CtrlKind::Custom, "", 7, 7, 21, 20},
       {D::IDC_PROMPT, CtrlKind::Static,
        "Please choose how the response counts should be maximised.", 35, 11, 498, 9},
       {D::IDC_CHOICE_CAMPAIGN, CtrlKind::RadioButton,
        "Set the maximum response count value to the number of responses in the campaign variable",
        35, 30, 498, 10, platform::ui::kCtrlGroup},
       {D::IDC_CHOICE_SOURCE, CtrlKind::RadioButton,
        "Set the maximum response count value to equal the value in the matched source variable",
        35, 44, 498, 10},
       {D::IDC_CHOICE_SOURCE_KEEP_HIGHER, CtrlKind::RadioButton,
        "Set the maximum response count value to equal the value in the matched source variable, "
        "keeping any existing higher campaign values",
        35, 58, 498, 10},
       {IDOK, CtrlKind::Button, "OK", 429, 83, 50, 14, platform::ui::kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, "Cancel", 483, 83, 50, 14}}};
}

}  // namespace

CMaximiseResponseCountsDlg::CMaximiseResponseCountsDlg(wxWindow* parent, int choice)
    : CDialog(MaximiseTemplate(), parent), m_choice(choice >= 0 && choice <= 2 ? choice : 0) {
  // A click stores the choice at once, as the radio group reads it.
  const int ids[] = {IDC_CHOICE_CAMPAIGN, IDC_CHOICE_SOURCE, IDC_CHOICE_SOURCE_KEEP_HIGHER};
  // The ids are not consecutive (1262, 1289, 1290), so the position comes from the array.
  // Capturing i by value gives each handler its own number: a click on 1290 stores 2.
  for (int i = 0; i < 3; ++i) MapCommand(ids[i], [this, i] { m_choice = i; });
}

void CMaximiseResponseCountsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_CHOICE_CAMPAIGN, m_choice);
}

wxWindow* CMaximiseResponseCountsDlg::CreateCustomControl(
    const platform::ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_QUESTION_ICON) return CDialog::CreateCustomControl(control, parent);
  // The parent window owns the bitmap control and deletes it with its other children.
  return new wxStaticBitmap(parent, WxIdOf(control.id),
                            wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX));
}

}  // namespace tide
