/*
 * Shows and edits the screen targets, resolution, browser and script of the generation settings.
 * Values travel through the page's members: LoadSettings copies the settings into them,
 * DoDataExchange moves them to and from the controls, and SaveSettings writes them back. The
 * target check boxes decide which lists are enabled; a disabled list is blank on screen while its
 * member keeps the text. Code that fills controls raises m_loading first, so that Edited does not
 * take the filling for a user's edit.
 */
#include "authoring/properties/elements/DefaultTemplatePage.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>

#include "authoring/scripts/ScriptDialogs.h"
#include "nuvcmn/GenerationSettings.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate TemplatePageTemplate() {
  using P = CDefaultTemplatePage;
  return {P::IDD,
          "Screen Group",
          300,
          200,
          false,
          true,
          {{ui::IDC_STATIC, ui::CtrlKind::GroupBox, "Target Environment", 7, 7, 286, 98},
           {P::IDC_INTERNET, ui::CtrlKind::CheckBox, "Internet", 16, 20, 120, 10},
           {P::IDC_WINDOWS, ui::CtrlKind::CheckBox, "Windows", 16, 33, 120, 10},
           {P::IDC_WINDOWS_CE, ui::CtrlKind::CheckBox, "Windows CE", 16, 46, 120, 10},
           {P::IDC_PAPER, ui::CtrlKind::CheckBox, "Paper", 16, 59, 120, 10},
           {P::IDC_USE_WEB, ui::CtrlKind::CheckBox, "Use web screens in VOICE/FACE", 16, 72, 160, 10},
           {P::IDC_AUTO_RESIZE, ui::CtrlKind::CheckBox, "Automaticall Resize Controls", 16, 85, 160, 10,
            ui::kCtrlHidden | ui::kCtrlDisabled},
           {ui::IDC_STATIC, ui::CtrlKind::Static, "Resolution", 180, 20, 100, 8},
           {P::IDC_RESOLUTION, ui::CtrlKind::ComboBox, "", 180, 30, 100, 13},
           {ui::IDC_STATIC, ui::CtrlKind::Static, "Browser", 180, 50, 100, 8},
           {P::IDC_BROWSER, ui::CtrlKind::ComboBox, "", 180, 60, 100, 13, ui::kCtrlSort},
           {ui::IDC_STATIC, ui::CtrlKind::GroupBox, "Scripts", 7, 112, 286, 40},
           {ui::IDC_STATIC, ui::CtrlKind::Static, "Script", 16, 128, 30, 8},
           {P::IDC_SCRIPT, ui::CtrlKind::Edit, "", 50, 126, 210, 12},
           {P::IDC_SCRIPT_EDIT, ui::CtrlKind::Button, "...", 264, 125, 20, 14}}};
}

constexpr const char* kResolutions[] = {"800x600",   "1024x768",  "1280x768",  "1280x800",
                                        "1280x1024", "1600x1200", "1680x1050", "1920x1200"};
constexpr const char* kBrowsers[] = {"All ", "Internet Explorer", "Netscape Navigator", "Firefox"};

}  // namespace

CDefaultTemplatePage::CDefaultTemplatePage(CGenerationSettings* settings, CQuestionnaire* questionnaire, wxWindow* host)
    : CDefaultPage(TemplatePageTemplate(), GenerationScreen, settings, questionnaire, host) {
  // Called here and not in the base constructor, because virtual calls made while the base is
  // being built would not reach this class's overrides.
  CreatePage(host);
}

void CDefaultTemplatePage::LoadSettings(const CGenerationSettings* settings, bool refresh) {
  const CGenerationSettings defaults;
  // Null settings read from a default-constructed object, so every member below gets a value
  // either way.
  const CGenerationSettings& s = settings ? *settings : defaults;
  m_internet = s.IsInternetScreens();
  m_windows = s.IsWindowsScreens();
  m_windowsCE = s.IsWindowsCEScreens();
  m_paper = s.IsPaperScreens();
  m_useWeb = s.IsUseWebScreens();
  m_autoResize = s.IsAutoResize();
  m_resolution = s.GetResolution();
  m_browser = s.GetBrowser();
  m_script = s.GetScripts();
  // Without a refresh, or before the window exists, only the members change and the controls keep
  // what they showed.
  if (refresh && GetSafeHwnd()) {
    m_loading = true;
    // The current texts join their lists, once per load.
    if (auto* list = Item<wxComboBox>(IDC_RESOLUTION)) list->Append(wxString::FromUTF8(m_resolution));
    if (auto* list = Item<wxComboBox>(IDC_BROWSER)) list->Append(wxString::FromUTF8(m_browser));
    UpdateData(false);
    // Must follow UpdateData(false), which writes the texts even into disabled lists; this call
    // blanks those again.
    UpdateEnabling();
    GetSafeHwnd()->Refresh();
    m_loading = false;
  }
  // Cleared last, and also without a refresh: the members now match what was loaded, so there is
  // nothing to save.
  m_modified = false;
}

bool CDefaultTemplatePage::OnInitDialog() {
  m_loading = true;
  CDialog::OnInitDialog();
  // The fixed choices go in before LoadSettings, which appends the current text after them.
  if (auto* list = Item<wxComboBox>(IDC_RESOLUTION))
    for (const char* text : kResolutions) list->Append(text);
  if (auto* list = Item<wxComboBox>(IDC_BROWSER))
    for (const char* text : kBrowsers) list->Append(text);
  m_loading = false;
  LoadSettings(m_settings, true);
  for (int id : {IDC_INTERNET, IDC_WINDOWS, IDC_WINDOWS_CE, IDC_PAPER, IDC_USE_WEB})
    MapCommand(id, [this] {
      // Runs before UpdateEnabling, which reads the members and may blank a list. With "1024x768"
      // shown, clearing the last screen target first stores that text, then blanks and disables
      // the list. Ticking a target again skips the disabled list when saving, so the member still
      // holds "1024x768" and UpdateEnabling shows it again.
      UpdateData(true);
      Edited();
      UpdateEnabling();
    });
  MapCommand(IDC_AUTO_RESIZE, [this] { Edited(); });
  for (int id : {IDC_RESOLUTION, IDC_BROWSER}) {
    MapCommand(id, [this] { Edited(); });
    MapChange(id, [this] { Edited(); });
  }
  MapChange(IDC_SCRIPT, [this] { Edited(); });
  MapCommand(IDC_SCRIPT_EDIT, [this] { EditScript(); });
  return true;
}

void CDefaultTemplatePage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Check(dx, IDC_INTERNET, m_internet);
  ui::DDX_Check(dx, IDC_WINDOWS, m_windows);
  ui::DDX_Check(dx, IDC_WINDOWS_CE, m_windowsCE);
  ui::DDX_Check(dx, IDC_PAPER, m_paper);
  ui::DDX_Check(dx, IDC_USE_WEB, m_useWeb);
  ui::DDX_Check(dx, IDC_AUTO_RESIZE, m_autoResize);
  ui::DDX_Text(dx, IDC_SCRIPT, m_script);
  // A list the targets disable shows nothing, and keeps its text.
  wxWindow* resolution = GetDlgItem(IDC_RESOLUTION);
  wxWindow* browser = GetDlgItem(IDC_BROWSER);
  if (!dx.Saving() || (resolution && resolution->IsEnabled())) ui::DDX_Text(dx, IDC_RESOLUTION, m_resolution);
  if (!dx.Saving() || (browser && browser->IsEnabled())) ui::DDX_Text(dx, IDC_BROWSER, m_browser);
}

// Brings both lists in line with the target members, so those must be current when it is called.
// It puts m_loading back to its former value instead of false, because it also runs inside a load
// that is still going on.
void CDefaultTemplatePage::UpdateEnabling() {
  const bool loading = m_loading;
  m_loading = true;
  auto clear = [](wxComboBox* list) {
    list->SetSelection(wxNOT_FOUND);
    // ChangeValue, unlike SetValue, sends no text event.
    list->ChangeValue(wxString());
  };
  if (auto* browser = Item<wxComboBox>(IDC_BROWSER)) {
    browser->Enable(m_internet != 0);
    if (!m_internet)
      clear(browser);
    else if (browser->GetValue().empty())
      browser->ChangeValue(wxString::FromUTF8(m_browser));
  }
  if (auto* resolution = Item<wxComboBox>(IDC_RESOLUTION)) {
    // Paper alone does not enable the resolution; one of the three screen targets is needed. The
    // browser depends on Internet only.
    const bool on = m_internet || m_windows || m_windowsCE;
    resolution->Enable(on);
    if (!on)
      clear(resolution);
    else if (resolution->GetValue().empty())
      resolution->ChangeValue(wxString::FromUTF8(m_resolution));
  }
  m_loading = loading;
}

void CDefaultTemplatePage::EditScript() {
  // Collects what is typed in the other controls first, because the UpdateData(false) after OK
  // rewrites them all from the members.
  UpdateData(true);
  scripts::CScriptDlg editor(m_script, m_questionnaire, false, true, GetSafeHwnd());
  if (editor.DoModal() == IDOK) {
    m_script = editor.GetScript();
    m_loading = true;
    UpdateData(false);
    UpdateEnabling();
    m_loading = false;
  }
  // Even a cancelled editor counts as an edit.
  m_modified = true;
}

// False covers three cases: nothing edited, no settings to write to, and a field that failed its
// exchange. In the last one the modified flag stays set, so a later save tries again.
bool CDefaultTemplatePage::SaveSettings() {
  if (!m_modified || !m_settings) return false;
  // Every field is read before the first setter runs, so a failure leaves no half-written
  // settings. Without a window the members are saved as they stand.
  if (GetSafeHwnd() && !UpdateData(true)) return false;
  CGenerationSettings& s = *m_settings;
  s.SetInternetScreens(m_internet != 0);
  s.SetWindowsScreens(m_windows != 0);
  s.SetWindowsCEScreens(m_windowsCE != 0);
  s.SetPaperScreens(m_paper != 0);
  s.SetUseWebScreens(m_useWeb != 0);
  s.SetScripts(m_script);
  s.SetAutoResize(m_autoResize != 0);
  s.SetResolution(m_resolution);
  s.SetBrowser(m_browser);
  m_modified = false;
  return true;
}

}  // namespace duvodi
