#include "authoring/properties/EnterTextDlg.h"

#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned kNeedNumber = 63706;

CDialogTemplate EnterTextTemplate() {
  return {CEnterTextDlg::IDD,
          "Duvodi",
          368,
          74,
          true,
          false,
          {{CEnterTextDlg::IDC_CAPTION, CtrlKind::Static, "Title", 7, 7, 84, 15},
           {CEnterTextDlg::IDC_TEXT, CtrlKind::Edit, "", 104, 7, 257, 12},
           {IDOK, CtrlKind::Button, "OK", 311, 36, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 311, 53, 50, 14}}};
}

}  // namespace

CEnterTextDlg::CEnterTextDlg(wxWindow* parent) : CDialog(EnterTextTemplate(), parent) {}

void CEnterTextDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TEXT, m_text);
  DDX_Text(dx, IDC_CAPTION, m_caption);
}

bool CEnterTextDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (GetSafeHwnd()) {
    const wxSize client = GetSafeHwnd()->GetClientSize();
    OnSize(client.x, client.y);
  }
  return true;
}

CEnterTextDlg::Places CEnterTextDlg::LayoutFor(const wxSize& client, const Places& current) {
  const int w = client.x - 10, h = client.y - 10;
  Places p = current;
  p.edit.width = w - p.edit.x;
  p.ok.x = w - p.ok.width;
  p.cancel.x = w - p.cancel.width;
  p.ok.y = h - 28 - p.ok.height;
  p.cancel.y = h - p.cancel.height;
  return p;
}

void CEnterTextDlg::OnSize(int width, int height) {
  CDialog::OnSize(width, height);
  wxWindow *edit = GetDlgItem(IDC_TEXT), *ok = GetDlgItem(IDOK), *cancel = GetDlgItem(IDCANCEL);
  if (!edit || !ok || !cancel) return;
  const Places p = LayoutFor(wxSize(width, height), {edit->GetRect(), ok->GetRect(), cancel->GetRect()});
  edit->SetSize(p.edit);
  ok->SetSize(p.ok);
  cancel->SetSize(p.cancel);
  GetSafeHwnd()->Refresh(true);
}

void CEnterTextDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_wholeNumber && !CStaticTools::EstLong(m_text)) {
    AfxMessageBox(kNeedNumber, MB_OK);
    return;
  }
  if (m_check && !m_check(m_text)) {
    AfxMessageBox(m_checkMessage, MB_OK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
