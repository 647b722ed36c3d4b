#include "authoring/websettings/ui/WebThemeWnd.h"

#include <wx/textctrl.h>

#include <cstdio>

#include "authoring/websettings/WebPages.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

constexpr int kPageWidth = 380;

std::string ColourText(std::uint32_t c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return hex;
}

ui::CDialogTemplate ThemeTemplate() {
  ui::CDialogTemplate t;
  t.child = true;
  t.cx = kPageWidth;
  int y = 6;
  for (const auto& p : websettings::ThemeProperties()) {
    t.controls.push_back({ui::IDC_STATIC, ui::CtrlKind::Static, p.name, 10, y + 1, 110, 9, 0});
    t.controls.push_back({CWebThemeWnd::ControlOf(p.id),
                          p.colour ? ui::CtrlKind::Button : ui::CtrlKind::Edit, "", 124, y,
                          p.colour ? 70 : 200, 10, 0});
    y += 11;
  }
  t.cy = y + 4;
  return t;
}

}  // namespace

// ---- CWebThemeWnd -----------------------------------------------------------------------

CWebThemeWnd::CWebThemeWnd(CInternetOptions& target) : CDialog(ThemeTemplate()), m_target(target) {}

bool CWebThemeWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const auto& p : websettings::ThemeProperties()) {
    if (p.colour) {
      MapCommand(ControlOf(p.id), [this, id = p.id] { ChooseColour(id); });
    } else {
      MapChange(ControlOf(p.id), [this, id = p.id] {
        if (!m_loading) m_target.Theme.SetPropertyString(id, GetDlgItemText(ControlOf(id)));
      });
    }
  }
  return true;
}

void CWebThemeWnd::LoadFromOptions() {
  m_loading = true;
  for (const auto& p : websettings::ThemeProperties()) {
    if (p.colour) {
      const std::uint32_t c = m_target.Theme.GetPropertyColor(p.id);
      if (wxWindow* button = GetDlgItem(ControlOf(p.id))) {
        button->SetLabel(Wx(ColourText(c)));
        button->SetBackgroundColour(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
    } else if (auto* edit = Item<wxTextCtrl>(ControlOf(p.id))) {
      edit->ChangeValue(Wx(m_target.Theme.GetPropertyString(p.id)));
    }
  }
  m_loading = false;
}

void CWebThemeWnd::ChooseColour(int property) {
  std::uint32_t colour = m_target.Theme.GetPropertyColor(property);
  if (!ui::Prompter().ColourDialog(colour)) return;
  m_target.Theme.SetPropertyColor(property, colour);
  LoadFromOptions();
}

}  // namespace duvodi
