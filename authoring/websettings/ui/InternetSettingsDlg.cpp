/*
 * Runs the settings dialog, with its template box, its "Utiliser" box and a notebook whose pages
 * all edit the one working copy held by m_templates. OnInitDialog builds the pages first, since
 * filling the "Utiliser" box can already swap tabs, and then fills the boxes and connects their
 * events. A template loaded later comes back through m_onLoaded, which re-reads the pages and the
 * "Utiliser" box. While a box is being filled, m_suppress makes the change handlers return, so a
 * refill is not taken for a user's choice.
 */
#include "authoring/websettings/ui/InternetSettingsDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>

#include <algorithm>

#include "authoring/websettings/ui/WebPageWnd.h"
#include "authoring/websettings/ui/WebThemeWnd.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;
using websettings::SPageRules;

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The French literal is used only when LoadString reports failure for the id.
std::string Text(unsigned id, const std::string& french) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : french;
}

// Serves as the first entry of "Utiliser" and as the text ApplyUseChoice compares with. Both go
// through Text(64223, kClassic), so the shown entry and the tested one must keep the same id and
// fallback.
constexpr const char* kClassic = "{Option internet classique}";

}  // namespace

// ---- CInternetSettingsDlg ---------------------------------------------------------------

namespace {

// Places are in dialog units. The Custom entries are made by CreateCustomControl, so a new Custom
// id here needs a case there.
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
      {CInternetSettingsDlg::IDC_USE, ui::CtrlKind::ComboBox, "", 106, 23, 231, 13, 0},
      {CInternetSettingsDlg::IDC_TABS, ui::CtrlKind::Custom, "", 7, 42, 387, 274, 0},
      {IDOK, ui::CtrlKind::Button, "OK", 282, 320, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, ui::CtrlKind::Button, "Annuler", 344, 320, 50, 14, 0},
  };
  return t;
}

}  // namespace

// The two forms differ only in how m_templates starts; the pages and boxes then work the same way
// for both.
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

// Members are destroyed in reverse order of declaration, so the pages in m_pages go while
// m_templates, whose working copy they refer to, still exists.
CInternetSettingsDlg::~CInternetSettingsDlg() = default;

wxWindow* CInternetSettingsDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                    wxWindow* parent) {
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  const int id = WxIdOf(control.id);
  switch (control.id) {
    case IDC_LIBRARY:
      // A height of -1 leaves the box at its natural height; only the width comes from the
      // template.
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

// Returns null for an unknown key. SetPackageMode and ApplyUseChoice use the result directly, so
// they rely on OnInitDialog having added "Header", "Button", "Content" and "Kvp" under exactly
// these keys.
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
  // The page's window becomes a child of the notebook, while m_pages owns the page object,
  // including for pages that are not currently a tab.
  theme->Create(tabs);
  tabs->AddPage(theme->GetSafeHwnd(), Wx(Text(64194, "Th\xC3\xA8me")));
  m_pages.emplace_back("Theme", std::move(theme));
  for (const char* key : {"Css", "Header", "Content", "PageLayout", "Button", "Error", "Javascript",
                          "FinalPages", "Other"}) {
    const SPageRules& rules = websettings::Page(key);
    // The last argument is the inherit flag: false here, so the "Utiliser défaut" boxes are
    // created hidden.
    auto page = std::make_unique<CWebPageWnd>(rules, m_templates.Working(), false);
    page->Create(tabs);
    tabs->AddPage(page->GetSafeHwnd(), Wx(Text(rules.titleId, rules.title)));
    m_pages.emplace_back(key, std::move(page));
  }
  // Runs before the package page joins m_pages; that page loads itself just below.
  ReloadPages();

  auto kvp = std::make_unique<CWebKvpWnd>(m_templates.Working(), m_packages);
  kvp->Create(tabs);
  // The package page exists from the start but is no tab yet. SetPackageMode inserts it when a
  // package is chosen.
  kvp->GetSafeHwnd()->Hide();
  kvp->LoadFromOptions();
  m_pages.emplace_back("Kvp", std::move(kvp));
  // Must come after all pages are in m_pages, because a working copy that already names a known
  // package switches the tabs from within this call.
  FillUseBox();
  if (auto* use = Item<wxComboBox>(IDC_USE)) {
    use->Bind(wxEVT_COMBOBOX, [this, use](wxCommandEvent&) {
      if (!m_suppress && use->GetSelection() >= 0)
        ApplyUseChoice(Utf8(use->GetString(use->GetSelection())));
    });
    use->Bind(wxEVT_TEXT, [this, use](wxCommandEvent&) {
      if (!m_suppress) ApplyUseChoice(Utf8(use->GetValue()));
    });
  }

  wxBitmapComboBox* box = GetLibraryBox();
  // Set before Fill, so that a template loaded from here on reaches the pages and the "Utiliser"
  // box.
  m_templates.m_onLoaded = [this] {
    ReloadPages();
    FillUseBox();
  };
  m_templates.Fill();
  FillLibraryBox();
  // Connected after the first fill; later fills are covered by m_suppress.
  box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangeTemplate(); });
  box->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEditchangeTemplate(); });
  MapCommand(IDC_NEW, [this] {
    // When no template was made, the boxes and pages stay as they are.
    if (!m_templates.NewTemplate()) return;
    FillLibraryBox();
    ReloadPages();
    FillUseBox();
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
  // A plain flag, not a counter: a fill nested inside another would clear it too early. Both fill
  // methods therefore lower it before they call anything that updates other parts of the dialog.
  m_suppress = true;
  box->Clear();
  const wxSize size(16, 16);
  const wxBitmap heading[] = {wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size),
                              wxArtProvider::GetBitmap(wxART_GO_HOME, wxART_OTHER, size),
                              wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size)};
  // Box entries are added in the order of Items(), so a box index is also an index into Items();
  // OnSelchangeTemplate depends on this. The clamp keeps the image within the three bitmaps: -1
  // gives the folder, 5 the file.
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
    // m_templates has not been touched, so refilling puts back the previous choice.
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
  // Runs at each text change, so the name follows the typing.
  m_templates.Rename(Utf8(box->GetValue()));
}

void CInternetSettingsDlg::ReloadPages() {
  for (auto& [key, page] : m_pages) {
    // The page classes share no common load method, so each is recognised by its type. A new kind
    // of page needs its own branch here, or it keeps showing old values.
    if (auto* settings = dynamic_cast<CWebPageWnd*>(page.get()))
      settings->LoadFromOptions();
    else if (auto* theme = dynamic_cast<CWebThemeWnd*>(page.get()))
      theme->LoadFromOptions();
    else if (auto* kvp = dynamic_cast<CWebKvpWnd*>(page.get()))
      kvp->LoadFromOptions();
  }
}

// "Utiliser": the classic settings, then each package once. The working
// copy's package is chosen; one that is not found leaves the classic entry
// shown and the package kept until the box changes.
void CInternetSettingsDlg::FillUseBox() {
  auto* use = Item<wxComboBox>(IDC_USE);
  if (!use) return;
  m_suppress = true;
  use->Clear();
  use->Append(Wx(Text(64223, kClassic)));
  std::vector<std::string> names;
  for (const std::string& name : m_packages.names)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  std::sort(names.begin(), names.end());
  const std::string& main = m_templates.Working().MainKvp;
  // Zero stands for the classic entry and also for "no match yet", which works because package
  // entries start at 1. With names "Zed", "Abc", "Abc" and the package "abc", the box shows the
  // classic entry, "Abc", "Zed" and chosen becomes 1, as case is ignored.
  int chosen = 0;
  for (const std::string& name : names) {
    const int item = use->Append(Wx(name));
    if (!chosen && !main.empty() && wxString(Wx(name)).IsSameAs(Wx(main), false)) chosen = item;
  }
  use->SetSelection(chosen);
  m_suppress = false;
  // Package tabs need both an entry in the box and a description from find; the box alone is not
  // enough.
  const bool found = chosen > 0 && m_packages.find && m_packages.find(main);
  // Called only on a real change, because SetPackageMode moves tabs by position and would take out
  // the wrong ones if run twice for the same mode.
  if (found != m_packageMode) SetPackageMode(found);
}

void CInternetSettingsDlg::ApplyUseChoice(const std::string& text) {
  CInternetOptions& working = m_templates.Working();
  // Empty text and the classic entry both clear the main package; other text is taken as a package
  // name, even while it is being typed.
  working.SetMainKvp(text.empty() || text == Text(64223, kClassic) ? std::string() : text);
  const bool packages = !working.MainKvp.empty();
  if (packages != m_packageMode) SetPackageMode(packages);
  // The grid is rebuilt for each new name, also when the mode stays the same, since another
  // package has other properties.
  if (packages) static_cast<CWebKvpWnd*>(GetPage("Kvp"))->LoadFromOptions();
  static_cast<CWebPageWnd*>(GetPage("Content"))->LoadFromOptions();
}

// The package set shows the package's properties in place of the header
// and the buttons.
void CInternetSettingsDlg::SetPackageMode(bool packages) {
  wxNotebook* tabs = GetTabs();
  if (!tabs) return;
  const int selected = tabs->GetSelection();
  // Typing in "Utiliser" goes on while the tabs change.
  wxWindow* focus = wxWindow::FindFocus();
  auto show = [&](const char* key) { return GetPage(key)->GetSafeHwnd(); };
  if (packages) {
    // The higher position goes first: taking out 2 before 5 would shift the buttons tab to 4.
    // RemovePage keeps the page window, so it can be inserted again later.
    tabs->RemovePage(5);
    tabs->RemovePage(2);
    show("Header")->Hide();
    show("Button")->Hide();
    show("Kvp")->Show();  // a hidden window's tab is not drawn
    tabs->InsertPage(2, show("Kvp"),
                     Wx(Text(64224, "Propri\xC3\xA9t\xC3\xA9s de l\xE2\x80\x99KVP")));
  } else {
    tabs->RemovePage(2);
    show("Kvp")->Hide();
    const SPageRules& header = websettings::Page("Header");
    const SPageRules& buttons = websettings::Page("Button");
    show("Header")->Show();
    show("Button")->Show();
    // The header goes back first, which makes 5 the right place for the buttons: after Theme, Css,
    // Header, Content and PageLayout.
    tabs->InsertPage(2, show("Header"), Wx(Text(header.titleId, header.title)));
    tabs->InsertPage(5, show("Button"), Wx(Text(buttons.titleId, buttons.title)));
  }
  m_packageMode = packages;
  const int count = static_cast<int>(tabs->GetPageCount());
  // Ten classic tabs become nine with a package, so a selection of 9 no longer exists and falls
  // back to the first tab.
  tabs->SetSelection(selected >= 0 && selected < count ? selected : 0);
  tabs->Refresh();
  // Focus is given back only if the tab change took it and its window is still visible; a field on
  // a page just hidden is left alone.
  if (focus && focus != wxWindow::FindFocus() && focus->IsShownOnScreen()) {
    auto* use = Item<wxComboBox>(IDC_USE);
    // The caret is read before SetFocus, since taking focus may move it or select the text, and
    // the next key typed would then land in the wrong place.
    const long caret = use ? use->GetInsertionPoint() : 0;
    focus->SetFocus();
    if (use && focus == use) use->SetInsertionPoint(caret);
  }
}

void CInternetSettingsDlg::UpdateTemplateButtons() {
  EnableItem(IDC_SAVE, m_templates.CanSaveOrDelete());
  EnableItem(IDC_DELETE, m_templates.CanSaveOrDelete());
}

void CInternetSettingsDlg::OnOK() {
  // A refusal keeps the dialog open and refills the box from m_templates.
  if (!m_templates.ConfirmOk()) {
    FillLibraryBox();
    return;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
