#include "mailer/sending/ParamPop.h"

#include <wx/choice.h>
#include <wx/cursor.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdio>

#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"

namespace postrel {

using namespace platform::ui;

namespace {
CDialogTemplate Template() {
  CDialogTemplate t;
  t.id = CParamPop::IDD;
  t.caption = LoadResString(1017);
  t.cx = 200;
  t.cy = 96;
  t.controls = {
      {CParamPop::kLblName, CtrlKind::Static, "Nom :", 7, 9, 60, 8},
      {CParamPop::kName, CtrlKind::Edit, "", 70, 7, 120, 12},
      {CParamPop::kLblPassWord, CtrlKind::Static, "Mot de passe :", 7, 27, 60, 8},
      {CParamPop::kPassWord, CtrlKind::Edit, "", 70, 25, 120, 12, kCtrlPassword},
      {CParamPop::kLblCheckPop, CtrlKind::Static, "Vérifier l'arrivée  messages toutes les :", 7,
       45, 140, 8},
      {CParamPop::kMin, CtrlKind::DropList, "", 150, 43, 30, 60},
      {CParamPop::kLblMin, CtrlKind::Static, "minute(s)", 150, 58, 40, 8},
      {IDOK, CtrlKind::Button, "OK", 140, 75, 50, 14, kCtrlDefault},
  };
  return t;
}
}  // namespace

CParamPop::CParamPop(wxWindow* parent) : CDialog(Template(), parent) {}

bool CParamPop::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_isPop3) {
    SetWindowText(LoadResString(1017));
    for (int id : {kLblCheckPop, kLblMin, kMin})
      if (wxWindow* w = GetDlgItem(id)) w->Hide();
    SetDlgItemText(kName, g_sSMTPUserName);
    SetDlgItemText(kPassWord, g_sSMTPPassword);
  } else {
    SetWindowText(LoadResString(1018));
    if (auto* list = Item<wxChoice>(kMin)) {
      for (int i = 0; i < 60; ++i) list->Append(wxString::Format("%02d", i));
      list->SetSelection(0);
    }
  }
  // a fixed window: it is never made smaller than its controls' layout
  if (wxWindow* w = GetSafeHwnd()) w->SetMinClientSize(w->GetClientSize());
  return true;
}

void CParamPop::OnOK() {
  if (!m_isPop3) {
    wxBusyCursor busy;
    std::string error;
    if (!SaveSmtpLogin(GetDlgItemText(kName), GetDlgItemText(kPassWord), &error)) {
      // The window stays with what was typed, so nothing is lost.
      Prompter().MessageBox(LoadResString(1083) + " (" + error + ")", AppTitle(),
                            MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  EndDialog(IDOK);
}

}  // namespace postrel
