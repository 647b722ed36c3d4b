/*
 * Shows a connection string in an edit box and hands back the edited text. The constructor stores
 * the string, the data exchange moves it between the member and the box, and GetConnection reads
 * the member afterwards.
 */
#include "tools/app/DataLinkDlg.h"

#include "platform/ui/MessageBox.h"

namespace nuvratools {

namespace {

platform::ui::CDialogTemplate DataLinkTemplate() {
  using platform::ui::CtrlKind;
  using D = CDataLinkDlg;
  return {D::IDD,
          "Propriétés des liaisons de données",
          320,
          110,
          false,
          false,
          {{platform::ui::IDC_STATIC, CtrlKind::Static, "Chaîne de connexion :", 7, 7, 250, 10},
           {D::IDC_CONNECTION, CtrlKind::Edit, "", 7, 19, 306, 62, platform::ui::kCtrlMultiLine},
           {IDOK, CtrlKind::Button, "OK", 209, 89, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 263, 89, 50, 14}}};
}

}  // namespace

CDataLinkDlg::CDataLinkDlg(std::string connection, wxWindow* parent)
    : CDialog(DataLinkTemplate(), parent), m_connection(std::move(connection)) {}

void CDataLinkDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  platform::ui::DDX_Text(dx, IDC_CONNECTION, m_connection);
  // Line breaks typed into the box are no part of a connection string.
  std::string joined;
  // Breaks are dropped, not replaced by a space: "A;" and "B" on two lines become "A;B". A text of
  // line breaks alone becomes the empty string.
  for (char c : m_connection)
    if (c != '\r' && c != '\n') joined += c;
  m_connection = joined;
}

}  // namespace nuvratools
