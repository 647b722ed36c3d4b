#include "mailer/editor/MsgWindow.h"

#include <wx/checkbox.h>

#include <algorithm>

#include "mailer/editor/MainCommands.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"

namespace postrel {

namespace {
platform::ui::CDialogTemplate MsgTemplate(const std::string& caption, const std::string& text) {
  using platform::ui::CtrlKind;
  using M = CMsgWindow;
  // taller for a longer notice, as the caller's text decides
  int lines = 1;
  for (char c : text) lines += c == '\n';
  const int textHeight = 10 * std::max(2, lines + 1);
  return {
      M::IDD,
      caption,
      280,
      textHeight + 38,
      false,
      false,
      {{M::IDC_LBLMSG, CtrlKind::Static, text, 7, 7, 266, textHeight},
       {M::IDC_CHKISNOTALWAYS, CtrlKind::CheckBox, "", 7, textHeight + 17, 200, 10},
       {IDOK, CtrlKind::Button, "&OK", 223, textHeight + 15, 50, 14, platform::ui::kCtrlDefault}}};
}
}  // namespace

CMsgWindow::CMsgWindow(wxWindow* parent, const std::string& caption, const std::string& text)
    : CDialog(MsgTemplate(caption, text), parent) {}

bool CMsgWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_CHKISNOTALWAYS, LoadResString(408));
  return true;
}

void CMsgWindow::OnOK() {
  auto* box = Item<wxCheckBox>(IDC_CHKISNOTALWAYS);
  if (box && box->GetValue()) TurnNoticeOff(m_strRegistryKeyUpdating, m_VariableBoolean);
  EndDialog(IDOK);
}

namespace {
void ShowNotice(wxWindow* parent, const std::string& caption, const std::string& text,
                const char* key, int flag) {
  CMsgWindow notice(parent, caption, text);
  notice.m_strRegistryKeyUpdating = key;
  notice.m_VariableBoolean = flag;
  notice.DoModal();
}
}  // namespace

void ShowPictureNotice(wxWindow* parent) {
  if (!g_isMsgForPic) return;
  ShowNotice(parent, LoadResString(282),
             LoadResString(279) + "\r\n" + LoadResString(280) + "\r\n\r\n" + LoadResString(281),
             "isMsgForPic", 0);
}

void ShowPlainTextNotice(wxWindow* parent) {
  if (!g_isMsgForFormat) return;
  ShowNotice(parent, "Information", LoadResString(271), "isMsgForFormat", 1);
}

}  // namespace postrel
