/*
 * Edits generation settings in a tabbed dialog, working on a private copy, and keeps a list of
 * templates read from a local and a global library. With a screen group, OK writes the copy back
 * into that group; without one, the dialog only manages templates. Choosing or creating a template
 * copies it into m_current, the pages edit m_current, and SaveTemplate copies it back to the list
 * and to a library. m_itemData runs parallel to the combo box and m_libraries to m_templates, so
 * each pair has to change together. ConfirmSave runs before a choice, a new template or OK goes
 * ahead.
 */
#include "authoring/screens/document/ScreenGroupDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/notebook.h>

#include <algorithm>

#include "authoring/library/DBLibrary.h"
#include "authoring/properties/elements/DefaultElementPage.h"
#include "authoring/properties/elements/DefaultGeneralPage.h"
#include "authoring/properties/elements/DefaultTemplatePage.h"
#include "authoring/websettings/WebPages.h"
#include "authoring/websettings/ui/WebPageWnd.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

// Only the first %s is replaced. A text without the marker comes back unchanged, so the value is
// then not shown.
std::string Formatted(unsigned id, const char* fallback, const std::string& value) {
  std::string text = DefaultPageText(id, fallback);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

constexpr std::size_t kNameLimit = 50;

ui::CDialogTemplate GroupTemplate() {
  using D = CScreenGroupDlg;
  using ui::CtrlKind;
  return {D::IDD,
          "Screen Generation",
          401,
          341,
          false,
          false,
          {{D::IDC_GROUP_LABEL, CtrlKind::Static, "Screen group:", 7, 9, 70, 8},
           {D::IDC_GROUP_NAME, CtrlKind::Edit, "", 80, 7, 231, 12},
           {ui::IDC_STATIC, CtrlKind::Static, "Library templates:", 7, 26, 70, 8},
           {D::IDC_TEMPLATES, CtrlKind::Custom, "", 80, 24, 231, 13},
           {D::IDC_NEW_FROM_CURRENT, CtrlKind::Custom, "", 330, 23, 16, 15},
           {D::IDC_NEW_DEFAULT, CtrlKind::Custom, "", 346, 23, 16, 15},
           {D::IDC_SAVE, CtrlKind::Custom, "", 362, 23, 16, 15},
           {D::IDC_DELETE, CtrlKind::Custom, "", 378, 23, 16, 15},
           {D::IDC_TABS, CtrlKind::Custom, "", 7, 42, 387, 274},
           {IDOK, CtrlKind::Button, "OK", 282, 320, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 344, 320, 50, 14}}};
}

// The element tabs 2 to 12: caption and kind.
struct SElementTab {
  unsigned id;
  const char* caption;
};
// Indexed by kind minus GenerationCaption, so the order has to follow the kinds, and there must be
// an entry for each kind up to VorcallButton.
constexpr SElementTab kElementTabs[] = {
    {63459, "Question"}, {63572, "Chapitre"},      {63471, "R\xC3\xA9ponse"},      {63903, "Bloc de r\xC3\xA9ponses"},
    {63472, "Ouvert"},   {63479, "Num\xC3\xA9rique"}, {63665, "Label"},          {63802, "ListBox"},
    {63478, "Bo\xC3\xAEte combo"}, {63780, "Boucle"}, {2229, "Button"}};
constexpr const char* kWebTabs[] = {"Header", "Content", "PageLayout", "Button", "Error", "Javascript"};

}  // namespace

// Template mode: no group is involved and the copy starts with default settings. The kind and ID
// name the template to preselect, with kind 1 for the local library and any other value for the
// global one.
CScreenGroupDlg::CScreenGroupDlg(int libraryKind, std::int32_t templateId, std::string localLibrary,
                                 std::string globalLibrary, wxWindow* parent)
    : CDialog(GroupTemplate(), parent),
      m_kindToSelect(libraryKind),
      m_idToSelect(templateId),
      m_localLibrary(std::move(localLibrary)),
      m_globalLibrary(std::move(globalLibrary)),
      m_current(std::make_unique<CGenerationSettings>()) {}

// Group mode: group must not be null, since its settings and name are copied here. The dialog then
// works on these copies and writes to the group only when OK succeeds.
CScreenGroupDlg::CScreenGroupDlg(CScreenGroup* group, CQuestionnaire* questionnaire, std::string localLibrary,
                                 std::string globalLibrary, wxWindow* parent)
    : CDialog(GroupTemplate(), parent),
      m_group(group),
      m_questionnaire(questionnaire),
      m_groupMode(true),
      m_localLibrary(std::move(localLibrary)),
      m_globalLibrary(std::move(globalLibrary)),
      m_current(std::make_unique<CGenerationSettings>(group->GetGenerationSettings())),
      m_groupName(group->GetName()) {}

CScreenGroupDlg::~CScreenGroupDlg() = default;

wxWindow* CScreenGroupDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  const int id = WxIdOf(control.id);
  switch (control.id) {
    case IDC_TEMPLATES:
      return new wxBitmapComboBox(parent, id, wxEmptyString, r.GetPosition(), wxSize(r.width, -1), 0, nullptr,
                                  wxCB_DROPDOWN);
    case IDC_TABS:
      return new wxNotebook(parent, id, r.GetPosition(), r.GetSize());
    default: {
      const wxArtID art = control.id == IDC_NEW_FROM_CURRENT ? wxART_COPY
                          : control.id == IDC_NEW_DEFAULT    ? wxART_NEW
                          : control.id == IDC_SAVE           ? wxART_FILE_SAVE
                                                             : wxART_DELETE;
      auto* button = new wxBitmapButton(parent, id, wxArtProvider::GetBitmap(art, wxART_MENU, wxSize(16, 16)),
                                        r.GetPosition(), r.GetSize());
      button->SetToolTip(control.id == IDC_NEW_FROM_CURRENT ? "Nouveau mod\xC3\xA8le (param\xC3\xA8tres actuels)"
                         : control.id == IDC_NEW_DEFAULT    ? "Nouveau mod\xC3\xA8le (param\xC3\xA8tres par d\xC3\xA9" "faut)"
                         : control.id == IDC_SAVE           ? "Enregistrer le mod\xC3\xA8le"
                                                            : "Supprimer le mod\xC3\xA8le");
      return button;
    }
  }
}

wxNotebook* CScreenGroupDlg::GetTabs() const { return Item<wxNotebook>(IDC_TABS); }
wxBitmapComboBox* CScreenGroupDlg::GetTemplateBox() const { return Item<wxBitmapComboBox>(IDC_TEMPLATES); }

// Maps a tab index to its page: 0 and 1 are fixed, 2 to 12 index m_elementPages from 0, and 13 on
// index m_webPages. Tab 14, for example, is m_webPages[1]. The ranges mirror the order of the
// AddPage calls in OnInitDialog, so a tab added there shifts them. Other indexes give null.
ui::CDialog* CScreenGroupDlg::GetPage(int tab) const {
  if (tab == 0) return m_templatePage.get();
  if (tab == 1) return m_generalPage.get();
  if (tab >= 2 && tab <= 12) return m_elementPages[static_cast<std::size_t>(tab - 2)].get();
  if (tab >= 13 && tab < kPageCount) return m_webPages[static_cast<std::size_t>(tab - 13)].get();
  return nullptr;
}

// The order matters: the pages are created first because LoadTemplates may preselect a template
// and hand its settings to all of them, and the handlers are bound last so that filling the list
// doesn't trigger them.
bool CScreenGroupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* name = Item<wxTextCtrl>(IDC_GROUP_NAME)) {
    name->SetMaxLength(kNameLimit);
    name->ChangeValue(Wx(m_groupName));
  }
  wxNotebook* tabs = GetTabs();
  CGenerationSettings* settings = m_current.get();
  m_templatePage = std::make_unique<CDefaultTemplatePage>(settings, m_questionnaire, tabs);
  tabs->AddPage(m_templatePage->GetSafeHwnd(), Wx(DefaultPageText(57350, "Screen Group")));
  m_generalPage =
      std::make_unique<CDefaultGeneralPage>(settings, m_questionnaire, m_localLibrary, m_globalLibrary, tabs);
  tabs->AddPage(m_generalPage->GetSafeHwnd(), Wx(DefaultPageText(63477, "\xC3\x89" "cran")));
  for (int kind = GenerationCaption; kind <= VorcallButton; ++kind) {
    m_elementPages.push_back(std::make_unique<CDefaultElementPage>(kind, settings, m_questionnaire, tabs));
    const SElementTab& tab = kElementTabs[kind - GenerationCaption];
    tabs->AddPage(m_elementPages.back()->GetSafeHwnd(), Wx(DefaultPageText(tab.id, tab.caption)));
  }
  for (const char* key : kWebTabs) {
    const websettings::SPageRules& rules = websettings::Page(key);
    auto page = std::make_unique<CWebPageWnd>(rules, settings->m_internetOptions, false);
    page->Create(tabs);
    page->LoadFromOptions();
    // The buttons tab keeps its HTML name here.
    const std::string caption = std::string(key) == "Button" ? DefaultPageText(63886, "Boutons HTML ")
                                                             : DefaultPageText(rules.titleId, rules.title.c_str());
    tabs->AddPage(page->GetSafeHwnd(), Wx(caption));
    m_webPages.push_back(std::move(page));
  }
  UpdateButtons();
  // The local library comes first, so it wins when both hold a matching template: the second call
  // finds a selection and doesn't search.
  LoadTemplates(m_localLibrary, true);
  LoadTemplates(m_globalLibrary, false);
  tabs->SetSelection(0);
  if (!m_groupMode) {
    GetDlgItem(IDC_GROUP_LABEL)->Hide();
    GetDlgItem(IDC_GROUP_NAME)->Hide();
  }

  wxBitmapComboBox* box = GetTemplateBox();
  box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTemplateChosen(); });
  box->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTemplateTyped(); });
  MapCommand(IDC_NEW_FROM_CURRENT, [this] { NewTemplate(true); });
  MapCommand(IDC_NEW_DEFAULT, [this] { NewTemplate(false); });
  MapCommand(IDC_SAVE, [this] { SaveTemplate(); });
  MapCommand(IDC_DELETE, [this] { DeleteTemplate(); });
  return true;
}

// Library kinds as kept in m_libraries: 1 is local, 2 is global, and 0 marks a template not saved
// yet. SaveTemplate turns 0 into 1 or 2 before it asks for a path.
std::string CScreenGroupDlg::LibraryPath(int library) const { return library == 2 ? m_globalLibrary : m_localLibrary; }

// Inserts into the box and m_itemData at the same place, which keeps them parallel. data is an
// index into m_templates, or -1 for the local header and -2 for the global one.
void CScreenGroupDlg::InsertItem(int at, const std::string& text, int image, int data) {
  wxBitmapComboBox* box = GetTemplateBox();
  const wxSize size(16, 16);
  const wxArtID art = image == 0 ? wxART_GO_HOME : image == 1 ? wxART_FOLDER : wxART_NORMAL_FILE;
  const wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_OTHER, size);
  at = std::clamp(at, 0, static_cast<int>(m_itemData.size()));
  m_guard = true;
  box->Insert(Wx(text), bitmap, static_cast<unsigned>(at));
  m_guard = false;
  m_itemData.insert(m_itemData.begin() + at, data);
  // The current template moves down when something goes in at or above it: with m_currentItem 4
  // and at 3, it becomes 5.
  if (m_currentItem >= at) ++m_currentItem;
}

// Appends a header and the templates of one library, then looks for the one to preselect. An empty
// path is skipped silently. A library that can't be opened or read adds nothing, not even a
// header, and is reported only when it is the local one.
void CScreenGroupDlg::LoadTemplates(const std::string& path, bool local) {
  if (path.empty()) return;
  CDBLibrary library(path);
  if (!library.Open(true)) {
    if (local)
      AfxMessageBox(Formatted(63686, "Ne peut pas ouvrir le fichier de biblioth\xC3\xA8que. Erreur '%s'",
                              library.GetLastError()),
                    MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<CGenerationSettings> read;
  if (!library.GetGenerationSettingsTemplateList(read)) {
    if (local) AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int kind = local ? 1 : 2;
  InsertItem(static_cast<int>(m_itemData.size()), DefaultPageText(local ? 63829 : 63830, local ? "Locale" : "Globale"),
             local ? 0 : 1, local ? -1 : -2);
  for (CGenerationSettings& one : read) {
    // What a library holds is as saved, whatever flag it was saved with.
    one.m_modified = false;
    m_templates.push_back(std::make_unique<CGenerationSettings>(std::move(one)));
    m_libraries.push_back(kind);
    const int index = static_cast<int>(m_templates.size()) - 1;
    InsertItem(static_cast<int>(m_itemData.size()), m_templates.back()->GetTemplateName(), 2, index);
  }
  if (GetTemplateBox()->GetSelection() != wxNOT_FOUND) return;
  for (std::size_t item = 0; item < m_itemData.size(); ++item) {
    const int index = m_itemData[item];
    if (index < 0 || m_libraries[static_cast<std::size_t>(index)] != kind) continue;
    const CGenerationSettings& one = *m_templates[static_cast<std::size_t>(index)];
    // In group mode the match is by equal settings. Otherwise both ID and library must agree: kind
    // 2 with ID 7 fails in the local pass even if the ID exists there, and can match in the global
    // one.
    const bool match = m_groupMode ? one.CompareSettings(*m_current)
                                   : one.GetID() == m_idToSelect && (m_kindToSelect == 1) == local;
    if (match) {
      SelectItem(static_cast<int>(item));
      ChooseTemplate(static_cast<int>(item));
      break;
    }
  }
}

// m_guard makes the two combo box handlers return at once, so a selection made by the code isn't
// taken for one made by the user.
void CScreenGroupDlg::SelectItem(int item) {
  m_guard = true;
  GetTemplateBox()->SetSelection(item);
  m_guard = false;
}

bool CScreenGroupDlg::IsModified() const {
  if (m_current->m_modified || m_templatePage->IsModified() || m_generalPage->IsModified()) return true;
  for (const auto& page : m_elementPages)
    if (page->IsModified()) return true;
  // The web tabs write into the settings at once.
  return m_currentTemplate >= 0 && !m_current->CompareSettings(*m_templates[static_cast<std::size_t>(m_currentTemplate)]);
}

// True means the caller may go on: nothing to save, the user declined, or the save succeeded.
// Cancel and a failed save return false, and callers then stop.
bool CScreenGroupDlg::ConfirmSave() {
  if (m_currentTemplate < 0 || !IsModified()) return true;
  const std::string text = Formatted(63833, "Le mod\xC3\xA8le de g\xC3\xA9n\xC3\xA9ration '%s' a \xC3\xA9t\xC3\xA9 modifi\xC3\xA9. "
                                            "Souhaitez-vous le sauvegarder?",
                                     m_current->GetTemplateName());
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL: return false;
    case IDYES: return SaveTemplate();
    default: return true;
  }
}

void CScreenGroupDlg::OnTemplateChosen() {
  if (m_guard) return;
  const int item = GetTemplateBox()->GetSelection();
  // On refusal the box already shows the new choice, so the former one is put back; an unsaved
  // template has no item and gets its name back as text.
  if (!ConfirmSave()) {
    SelectItem(m_currentItem);
    if (m_currentItem < 0) GetTemplateBox()->ChangeValue(Wx(m_current->GetTemplateName()));
    return;
  }
  ChooseTemplate(item);
}

// Makes an item current by copying its template into m_current. A position outside the list or a
// header leaves no current template, and m_current keeps the settings it had.
void CScreenGroupDlg::ChooseTemplate(int item) {
  const int data = item >= 0 && item < static_cast<int>(m_itemData.size()) ? m_itemData[static_cast<std::size_t>(item)] : -1;
  if (data < 0) {
    m_currentTemplate = -1;
    m_currentItem = -1;
    if (item >= 0) {
      // A header is not a template: the edit shows nothing.
      SelectItem(wxNOT_FOUND);
      m_guard = true;
      GetTemplateBox()->ChangeValue(wxString());
      m_guard = false;
    }
  } else {
    *m_current = *m_templates[static_cast<std::size_t>(data)];
    m_currentTemplate = data;
    m_currentItem = item;
    GiveSettingsToPages();
  }
  UpdateButtons();
}

void CScreenGroupDlg::OnTemplateTyped() {
  if (m_guard) return;
  wxBitmapComboBox* box = GetTemplateBox();
  // A choice in the list changes the text too: only typing renames.
  if (box->GetSelection() >= 0 && box->GetValue() == box->GetString(static_cast<unsigned>(box->GetSelection()))) return;
  m_current->SetTemplateName(Utf8(box->GetValue()));
  m_current->m_modified = true;
}

// m_current is assigned into, not replaced, so the pages' pointer and the web pages' options stay
// valid; this call makes them show the new values.
void CScreenGroupDlg::GiveSettingsToPages() {
  m_templatePage->SetSettings(m_current.get());
  m_generalPage->SetSettings(m_current.get());
  for (auto& page : m_elementPages) page->SetSettings(m_current.get());
  for (auto& page : m_webPages) page->LoadFromOptions();
}

// Web pages are absent because they need no collecting. The flag is set even if nothing changed;
// SaveTemplate clears it after a successful save, so a failed one is still seen as modified.
void CScreenGroupDlg::WritePages() {
  m_templatePage->SaveSettings();
  m_generalPage->SaveSettings();
  for (auto& page : m_elementPages) page->SaveSettings();
  m_current->m_modified = true;
}

// The new template is current but has library 0 and no item in the box until SaveTemplate stores
// it.
void CScreenGroupDlg::NewTemplate(bool fromCurrent) {
  if (!ConfirmSave()) return;
  WritePages();
  auto made = fromCurrent ? std::make_unique<CGenerationSettings>(*m_current) : std::make_unique<CGenerationSettings>();
  m_templates.push_back(std::move(made));
  m_libraries.push_back(0);
  m_currentTemplate = static_cast<int>(m_templates.size()) - 1;
  m_currentItem = -1;
  *m_current = *m_templates.back();
  m_current->SetTemplateName(DefaultPageText(63767, "Nouveau"));
  m_current->m_modified = true;
  // A copy is a new record of its library.
  if (fromCurrent) m_current->SetID(-1);
  SelectItem(wxNOT_FOUND);
  m_guard = true;
  GetTemplateBox()->ChangeValue(Wx(m_current->GetTemplateName()));
  m_guard = false;
  GiveSettingsToPages();
  m_current->m_modified = true;
  UpdateButtons();
}

// Returns true only once the library has stored the template. Checks of the name come before the
// database is opened, and m_templates, m_libraries and the list change only after it succeeds, so
// a failure leaves those three as they were.
bool CScreenGroupDlg::SaveTemplate() {
  if (m_currentTemplate < 0 || !UpdateData(true)) return false;
  const std::size_t index = static_cast<std::size_t>(m_currentTemplate);
  int library = m_libraries[index];
  // A new template needs a destination: without a global library it goes to the local one,
  // otherwise the user chooses, Yes for global and No for local.
  if (library == 0) {
    if (m_globalLibrary.empty())
      library = 1;
    else
      library = AfxMessageBox(DefaultPageText(63831, "Souhaitez-vous ajouter le mod\xC3\xA8le \xC3\xA0 la biblioth\xC3\xA8que "
                                                     "globale ou \xC3\xA0 votre biblioth\xC3\xA8que locale ?"),
                              MB_YESNO | MB_ICONQUESTION) == IDYES
                    ? 2
                    : 1;
  }
  WritePages();
  const std::string name = Utf8(GetTemplateBox()->GetValue());
  if (name.empty() || name.size() > kNameLimit) {
    AfxMessageBox(name.empty() ? "Donnez un nom au mod\xC3\xA8le." : "Le nom du mod\xC3\xA8le a au plus 50 caract\xC3\xA8res.",
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_current->SetTemplateName(name);
  // Names must be unique within one library only; the template itself and deleted entries don't
  // count, and the same name may exist in the other library.
  for (std::size_t i = 0; i < m_templates.size(); ++i)
    if (i != index && m_libraries[i] == library && !m_templates[i]->m_deleted && m_templates[i]->GetTemplateName() == name) {
      AfxMessageBox(DefaultPageText(63834, "Un mod\xC3\xA8le avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0 dans la base de donn\xC3\xA9" "es"),
                    MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  CDBLibrary db(LibraryPath(library));
  // A template new to this library is a new record, whatever id it carried.
  if (m_libraries[index] != library) m_current->SetID(-1);
  if (!db.Open(false) || !db.SaveGenerationSettingsTemplate(*m_current)) {
    AfxMessageBox(db.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_current->m_modified = false;
  *m_templates[index] = *m_current;
  m_libraries[index] = library;
  if (m_currentItem < 0) {
    int at = static_cast<int>(m_itemData.size());
    // A local template goes just before the global header, at the end of the local ones. With
    // m_itemData {-1, 0, 1, -2, 2}, template 3 lands at position 3, while a global one is appended
    // at 5. Without a global header, find gives the end and it is appended too.
    if (library == 1) {
      const auto global = std::find(m_itemData.begin(), m_itemData.end(), -2);
      at = static_cast<int>(global - m_itemData.begin());
    }
    InsertItem(at, name, 2, m_currentTemplate);
    m_currentItem = at;
    SelectItem(at);
  } else {
    m_guard = true;
    GetTemplateBox()->SetString(static_cast<unsigned>(m_currentItem), Wx(name));
    GetTemplateBox()->SetSelection(m_currentItem);
    m_guard = false;
  }
  UpdateButtons();
  return true;
}

// A template not saved yet has no item, so it is dropped without a question or database call. For
// a saved one the database record goes first, and a refusal or error there leaves list and current
// template alone.
void CScreenGroupDlg::DeleteTemplate() {
  if (m_currentTemplate < 0) return;
  const std::size_t index = static_cast<std::size_t>(m_currentTemplate);
  if (m_currentItem >= 0) {
    if (AfxMessageBox(DefaultPageText(63770, "Etes-vous sur de vouloir supprimer ce mod\xC3\xA8le de la biblioth\xC3\xA8que?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    CDBLibrary db(LibraryPath(m_libraries[index]));
    if (!db.Open(false) || !db.DeleteGenerationSettingsTemplate(*m_templates[index])) {
      AfxMessageBox(db.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    m_guard = true;
    GetTemplateBox()->Delete(static_cast<unsigned>(m_currentItem));
    m_guard = false;
    m_itemData.erase(m_itemData.begin() + m_currentItem);
  }
  // Only marked, not erased: m_itemData holds indexes into m_templates, and removing an entry
  // would shift the ones behind it.
  m_templates[index]->m_deleted = true;
  m_currentTemplate = -1;
  m_currentItem = -1;
  SelectItem(wxNOT_FOUND);
  m_guard = true;
  GetTemplateBox()->ChangeValue(wxString());
  m_guard = false;
  UpdateButtons();
}

void CScreenGroupDlg::UpdateButtons() {
  EnableItem(IDC_SAVE, m_currentTemplate >= 0);
  EnableItem(IDC_DELETE, m_currentTemplate >= 0);
}


void CScreenGroupDlg::OnOK() {
  if (!ConfirmSave()) return;
  if (!m_groupMode) {
    EndDialog(IDOK);
    return;
  }
  if (!UpdateData(true)) return;
  m_groupName = GetDlgItemText(IDC_GROUP_NAME);
  if (m_questionnaire)
    for (int i = 0; i < m_questionnaire->GetScreenGroupCount(); ++i) {
      const CScreenGroup& other = m_questionnaire->GetScreenGroup(i);
      // The edited group is recognised by the ID of its generation settings, so keeping its own
      // name isn't a clash; deleted groups free theirs.
      if (other.GetName() == m_groupName && !other.IsDeleted() &&
          other.GetGenerationSettings().GetID() != m_group->GetGenerationSettings().GetID()) {
        AfxMessageBox(DefaultPageText(63835, "Un groupe d'\xC3\xA9" "crans avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0 dans le "
                                             "questionnaire"),
                      MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(IDC_GROUP_NAME);
        return;
      }
    }
  // The pages are collected before the copy, or edits still held in them would miss the group.
  WritePages();
  m_group->SetName(m_groupName);
  m_group->CopyGenerationSettings(*m_current);
  EndDialog(IDOK);
}

}  // namespace duvodi
