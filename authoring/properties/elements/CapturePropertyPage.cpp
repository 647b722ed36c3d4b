#include "authoring/properties/elements/CapturePropertyPage.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "nuvcmn/Element.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr unsigned kIdsInInterview = 64178;  // the three stores, in list order

CDialogTemplate CaptureTemplate() {
  using P = CCapturePropertyPage;
  return {P::IDD,
          "Media capture",
          250,
          110,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Stocker fichier:", 7, 9, 60, 8},
           {P::IDC_TYPE, CtrlKind::DropList, "", 70, 7, 120, 60},
           {IDC_STATIC, CtrlKind::Static, "URL:", 7, 29, 60, 8},
           {P::IDC_URL, CtrlKind::Edit, "", 70, 27, 170, 12},
           {IDC_STATIC, CtrlKind::Static, "Login:", 7, 47, 60, 8},
           {P::IDC_USER, CtrlKind::Edit, "", 70, 45, 120, 12},
           {IDC_STATIC, CtrlKind::Static, "Mot de passe:", 7, 65, 60, 8},
           {P::IDC_PASSWORD, CtrlKind::Edit, "", 70, 63, 120, 12, kCtrlPassword},
           {IDC_STATIC, CtrlKind::Static, "Port:", 7, 83, 60, 8},
           {P::IDC_PORT, CtrlKind::Edit, "", 70, 81, 50, 12}}};
}

}  // namespace

CCapturePropertyPage::CCapturePropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(CaptureTemplate(), std::move(set)) {}

int CCapturePropertyPage::IdOf(ECaptureText text) {
  switch (text) {
    case kCaptureUrl:
      return IDC_URL;
    case kCaptureUser:
      return IDC_USER;
    case kCapturePassword:
      return IDC_PASSWORD;
    default:
      return IDC_PORT;
  }
}

std::string CCapturePropertyPage::Shown(ECaptureText text) const {
  if (!m_edit.toWrite[text]) return {};
  // The password edit holds a stand-in of the stored password, never the password.
  if (text == kCapturePassword) return m_edit.texts[text].empty() ? std::string() : PasswordMask();
  return m_edit.texts[text];
}

bool CCapturePropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  if (auto* type = Item<wxChoice>(IDC_TYPE))
    for (unsigned id = kIdsInInterview; id < kIdsInInterview + 3; ++id)
      type->Append(wxString::FromUTF8(platform::strings::LoadString(id)));
  const std::vector<const CElement*> elements(Edits().Copies().begin(), Edits().Copies().end());
  m_edit = ReadCaptureEdit(elements);
  m_loading = true;
  if (auto* type = Item<wxChoice>(IDC_TYPE))
    type->SetSelection(m_edit.type >= 0 && m_edit.type < 3 ? m_edit.type : wxNOT_FOUND);
  for (int t = 0; t < kCaptureTextCount; ++t) {
    const auto text = static_cast<ECaptureText>(t);
    SetDlgItemText(IdOf(text), Shown(text));
    MapChange(IdOf(text), [this, text] { TextChanged(text, true); });
    MapEnter(IdOf(text), [this, text] {
      TextChanged(text, false);
      return true;
    });
    if (wxWindow* w = GetDlgItem(IdOf(text))) {
      w->Bind(wxEVT_SET_FOCUS, [this, text](wxFocusEvent& event) {
        Focus(text, true);
        event.Skip();
      });
      w->Bind(wxEVT_KILL_FOCUS, [this, text](wxFocusEvent& event) {
        Focus(text, false);
        event.Skip();
      });
    }
  }
  m_loading = false;
  MapCommand(IDC_TYPE, [this] { TypeChosen(); });
  EnableForType();
  return true;
}

void CCapturePropertyPage::EnableForType() {
  const bool login = m_edit.type == kCaptureAmazon || m_edit.type == kCaptureFtps;
  const bool server = m_edit.type == kCaptureFtps;
  EnableItem(IDC_URL, server);
  EnableItem(IDC_PORT, server);
  EnableItem(IDC_USER, login);
  EnableItem(IDC_PASSWORD, login);
}

void CCapturePropertyPage::TypeChosen() {
  auto* type = Item<wxChoice>(IDC_TYPE);
  if (!type || type->GetSelection() == wxNOT_FOUND) return;
  m_edit.type = type->GetSelection();
  EnableForType();
  Edits().SetChanged();
  SetModified(true);
}

void CCapturePropertyPage::TextChanged(ECaptureText text, bool typed) {
  if (m_loading) return;
  if (text == kCapturePassword) m_passwordTyped = m_passwordTyped || typed;
  // Enter on the stand-in of the stored password keeps the password.
  if (text != kCapturePassword || m_passwordTyped) {
    m_edit.texts[text] = GetDlgItemText(IdOf(text));
    m_edit.toWrite[text] = true;
  }
  Edits().SetChanged();
  SetModified(true);
}

void CCapturePropertyPage::Focus(ECaptureText text, bool gained) {
  auto* edit = Item<wxTextCtrl>(IdOf(text));
  if (!edit || Edits().IsEmpty()) return;
  m_loading = true;
  if (text == kCapturePassword) {
    // Typing replaces the stand-in at once.
    if (gained) edit->SelectAll();
  } else if (!m_edit.toWrite[text]) {
    edit->ChangeValue(gained ? wxString::FromUTF8(CaptureText(Edits().First(), text)) : wxString());
  }
  m_loading = false;
}

bool CCapturePropertyPage::OnApply() {
  if (Edits().IsChanged()) {
    for (CElement* copy : Edits().Copies()) {
      const SCaptureRefusal refused = ApplyCaptureEdit(m_edit, *copy);
      if (refused) {
        GotoDlgCtrl(IdOf(refused.field));
        AfxMessageBox(platform::strings::LoadString(refused.message), MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
    }
  }
  return CElementPropertyPage::OnApply();
}

}  // namespace duvodi
