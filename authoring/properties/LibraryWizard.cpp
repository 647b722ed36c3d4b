/*
 * Asks the user for the values of a library template's parameters, in a wizard with one page per
 * parameter. CLibraryTemplateWizard::Answer chooses a response page for a parameter of the
 * responses kind and a caption page for the others, then runs the sheet. Each page checks its
 * input in OnKillActive and stores it in its parameter there. The response page is built round a
 * CCustomLibraryResponseList, and two flags keep its caption field and the list's selection from
 * updating each other in a loop.
 */
#include "authoring/properties/LibraryWizard.h"

#include <algorithm>
#include <utility>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace ui = platform::ui;
using nuv::library::TemplateParameter;

namespace {

// Takes the text from the string table, or the fallback when the table has no entry for the id.
std::string S(unsigned id, const char* fallback) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : std::string(fallback);
}

constexpr const char* kPictureFilter =
    "Tous les fichiers image |*.bmp;*.jpg;*.jpeg;*.gif;*.png|Bitmaps (*.bmp)|*.bmp|Fichiers jpeg (*.jpg)|*.jpg;*.jpeg|"
    "Fichiers gif(*.gif)|*.gif|tous les fichiers (*.*)|*.*|";
constexpr const char* kEmptyValue = "Veuillez entrer une valeur pour la condition";

// An existing file chosen in the open-file dialog, starting on `path`.
bool ChooseFile(const std::string& filter, std::string& path) {
  // The path serves as both input and output: it is the starting name, and it changes only on
  // success. Cancelling, an empty result or a file that does not exist all return false and leave
  // it untouched.
  ui::FileDialogRequest request;
  request.open = true;
  request.filter = filter;
  request.fileName = path;
  std::vector<std::string> paths;
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty() || !platform::files::FileExists(paths.front()))
    return false;
  path = paths.front();
  return true;
}

ui::CDialogTemplate CaptionTemplate() {
  using P = CCustomLibraryCaptionPage;
  ui::CDialogTemplate t;
  t.id = P::IDD;
  t.caption = "Bibliothèque interactive";
  t.cx = 300;
  t.cy = 90;
  t.child = true;
  // The edit field and the combo box share nearly the same place, so OnInitDialog must hide one of
  // them. The browse button starts hidden and is shown for resource parameters only.
  t.controls = {{P::IDC_LABEL, ui::CtrlKind::Static, "", 7, 7, 286, 24},
                {P::IDC_VALUE, ui::CtrlKind::Edit, "", 7, 36, 230, 12},
                {P::IDC_CHOICES, ui::CtrlKind::ComboBox, "", 7, 35, 230, 14, ui::kCtrlSort},
                {P::IDC_BROWSE, ui::CtrlKind::Button, "...", 242, 35, 20, 14, ui::kCtrlHidden}};
  return t;
}

ui::CDialogTemplate ResponseTemplate() {
  using P = CCustomLibraryResponsePage;
  ui::CDialogTemplate t;
  t.id = P::IDD;
  t.caption = "Bibliothèque interactive";
  t.cx = 300;
  t.cy = 200;
  t.child = true;
  // Custom entries are built by CreateCustomControl according to their id; an id added here needs
  // a matching case there, which otherwise returns null.
  t.controls = {{P::IDC_LABEL, ui::CtrlKind::Static, "", 7, 7, 286, 16},
                {P::IDC_CAPTION, ui::CtrlKind::Edit, "", 7, 26, 196, 12},
                {P::IDC_UP, ui::CtrlKind::Custom, "", 208, 25, 16, 14},
                {P::IDC_DOWN, ui::CtrlKind::Custom, "", 225, 25, 16, 14},
                {P::IDC_INSERT, ui::CtrlKind::Custom, "", 242, 25, 16, 14},
                {P::IDC_DELETE, ui::CtrlKind::Custom, "", 259, 25, 16, 14},
                {P::IDC_SORT, ui::CtrlKind::Custom, "", 276, 25, 16, 14},
                {P::IDC_LIST, ui::CtrlKind::Custom, "", 7, 43, 286, 138},
                {P::IDC_INSTRUCTION, ui::CtrlKind::Static, "", 7, 186, 286, 8}};
  return t;
}

}  // namespace

// Three media names have fixed filters; other text is read as extensions separated by semicolons.
// "doc;txt" gives the pattern "*.doc;*.txt", used both as label and as pattern, followed by the
// entry for all files. An empty text gives that last entry alone.
std::string LibraryFileFilter(const std::string& mediaType) {
  if (mediaType == "bitmap") return kPictureFilter;
  if (mediaType == "video") return "Tous les fichiers d'animation |*.avi;*.movi||All files (*.*)|*.*|";
  if (mediaType == "audio")
    return "Tous les fichiers audio|*.wav;*.mid;*.rmi|Wave sound (*.wav)|*.wav|Midi sequence |*.rmi;*.mid|Tous les "
           "fichiers (*.*)|*.*|";
  std::string pattern;
  std::size_t at = 0;
  while (at <= mediaType.size()) {
    // When no semicolon remains, find returns npos and min turns it into the end of the text. For
    // "doc;txt" the pieces end at 3 and 7, then at becomes 8 and the loop stops. Empty pieces, as
    // in "doc;;txt" or after a trailing semicolon, are skipped.
    const std::size_t semicolon = std::min(mediaType.find(';', at), mediaType.size());
    if (const std::string extension = mediaType.substr(at, semicolon - at); !extension.empty())
      pattern += (pattern.empty() ? "*." : ";*.") + extension;
    at = semicolon + 1;
  }
  return (pattern.empty() ? std::string() : pattern + "|" + pattern + "|") + "Tous les fichiers (*.*)|*.*||";
}

// ---- the response list ----

CCustomLibraryResponseList::CCustomLibraryResponseList(wxWindow* parent, int id, CQuestionnaire* current)
    : CResponseList(parent, id), m_question(std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "")) {
  // The rows hang on a closed question private to this list, which is tied to the current
  // questionnaire when there is one.
  if (current) m_question->SetQuestionnaire(current);
  Rows().m_mediaPaths = true;
  // Each new row gets a raw pointer to m_question, so the row must not keep it beyond the life of
  // this list. OnKillActive of the response page clears that pointer in the copies it hands out.
  Rows().m_prepareNew = [this](CModaliteWork& copy, int before) {
    copy.SetCode(before);
    copy.SetQuestion(m_question.get());
    copy.m_own = true;
  };
  m_chooseMediaFile = [](std::string& path) { return ChooseFile(kPictureFilter, path); };
}

// Defined here, where CQuestion is a complete type, as the deleter of its unique_ptr requires.
CCustomLibraryResponseList::~CCustomLibraryResponseList() = default;

// ---- both pages ----

CCustomLibraryPage::CCustomLibraryPage(ui::CDialogTemplate pageTemplate, TemplateParameter& parameter, bool first,
                                       bool last)
    : CPropertyPage(std::move(pageTemplate)), m_parameter(parameter), m_first(first), m_last(last) {}

std::string CCustomLibraryPage::Label() const {
  // A marker without a prompt is asked for by its name, not by an empty page.
  return m_parameter.prompt.empty() ? m_parameter.name : m_parameter.prompt;
}

// A single parameter is both first and last, so its page has Finish and no Back. Outside a sheet
// this does nothing.
void CCustomLibraryPage::SetWizardButtons() {
  if (ui::CPropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons((m_first ? 0u : ui::PSWIZB_BACK) | (m_last ? ui::PSWIZB_FINISH : ui::PSWIZB_NEXT));
}

bool CCustomLibraryPage::OnSetActive() {
  // Every time: a page met again after another one shows its own buttons.
  SetDlgItemText(IDC_LABEL, Label());
  SetWizardButtons();
  return CPropertyPage::OnSetActive();
}

// ---- caption page ----

CCustomLibraryCaptionPage::CCustomLibraryCaptionPage(TemplateParameter& parameter, bool first, bool last)
    : CCustomLibraryPage(CaptionTemplate(), parameter, first, last) {}

bool CCustomLibraryCaptionPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetDlgItemText(IDC_LABEL, Label());
  SetDlgItemText(IDC_VALUE, m_parameter.value);
  const int width = GetSafeHwnd()->GetClientSize().x;
  wxWindow* edit = GetDlgItem(IDC_VALUE);
  auto* choices = Item<wxComboBox>(IDC_CHOICES);
  wxWindow* browse = GetDlgItem(IDC_BROWSE);
  // The rectangle is read before anything moves, because all three layouts below start from the
  // edit field's original place.
  const wxRect place = edit->GetRect();
  // A resource is a file path: the edit field is shortened to end 10 pixels before the browse
  // button, which is itself placed 10 pixels from the right edge.
  if (m_parameter.kind == nuv::library::kTemplateResource) {
    browse->Move(width - 10 - browse->GetSize().x, browse->GetPosition().y);
    browse->Show();
    edit->SetSize(place.x, place.y, browse->GetPosition().x - 10 - place.x, place.height);
    choices->Hide();
    m_choiceMode = false;
  } else if (!m_parameter.choices.empty()) {
    for (const std::string& choice : m_parameter.choices) choices->Append(wxString::FromUTF8(choice));
    choices->SetSize(place.x, choices->GetPosition().y, width - 10 - place.x, -1);
    choices->SetValue(wxString::FromUTF8(m_parameter.value));
    edit->Hide();
    choices->Show();
    // Value and OnKillActive use this flag to know which of the two overlapping controls holds the
    // answer.
    m_choiceMode = true;
  } else {
    edit->SetSize(place.x, place.y, width - 10 - place.x, place.height);
    choices->Hide();
    m_choiceMode = false;
  }
  MapCommand(IDC_BROWSE, [this] { OnBrowse(); });
  SetWizardButtons();
  return true;
}

// For a resource, the parameter's label carries the media type or the extensions from which the
// filter is built. The chosen path goes only into the field; the parameter receives it in
// OnKillActive.
void CCustomLibraryCaptionPage::OnBrowse() {
  std::string path = GetDlgItemText(IDC_VALUE);
  if (ChooseFile(LibraryFileFilter(m_parameter.label), path))
    SetDlgItemText(IDC_VALUE, path);
}

std::string CCustomLibraryCaptionPage::Value() const {
  if (!m_choiceMode) return GetDlgItemText(IDC_VALUE);
  const auto* choices = Item<wxComboBox>(IDC_CHOICES);
  return choices ? choices->GetValue().utf8_string() : std::string();
}

bool CCustomLibraryCaptionPage::OnKillActive() {
  // Without a window there is no input to read, so the parameter keeps its value and the page does
  // not object.
  if (!GetSafeHwnd()) return true;
  const std::string value = Value();
  if (value.empty()) {
    AfxMessageBox(kEmptyValue, MB_OK | MB_ICONEXCLAMATION);
    // The focus goes to the control on show, since the other one is hidden.
    GotoDlgCtrl(m_choiceMode ? IDC_CHOICES : IDC_VALUE);
    return false;
  }
  m_parameter.value = value;
  return true;
}

// ---- response page ----

CCustomLibraryResponsePage::CCustomLibraryResponsePage(TemplateParameter& parameter, bool first, bool last,
                                                       CQuestionnaire* current)
    : CCustomLibraryPage(ResponseTemplate(), parameter, first, last), m_current(current) {}

// Sets m_list as a side effect, so this has to run before OnInitDialog, which uses the list
// without testing it. The controls made here belong to their parent window, which deletes them.
wxWindow* CCustomLibraryResponsePage::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  if (control.id == IDC_LIST) {
    m_list = new CCustomLibraryResponseList(parent, WxIdOf(control.id), m_current);
    m_list->SetSize(r);
    return m_list;
  }
  // The stock pictures stand for the program's icons 182 to 185 and 190.
  struct Icon {
    int id;
    const char* art;
    const char* tip;
  };
  static const Icon icons[] = {{IDC_UP, wxART_GO_UP, "Déplacer la réponse vers le haut"},
                               {IDC_DOWN, wxART_GO_DOWN, "Déplacer la réponse vers le bas"},
                               {IDC_INSERT, wxART_NEW, "Insérer une réponse"},
                               {IDC_DELETE, wxART_DELETE, "Supprimer les réponses selectionnées"},
                               {IDC_SORT, wxART_LIST_VIEW, "Trier les réponses par ordre alphabétique"}};
  for (const Icon& icon : icons)
    if (icon.id == control.id) {
      auto* button = new wxBitmapButton(parent, WxIdOf(control.id),
                                        wxArtProvider::GetBitmap(icon.art, wxART_BUTTON, wxSize(16, 16)), r.GetPosition(),
                                        r.GetSize());
      button->SetToolTip(wxString::FromUTF8(icon.tip));
      return button;
    }
  return nullptr;
}

bool CCustomLibraryResponsePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The columns are set up first; the calls below only choose which of them show.
  m_list->InitList();
  for (int kind : {CResponseRows::kValue, CResponseRows::kVersions, CResponseRows::kEntryCode, CResponseRows::kBaseType})
    m_list->ShowColumn(kind, false);
  for (int kind : {CResponseRows::kName, CResponseRows::kExclusive, CResponseRows::kRotation, CResponseRows::kResource})
    m_list->ShowColumn(kind, true);
  MapChange(IDC_CAPTION, [this] { OnCaption(); });
  MapCommand(IDC_UP, [this] { MoveUp(); });
  MapCommand(IDC_DOWN, [this] { MoveDown(); });
  MapCommand(IDC_INSERT, [this] { m_list->InsertResponse(std::string(), true); });
  MapCommand(IDC_DELETE, [this] { m_list->DeleteSelected(); });
  MapCommand(IDC_SORT, [this] {
    m_list->SortByCaption();
    SetModified();
  });
  m_list->m_selectionChanged = [this] { OnSelectionChanged(); };
  wxWindow* page = GetSafeHwnd();
  ui::BindMessage(*page, CResponseList::kListChanged, [this](ui::WPARAM, ui::LPARAM) {
    SetModified();
    return ui::LRESULT(0);
  });
  ui::BindMessage(*page, CResponseList::kEditingState, [this](ui::WPARAM open, ui::LPARAM kind) {
    // The hint appears only while a cell of the resource column is open, and the message sent with
    // open at 0 clears it.
    const bool file = open != 0 && kind == CResponseRows::kResource;
    SetDlgItemText(IDC_INSTRUCTION, file ? "Double-cliquer pour sélectionner un fichier" : "");
    return ui::LRESULT(0);
  });
  page->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    // Enter and Escape end a cell's edit; the sheet must not take them as Next or Cancel.
    if (m_list->IsEditing()) {
      const int key = e.GetKeyCode();
      if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE) {
        e.Skip();
        return;
      }
      // wxEVT_CHAR_HOOK arrives before the focused control sees the key. Since the event is not
      // skipped, the cell's editor would never receive Enter or Escape, so a copy retyped as a
      // key-down event is handed to it directly.
      if (wxWindow* editor = wxWindow::FindFocus()) {
        wxKeyEvent down(e);
        down.SetEventType(wxEVT_KEY_DOWN);
        down.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(down);
      }
      return;
    }
    if (!FilterKey(e)) e.Skip();
  });
  return true;
}

// Typing with no row selected creates a response from the text; otherwise the first selected row
// takes it. The m_loading test ignores changes made while OnSelectionChanged fills the field.
void CCustomLibraryResponsePage::OnCaption() {
  if (m_loading || !m_list) return;
  auto* edit = Item<wxTextCtrl>(IDC_CAPTION);
  const std::string text = GetDlgItemText(IDC_CAPTION);
  const std::vector<int> selected = m_list->GetSelectedRows();
  // Inserting or renaming may make the list report a selection change. While this flag is set
  // OnSelectionChanged ignores it, so the field is not rewritten under the user's typing.
  m_editingCaption = true;
  if (selected.empty()) {
    m_list->InsertResponse(text, false);
    if (edit) edit->SetInsertionPointEnd();
  } else {
    m_list->SetResponseCaption(selected.front(), text);
  }
  m_editingCaption = false;
  SetModified();
}

void CCustomLibraryResponsePage::OnSelectionChanged() {
  if (m_editingCaption) return;
  auto* edit = Item<wxTextCtrl>(IDC_CAPTION);
  if (!edit) return;
  const std::vector<int> selected = m_list->GetSelectedRows();
  // The former value is saved and put back at the end, so a nested call does not clear the flag
  // while the outer one is still loading.
  const bool loading = std::exchange(m_loading, true);
  // ChangeValue, unlike SetValue, sends no text event.
  edit->ChangeValue(selected.empty() ? wxString() : wxString::FromUTF8(m_list->GetResponseCaption(selected.front())));
  // An inherited response's caption can be read but not edited. With no selection the field stays
  // editable, because typing there adds a response.
  edit->SetEditable(selected.empty() || !m_list->IsInherited(selected.front()));
  wxWindow* focus = wxWindow::FindFocus();
  // With the text fully selected, the next key typed in the field replaces the old caption.
  if (focus == edit || focus == m_list->Body()) edit->SelectAll();
  m_loading = loading;
}

void CCustomLibraryResponsePage::MoveUp() {
  const std::vector<int> selected = m_list->GetSelectedRows();
  if (selected.empty() || selected.front() == 0) return;
  // Neither the row to be moved nor the one it would pass may be inherited, so a response cannot
  // climb above an inherited one.
  if (m_list->IsInherited(selected.front()) || m_list->IsInherited(selected.front() - 1)) return;
  m_list->MoveSelectedBefore(selected.front() - 1);
}

void CCustomLibraryResponsePage::MoveDown() {
  const std::vector<int> selected = m_list->GetSelectedRows();
  if (selected.empty() || m_list->IsInherited(selected.front()) || selected.front() >= m_list->GetItemCount() - 1)
    return;
  // The target is a row number counted before the move. For row 1 alone, "before 2" is where it
  // already stands, so going one step down means "before 3".
  m_list->MoveSelectedBefore(selected.back() + 2);
}

// Returns true when the key is used up; the caller skips the event only on false, which lets it go
// on to the controls and the sheet.
bool CCustomLibraryResponsePage::FilterKey(const wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  wxWindow* edit = GetDlgItem(IDC_CAPTION);
  const bool inCaption = wxWindow::FindFocus() == edit;
  if (m_list->IsEditing()) return false;
  if (modifiers == wxMOD_ALT && (key == WXK_UP || key == WXK_DOWN)) {
    key == WXK_UP ? MoveUp() : MoveDown();
    return true;
  }
  if (inCaption && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
    m_list->InsertResponse(std::string(), false);
    return true;
  }
  // Escape is used up without any action, so it does not reach the sheet as a cancel.
  if (key == WXK_ESCAPE) return true;
  if (inCaption && modifiers == wxMOD_NONE && (key == WXK_UP || key == WXK_DOWN)) {
    const int count = m_list->GetItemCount();
    const std::vector<int> selected = m_list->GetSelectedRows();
    // From the caption field, Up and Down move to the neighbour of the first selected row. With
    // none selected, Up starts at the last row and Down at the first.
    int row = selected.empty() ? (key == WXK_UP ? count - 1 : 0) : selected.front() + (key == WXK_UP ? -1 : 1);
    // With 5 rows and row 4 selected, Down gives 5, held back to 4. The inner max matters for an
    // empty list: the upper bound would be -1, and clamp is undefined when it lies below the lower
    // one.
    row = std::clamp(row, 0, std::max(0, count - 1));
    if (count > 0) m_list->SelectRow(row);
    m_list->Body()->SetFocus();
    return true;
  }
  return false;
}

bool CCustomLibraryResponsePage::OnKillActive() {
  if (!m_list) return true;
  // The responses are rebuilt from the rows each time, so leaving the page twice does not double
  // them.
  m_parameter.responses.clear();
  const CResponseRows& rows = m_list->Rows();
  for (int row = 0; row < rows.RowCount(); ++row) {
    nuv::library::TemplateResponse entered{CModalite(rows.Copy(row)), rows.Copy(row).m_mediaPath};
    // The question belongs to the list control and goes away with it, so the copy must not keep
    // pointing to it.
    entered.response.SetQuestion(nullptr);
    m_parameter.responses.push_back(std::move(entered));
  }
  // A response without a picture is accepted. The first path that does not exist refuses the page;
  // the responses stored above remain until the next attempt replaces them.
  for (const nuv::library::TemplateResponse& entered : m_parameter.responses)
    if (!entered.picturePath.empty() && !platform::files::FileExists(entered.picturePath)) {
      AfxMessageBox("Le fichier \xE2\x80\x98" + entered.picturePath + "\xE2\x80\x99 doit exister!",
                    MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  return true;
}

// ---- the wizard ----

CLibraryTemplateWizard::CLibraryTemplateWizard(std::function<wxWindow*()> parent,
                                               std::function<CQuestionnaire*()> current)
    : m_parent(std::move(parent)), m_current(std::move(current)) {}

// Returns true only on Finish, or at once when there is nothing to ask. After a cancel, pages
// already left may have stored their answers, so on false the caller should not use the
// parameters.
bool CLibraryTemplateWizard::Answer(std::vector<TemplateParameter>& parameters) {
  if (parameters.empty()) return true;
  // The questionnaire is asked for at each run rather than at construction, so the pages get the
  // one current at that time. A missing callback gives null, which the response list accepts.
  CQuestionnaire* current = m_current ? m_current() : nullptr;
  // Declared before the sheet so that it is destroyed after it: the sheet receives plain pointers,
  // and this vector owns the pages.
  std::vector<std::unique_ptr<ui::CPropertyPage>> pages;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const bool first = i == 0, last = i + 1 == parameters.size();
    if (parameters[i].kind == nuv::library::kTemplateResponses)
      pages.push_back(std::make_unique<CCustomLibraryResponsePage>(parameters[i], first, last, current));
    else
      pages.push_back(std::make_unique<CCustomLibraryCaptionPage>(parameters[i], first, last));
  }
  ui::CPropertySheet sheet(S(64253, "Bibliothèque interactive"), m_parent ? m_parent() : nullptr);
  for (const auto& page : pages) sheet.AddPage(page.get());
  sheet.SetWizardMode();
  return sheet.DoModal() == ui::ID_WIZFINISH;
}

}  // namespace duvodi
