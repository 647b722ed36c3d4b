/*
 * Edits the screen-wide defaults on copies held in members: LoadSettings fills them from the
 * settings, the controls show them, and SaveSettings writes them back once m_modified is set.
 * Single questions, multiple questions and tables are slots 0, 1 and 2, and one slot number picks
 * the list, its button, the block and the control properties. The block lists mix fixed entries,
 * library headers and templates, so m_blockData records what each entry stands for. Colours,
 * blocks and control properties are changed by their handlers at once, while the toolbar, check
 * boxes and texts are read when saving. The free functions at the end run the dialogs behind the
 * "..." buttons, which the page reaches through DefaultPageHooks.
 */
#include "authoring/properties/elements/DefaultGeneralPage.h"

#include <wx/artprov.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "authoring/library/DBLibrary.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/elements/DefaultRules.h"
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

using P = CDefaultGeneralPage;
// The position in these four arrays is the `which` of the methods below, and it also indexes
// m_blocks, m_controls and the property keys in defaults. Reordering one array alone would tie a
// list to another slot's button or value.
constexpr int kBlockLists[] = {P::IDC_RB_SINGLE, P::IDC_RB_MULTIPLE, P::IDC_RB_TABLE};
constexpr int kBlockButtons[] = {P::IDC_RB_SINGLE_EDIT, P::IDC_RB_MULTIPLE_EDIT, P::IDC_RB_TABLE_EDIT};
constexpr int kControlLists[] = {P::IDC_KVC_SINGLE, P::IDC_KVC_MULTIPLE, P::IDC_KVC_TABLE};
constexpr int kControlButtons[] = {P::IDC_KVC_SINGLE_EDIT, P::IDC_KVC_MULTIPLE_EDIT, P::IDC_KVC_TABLE_EDIT};

// Positions and sizes are in dialog units. The entries of type Custom go through
// CreateCustomControl, which makes either a swatch or a picture list from the id. The hidden
// preview group at the end is never shown: BuildResourceList takes its position for the media
// sub-pages, so moving it moves them.
ui::CDialogTemplate GeneralPageTemplate() {
  using ui::CtrlKind;
  return {P::IDD,
          "",
          300,
          236,
          false,
          true,
          {{ui::IDC_STATIC, CtrlKind::Static, "Arri\xC3\xA8re plan :", 7, 9, 50, 8},
           {P::IDC_BACK_SWATCH, CtrlKind::Custom, "", 60, 7, 30, 12},
           {P::IDC_BACK, CtrlKind::Button, "...", 93, 7, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Avant plan :", 7, 25, 50, 8},
           {P::IDC_FORE_SWATCH, CtrlKind::Custom, "", 60, 23, 30, 12},
           {P::IDC_FORE, CtrlKind::Button, "...", 93, 23, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Barre d'outils :", 120, 9, 55, 8},
           {P::IDC_TOOLBAR, CtrlKind::DropList, "", 178, 7, 115, 80},
           {P::IDC_JAVASCRIPTS, CtrlKind::CheckBox, "Utiliser les Javascript pour le Web", 120, 25, 170, 10,
            ui::kCtrlHidden},
           {P::IDC_DK, CtrlKind::CheckBox, "G\xC3\xA9n\xC3\xA9rer les 'Non R\xC3\xA9ponses'", 7, 41, 140, 10},
           {P::IDC_ENTRY_CODE, CtrlKind::CheckBox, "Prefixer les r\xC3\xA9ponse avec le code de saisie", 7, 54, 180, 10},
           {ui::IDC_STATIC, CtrlKind::Static, "Nombre de reponses par colonne:", 7, 70, 120, 8},
           {P::IDC_MAX_RESPONSES, CtrlKind::Edit, "", 130, 68, 30, 12},
           {ui::IDC_STATIC, CtrlKind::GroupBox, "Response blocks", 7, 86, 140, 84},
           {ui::IDC_STATIC, CtrlKind::Static, "Single questions:", 12, 97, 120, 8},
           {P::IDC_RB_SINGLE, CtrlKind::Custom, "", 12, 106, 110, 12},
           {P::IDC_RB_SINGLE_EDIT, CtrlKind::Button, "...", 125, 106, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Multiple questions:", 12, 120, 120, 8},
           {P::IDC_RB_MULTIPLE, CtrlKind::Custom, "", 12, 129, 110, 12},
           {P::IDC_RB_MULTIPLE_EDIT, CtrlKind::Button, "...", 125, 129, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Question tables:", 12, 143, 120, 8},
           {P::IDC_RB_TABLE, CtrlKind::Custom, "", 12, 152, 110, 12},
           {P::IDC_RB_TABLE_EDIT, CtrlKind::Button, "...", 125, 152, 20, 13},
           {ui::IDC_STATIC, CtrlKind::GroupBox, "Nuvra Duvodi Controls", 153, 86, 140, 84},
           {ui::IDC_STATIC, CtrlKind::Static, "Single questions:", 158, 97, 120, 8},
           {P::IDC_KVC_SINGLE, CtrlKind::Custom, "", 158, 106, 110, 12},
           {P::IDC_KVC_SINGLE_EDIT, CtrlKind::Button, "...", 271, 106, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Multiple questions:", 158, 120, 120, 8},
           {P::IDC_KVC_MULTIPLE, CtrlKind::Custom, "", 158, 129, 110, 12},
           {P::IDC_KVC_MULTIPLE_EDIT, CtrlKind::Button, "...", 271, 129, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Question tables:", 158, 143, 120, 8},
           {P::IDC_KVC_TABLE, CtrlKind::Custom, "", 158, 152, 110, 12},
           {P::IDC_KVC_TABLE_EDIT, CtrlKind::Button, "...", 271, 152, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Ressource :", 7, 180, 45, 8},
           {P::IDC_RESOURCE, CtrlKind::DropList, "", 55, 178, 90, 80},
           {ui::IDC_STATIC, CtrlKind::Static, "Code dynamique :", 7, 198, 60, 8},
           {P::IDC_DYNAMIC, CtrlKind::Edit, "", 70, 196, 75, 12},
           {P::IDC_PREVIEW, CtrlKind::GroupBox, "Pr\xC3\xA9vision", 150, 178, 143, 54, ui::kCtrlHidden}}};
}

// The page's texts are UTF-8, as the escaped accents in the literals show, so they are converted
// explicitly instead of by the current locale.
wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

// The window is created here and not in the CDefaultPage constructor, because a virtual call made
// while the base is being constructed would not reach this class's OnInitDialog, DoDataExchange or
// CreateCustomControl.
CDefaultGeneralPage::CDefaultGeneralPage(CGenerationSettings* settings, CQuestionnaire* questionnaire,
                                         std::string localLibrary, std::string globalLibrary, wxWindow* host)
    : CDefaultPage(GeneralPageTemplate(), GenerationScreen, settings, questionnaire, host),
      m_localLibrary(std::move(localLibrary)),
      m_globalLibrary(std::move(globalLibrary)) {
  // Loading comes before creating, since OnInitDialog fills the controls from the members. There
  // is no window to refresh yet, hence false.
  LoadSettings(settings, false);
  // Without a host no window is made; the page then just carries the loaded values, which is why
  // LoadSettings and SaveSettings test GetSafeHwnd.
  CreatePage(host);
}

// Turns the six list ids into read-only picture combo boxes and leaves the remaining custom
// controls, the colour swatches, to the base class.
wxWindow* CDefaultGeneralPage::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  const bool list = std::find(std::begin(kBlockLists), std::end(kBlockLists), control.id) != std::end(kBlockLists) ||
                    std::find(std::begin(kControlLists), std::end(kControlLists), control.id) != std::end(kControlLists);
  if (!list) return CDefaultPage::CreateCustomControl(control, parent);
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  // The template's height is not used: -1 lets the combo box take its natural height, and just the
  // position and width come from the template.
  return new wxBitmapComboBox(parent, WxIdOf(control.id), wxEmptyString, r.GetPosition(), wxSize(r.width, -1), 0,
                              nullptr, wxCB_READONLY);
}

// `which` must be 0 to 2, as the array is indexed unchecked. The methods below test the returned
// list for null before using it.
wxBitmapComboBox* CDefaultGeneralPage::BlockList(int which) const { return Item<wxBitmapComboBox>(kBlockLists[which]); }
wxBitmapComboBox* CDefaultGeneralPage::ControlList(int which) const {
  return Item<wxBitmapComboBox>(kControlLists[which]);
}

// Replaces the members with the values of `settings`, or with those of a default-constructed
// CGenerationSettings when it is null. Edits not yet saved are lost. m_settings, the target of
// SaveSettings, is not changed here; SetSettings does that before calling this.
void CDefaultGeneralPage::LoadSettings(const CGenerationSettings* settings, bool refresh) {
  const CGenerationSettings defaults;
  // The reference avoids copying the settings, and `defaults` is declared first so that it
  // outlives it. That variable does not hide the namespace used below, because a name before :: is
  // never looked up as a variable.
  const CGenerationSettings& s = settings ? *settings : defaults;
  m_back = s.GetGenerationBackColour();
  m_fore = s.GetGenerationForeColour();
  m_toolbar = s.GetGenerationToolbarPosition();
  m_javascripts = s.IsGenerationJavascripts();
  m_dk = s.IsGenerationDK();
  m_entryCode = s.IsGenerationEntryCode();
  // A count of zero or less is shown as an empty field: 12 becomes "12", 0 becomes "".
  m_maxResponses = s.GetGenerationMaxResponses() > 0 ? std::to_string(s.GetGenerationMaxResponses()) : std::string();
  LoadMedia(s);
  // The blocks and controls of the three slots share one property text in the settings, each under
  // its own key. SaveSettings puts them back together the same way.
  const CPropertyList list(s.GetResponseBlocksGenerationSettings());
  for (std::size_t i = 0; i < 3; ++i) {
    defaults::BlockFromValueText(list.GetPropertyString(defaults::kBlockKeys[i]), m_blocks[i]);
    m_controls[i].SetString(list.GetPropertyString(defaults::kControlKeys[i]));
  }
  if (refresh && GetSafeHwnd()) {
    // Setting a text field can raise the same change event as typing. While m_loading is true
    // Edited ignores it, so showing loaded values does not count as an edit.
    m_loading = true;
    UpdateData(false);
    PaintSwatch(IDC_BACK_SWATCH, m_back);
    PaintSwatch(IDC_FORE_SWATCH, m_fore);
    // This also recreates the media sub-pages, so that they open on the values just loaded.
    BuildResourceList();
    for (int i = 0; i < 3; ++i) {
      // The lists keep their entries on a refresh; only the selections have to follow the new
      // values.
      SelectBlockEntry(i);
      SelectControlEntry(i);
    }
    GetSafeHwnd()->Refresh();
    m_loading = false;
  }
  m_modified = false;
}

// Fills the lists, shows the members and only then connects the handlers. The lists need their
// entries before a selection can be made in them.
bool CDefaultGeneralPage::OnInitDialog() {
  m_loading = true;
  CDialog::OnInitDialog();
  // The entry's index is the stored toolbar value, from 0 for "Vers le haut" to 4 for "Caché", so
  // the order of these texts must not change. They have to be in place before UpdateData selects
  // by index.
  if (auto* toolbar = Item<wxChoice>(IDC_TOOLBAR))
    for (const char* text : {"Vers le haut", "Vers le bas", "Vers la gauche", "Vers la droite", "Cach\xC3\xA9"})
      toolbar->Append(wxString::FromUTF8(text));
  // Keeps typing within the limit that DoDataExchange checks, so a number entered here is at most
  // 999 and fits the 16-bit setting.
  if (auto* edit = Item<wxTextCtrl>(IDC_MAX_RESPONSES)) edit->SetMaxLength(3);
  BuildResourceList();
  FillBlockLists();
  FillControlLists();
  UpdateData(false);
  PaintSwatch(IDC_BACK_SWATCH, m_back);
  PaintSwatch(IDC_FORE_SWATCH, m_fore);
  m_loading = false;
  m_modified = false;

  // PickColour stores the colour and sets m_modified itself, so the colour handlers have only the
  // swatch left to repaint.
  MapCommand(IDC_BACK, [this] {
    if (PickColour(m_back)) PaintSwatch(IDC_BACK_SWATCH, m_back);
  });
  MapCommand(IDC_FORE, [this] {
    if (PickColour(m_fore)) PaintSwatch(IDC_FORE_SWATCH, m_fore);
  });
  // These handlers merely mark the page as changed. The values stay in the controls until
  // SaveSettings fetches them with UpdateData(true).
  for (int id : {IDC_TOOLBAR, IDC_JAVASCRIPTS, IDC_DK, IDC_ENTRY_CODE}) MapCommand(id, [this] { Edited(); });
  // The two ids come from different enums, and without the casts the braced list would have no
  // single type to deduce.
  for (int id : {int(IDC_MAX_RESPONSES), int(IDC_DYNAMIC)}) MapChange(id, [this] { Edited(); });
  MapCommand(IDC_RESOURCE, [this] { OnResourceChosen(); });
  // The hooks decide here whether the "..." buttons are enabled, so the program must set them
  // before the page's window is created.
  const SDefaultPageHooks& hooks = DefaultPageHooks();
  for (int i = 0; i < 3; ++i) {
    // The slot is captured by value because the handlers run long after the loop variable is gone.
    MapCommand(kBlockLists[i], [this, i] { BlockChosen(i); });
    MapCommand(kBlockButtons[i], [this, i] { EditBlock(i); });
    MapCommand(kControlLists[i], [this, i] { ControlChosen(i); });
    MapCommand(kControlButtons[i], [this, i] { EditControl(i); });
    // Their dialogs are the program's to give.
    EnableItem(kBlockButtons[i], static_cast<bool>(hooks.editResponseBlock));
    EnableItem(kControlButtons[i], static_cast<bool>(hooks.editControl));
  }
  return true;
}

// Exchanges just the plain fields. The colours, the resource, the blocks and the controls are
// absent because their handlers write the members directly. The response count stays text here, so
// an empty field can be told from a number, and is converted when saving.
void CDefaultGeneralPage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_CBIndex(dx, IDC_TOOLBAR, m_toolbar);
  ui::DDX_Check(dx, IDC_JAVASCRIPTS, m_javascripts);
  ui::DDX_Check(dx, IDC_DK, m_dk);
  ui::DDX_Check(dx, IDC_ENTRY_CODE, m_entryCode);
  ui::DDX_Text(dx, IDC_MAX_RESPONSES, m_maxResponses);
  // The length check follows its DDX_Text so that it tests the text just read from the field.
  ui::DDV_MaxChars(dx, m_maxResponses, 3);
  ui::DDX_Text(dx, IDC_DYNAMIC, m_dynamicCode);
}

// ---- Response blocks ----

void CDefaultGeneralPage::FillBlockLists() {
  // Reads both libraries again and rebuilds the three lists. Entries of zero or more in
  // m_blockData are indexes into m_libraryBlocks, so the two must be rebuilt together. With two
  // local templates and one global one, the data runs kNoBlock, kCustomBlock, kLocalHeader, 0, 1,
  // kGlobalHeader, 2.
  m_libraryBlocks.clear();
  const wxSize size(16, 16);
  const wxBitmap local = wxArtProvider::GetBitmap(wxART_GO_HOME, wxART_OTHER, size);
  const wxBitmap global = wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size);
  const wxBitmap block = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size);
  std::vector<std::pair<std::string, int>> entries = {{"Pas de bloc de r\xC3\xA9ponse", kNoBlock},
                                                      {"Bloc de r\xC3\xA9ponse customis\xC3\xA9", kCustomBlock}};
  const std::size_t fixed = entries.size();
  // One image number per entry, kept in step with `entries`: -1 no picture, 0 local header, 1
  // global header, 2 template.
  std::vector<int> images(fixed, -1);
  // Adds one library as a header followed by its templates. `before` marks where its templates
  // start in the shared vector, so the second library lists just its own. A library that opened
  // but holds no templates still gets its header.
  auto add = [&](const std::string& path, bool isLocal) {
    const std::size_t before = m_libraryBlocks.size();
    if (!AddLibraryBlocks(path, isLocal)) return;
    entries.emplace_back(DefaultPageText(isLocal ? 63829 : 63830, isLocal ? "Locale" : "Globale"),
                         isLocal ? kLocalHeader : kGlobalHeader);
    images.push_back(isLocal ? 0 : 1);
    for (std::size_t i = before; i < m_libraryBlocks.size(); ++i) {
      entries.emplace_back("    " + m_libraryBlocks[i].GetRBName(), static_cast<int>(i));
      images.push_back(2);
    }
  };
  add(m_localLibrary, true);
  add(m_globalLibrary, false);
  // The three lists receive the same entries in the same order, which is why a single m_blockData
  // serves them all.
  for (int which = 0; which < 3; ++which) {
    wxBitmapComboBox* list = BlockList(which);
    if (!list) continue;
    list->Clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
      list->Append(Wx(entries[i].first), images[i] == 0 ? local : images[i] == 1 ? global : images[i] == 2 ? block
                                                                                                        : wxNullBitmap);
  }
  // The selections are made last, because SelectBlockEntry searches m_blockData and
  // m_libraryBlocks.
  m_blockData.clear();
  for (const auto& entry : entries) m_blockData.push_back(entry.second);
  for (int which = 0; which < 3; ++which) SelectBlockEntry(which);
}

// Appends a library's blocks to m_libraryBlocks; true when the library
// opened, so that its header is shown.
bool CDefaultGeneralPage::AddLibraryBlocks(const std::string& path, bool local) {
  // An empty path means that no library is set, so it brings neither a message nor a header.
  if (path.empty()) return false;
  CDBLibrary library(path);
  if (!library.Open(true)) {
    // Failing to open the local library is reported to the user, whereas a global library that
    // cannot be opened is simply left out of the lists.
    if (local) {
      std::string text = DefaultPageText(63686, "Ne peut pas ouvrir le fichier de biblioth\xC3\xA8que. Erreur '%s'");
      if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, library.GetLastError());
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  std::vector<CResponseBlock> blocks;
  // A global library without the table shows only its header.
  const bool table = library.HasResponseBlockTable() || (local && library.CreateResponseBlockTable(true));
  if (!table && !local) return true;
  // Trouble with the local table, whether in making or in reading it, is reported but does not end
  // the method: the header is still shown, with whatever blocks were read.
  if ((!table || !library.GetResponseBlockList(blocks)) && local)
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
  m_libraryBlocks.insert(m_libraryBlocks.end(), blocks.begin(), blocks.end());
  return true;
}

// Finds the entry to show by comparing contents, as the settings do not say which template a block
// came from. An empty block selects entry 0, a block equal to a template selects that template,
// and anything else selects entry 1, the customised block. The first match wins, so a local
// template comes before an identical global one.
void CDefaultGeneralPage::SelectBlockEntry(int which) {
  wxBitmapComboBox* list = BlockList(which);
  if (!list) return;
  const std::string value = defaults::BlockValueText(m_blocks[static_cast<std::size_t>(which)]);
  int entry = 1;
  if (value.empty()) {
    entry = 0;
  } else if (m_blockData.size() >= 4) {
    const CPropertyList wanted(value);
    // Entries 0 and 1 are fixed and entry 2 can only be a header, so 3 is the first place for a
    // template and fewer than four entries mean there is none. The test for negative data skips
    // the second header.
    for (std::size_t i = 3; i < m_blockData.size(); ++i)
      if (m_blockData[i] >= 0 &&
          CPropertyList(defaults::BlockValueText(m_libraryBlocks[static_cast<std::size_t>(m_blockData[i])])) == wanted) {
        entry = static_cast<int>(i);
        break;
      }
  }
  list->SetSelection(entry);
}

void CDefaultGeneralPage::BlockChosen(int which) {
  wxBitmapComboBox* list = BlockList(which);
  const int item = list ? list->GetSelection() : wxNOT_FOUND;
  if (item < 0 || item >= static_cast<int>(m_blockData.size())) return;
  const int data = m_blockData[static_cast<std::size_t>(item)];
  CResponseBlock& block = m_blocks[static_cast<std::size_t>(which)];
  if (data == kNoBlock) {
    block = CResponseBlock();
  } else if (data >= 0) {
    // The slot takes a copy, so refilling m_libraryBlocks later does not alter the chosen block.
    block = m_libraryBlocks[static_cast<std::size_t>(data)];
  } else {
    return;  // the customised entry or a header changes nothing
  }
  Edited();
}

void CDefaultGeneralPage::EditBlock(int which) {
  const SDefaultPageHooks& hooks = DefaultPageHooks();
  if (!hooks.editResponseBlock) return;
  static const char* const kTitles[] = {"Simple", "Multiple", "Tableau de question"};
  // The dialog works on a copy, so cancelling leaves the slot as it was.
  CResponseBlock copy = m_blocks[static_cast<std::size_t>(which)];
  bool librariesChanged = false;
  const bool ok = hooks.editResponseBlock(copy, kTitles[which], librariesChanged, GetSafeHwnd());
  if (ok) {
    m_blocks[static_cast<std::size_t>(which)] = copy;
    m_modified = true;
  }
  // The libraries can have changed even when the dialog was cancelled, so this is tested apart
  // from `ok`. FillBlockLists selects the entries again itself, which is why SelectBlockEntry is
  // needed only in the other case.
  if (librariesChanged)
    FillBlockLists();
  else if (ok)
    SelectBlockEntry(which);
}

// ---- Extension controls ----

void CDefaultGeneralPage::FillControlLists() {
  m_installed.clear();
  const SDefaultPageHooks& hooks = DefaultPageHooks();
  if (hooks.installedControls)
    for (SDefaultPageControl& control : hooks.installedControls()) {
      // Controls are saved and found again by name alone, so of several with the same name just
      // the first is kept.
      const bool known = std::any_of(m_installed.begin(), m_installed.end(),
                                     [&](const SDefaultPageControl& c) { return c.name == control.name; });
      if (!known) m_installed.push_back(std::move(control));
    }
  const wxSize size(16, 16);
  const wxBitmap page = wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_OTHER, size);
  const wxBitmap control = wxArtProvider::GetBitmap(wxART_EXECUTABLE_FILE, wxART_OTHER, size);
  for (int which = 0; which < 3; ++which) {
    wxBitmapComboBox* list = ControlList(which);
    if (!list) continue;
    list->Clear();
    // "Aucun" takes entry 0, so control i of m_installed is entry i + 1. The methods below add or
    // subtract this 1.
    list->Append(Wx(DefaultPageText(63456, "Aucun")));
    for (const SDefaultPageControl& c : m_installed) list->Append(Wx(c.name), c.kind == 1 ? page : control);
    SelectControlEntry(which);
  }
}

// Shows the control named by the slot's "KvcName". A name that is not installed shows as "Aucun",
// but the property list is left alone, so the stored name survives a save as long as the user
// chooses nothing else.
void CDefaultGeneralPage::SelectControlEntry(int which) {
  wxBitmapComboBox* list = ControlList(which);
  if (!list) return;
  const std::string name = m_controls[static_cast<std::size_t>(which)].GetPropertyString("KvcName");
  int entry = 0;
  for (std::size_t i = 0; !name.empty() && i < m_installed.size(); ++i)
    if (m_installed[i].name == name) {
      entry = static_cast<int>(i) + 1;
      break;
    }
  list->SetSelection(entry);
}

void CDefaultGeneralPage::ControlChosen(int which) {
  wxBitmapComboBox* list = ControlList(which);
  const int item = list ? list->GetSelection() : wxNOT_FOUND;
  if (item < 0) return;
  CPropertyList& properties = m_controls[static_cast<std::size_t>(which)];
  if (item == 0)
    properties.RemoveProperty("KvcName");  // its properties stay
  else
    properties.SetProperty("KvcName", m_installed[static_cast<std::size_t>(item - 1)].name);
  Edited();
}

// Edits the properties of the control selected in the list. With "Aucun" or no selection there is
// nothing to edit.
void CDefaultGeneralPage::EditControl(int which) {
  const SDefaultPageHooks& hooks = DefaultPageHooks();
  wxBitmapComboBox* list = ControlList(which);
  const int item = list ? list->GetSelection() : wxNOT_FOUND;
  if (!hooks.editControl || item <= 0) return;
  CPropertyList& properties = m_controls[static_cast<std::size_t>(which)];
  const std::string before = properties.GetPropertyString("KvcProp");
  std::string text = before;
  // The hook receives the control's own `index` and not its place in the list, which can differ
  // once duplicate names have been dropped.
  if (!hooks.editControl(m_installed[static_cast<std::size_t>(item - 1)].index, text, GetSafeHwnd())) return;
  // Confirming the dialog without changing the text does not mark the page as modified.
  if (text == before) return;
  properties.SetProperty("KvcProp", text);
  m_modified = true;
}

// Returns true only when the settings were written; false covers nothing to save, no target and
// rejected input alike. After rejected input m_modified stays set, so a later call tries again.
bool CDefaultGeneralPage::SaveSettings() {
  if (!m_modified || !m_settings) return false;
  // Brings the toolbar, check boxes and texts into the members; without it the values from the
  // last load would be written.
  if (GetSafeHwnd() && !UpdateData(true)) return false;
  CGenerationSettings& s = *m_settings;
  s.SetGenerationBackColour(m_back);
  s.SetGenerationForeColour(m_fore);
  // A list without a selection gives -1, which is stored as 0, the first position.
  s.SetGenerationToolbarPosition(static_cast<std::int16_t>(m_toolbar < 0 ? 0 : m_toolbar));
  s.SetGenerationJavascripts(m_javascripts != 0);
  s.SetGenerationDK(m_dk != 0);
  s.SetGenerationEntryCode(m_entryCode != 0);
  s.SetGenerationMaxResponses(static_cast<std::int16_t>(defaults::CountTextValue(m_maxResponses)));
  SaveMedia(s);
  std::array<std::string, 3> blocks;
  // Blocks are stored in the text form that BlockFromValueText reads in LoadSettings.
  for (std::size_t i = 0; i < 3; ++i) blocks[i] = defaults::BlockValueText(m_blocks[i]);
  s.SetResponseBlocksGenerationSettings(defaults::ComposeBlockDefaults(
      s.GetResponseBlocksGenerationSettings(), blocks, {&m_controls[0], &m_controls[1], &m_controls[2]}));
  m_modified = false;
  return true;
}

// ---- The dialogs behind the buttons ----

bool EditDefaultResponseBlock(CResponseBlock& block, const std::string& title, bool& librariesChanged,
                              wxWindow* parent) {
  // The page edits this copy in place, so it is declared before the page and the sheet and
  // outlives both. The caller's block is assigned only after OK.
  CResponseBlock copy(block);
  ui::CPropertySheet sheet(title, parent);
  sheet.SetApplyButton(false);
  CResponseBlockPropertyPage page(copy);
  sheet.AddPage(&page);
  const bool ok = sheet.DoModal() == IDOK;
  // Set whichever way the sheet was closed, since EditBlock relies on it to decide whether to read
  // the libraries again.
  librariesChanged = page.IsLibraryChanged();
  if (ok) block = copy;
  return ok;
}

// After OK the dialog's text replaces `properties`. The result tells whether the dialog was
// confirmed, not whether the text differs; EditControl makes that comparison itself.
bool EditDefaultControlProperties(const CKvxObject& control, CQuestionnaire* questionnaire, std::string& properties,
                                  wxWindow* parent) {
  CKvcControlPropertyDlg dialog(control, properties, questionnaire, parent);
  if (dialog.DoModal() != IDOK) return false;
  properties = dialog.GetPropertyText();
  return true;
}

}  // namespace duvodi
