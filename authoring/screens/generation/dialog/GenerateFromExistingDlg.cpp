/*
 * Lists the groups whose screens can be copied and hands the chosen one to the caller.
 * OnInitDialog puts each group's questionnaire index on its row, and OnOK turns that index back
 * into a group pointer for GetSource. The groups must therefore keep their indexes while the
 * dialog is open. The pointer is borrowed: the dialog never frees it.
 */
#include "authoring/screens/generation/dialog/GenerateFromExistingDlg.h"

#include <wx/listbox.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// Group indexes ride on the items as their client data.
void* AsData(int index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
int FromData(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

CDialogTemplate FromExistingTemplate() {
  return {CGenerateScreensFromexistingDlg::IDD,
          "Generate Screens",
          130,
          156,
          true,
          false,
          {{0, CtrlKind::Static, "Screen To Copy From", 7, 7, 116, 8},
           {CGenerateScreensFromexistingDlg::IDC_LIST, CtrlKind::ListBox, "", 7, 18, 116, 110, kCtrlSort},
           {IDOK, CtrlKind::Button, "OK", 7, 135, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 73, 135, 50, 14}}};
}

}  // namespace

CGenerateScreensFromexistingDlg::CGenerateScreensFromexistingDlg(CQuestionnaire& questionnaire, CScreenGroup& target,
                                                                 wxWindow* parent)
    : CDialog(FromExistingTemplate(), parent), m_questionnaire(questionnaire), m_target(target) {}

bool CGenerateScreensFromexistingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListBox>(IDC_LIST);
  if (list) {
    for (int i = 0; i < m_questionnaire.GetScreenGroupCount(); ++i) {
      const CScreenGroup& group = m_questionnaire.GetScreenGroup(i);
      // Deleted groups are no model either.
      if (group.IsDeleted() || group.GetID() == m_target.GetID() || group.GetScreensCount() == 0) continue;
      // The list sorts its rows, so a row number is not a group index: if group 0 has the template
      // name "Web" and group 1 "Paper", Paper is row 0 and carries 1.
      list->Append(wxString::FromUTF8(group.GetGenerationSettings().GetTemplateName()), AsData(i));
    }
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
  }
  SetWindowText(m_target.GetName());
  return true;
}

void CGenerateScreensFromexistingDlg::OnOK() {
  auto* list = Item<wxListBox>(IDC_LIST);
  const int selected = list ? list->GetSelection() : wxNOT_FOUND;
  // Returning before CDialog::OnOK keeps the dialog open and m_source null, also when no group
  // qualified and the list is empty.
  if (selected == wxNOT_FOUND) {
    AfxMessageBox("Select a Screens Template", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_source = m_questionnaire.GetAdrScreenGroup(FromData(list->GetClientData(static_cast<unsigned>(selected))));
  CDialog::OnOK();
}

}  // namespace duvodi
