/*
 * Shows the categories of the local and the global library in a combo box, the questions of the
 * chosen one in a tree, and the responses of the selected question beside it. Copy and drag both
 * go through BuildFromItem, which builds a small questionnaire that is then stored as a block.
 * m_itemData runs parallel to the combo box and holds a heading code or an index into
 * m_categories, so both must change together. m_shown only borrows the questionnaire held by its
 * category. The object deletes itself once its window is gone, so it must be created with new.
 */
#include "authoring/library/ui/LibMainDlg.h"

#include <unistd.h>
#include <wx/artprov.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include <array>
#include <filesystem>

#include "authoring/library/ui/LibCategoryDlg.h"
#include "authoring/library/ui/LibraryTexts.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/settings/IniFile.h"
#include "authoring/views/QuestionTreeWindow.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/process/Process.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr int kRootImage = 13;
// The values are indexes into kArt in InsertBoxItem and must keep the same order.
enum BoxImage { kLocalImage = 0, kGlobalImage = 1, kCategoryImage = 2 };

CDialogTemplate BrowserTemplate() {
  using D = CLibMainDlg;
  return {D::IDD,
          "Bibliothèque",
          416,
          214,
          true,
          false,
          {{IDC_STATIC, CtrlKind::Static, "Catégorie:", 7, 9, 40, 8},
           {D::IDC_CATEGORY, CtrlKind::Custom, "", 50, 6, 150, 14},
           {D::IDC_NEW, CtrlKind::Button, "", 204, 6, 18, 14},
           {D::IDC_DELETE, CtrlKind::Button, "", 224, 6, 18, 14},
           {D::IDC_TREE, CtrlKind::Custom, "", 7, 24, 190, 183},
           {D::IDC_RESPONSES, CtrlKind::Custom, "", 203, 24, 206, 183}}};
}

// The library question tree: shortcuts and question icons from the shown
// questionnaire; the root names the category.
class CLibQuestionTree : public CKeyedTree {
 public:
  CLibQuestionTree(wxWindow* parent, int id)
      : CKeyedTree(parent, id, wxTR_HAS_BUTTONS | wxTR_SINGLE) {}
  // Asked at each use and not stored, so the tree follows the browser when another category is
  // shown.
  std::function<const CQuestionnaire*()> questionnaire;
  std::function<std::string()> rootText;
  // The key of an item is the number of its question or kRootKey. The root is handled before the
  // questionnaire is tested, so it gets its text even when there is none; a key out of range
  // leaves the item as it is.
  void DecorateItem(const wxTreeItemId& item) override {
    const std::int32_t key = GetKey(item);
    const CQuestionnaire* q = questionnaire ? questionnaire() : nullptr;
    if (key == CLibMainDlg::kRootKey) {
      SetItemText(item, wxString::FromUTF8(rootText ? rootText() : std::string()));
      SetItemImage(item, kRootImage);
      return;
    }
    if (!q || key < 0 || key >= q->GetNbreQuestion()) return;
    const CQuestion& question = q->GetQuestion(key);
    SetItemText(item, wxString::FromUTF8(question.GetShortcut()));
    SetItemImage(item, GetQuestionImageIndex(question));
  }
};

wxBitmap Glyph(const wxArtID& art) {
  return wxArtProvider::GetBitmap(art, wxART_MENU, wxSize(16, 16));
}

// Gives the path of the running executable, or an empty string if the link can't be read;
// EditCategoryFile then does nothing.
std::string RunningProgram() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace

CLibMainDlg::CLibMainDlg(wxWindow* parent, std::function<void()> closed)
    : CDialog(BrowserTemplate(), parent),
      m_closed(std::move(closed)),
      m_program(RunningProgram()),
      m_questionIcons(std::make_unique<CUtilArbre>()) {}

CLibMainDlg::~CLibMainDlg() {
  // SetImageList leaves ownership with the icons object, which goes with this dialog, so a tree
  // that still exists must let go of the list first. After PostNcDestroy m_tree is null and this
  // is skipped.
  if (m_tree) m_tree->SetImageList(nullptr);
}

// Creates the three controls the template can't describe and keeps pointers to them. Their parent
// window owns them, so the pointers are void once the window is destroyed.
wxWindow* CLibMainDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  switch (control.id) {
    case IDC_CATEGORY:
      m_box = new wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, 0, nullptr, wxCB_READONLY);
      return m_box;
    case IDC_TREE: {
      auto* tree = new CLibQuestionTree(parent, wxID_ANY);
      tree->questionnaire = [this] { return m_shown; };
      tree->rootText = [this] { return m_shownCategory ? m_shownCategory->m_name : std::string(); };
      m_tree = tree;
      return m_tree;
    }
    case IDC_RESPONSES:
      m_responses = new CResponseList(parent, wxID_ANY);
      return m_responses;
    default:
      return CDialog::CreateCustomControl(control, parent);
  }
}

bool CLibMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_questionIcons->SetTreeImageList(*m_tree);
  m_responses->InitList();
  if (auto* add = Item<wxButton>(IDC_NEW)) {
    add->SetBitmap(Glyph(wxART_NEW));
    add->SetToolTip(wxString::FromUTF8(LibraryText(kTextNewCategory)));
  }
  if (auto* remove = Item<wxButton>(IDC_DELETE)) {
    remove->SetBitmap(Glyph(wxART_DELETE));
    remove->SetToolTip(wxString::FromUTF8(LibraryText(kTextConfirmDeleteCategory)));
  }
  MapCommand(IDC_NEW, [this] { OnNewCategory(); });
  MapCommand(IDC_DELETE, [this] { OnDeleteCategory(); });
  m_box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ShowSelectedCategory(); });
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnTreeSelection(); });
  m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& e) { OnBeginDrag(e); });
  m_tree->Bind(wxEVT_TREE_END_DRAG, [this](wxTreeEvent& e) { OnEndDrag(e); });
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    // Selects the item under the pointer first, because the Copy command of the menu works on the
    // selection.
    if (e.GetItem().IsOk()) m_tree->SelectItem(e.GetItem());
    ShowContextMenu(m_tree->ClientToScreen(e.GetPoint()));
  });
  // Ctrl+C in the tree copies, as the menu's item does.
  m_tree->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    // Other keys are passed on; without Skip the tree would lose its keyboard navigation.
    if (e.GetKeyCode() == 'C' && e.GetModifiers() == wxMOD_CONTROL)
      CopySelection();
    else
      e.Skip();
  });
  CIniFile ini;
  m_localPath = ini.GetLibraryPath();
  m_globalPath = ini.GetGlobalLibraryPath();
  // The local library goes first, so its heading stands above the global one; OnNewCategory relies
  // on that order. Only errors of the local library are shown.
  LoadLibrary(m_localPath, true, true);
  LoadLibrary(m_globalPath, false, false);
  if (wxWindow* window = GetSafeHwnd()) window->Move(200, 150);
  return true;
}

// Inserts one line into the box and its data at the same position of m_itemData. Inserting at 2
// moves the former item 2 and all after it down by one in both.
int CLibMainDlg::InsertBoxItem(int at, const std::string& text, int image, int data) {
  static const std::array<wxArtID, 3> kArt = {wxART_HARDDISK, wxART_FOLDER_OPEN, wxART_FOLDER};
  // A category stands one step in from its library's heading.
  const std::string shown = image == kCategoryImage ? "   " + text : text;
  const int item =
      m_box->Insert(wxString::FromUTF8(shown), Glyph(kArt[static_cast<std::size_t>(image)]),
                    static_cast<unsigned>(at));
  m_itemData.insert(m_itemData.begin() + item, data);
  return item;
}

void CLibMainDlg::LoadLibrary(const std::string& path, bool local, bool showErrors) {
  std::error_code missing;
  // A missing file has been named to the user before the browser opened.
  if (path.empty() || !std::filesystem::is_regular_file(path, missing)) return;
  CDBLibrary library(path);
  if (!library.Open(true)) {
    if (showErrors)
      AfxMessageBox(LibraryErrorText(path, "ne peut pas être ouvert", library.GetLastError()),
                    MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CLibCategoryList read;
  if (!library.GetCategoryList(read)) {
    if (showErrors) AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The heading is added only after the categories were read, so a library that fails leaves no
  // trace in the box.
  InsertBoxItem(static_cast<int>(m_box->GetCount()), LibraryText(local ? kTextLocal : kTextGlobal),
                local ? kLocalImage : kGlobalImage, local ? kLocalHeading : kGlobalHeading);
  for (auto& category : read) {
    // Remembers the library of origin, from which LibraryOf later picks the path.
    category->m_local = local;
    // The size before push_back is the index the category is about to get: with two loaded, the
    // next one is number 2.
    InsertBoxItem(static_cast<int>(m_box->GetCount()), category->m_name, kCategoryImage,
                  static_cast<int>(m_categories.size()));
    m_categories.push_back(std::move(category));
  }
  // Item 0 is a heading, so the first selection is item 1. Once something is selected, loading the
  // second library leaves it alone.
  if (!m_categories.empty() && m_box->GetSelection() == wxNOT_FOUND && m_box->GetCount() > 1)
    SelectBoxItem(1);
}

// Returns null when nothing is selected and for headings, so callers test the result before use.
// This needs heading codes that can't be mistaken for an index into m_categories.
CLibCategory* CLibMainDlg::CategoryOfItem(int item) const {
  if (item < 0 || item >= static_cast<int>(m_itemData.size())) return nullptr;
  const int data = m_itemData[static_cast<std::size_t>(item)];
  return data >= 0 && data < static_cast<int>(m_categories.size())
             ? m_categories[static_cast<std::size_t>(data)].get()
             : nullptr;
}

std::string CLibMainDlg::LibraryOf(const CLibCategory& category) const {
  return category.m_local ? m_localPath : m_globalPath;
}

// A selection set by code raises no combo box event, so the display is refreshed explicitly.
void CLibMainDlg::SelectBoxItem(int item) {
  m_box->SetSelection(item);
  ShowSelectedCategory();
}

// Empties the tree and the responses before looking at the category, so choosing a heading leaves
// both blank. The questionnaire is read on the first visit and kept with its category for later
// ones.
void CLibMainDlg::ShowSelectedCategory() {
  CLibCategory* category = CategoryOfItem(m_box->GetSelection());
  m_tree->DeleteAllItems();
  m_tree->AddRoot("");
  m_shown = nullptr;
  m_shownCategory = nullptr;
  m_responses->LoadResponses(nullptr, -1);
  if (!category) return;
  if (!category->m_questionnaire) {
    const std::uint32_t language = m_language;
    category->m_questionnaire =
        ReadCategoryQuestionnaire(LibraryOf(*category), category->m_categoryId, language);
  }
  // The callbacks of the tree read these two fields, so they are set before the items are
  // inserted.
  m_shown = category->m_questionnaire.get();
  m_shownCategory = category;
  const wxTreeItemId root = m_tree->InsertKeyed(wxTreeItemId(), wxTreeItemId(), kRootKey, true);
  // Each question goes under the last item one level up; a level that
  // skips one goes to the top.
  std::vector<wxTreeItemId> lastAt{root};
  for (int i = 0; i < m_shown->GetNbreQuestion(); ++i) {
    const int level = m_shown->GetQuestion(i).GetLevel();
    // lastAt[n] is the latest item at depth n, with the root at 0. Levels 1, 2, 2 give A under the
    // root, then B and C under A. A level 3 straight after a level 1 finds only two entries and
    // goes under the root, as does a level below 1.
    const wxTreeItemId parent = level >= 1 && level <= static_cast<int>(lastAt.size())
                                    ? lastAt[static_cast<std::size_t>(level - 1)]
                                    : root;
    const wxTreeItemId item = m_tree->InsertKeyed(parent, wxTreeItemId(), i, true);
    const std::size_t depth = parent == root ? 1 : static_cast<std::size_t>(level);
    // Forgets everything at this depth and deeper, so later questions can't be hung under an
    // earlier branch. An item moved to the top counts as depth 1, and a level 2 after it becomes
    // its child.
    lastAt.resize(depth);
    lastAt.push_back(item);
  }
  m_tree->ExpandAll();
  m_tree->SelectItem(root);
}

void CLibMainDlg::OnTreeSelection() {
  const wxTreeItemId item = m_tree->GetSelection();
  // With no selection the key of the root stands in; it lies outside the question numbers, so the
  // response list is emptied.
  const std::int32_t key = item.IsOk() ? m_tree->GetKey(item) : kRootKey;
  if (!m_shown || key < 0 || key >= m_shown->GetNbreQuestion())
    m_responses->LoadResponses(nullptr, -1);
  else
    m_responses->LoadResponses(m_shown, key);
}

// The selected line decides which library gets the category, and a heading counts as its own
// library. An empty box means neither library was loaded, and then there is nowhere to put one.
void CLibMainDlg::OnNewCategory() {
  if (m_box->GetCount() == 0) return;
  int selected = m_box->GetSelection();
  if (selected == wxNOT_FOUND) selected = 0;
  const int data = m_itemData[static_cast<std::size_t>(selected)];
  const CLibCategory* category = CategoryOfItem(selected);
  const bool local = category ? category->m_local : data == kLocalHeading;
  const std::string path = local ? m_localPath : m_globalPath;
  CLibCategoryDlg chooser(GetSafeHwnd(), path);
  // Makes the chooser refuse names already in this library.
  chooser.m_createOnly = true;
  if (chooser.DoModal() != IDOK) return;
  std::string error;
  auto made = MakeCategory(path, chooser.GetName(), local, m_language, error);
  if (!made) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A local category goes just above the global heading.
  int at = static_cast<int>(m_box->GetCount());
  if (local)
    for (int i = 0; i < static_cast<int>(m_itemData.size()); ++i)
      if (m_itemData[static_cast<std::size_t>(i)] == kGlobalHeading) at = i;
  m_categories.push_back(std::move(made));
  // The category is already in the vector here, so its index is the size less one, unlike in
  // LoadLibrary.
  const int item = InsertBoxItem(at, m_categories.back()->m_name, kCategoryImage,
                                 static_cast<int>(m_categories.size()) - 1);
  SelectBoxItem(item);
}

void CLibMainDlg::OnDeleteCategory() {
  const int selected = m_box->GetSelection();
  CLibCategory* category = CategoryOfItem(selected);
  if (!category) return;
  if (AfxMessageBox(LibraryText(kTextConfirmDeleteCategory), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  CDBLibrary library(LibraryOf(*category));
  if (!library.Open(false)) {
    AfxMessageBox(CannotOpenLibraryText(library.GetLastError()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!library.DeleteCategory(*category)) {
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The box and m_itemData lose the line, but the entry in m_categories stays: erasing it would
  // shift the indexes that other lines hold.
  m_box->Delete(static_cast<unsigned>(selected));
  m_itemData.erase(m_itemData.begin() + selected);
  // Every category has a heading somewhere above it, so the item before it exists. Deleting item 3
  // selects item 2, be it a category or a heading.
  SelectBoxItem(selected - 1);
}

// Fills out with the branch of the item, its routings and screens, and returns false if no
// question came of it. The ask flag is handed on to the copying: true for the clipboard, false for
// a drag.
bool CLibMainDlg::BuildFromItem(const wxTreeItemId& item, CQuestionnaire& out, bool ask) {
  if (!item.IsOk() || !m_shown) return false;
  CTreeBranch branch;
  CollectBranchData(*m_tree, item, branch);
  CopyQuestionsWithRoutingsAndScreens(out, *m_shown, {branch}, ask);
  // The media travel as bytes: the files stay in the library's folder, and
  // the questionnaire they go to keeps copies of its own.
  for (int i = 0; i < out.GetResourceCount(); ++i) {
    CMediaResource& resource = *out.GetAdrResource(i);
    if (resource.m_storedExternally || resource.GetPath().empty()) continue;
    std::string bytes;
    // Tries the file at the stored path first; the temporary folder belonging to the category's
    // file is the second choice.
    if (!resource.HasMemory() && platform::files::ReadFile(resource.GetPath(), bytes))
      resource.SetMemory(bytes);
    if (!resource.HasMemory() && m_shownCategory)
      resource.ReadToMemory(CQuestionnaire::GetTempFolderOfFile(
          CategoryFile(LibraryOf(*m_shownCategory), m_shownCategory->m_categoryId)));
    // Once the bytes are held, the path shrinks to the file name, "media/logo.png" to "logo.png".
    // Without them the full path stays, being the only way left to find the file.
    if (resource.HasMemory())
      resource.SetPath(std::filesystem::path(resource.GetPath()).filename().string());
  }
  return out.GetNbreQuestion() > 0;
}

void CLibMainDlg::CopySelection() {
  CQuestionnaire built;
  // With nothing to copy, the command ends without a message and the clipboard keeps its content.
  if (!BuildFromItem(m_tree->GetSelection(), built, true)) return;
  if (!SetClipboardData({{QuestionClipboardFormat(), StoreQuestionBlock(built)}}))
    AfxMessageBox(LibraryText(kTextCopyFailed), MB_OK | MB_ICONEXCLAMATION);
}

// Opens the category's file in a second, detached process of this same program. The "qex" file is
// preferred, and "qes" is taken when that one isn't there.
void CLibMainDlg::EditCategoryFile() {
  const CLibCategory* category = CategoryOfItem(m_box->GetSelection());
  if (!category || m_program.empty()) return;
  const std::string library = LibraryOf(*category);
  std::string path = CategoryFile(library, category->m_categoryId, "qex");
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    path = CategoryFile(library, category->m_categoryId, "qes");
  platform::process::SpawnDetached({m_program, path});
}

void CLibMainDlg::ShowContextMenu(const wxPoint& screen) {
  wxMenu menu;
  menu.Append(WxIdOf(static_cast<int>(ID_COPY)), wxString::FromUTF8("Co&pier\tCtrl+C"));
  menu.Append(WxIdOf(static_cast<int>(ID_EDIT_FILE)),
              wxString::FromUTF8("Editer le fichier de bibliothèque..."));
  // The menu works with wx ids, so the chosen id is translated back before it is compared with the
  // command numbers.
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    const int id = TemplateIdOf(e.GetId());
    if (id == static_cast<int>(ID_COPY)) CopySelection();
    if (id == static_cast<int>(ID_EDIT_FILE)) EditCategoryFile();
  });
  m_tree->PopupMenu(&menu, m_tree->ScreenToClient(screen));
}

// wx refuses a tree drag unless the event is allowed. The item is stored because the end event
// reports the place of the drop, not the item dragged.
void CLibMainDlg::OnBeginDrag(wxTreeEvent& event) {
  if (!event.GetItem().IsOk() || !m_shown) return;
  m_dragged = event.GetItem();
  event.Allow();
}

void CLibMainDlg::OnEndDrag(wxTreeEvent& event) {
  const wxTreeItemId dragged = m_dragged;
  // Cleared before any return, so an abandoned drop can't leave an old item for the next one.
  m_dragged = wxTreeItemId();
  if (!dragged.IsOk()) return;
  // The point is relative to the library tree. Screen coordinates are the common ground from which
  // the window below and its own coordinates are found.
  const wxPoint screen = m_tree->ClientToScreen(event.GetPoint());
  CQuestionTreeWindow* view = QuestionTreeAt(screen);
  m_tree->Refresh();
  if (!view) return;  // outside the question tree: nothing
  // The data goes with the drag, so the routings and screens come without
  // asking: a question at the drop would stand between the user and it.
  CQuestionnaire built;
  if (!BuildFromItem(dragged, built, false)) return;
  view->DropQuestions(StoreQuestionBlock(built), view->GetTree()->ScreenToClient(screen));
}

// Climbs from the window under the pointer to the nearest CMultiTree and accepts it only if its
// parent is a question tree window that names it as its tree. Any other tree, or none, gives null
// and the drop is ignored.
CQuestionTreeWindow* CLibMainDlg::QuestionTreeAt(const wxPoint& screen) {
  for (wxWindow* window = wxFindWindowAtPoint(screen); window; window = window->GetParent()) {
    auto* tree = dynamic_cast<CMultiTree*>(window);
    if (!tree) continue;
    auto* view = dynamic_cast<CQuestionTreeWindow*>(tree->GetParent());
    return view && view->GetTree() == tree ? view : nullptr;
  }
  return nullptr;
}

void CLibMainDlg::OnCancel() {
  if (!GetSafeHwnd()) return;
  GetSafeHwnd()->Hide();
  // Not inside the window's own event.
  GetSafeHwnd()->CallAfter([this] { DestroyWindow(); });
}

// The order matters: m_tree is cleared so the destructor doesn't touch a window that is gone, and
// m_closed is a member, so it has to be called before the delete. Nothing may use the object
// afterwards.
void CLibMainDlg::PostNcDestroy() {
  m_tree = nullptr;  // gone with the window
  if (m_closed) m_closed();
  delete this;
}

}  // namespace duvodi
