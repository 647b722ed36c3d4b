#include "authoring/websettings/ui/InternetSettingsDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "authoring/properties/MaximizedEditDlg.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace ui = platform::ui;
using websettings::EControl;
using websettings::SControl;
using websettings::SPageRules;

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

std::string Text(unsigned id, const std::string& french) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : french;
}

constexpr int kPageWidth = 380;
constexpr const char* kClassic = "{Option internet classique}";

int PageTemplateId(const std::string& key) {
  static const std::pair<const char*, int> ids[] = {
      {"Header", 272},     {"Content", 355}, {"PageLayout", 326},
      {"Button", 274},     {"Error", 275},   {"Javascript", 334},
      {"FinalPages", 337}, {"Other", 338},   {"Css", 369}};
  for (const auto& [k, id] : ids)
    if (key == k) return id;
  return 0;
}

// A page's controls one under the other: its "Utiliser défaut" box at the
// left of the first control it governs, the label, the control and, for a
// multi-line edit, its enlarge button.
ui::CDialogTemplate PageTemplate(const SPageRules& rules, bool inherit) {
  ui::CDialogTemplate t;
  t.id = PageTemplateId(rules.key);
  t.child = true;
  t.cx = kPageWidth;
  int y = 6;
  if (inherit)
    t.controls.push_back({1300, ui::CtrlKind::Static,
                          "Utiliser d\xC3\xA9"
                          "faut",
                          0, y, 40, 8, ui::kCtrlCenter}),
        y += 10;
  const SControl* box = nullptr;
  for (const SControl& c : rules.controls) {
    if (c.defaultBox) {
      box = &c;
      continue;
    }
    const int h = c.kind == EControl::Multi ? 24 : c.kind == EControl::Check ? 10 : 12;
    if (box) {
      t.controls.push_back(
          {box->id, ui::CtrlKind::CheckBox, "", 14, y, 10, 10, inherit ? 0u : ui::kCtrlHidden});
      box = nullptr;
    }
    if (c.kind == EControl::Check) {
      t.controls.push_back({c.id, ui::CtrlKind::CheckBox, c.label, 28, y, 330, h, 0});
    } else {
      t.controls.push_back({ui::IDC_STATIC, ui::CtrlKind::Static, c.label, 28, y + 1, 86, 10, 0});
      ui::CtrlKind kind = c.kind == EControl::List    ? ui::CtrlKind::DropList
                          : c.kind == EControl::Combo ? ui::CtrlKind::ComboBox
                                                      : ui::CtrlKind::Edit;
      const int width = c.kind == EControl::Number ? 60 : 234;
      t.controls.push_back(
          {c.id, kind, "", 118, y, width, h, c.kind == EControl::Multi ? ui::kCtrlMultiLine : 0u});
      if (c.kind == EControl::Multi)
        t.controls.push_back({20000 + c.id, ui::CtrlKind::Button, "...", 356, y, 20, 12, 0});
    }
    y += h + 3;
  }
  t.cy = std::max(y + 4, 243);
  return t;
}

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

// ---- CWebPageWnd ------------------------------------------------------------------------

CWebPageWnd::CWebPageWnd(const SPageRules& rules, CInternetOptions& target, bool inherit)
    : CDialog(PageTemplate(rules, inherit)), m_state(rules, {&target}, inherit) {}

bool CWebPageWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const SControl& c : m_state.Rules().controls) {
    if (auto* list = Item<wxChoice>(c.id))
      for (const auto& e : c.entries) list->Append(Wx(e));
    if (auto* combo = Item<wxComboBox>(c.id))
      for (const auto& e : c.entries) combo->Append(Wx(e));
    const SControl* control = &c;
    if (c.kind == EControl::Line || c.kind == EControl::Multi || c.kind == EControl::Number ||
        c.kind == EControl::Combo)
      MapChange(c.id, [this, control] { Changed(*control); });
    if (c.kind == EControl::Check || c.kind == EControl::List || c.kind == EControl::Combo)
      MapCommand(c.id, [this, control] { Changed(*control); });
    if (c.kind == EControl::Multi)
      MapCommand(EnlargeId(c.id), [this, id = c.id] {
        if (auto* edit = Item<wxTextCtrl>(id)) {
          CMaximizedEditDlg editor(edit, true, GetSafeHwnd(), false, WxIdOf(id));
          editor.DoModal();
        }
      });
  }
  // Enter runs the focused control's change; some keep the key, the others
  // leave it to the dialog.
  GetSafeHwnd()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    wxWindow* focus = wxWindow::FindFocus();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && focus) {
      for (const SControl& c : m_state.Rules().controls) {
        if (GetDlgItem(c.id) != focus &&
            (!focus->GetParent() || GetDlgItem(c.id) != focus->GetParent()))
          continue;
        if (c.kind == EControl::Check) break;
        if (m_state.Enter(c.id, ControlValue(c))) {
          UpdateControlStates();
          return;
        }
        break;
      }
    }
    e.Skip();
  });
  return true;
}

std::string CWebPageWnd::ControlValue(const SControl& c) const {
  switch (c.kind) {
    case EControl::Check: {
      auto* box = Item<wxCheckBox>(c.id);
      return box && box->GetValue() ? "1" : "0";
    }
    case EControl::List: {
      auto* list = Item<wxChoice>(c.id);
      return std::to_string(list ? list->GetSelection() : -1);
    }
    case EControl::Combo: {
      auto* combo = Item<wxComboBox>(c.id);
      return combo ? Utf8(combo->GetValue()) : std::string();
    }
    default:
      return GetDlgItemText(c.id);
  }
}

void CWebPageWnd::Changed(const SControl& c) {
  if (m_loading) return;
  m_state.Change(c.id, ControlValue(c));
  UpdateControlStates();
}

void CWebPageWnd::LoadFromOptions() {
  m_loading = true;
  m_state.Load();
  for (const SControl& c : m_state.Rules().controls) {
    const std::string& v = m_state.Value(c.id);
    if (auto* box = Item<wxCheckBox>(c.id)) {
      box->SetValue(v == "1");
    } else if (auto* list = Item<wxChoice>(c.id)) {
      list->SetSelection(std::atoi(v.c_str()));
    } else if (auto* combo = Item<wxComboBox>(c.id)) {
      combo->ChangeValue(Wx(v));
    } else if (auto* edit = Item<wxTextCtrl>(c.id)) {
      edit->ChangeValue(Wx(v));
    }
  }
  m_loading = false;
  UpdateControlStates();
}

void CWebPageWnd::UpdateControlStates() {
  for (const SControl& c : m_state.Rules().controls) {
    const bool enabled = m_state.Enabled(c.id);
    EnableItem(c.id, enabled);
    if (c.kind == EControl::Multi) EnableItem(EnlargeId(c.id), enabled);
    if (wxWindow* w = GetDlgItem(c.id)) w->Show(m_state.Visible(c.id));
  }
}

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

// ---- CInternetSettingsDlg ---------------------------------------------------------------

namespace {

ui::CDialogTemplate SettingsTemplate() {
  ui::CDialogTemplate t;
  t.id = CInternetSettingsDlg::IDD;
  t.caption = "Internet settings";
  t.cx = 401;
  t.cy = 341;
  t.controls = {
      {ui::IDC_STATIC, ui::CtrlKind::Static, "Biblioth\xC3\xA8que:", 7, 8, 95, 11, 0},
      {CInternetSettingsDlg::IDC_LIBRARY, ui::CtrlKind::Custom, "", 106, 7, 231, 13, 0},
      {CInternetSettingsDlg::IDC_NEW, ui::CtrlKind::Custom, "", 346, 7, 16, 15, 0},
      {CInternetSettingsDlg::IDC_SAVE, ui::CtrlKind::Custom, "", 362, 7, 16, 15, 0},
      {CInternetSettingsDlg::IDC_DELETE, ui::CtrlKind::Custom, "", 378, 7, 16, 15, 0},
      {ui::IDC_STATIC, ui::CtrlKind::Static, "Utiliser:", 7, 24, 95, 11, 0},
      {CInternetSettingsDlg::IDC_USE, ui::CtrlKind::ComboBox, "", 106, 23, 231, 13,
       ui::kCtrlDisabled},
      {CInternetSettingsDlg::IDC_TABS, ui::CtrlKind::Custom, "", 7, 42, 387, 274, 0},
      {IDOK, ui::CtrlKind::Button, "OK", 282, 320, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, ui::CtrlKind::Button, "Annuler", 344, 320, 50, 14, 0},
  };
  return t;
}

}  // namespace

CInternetSettingsDlg::CInternetSettingsDlg(const CInternetOptions& settings,
                                           std::string localLibrary, std::string globalLibrary,
                                           wxWindow* parent)
    : CDialog(SettingsTemplate(), parent),
      m_templates(settings, std::move(localLibrary), std::move(globalLibrary)) {}

CInternetSettingsDlg::CInternetSettingsDlg(int libraryKind, std::int32_t templateId,
                                           std::string localLibrary, std::string globalLibrary,
                                           wxWindow* parent)
    : CDialog(SettingsTemplate(), parent),
      m_templates(libraryKind, templateId, std::move(localLibrary), std::move(globalLibrary)) {}

CInternetSettingsDlg::~CInternetSettingsDlg() = default;

wxWindow* CInternetSettingsDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                    wxWindow* parent) {
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  const int id = WxIdOf(control.id);
  switch (control.id) {
    case IDC_LIBRARY:
      return new wxBitmapComboBox(parent, id, wxEmptyString, r.GetPosition(), wxSize(r.width, -1),
                                  0, nullptr, wxCB_DROPDOWN);
    case IDC_NEW:
    case IDC_SAVE:
    case IDC_DELETE: {
      const wxArtID art = control.id == IDC_NEW    ? wxART_NEW
                          : control.id == IDC_SAVE ? wxART_FILE_SAVE
                                                   : wxART_DELETE;
      auto* button =
          new wxBitmapButton(parent, id, wxArtProvider::GetBitmap(art, wxART_MENU, wxSize(16, 16)),
                             r.GetPosition(), r.GetSize());
      button->SetToolTip(control.id == IDC_NEW    ? "Nouveau"
                         : control.id == IDC_SAVE ? "Enregistrer"
                                                  : "Supprimer");
      return button;
    }
    case IDC_TABS:
      return new wxNotebook(parent, id, r.GetPosition(), r.GetSize());
    default:
      return nullptr;
  }
}

wxNotebook* CInternetSettingsDlg::GetTabs() const { return Item<wxNotebook>(IDC_TABS); }
wxBitmapComboBox* CInternetSettingsDlg::GetLibraryBox() const {
  return Item<wxBitmapComboBox>(IDC_LIBRARY);
}

ui::CDialog* CInternetSettingsDlg::GetPage(std::string_view key) const {
  for (const auto& [k, page] : m_pages)
    if (k == key) return page.get();
  return nullptr;
}

bool CInternetSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wxNotebook* tabs = GetTabs();
  // The classic tab set: Thème, CSS, En-tete/ Pied-de-page, Contenu, Page,
  // Boutons, Erreurs, Javascript, Pages de fin, Autres paramètres.
  auto theme = std::make_unique<CWebThemeWnd>(m_templates.Working());
  theme->Create(tabs);
  tabs->AddPage(theme->GetSafeHwnd(), Wx(Text(64194, "Th\xC3\xA8me")));
  m_pages.emplace_back("Theme", std::move(theme));
  for (const char* key : {"Css", "Header", "Content", "PageLayout", "Button", "Error", "Javascript",
                          "FinalPages", "Other"}) {
    const SPageRules& rules = websettings::Page(key);
    auto page = std::make_unique<CWebPageWnd>(rules, m_templates.Working(), false);
    page->Create(tabs);
    tabs->AddPage(page->GetSafeHwnd(), Wx(Text(rules.titleId, rules.title)));
    m_pages.emplace_back(key, std::move(page));
  }
  ReloadPages();

  // The extension packages are not offered yet: the classic settings only.
  if (auto* use = Item<wxComboBox>(IDC_USE)) {
    use->Append(Wx(Text(64223, kClassic)));
    use->SetSelection(0);
  }

  wxBitmapComboBox* box = GetLibraryBox();
  m_templates.m_onLoaded = [this] { ReloadPages(); };
  m_templates.Fill();
  FillLibraryBox();
  box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangeTemplate(); });
  box->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEditchangeTemplate(); });
  MapCommand(IDC_NEW, [this] {
    if (!m_templates.NewTemplate()) return;
    FillLibraryBox();
    ReloadPages();
  });
  MapCommand(IDC_SAVE, [this] {
    m_templates.Save();
    FillLibraryBox();
  });
  MapCommand(IDC_DELETE, [this] {
    m_templates.Delete();
    FillLibraryBox();
  });
  tabs->SetSelection(0);
  return true;
}

void CInternetSettingsDlg::FillLibraryBox() {
  wxBitmapComboBox* box = GetLibraryBox();
  if (!box) return;
  m_suppress = true;
  box->Clear();
  const wxSize size(16, 16);
  const wxBitmap heading[] = {wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size),
                              wxArtProvider::GetBitmap(wxART_GO_HOME, wxART_OTHER, size),
                              wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size)};
  for (const auto& item : m_templates.Items())
    box->Append(Wx(item.text), heading[std::clamp(item.image, 0, 2)]);
  box->SetSelection(m_templates.CurrentItem());
  // The edit shows the name being typed; the choice stays when it is the item's.
  if (Utf8(box->GetValue()) != m_templates.EditText()) box->ChangeValue(Wx(m_templates.EditText()));
  m_suppress = false;
  UpdateTemplateButtons();
}

void CInternetSettingsDlg::OnSelchangeTemplate() {
  if (m_suppress) return;
  wxBitmapComboBox* box = GetLibraryBox();
  const int item = box->GetSelection();
  const auto& items = m_templates.Items();
  // The headings cannot be chosen.
  if (item >= 0 && item < static_cast<int>(items.size()) && items[item].data < 0) {
    FillLibraryBox();
    return;
  }
  m_templates.Select(item);
  FillLibraryBox();
}

void CInternetSettingsDlg::OnEditchangeTemplate() {
  if (m_suppress) return;
  wxBitmapComboBox* box = GetLibraryBox();
  // A choice in the list also changes the text: only typing renames.
  if (box->GetSelection() >= 0 &&
      Utf8(box->GetValue()) == Utf8(box->GetString(box->GetSelection())))
    return;
  m_templates.Rename(Utf8(box->GetValue()));
}

void CInternetSettingsDlg::ReloadPages() {
  for (auto& [key, page] : m_pages) {
    if (auto* settings = dynamic_cast<CWebPageWnd*>(page.get()))
      settings->LoadFromOptions();
    else if (auto* theme = dynamic_cast<CWebThemeWnd*>(page.get()))
      theme->LoadFromOptions();
  }
}

void CInternetSettingsDlg::UpdateTemplateButtons() {
  EnableItem(IDC_SAVE, m_templates.CanSaveOrDelete());
  EnableItem(IDC_DELETE, m_templates.CanSaveOrDelete());
}

void CInternetSettingsDlg::OnOK() {
  if (!m_templates.ConfirmOk()) {
    FillLibraryBox();
    return;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
