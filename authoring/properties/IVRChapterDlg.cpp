/*
 * Edits one optional number behind a check box: the number and the box both come from the
 * constructor's string, where an empty string means unticked. The box enables or disables the
 * number field, and OK hands the caller either a non-empty number or, when unticked, an empty one.
 * Ticking the box without a number leaves the dialog open.
 */
#include "authoring/properties/IVRChapterDlg.h"

#include <wx/textctrl.h>

#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate IVRTemplate() {
  return {CIVRChapterDlg::IDD,
          "SVI",
          335,
          87,
          true,
          false,
          {{CIVRChapterDlg::IDC_IVR, CtrlKind::CheckBox,
            "Toutes les questions de ce chapitre sont saisies par Serveur Vocal Interactif (SVI)", 7, 7, 321, 12},
           {0, CtrlKind::Static, "Numéro projet SVI:", 7, 29, 75, 8},
           {CIVRChapterDlg::IDC_NUMBER, CtrlKind::Edit, "", 84, 27, 96, 12},
           {IDOK, CtrlKind::Button, "OK", 219, 66, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 278, 66, 50, 14}}};
}

}  // namespace

CIVRChapterDlg::CIVRChapterDlg(const std::string& number, wxWindow* parent)
    : CDialog(IVRTemplate(), parent), m_ivr(number.empty() ? 0 : 1), m_number(number) {
  MapCommand(IDC_IVR, [this] {
    // The box is read first so that m_ivr holds its new state; the number typed so far stays in
    // m_number if the box is unticked, until OK clears it.
    UpdateData(true);
    EnableItem(IDC_NUMBER, m_ivr != 0);
  });
}

void CIVRChapterDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, IDC_IVR, m_ivr);
  DDX_Text(dx, IDC_NUMBER, m_number);
  if (m_number.size() > static_cast<std::size_t>(kNumberMax)) m_number.resize(kNumberMax);
}

bool CIVRChapterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* edit = Item<wxTextCtrl>(IDC_NUMBER)) edit->SetMaxLength(kNumberMax);
  EnableItem(IDC_NUMBER, m_ivr != 0);
  return true;
}

void CIVRChapterDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (!m_ivr) {
    m_number.clear();
    SetDlgItemText(IDC_NUMBER, "");
    EndDialog(IDOK);
    return;
  }
  if (m_number.empty()) {
    AfxMessageBox("Veuillez entrer un numéro", MB_OK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
