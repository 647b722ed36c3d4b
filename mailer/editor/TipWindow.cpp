#include "mailer/editor/TipWindow.h"

#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <vector>

#include "mailer/editor/TipOfDay.h"
#include "mailer/sending/Helpers.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace postrel {

namespace {
platform::ui::CDialogTemplate TipTemplate() {
  using platform::ui::CtrlKind;
  using T = CTipWindow;
  return {T::IDD,
          "",
          300,
          140,
          false,
          false,
          {{T::IDC_PICTURE1, CtrlKind::Custom, "", 7, 7, 24, 24},
           {T::IDC_LBLDOYOUKNOW, CtrlKind::Static, "", 38, 7, 255, 10},
           {T::IDC_LBLTIPTEXT, CtrlKind::Static, "", 38, 22, 255, 88},
           {T::IDC_CHKLOADTIPSATSTARTUP, CtrlKind::CheckBox, "", 7, 122, 120, 10},
           {T::IDC_CMDPREVTIP, CtrlKind::Button, "", 130, 119, 55, 14},
           {T::IDC_CMDNEXTTIP, CtrlKind::Button, "", 189, 119, 55, 14},
           {IDOK, CtrlKind::Button, "OK", 248, 119, 45, 14, platform::ui::kCtrlDefault}}};
}
}  // namespace

CTipWindow::CTipWindow(wxWindow* parent) : CDialog(TipTemplate(), parent) {
  MapCommand(IDC_CMDNEXTTIP, [this] { Step(NextTip(m_nCurrentTip, m_nLastTip + 1)); });
  MapCommand(IDC_CMDPREVTIP, [this] { Step(PreviousTip(m_nCurrentTip, m_nLastTip + 1)); });
}

namespace {
CTipWindow* g_current = nullptr;
}

CTipWindow* CTipWindow::Current() { return g_current; }

void CTipWindow::PostNcDestroy() {
  if (g_current == this) g_current = nullptr;
  delete this;
}

CTipWindow* CTipWindow::Open(wxWindow* parent) {
  // one at a time: asked again, the one there comes forward
  if (g_current && g_current->GetSafeHwnd()) {
    g_current->GetSafeHwnd()->Show();
    g_current->GetSafeHwnd()->Raise();
    return g_current;
  }
  auto* tip = new CTipWindow(parent);
  g_current = tip;
  if (!tip->Create(parent)) {
    g_current = nullptr;
    delete tip;
    return nullptr;
  }
  return tip;
}

wxWindow* CTipWindow::CreateCustomControl(const platform::ui::CDialogControl& control,
                                          wxWindow* parent) {
  if (control.id != IDC_PICTURE1) return CDialog::CreateCustomControl(control, parent);
  return new wxStaticBitmap(parent, WxIdOf(control.id),
                            wxArtProvider::GetBitmap(wxART_TIP, wxART_MESSAGE_BOX));
}

bool CTipWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadResString(440));
  SetDlgItemText(IDC_LBLDOYOUKNOW, LoadResString(441));
  SetDlgItemText(IDC_CHKLOADTIPSATSTARTUP, LoadResString(442));
  SetDlgItemText(IDC_CMDNEXTTIP, LoadResString(443));
  SetDlgItemText(IDC_CMDPREVTIP, LoadResString(444));
  ArrangeBottomRow();
  m_strTipFile = ProgramFile("TipOfDay.txt");
  // The built-in tips follow the language the texts are shown in, which the
  // language flag (always French) does not say.
  const int language = platform::strings::GetLanguage() == platform::strings::kLangEnglish ? 1 : 0;
  if (TipsFileNeedsWriting(m_strTipFile, language)) WriteDefaultTips(m_strTipFile, language);
  if (wxWindow* w = GetSafeHwnd()) w->SetWindowStyleFlag(w->GetWindowStyleFlag() | wxSTAY_ON_TOP);
  m_strTips = ReadTips(m_strTipFile);
  m_nLastTip = static_cast<int>(m_strTips.size()) - 1;
  if (m_nLastTip < g_nTipPos || g_nTipPos < 0) g_nTipPos = 0;
  m_nCurrentTip = g_nTipPos;
  ShowTip();
  return true;
}

// The captions of the bottom row differ by language: the box and the three
// buttons take at least their own width, side by side, and the window grows
// to hold them; it is never made smaller than that.
void CTipWindow::ArrangeBottomRow() {
  wxWindow* window = GetSafeHwnd();
  wxWindow* box = GetDlgItem(IDC_CHKLOADTIPSATSTARTUP);
  if (!window || !box) return;
  const int margin = window->FromDIP(10), gap = window->FromDIP(6);
  std::vector<wxWindow*> buttons;
  for (int id : {static_cast<int>(IDC_CMDPREVTIP), static_cast<int>(IDC_CMDNEXTTIP), static_cast<int>(IDOK)})
    if (wxWindow* b = GetDlgItem(id)) buttons.push_back(b);
  auto width = [](wxWindow* w) { return std::max(w->GetSize().x, w->GetBestSize().x); };
  int need = margin + width(box) + margin;
  int rowHeight = box->GetBestSize().y;
  for (wxWindow* b : buttons) {
    need += width(b) + gap;
    rowHeight = std::max({rowHeight, b->GetSize().y, b->GetBestSize().y});
  }
  wxSize client = window->GetClientSize();
  if (need > client.x) client.x = need;
  int top = buttons.empty() ? box->GetPosition().y : buttons.front()->GetPosition().y;
  if (top + rowHeight + margin > client.y) client.y = top + rowHeight + margin;
  window->SetClientSize(client);
  int x = client.x - margin;
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    const int w = width(*it);
    x -= w;
    (*it)->SetSize(x, top, w, rowHeight);
    x -= gap;
  }
  const wxSize boxSize(width(box), box->GetBestSize().y);
  box->SetSize(margin, top + (rowHeight - boxSize.y) / 2, boxSize.x, boxSize.y);
  // the tip's text keeps its left edge and ends with the window
  if (wxWindow* text = GetDlgItem(IDC_LBLTIPTEXT)) {
    const wxRect r = text->GetRect();
    text->SetSize(r.x, r.y, client.x - margin - r.x, std::min(r.height, top - gap - r.y));
  }
  window->SetMinClientSize(client);
}

void CTipWindow::ShowTip() {
  std::string text = m_nCurrentTip >= 0 && m_nCurrentTip <= m_nLastTip
                         ? TipText(m_strTips[static_cast<size_t>(m_nCurrentTip)])
                         : "";
  // the label breaks lines at the line feed alone
  std::erase(text, '\r');
  m_tipShown = text;
  SetDlgItemText(IDC_LBLTIPTEXT, text);
  if (auto* label = Item<wxStaticText>(IDC_LBLTIPTEXT)) label->Wrap(label->GetSize().x);
}

void CTipWindow::Step(int next) {
  m_nCurrentTip = next;
  g_nTipPos = m_nCurrentTip;
  WriteSetting("Settings", "nTipPos", std::to_string(m_nCurrentTip));
  ShowTip();
}

void CTipWindow::OnOK() {
  auto* box = Item<wxCheckBox>(IDC_CHKLOADTIPSATSTARTUP);
  if (box && box->GetValue()) WriteSetting("Settings", "DontViewTip", "1");
  Close();
}

void CTipWindow::OnCancel() { Close(); }

void CTipWindow::Close() {
  // gone once its click is over; the window is not deleted under its own handler
  wxWindow* window = GetSafeHwnd();
  if (!window) return;
  window->Hide();
  window->CallAfter([this] { DestroyWindow(); });
}

}  // namespace postrel
