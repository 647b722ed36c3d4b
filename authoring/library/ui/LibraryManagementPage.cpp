/*
 * Runs one tab of the library management window, with the local library's tree on the left and the
 * global one's on the right. m_kind decides what the trees hold (a category's questions, web
 * templates, generation templates or response blocks), and most methods branch on it. SetLibrary
 * gives a side a borrowed library pointer, Load reads its lists and FillTree rebuilds the tree.
 * Items carry only a key, from which the decorate callback finds text and icon. Copying, renaming
 * and deleting write to the library and then load the side again, so the tree shows what was
 * really stored.
 */
#include "authoring/library/ui/LibraryManagementPage.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "authoring/document/MergeQuestionnaire.h"
#include "authoring/library/ui/LibCategoryDlg.h"
#include "authoring/library/ui/LibraryTexts.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "authoring/screens/document/ScreenGroupDlg.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/process/Process.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// Indexes into the image list that CUtilArbre gives each tree.
constexpr int kCategoryIcon = 1, kWebIcon = 25, kTemplateIcon = 24;
// Question keys are indexes from 0 up, which leaves -1 free for the category's own item.
constexpr std::int32_t kRootKey = -1;

// One template serves all four kinds. The category boxes and their labels are always created, and
// OnInitDialog hides them on the pages that have no categories.
CDialogTemplate PageTemplate() {
  using P = CLibraryManagementPage;
  CDialogTemplate t{P::IDD,
                    "",
                    420,
                    220,
                    false,
                    true,
                    {{IDC_STATIC, CtrlKind::Static, "Category", 7, 8, 40, 8},
                     {P::IDC_LEFT_BOX, CtrlKind::Custom, "", 50, 6, 140, 14},
                     {IDC_STATIC, CtrlKind::Static, "Category", 228, 8, 40, 8},
                     {P::IDC_RIGHT_BOX, CtrlKind::Custom, "", 271, 6, 140, 14},
                     {P::IDC_LEFT_TREE, CtrlKind::Custom, "", 7, 24, 183, 190},
                     {P::IDC_TO_RIGHT, CtrlKind::Button, "", 198, 60, 22, 14},
                     {P::IDC_ALL_TO_RIGHT, CtrlKind::Button, "", 198, 80, 22, 14},
                     {P::IDC_TO_LEFT, CtrlKind::Button, "", 198, 110, 22, 14},
                     {P::IDC_ALL_TO_LEFT, CtrlKind::Button, "", 198, 130, 22, 14},
                     {P::IDC_RIGHT_TREE, CtrlKind::Custom, "", 228, 24, 183, 190}}};
  return t;
}

// A side's tree: items keyed by question index (kind 1) or record id.
class CSideTree : public CKeyedTree {
 public:
  // With wxTR_MULTIPLE the selection has to be read through GetSelections. Renaming and opening,
  // which need a single item, use the focused one.
  CSideTree(wxWindow* parent, int id)
      : CKeyedTree(parent, id,
                   wxTR_HAS_BUTTONS | wxTR_MULTIPLE | wxTR_EDIT_LABELS | wxTR_LINES_AT_ROOT) {}
  // Empty until CreateCustomControl sets it, hence the test in DecorateItem.
  std::function<void(const wxTreeItemId&)> decorate;
  void DecorateItem(const wxTreeItemId& item) override {
    if (decorate) decorate(item);
  }
};

// Splits a name before its final digits: "Bloc12" sets base to "Bloc" and returns "12", "Bloc"
// returns an empty string, and "12" leaves base empty. The cast matters because the names are
// UTF-8, and isdigit is undefined for negative char values.
std::string Trailing(const std::string& name, std::string& base) {
  std::size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  base = name.substr(0, end);
  return name.substr(end);
}

}  // namespace

CLibraryManagementPage::CLibraryManagementPage(int kind, wxWindow* parent)
    : CDialog(PageTemplate(), parent), m_kind(kind) {
  // One icon set for each tree, left then right.
  m_icons[0] = std::make_unique<CUtilArbre>();
  m_icons[1] = std::make_unique<CUtilArbre>();
}

// wxTreeCtrl does not own a list given by SetImageList, and the icon sets are freed with this
// object. A tree that still exists is therefore detached from its list first.
CLibraryManagementPage::~CLibraryManagementPage() {
  for (CKeyedTree* tree : m_trees)
    if (tree) tree->SetImageList(nullptr);
}

wxWindow* CLibraryManagementPage::CreateCustomControl(const CDialogControl& control,
                                                      wxWindow* parent) {
  if (control.id == IDC_LEFT_BOX || control.id == IDC_RIGHT_BOX) {
    auto* box = new wxChoice(parent, wxID_ANY);
    // Boxes and trees are both stored left at index 0 and right at index 1.
    m_boxes[control.id == IDC_LEFT_BOX ? 0 : 1] = box;
    return box;
  }
  if (control.id == IDC_LEFT_TREE || control.id == IDC_RIGHT_TREE) {
    const int side = control.id == IDC_LEFT_TREE ? kLeft : kRight;
    auto* tree = new CSideTree(parent, wxID_ANY);
    // The callback looks up the category and the names each time it runs, so a refreshed item
    // follows the side's current data without the callback being set again.
    tree->decorate = [this, side, tree](const wxTreeItemId& item) {
      const std::int32_t key = tree->GetKey(item);
      const SideData& data = Data(side);
      if (m_kind == kQuestions) {
        const CLibCategory* category = SelectedCategory(side);
        const CQuestionnaire* q = category ? category->m_questionnaire.get() : nullptr;
        // The root item shows the category's name. A key outside the questionnaire's range leaves
        // the item as it is, since GetQuestion is reached only for a valid index.
        if (key == kRootKey) {
          tree->SetItemText(item, wxString::FromUTF8(category ? category->m_name : std::string()));
          tree->SetItemImage(item, kCategoryIcon);
        } else if (q && key >= 0 && key < q->GetNbreQuestion()) {
          tree->SetItemText(item, wxString::FromUTF8(q->GetQuestion(key).GetShortcut()));
          tree->SetItemImage(item, GetQuestionImageIndex(q->GetQuestion(key)));
        }
        return;
      }
      // An id without a name shows as empty text.
      const auto it = data.names.find(key);
      tree->SetItemText(item,
                        wxString::FromUTF8(it == data.names.end() ? std::string() : it->second));
      tree->SetItemImage(item, m_kind == kWebTemplates ? kWebIcon : kTemplateIcon);
      // Bold marks the default template. Side and id must both match, as the two libraries can use
      // the same id: with default side 2 and id 7, item 7 is bold on the right and not on the
      // left.
      tree->SetItemBold(item,
                        m_kind != kResponseBlocks && m_defaultSide == side && m_defaultId == key);
    };
    m_trees[side - 1] = tree;
    return tree;
  }
  return CDialog::CreateCustomControl(control, parent);
}

void CLibraryManagementPage::PostNcDestroy() {
  // The controls went with the window.
  m_trees[0] = m_trees[1] = nullptr;
  // The destructor and OnSize skip null trees, so neither reaches a deleted window.
  m_boxes[0] = m_boxes[1] = nullptr;
}

bool CLibraryManagementPage::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int side : {kLeft, kRight}) {
    CKeyedTree* tree = GetTree(side);
    m_icons[side - 1]->SetTreeImageList(*tree);
    // FillTree deletes what is below this root, so it has to exist before the first Load.
    tree->AddRoot("");
    tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this, side, tree](wxTreeEvent& e) {
      // A right click outside the selection selects just that item. One inside it keeps the whole
      // selection, so the menu can act on several items.
      if (e.GetItem().IsOk() && !tree->IsSelected(e.GetItem())) tree->SelectOnly(e.GetItem());
      ShowContextMenu(side, tree->ClientToScreen(e.GetPoint()));
    });
    tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this, side](wxTreeEvent& e) {
      // Questions are not renamed here, and a library that cannot be written takes no new names.
      if (m_kind == kQuestions || !IsWritable(side)) e.Veto();
    });
    tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this, side](wxTreeEvent& e) {
      e.Veto();  // the side is shown again from the library
      if (!e.IsEditCancelled()) {
        const wxTreeItemId item = e.GetItem();
        const std::string name = e.GetLabel().utf8_string();
        // Rename loads the side again and so deletes the tree's items, which must not happen
        // inside the tree's own event. Item and name are captured by value because the event is
        // gone by the time the call runs.
        GetSafeHwnd()->CallAfter([this, side, item, name] { Rename(side, item, name); });
      }
    });
    tree->Bind(wxEVT_TREE_KEY_DOWN, [this, side, tree](wxTreeEvent& e) {
      const int key = e.GetKeyCode();
      // On the question page F2 and Delete reach Skip like any other key, which leaves the tree
      // its normal keyboard handling.
      if (key == WXK_F2 && m_kind != kQuestions && IsWritable(side) &&
          tree->GetFocusedItem().IsOk())
        tree->EditLabel(tree->GetFocusedItem());
      else if (key == WXK_DELETE && m_kind != kQuestions)
        DeleteSelection(side);
      else
        e.Skip();
    });
    if (m_kind == kQuestions) {
      wxChoice* box = GetCategoryBox(side);
      box->Bind(wxEVT_CHOICE,
                [this, side, box](wxCommandEvent&) { ChooseCategory(side, box->GetSelection()); });
    }
  }
  // The boxes exist on every page but serve only the question page.
  for (int id : {IDC_LEFT_BOX, IDC_RIGHT_BOX})
    if (wxWindow* box = GetDlgItem(id)) box->Show(m_kind == kQuestions);
  // The two "Category" labels have no id: hide every static of a page without boxes.
  if (m_kind != kQuestions)
    for (wxWindow* child : GetSafeHwnd()->GetChildren())
      if (dynamic_cast<wxStaticText*>(child)) child->Hide();
  struct Arrow {
    int id;
    const char* art;
    const char* tip;
  };
  for (const Arrow& a :
       {Arrow{IDC_TO_RIGHT, wxART_GO_FORWARD, "Copier la sélection vers la droite"},
        Arrow{IDC_ALL_TO_RIGHT, wxART_GOTO_LAST, "Tout copier vers la droite"},
        Arrow{IDC_TO_LEFT, wxART_GO_BACK, "Copier la sélection vers la gauche"},
        Arrow{IDC_ALL_TO_LEFT, wxART_GOTO_FIRST, "Tout copier vers la gauche"}})
    if (auto* button = Item<wxButton>(a.id)) {
      button->SetBitmap(wxArtProvider::GetBitmap(a.art, wxART_MENU, wxSize(16, 16)));
      button->SetToolTip(wxString::FromUTF8(a.tip));
    }
  MapCommand(IDC_TO_RIGHT, [this] { CopyItems(kSelectionToRight); });
  MapCommand(IDC_TO_LEFT, [this] { CopyItems(kSelectionToLeft); });
  MapCommand(IDC_ALL_TO_RIGHT, [this] { CopyItems(kAllToRight); });
  MapCommand(IDC_ALL_TO_LEFT, [this] { CopyItems(kAllToLeft); });
  // An arrow depends on the library it copies into, so all four stay disabled until SetLibrary
  // brings one that can be written.
  for (int id : {IDC_TO_RIGHT, IDC_TO_LEFT, IDC_ALL_TO_RIGHT, IDC_ALL_TO_LEFT})
    EnableItem(id, false);
  // Read before any library is set, so the first fill already knows which item to show in bold.
  ReadDefault();
  return false;
}

// Keeps a 36 pixel strip in the middle for the arrows. With width 420 and a left tree at x 7,
// middle is 210: the left tree is 185 wide and ends at 192, the buttons run from 193 to 227, and
// the right tree starts at 228 and is 182 wide. A tree never gets narrower than 40, and vertical
// positions and heights stay as they are.
void CLibraryManagementPage::OnSize(int width, int) {
  // The two sides share the width around the arrow buttons.
  const int middle = width / 2;
  for (int side : {kLeft, kRight}) {
    CKeyedTree* tree = GetTree(side);
    if (!tree) continue;
    const wxRect r = tree->GetRect();
    if (side == kLeft)
      tree->SetSize(r.x, r.y, std::max(40, middle - 18 - r.x), r.height);
    else
      tree->SetSize(middle + 18, r.y, std::max(40, width - 10 - middle - 18), r.height);
  }
  for (int id : {IDC_TO_RIGHT, IDC_TO_LEFT, IDC_ALL_TO_RIGHT, IDC_ALL_TO_LEFT})
    if (wxWindow* button = GetDlgItem(id))
      button->SetSize(middle - 17, button->GetPosition().y, 34, button->GetSize().y);
}

// Gives a side its library and fills its tree. A null library is accepted and changes nothing.
// False means that the other side already has this path; the side then keeps its former state, and
// the caller must not count the library as loaded.
bool CLibraryManagementPage::SetLibrary(int side, CDBLibrary* library, bool readOnly) {
  if (!library) return true;
  const CDBLibrary* other = Data(side == kLeft ? kRight : kLeft).library;
  if (other && other->GetPath() == library->GetPath()) {
    AfxMessageBox("Library Already Loaded", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  Data(side).library = library;
  m_readOnly[side - 1] = readOnly;
  Load(side);
  // The arrows enabled are those pointing at this side, because only the target is written. A
  // read-only library can still be copied from.
  if (side == kLeft) {
    EnableItem(IDC_TO_LEFT, !readOnly);
    EnableItem(IDC_ALL_TO_LEFT, !readOnly);
  } else {
    EnableItem(IDC_TO_RIGHT, !readOnly);
    EnableItem(IDC_ALL_TO_RIGHT, !readOnly);
  }
  return true;
}

// Reads the side's lists again from its library and rebuilds the tree. Tree items from before the
// call are no longer valid after it.
void CLibraryManagementPage::Load(int side) {
  SideData& data = Data(side);
  if (m_kind == kQuestions) {
    LoadCategories(side);
    return;
  }
  // Everything is cleared before reading, so a library that is closed or fails to read leaves no
  // items of an earlier one.
  data.web.clear();
  data.generation.clear();
  data.blocks.clear();
  data.names.clear();
  CDBLibrary* library = data.library;
  // Lists that do not read leave the tree empty.
  if (library && library->IsOpen()) {
    if (m_kind == kWebTemplates && library->GetInternetTemplateList(data.web))
      for (const auto& t : data.web) data.names[t.TemplateId] = t.Name;
    if (m_kind == kGenerationTemplates &&
        library->GetGenerationSettingsTemplateList(data.generation))
      for (const auto& t : data.generation) data.names[t.GetID()] = t.GetTemplateName();
    if (m_kind == kResponseBlocks && library->GetResponseBlockList(data.blocks))
      for (const auto& b : data.blocks) data.names[b.ResponseBlockId()] = b.GetRBName();
  }
  // The items take their text from data.names, so the tree is filled once the names are in.
  FillTree(side);
}

void CLibraryManagementPage::FillTree(int side) {
  CKeyedTree* tree = GetTree(side);
  tree->DeleteChildren(tree->GetRootItem());
  const SideData& data = Data(side);
  if (m_kind != kQuestions) {
    // In the order the library gave them.
    auto add = [&](std::int32_t id) {
      tree->InsertKeyed(wxTreeItemId(), wxTreeItemId(), id, true);
    };
    // Load fills only the list of the page's own kind, so the other two loops add nothing.
    for (const auto& t : data.web) add(t.TemplateId);
    for (const auto& t : data.generation) add(t.GetID());
    for (const auto& b : data.blocks) add(b.ResponseBlockId());
    return;
  }
  const CLibCategory* category = SelectedCategory(side);
  // With no category chosen the tree stays empty.
  if (!category || !category->m_questionnaire) return;
  const CQuestionnaire& q = *category->m_questionnaire;
  const wxTreeItemId root = tree->InsertKeyed(wxTreeItemId(), wxTreeItemId(), kRootKey, true);
  // The open branch: lastAt[0] is the root and lastAt[n] the latest question at level n. For
  // levels 1, 2, 2, 1 the second and third questions both go under the first, and the fourth goes
  // back under the root. A level that skips a step, such as 3 right after 1, finds no parent in
  // the list and is placed under the root.
  std::vector<wxTreeItemId> lastAt{root};
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const int level = q.GetQuestion(i).GetLevel();
    const wxTreeItemId parent = level >= 1 && level <= static_cast<int>(lastAt.size())
                                    ? lastAt[static_cast<std::size_t>(level - 1)]
                                    : root;
    const wxTreeItemId item = tree->InsertKeyed(parent, wxTreeItemId(), i, true);
    // Cuts off the entries at this level and deeper, so that later questions cannot be attached to
    // a branch that has ended.
    lastAt.resize(parent == root ? 1 : static_cast<std::size_t>(level));
    lastAt.push_back(item);
  }
  tree->ExpandAll();
}

void CLibraryManagementPage::LoadCategories(int side) {
  SideData& data = Data(side);
  // Frees the category objects, so a pointer obtained earlier from SelectedCategory or
  // AskTargetCategory must not be used after this call.
  data.categories.clear();
  wxChoice* box = GetCategoryBox(side);
  box->Clear();
  if (data.library && data.library->IsOpen()) data.library->GetCategoryList(data.categories);
  for (auto& category : data.categories) {
    // The left side is the local library.
    category->m_local = side == kLeft;
    category->m_questionnaire =
        ReadCategoryQuestionnaire(data.library->GetPath(), category->m_categoryId, m_language);
  }
  // Sorted by name, then the entry that makes a category.
  std::vector<int> order(data.categories.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The names are compared byte by byte, so capitals come before small letters and accented
  // letters after both. Equal names keep the library's order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return data.categories[static_cast<std::size_t>(a)]->m_name <
           data.categories[static_cast<std::size_t>(b)]->m_name;
  });
  for (int index : order) {
    const int entry =
        box->Append(wxString::FromUTF8(data.categories[static_cast<std::size_t>(index)]->m_name));
    // Each entry carries its index in data.categories, since the sorted box has another order. If
    // the list holds "Sport" at 0 and "Auto" at 1, box entry 0 reads "Auto" and carries 1.
    box->SetClientData(static_cast<unsigned>(entry),
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
  }
  const int last = box->Append(wxString::FromUTF8("Nouvelle categorie..."));
  // kNewCategory shares this slot with the list indexes, so it must not be a value that an index
  // can take.
  box->SetClientData(static_cast<unsigned>(last),
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(kNewCategory)));
  // The selection is kept as a position in the list. One past the end of the list just read
  // becomes -1, which stands for no category.
  if (data.selectedCategory >= static_cast<int>(data.categories.size())) data.selectedCategory = -1;
  for (unsigned i = 0; i < box->GetCount(); ++i)
    if (reinterpret_cast<std::intptr_t>(box->GetClientData(i)) == data.selectedCategory)
      box->SetSelection(static_cast<int>(i));
  FillTree(side);
}

// Null when nothing is selected. The object belongs to the side's list, so the pointer lasts only
// until LoadCategories runs again.
CLibCategory* CLibraryManagementPage::SelectedCategory(int side) const {
  const SideData& data = Data(side);
  const int index = data.selectedCategory;
  return index >= 0 && index < static_cast<int>(data.categories.size())
             ? data.categories[static_cast<std::size_t>(index)].get()
             : nullptr;
}

void CLibraryManagementPage::ChooseCategory(int side, int entry) {
  wxChoice* box = GetCategoryBox(side);
  if (entry < 0 || entry >= static_cast<int>(box->GetCount())) return;
  // The entry's position says nothing about the category; its client data holds the list index or
  // kNewCategory.
  const int data = static_cast<int>(
      reinterpret_cast<std::intptr_t>(box->GetClientData(static_cast<unsigned>(entry))));
  if (data != kNewCategory) {
    Data(side).selectedCategory = data;
    FillTree(side);
    return;
  }
  // The box now shows the "new" entry though nothing can be made here. Loading again puts it back
  // on the former category.
  if (!IsWritable(side)) {
    LoadCategories(side);
    return;
  }
  // The result can be ignored, because a successful choice is also left in selectedCategory. The
  // load that follows selects it in the box, or the former category after a cancel.
  AskTargetCategory(side);
  LoadCategories(side);
}

// The chooser on the side's library: an existing category, or a new one made
// there. Null when cancelled or when it could not be made.
CLibCategory* CLibraryManagementPage::AskTargetCategory(int side) {
  SideData& data = Data(side);
  if (!data.library) return nullptr;
  CLibCategoryDlg chooser(GetSafeHwnd(), data.library->GetPath());
  if (chooser.DoModal() != IDOK) return nullptr;
  // A category id other than 0 means an existing category, looked up in the list already loaded; 0
  // means that a new one is to be made from the name typed.
  if (chooser.GetCategoryId() != 0) {
    for (std::size_t i = 0; i < data.categories.size(); ++i)
      if (data.categories[i]->m_categoryId == chooser.GetCategoryId()) {
        data.selectedCategory = static_cast<int>(i);
        return data.categories[i].get();
      }
    return nullptr;
  }
  std::string error;
  auto made =
      MakeCategory(data.library->GetPath(), chooser.GetName(), side == kLeft, m_language, error);
  if (!made) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  // The new category joins the list without a reload, so the caller can use the returned pointer
  // at once.
  data.categories.push_back(std::move(made));
  data.selectedCategory = static_cast<int>(data.categories.size()) - 1;
  return data.categories.back().get();
}

// Takes the names from the tree's top items, which works alike for templates and response blocks.
// CopyItems compares new names with them.
std::vector<std::string> CLibraryManagementPage::TopNames(int side) const {
  std::vector<std::string> names;
  CKeyedTree* tree = GetTree(side);
  for (const wxTreeItemId& item : tree->ChildrenOf(wxTreeItemId()))
    names.push_back(tree->GetItemText(item).utf8_string());
  return names;
}

// Changes name only if it is in taken, and returns whether it did. "Bloc" becomes "Bloc2" and
// "Bloc9" becomes "Bloc10"; if the candidate is taken as well, the number goes up until one is
// free. Leading zeros are lost: "Bloc07" gives "Bloc8".
bool CLibraryManagementPage::MakeUniqueName(std::string& name,
                                            const std::vector<std::string>& taken) {
  if (std::find(taken.begin(), taken.end(), name) == taken.end()) return false;
  std::string base;
  const std::string digits = Trailing(name, base);
  // Only the first 15 digits are used, which always fit in a long long, so a name ending in a very
  // long number does not make stoll throw.
  long long number = digits.empty() ? 2 : std::stoll(digits.substr(0, 15)) + 1;
  for (;; ++number) {
    const std::string candidate = base + std::to_string(number);
    if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) {
      name = candidate;
      return true;
    }
  }
}

std::vector<wxTreeItemId> CLibraryManagementPage::ItemsToCopy(int side, bool all) const {
  CKeyedTree* tree = GetTree(side);
  std::vector<wxTreeItemId> items;
  if (all) {
    // The top item of a question tree is the category itself, so its children are taken instead.
    if (m_kind == kQuestions) {
      for (const wxTreeItemId& root : tree->ChildrenOf(wxTreeItemId()))
        for (const wxTreeItemId& item : tree->ChildrenOf(root)) items.push_back(item);
    } else {
      items = tree->ChildrenOf(wxTreeItemId());
    }
    return items;
  }
  wxArrayTreeItemIds selected;
  tree->GetSelections(selected);
  // Leaves out an item when any ancestor is selected too, since the ancestor's branch already
  // brings it. With a question and its sub-question both selected, only the question is returned.
  for (const wxTreeItemId& item : selected) {
    bool underSelected = false;
    for (wxTreeItemId up = tree->GetItemParent(item); up.IsOk() && !underSelected;
         up = tree->GetItemParent(up))
      underSelected = tree->IsSelected(up);
    if (!underSelected) items.push_back(item);
  }
  return items;
}

// Copies from one side to the other, the source and target following from the direction. Questions
// are merged into a category's questionnaire; the other kinds are saved one by one as new records.
// False means that nothing was copied because there was no writable target, nothing to copy or no
// category chosen.
bool CLibraryManagementPage::CopyItems(int direction) {
  const int from = direction == kSelectionToRight || direction == kAllToRight ? kLeft : kRight;
  const int to = from == kLeft ? kRight : kLeft;
  SideData& source = Data(from);
  SideData& target = Data(to);
  if (!IsWritable(to) || !source.library || !target.library) return false;
  const std::vector<wxTreeItemId> items =
      ItemsToCopy(from, direction == kAllToRight || direction == kAllToLeft);
  if (items.empty()) return false;
  CKeyedTree* tree = GetTree(from);
  if (m_kind == kQuestions) {
    CLibCategory* category = SelectedCategory(from);
    if (!category || !category->m_questionnaire) return false;
    // The chosen branches are first gathered in a questionnaire of their own, which is then merged
    // into the target in one step.
    CQuestionnaire copied;
    std::vector<CTreeBranch> branches;
    for (const wxTreeItemId& item : items) {
      CTreeBranch branch;
      CollectBranchData(*tree, item, branch);
      branches.push_back(std::move(branch));
    }
    CopyQuestionsWithRoutingsAndScreens(copied, *category->m_questionnaire, branches, false);
    CLibCategory* into = SelectedCategory(to);
    // With no category selected on the target side, the user is asked for one, which may be
    // created on the spot.
    if (!into) into = AskTargetCategory(to);
    if (!into) {
      LoadCategories(to);
      return false;
    }
    // A category can be in the list without its questionnaire; it is then read from the target
    // library before merging.
    if (!into->m_questionnaire)
      into->m_questionnaire =
          ReadCategoryQuestionnaire(target.library->GetPath(), into->m_categoryId, m_language);
    // A failed merge skips the save, so the stored questionnaire is left alone. The reload below
    // then replaces the one in memory with what the library holds.
    if (!CMergeQuestionnaire().Merge(*into->m_questionnaire, copied, true) ||
        !SaveCategoryQuestionnaire(*into->m_questionnaire, target.library->GetPath(),
                                   into->m_categoryId))
      AfxMessageBox(into->m_questionnaire->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    LoadCategories(to);
    return true;
  }
  const std::vector<std::string> taken = TopNames(to);
  for (const wxTreeItemId& item : items) {
    const std::int32_t id = tree->GetKey(item);
    if (m_kind == kWebTemplates) {
      CInternetOptions options;
      // A template that does not read is left out: half of it saved would
      // pass for the whole.
      if (!source.library->GetInternetTemplate(id, options)) {
        // Without an error text the template is skipped silently.
        if (!source.library->GetLastError().empty())
          AfxMessageBox(source.library->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
        continue;
      }
      std::string name = options.Name;
      if (MakeUniqueName(name, taken)) options.SetName(name);
      // The id belongs to the source library and could be another template's id in the target.
      // With 0 the save does not address that record.
      options.TemplateId = 0;
      if (!target.library->SaveInternetTemplate(options))
        AfxMessageBox(target.library->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    } else if (m_kind == kGenerationTemplates) {
      CGenerationSettings settings;
      if (!source.library->GetGenerationSettingsTemplate(id, settings)) {
        if (!source.library->GetLastError().empty())
          AfxMessageBox(source.library->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
        continue;
      }
      std::string name = settings.GetTemplateName();
      if (MakeUniqueName(name, taken)) settings.SetTemplateName(name);
      settings.SetID(0);
      settings.m_modified = true;
      if (!target.library->SaveGenerationSettingsTemplate(settings))
        AfxMessageBox(target.library->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    } else {
      // Blocks are not fetched by id: the source list is read and the block with the item's id
      // picked out of it.
      std::vector<CResponseBlock> blocks;
      source.library->GetResponseBlockList(blocks);
      for (CResponseBlock& block : blocks) {
        if (block.ResponseBlockId() != id) continue;
        std::string name = block.GetRBName();
        if (MakeUniqueName(name, taken)) block.SetName(name);
        block.m_responseBlockId = 0;
        if (!target.library->SaveResponseBlock(block))
          AfxMessageBox(target.library->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      }
    }
  }
  // Shows the copies with the ids and names that the target library gave them.
  Load(to);
  return true;
}

void CLibraryManagementPage::Rename(int side, const wxTreeItemId& item, const std::string& name) {
  SideData& data = Data(side);
  // A name that is empty or cannot be applied only reloads the side, which brings the old text
  // back.
  if (name.empty() || !item.IsOk() || !data.library || m_kind == kQuestions) {
    Load(side);
    return;
  }
  const std::int32_t id = GetTree(side)->GetKey(item);
  if (m_kind == kWebTemplates) {
    CInternetOptions options;
    // The whole template is read before it is saved, so that its other settings are kept along
    // with the new name.
    if (data.library->GetInternetTemplate(id, options)) {
      options.SetName(name);
      data.library->SaveInternetTemplate(options);
    }
  } else if (m_kind == kGenerationTemplates) {
    CGenerationSettings settings;
    if (data.library->GetGenerationSettingsTemplate(id, settings)) {
      settings.SetTemplateName(name);
      data.library->SaveGenerationSettingsTemplate(settings);
    }
  } else {
    // Works on the blocks that the last Load read for this side.
    for (CResponseBlock& block : data.blocks)
      if (block.ResponseBlockId() == id) {
        block.SetName(name);
        data.library->SaveResponseBlock(block);
      }
  }
  // Runs whether or not the save succeeded, so the tree shows the stored name.
  Load(side);
}

void CLibraryManagementPage::DeleteSelection(int side) {
  SideData& data = Data(side);
  if (m_kind == kQuestions || !data.library) return;
  wxArrayTreeItemIds selected;
  GetTree(side)->GetSelections(selected);
  if (selected.empty()) return;
  // One question covers the whole selection, and any answer but Yes deletes nothing.
  if (AfxMessageBox(63549, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  for (const wxTreeItemId& item : selected) {
    const std::int32_t id = GetTree(side)->GetKey(item);
    if (m_kind == kWebTemplates) {
      CInternetOptions options;
      // Deleting takes the full template, so it is read first and skipped if it does not read. A
      // response block needs only its id.
      if (data.library->GetInternetTemplate(id, options))
        data.library->DeleteInternetTemplate(options);
    } else if (m_kind == kGenerationTemplates) {
      CGenerationSettings settings;
      if (data.library->GetGenerationSettingsTemplate(id, settings))
        data.library->DeleteGenerationSettingsTemplate(settings);
    } else {
      CResponseBlock block;
      block.m_responseBlockId = id;
      data.library->DeleteResponseBlock(block);
    }
  }
  // Waits until the loop is done, because rebuilding the tree deletes the items still listed in
  // selected.
  Load(side);
}

// Reads the default template from text of the form "side=id;": "2=7;" gives side 2 and id 7. A
// missing semicolon is accepted, and the id then runs to the end of the text. Side 0 means no
// default, since the sides are 1 and 2.
void CLibraryManagementPage::ReadDefault() {
  m_defaultSide = 0;
  m_defaultId = 0;
  if (m_kind != kWebTemplates && m_kind != kGenerationTemplates) return;
  CIniFile ini;
  const std::string text =
      m_kind == kWebTemplates ? ini.GetDefaultInternet() : ini.GetDefaultTemplates();
  const std::size_t equal = text.find('=');
  if (equal == std::string::npos) return;
  const std::size_t end = text.find(';', equal);
  try {
    m_defaultSide = std::stoi(text.substr(0, equal));
    m_defaultId = std::stoi(
        text.substr(equal + 1, end == std::string::npos ? std::string::npos : end - equal - 1));
  } catch (const std::exception&) {
    // Both are reset, as the side may already have been read when the id turns out not to be a
    // number.
    m_defaultSide = 0;
    m_defaultId = 0;
  }
}

void CLibraryManagementPage::SetDefault(int side) {
  if (m_kind != kWebTemplates && m_kind != kGenerationTemplates) return;
  wxArrayTreeItemIds selected;
  GetTree(side)->GetSelections(selected);
  // There is one default for both libraries together, so exactly one item must be selected.
  if (selected.size() != 1) return;
  const std::string value =
      std::to_string(side) + "=" + std::to_string(GetTree(side)->GetKey(selected[0])) + ";";
  // The default is kept in the settings and not in the library, so a template of a read-only
  // library can be chosen as well.
  CIniFile ini;
  if (m_kind == kWebTemplates)
    ini.SetDefaultInternet(value);
  else
    ini.SetDefaultTemplates(value);
  ReadDefault();
  // Both trees are refreshed, because the former default may be on the other side and has to lose
  // its bold.
  GetTree(kLeft)->RefreshItems();
  GetTree(kRight)->RefreshItems();
}

void CLibraryManagementPage::CopyToClipboard(int side) {
  CLibCategory* category = SelectedCategory(side);
  if (m_kind != kQuestions || !category || !category->m_questionnaire) return;
  CKeyedTree* tree = GetTree(side);
  wxArrayTreeItemIds selected;
  tree->GetSelections(selected);
  std::vector<CTreeBranch> branches;
  for (const wxTreeItemId& item : selected) {
    // The category's own item is not a question. If it is all that is selected, nothing is copied
    // and the clipboard keeps its content.
    if (tree->GetKey(item) == kRootKey) continue;
    CTreeBranch branch;
    CollectBranchData(*tree, item, branch);
    branches.push_back(std::move(branch));
  }
  if (branches.empty()) return;
  CQuestionnaire built;
  CopyQuestionsWithRoutingsAndScreens(built, *category->m_questionnaire, branches, true);
  if (!SetClipboardData({{QuestionClipboardFormat(), StoreQuestionBlock(built)}}))
    AfxMessageBox(LibraryText(kTextCopyFailed), MB_OK | MB_ICONEXCLAMATION);
}

void CLibraryManagementPage::OpenCategoryFile(int side) {
  const CLibCategory* category = SelectedCategory(side);
  const CDBLibrary* library = Data(side).library;
  if (!category || !library) return;
  std::string path = CategoryFile(library->GetPath(), category->m_categoryId, "qex");
  std::error_code error;
  // The "qex" file is preferred and "qes" used when there is none. With the error argument a path
  // that cannot be examined counts as no file instead of throwing.
  if (!std::filesystem::is_regular_file(path, error))
    path = CategoryFile(library->GetPath(), category->m_categoryId, "qes");
  // On Linux this link names the running program, so the file opens in another process of the same
  // program. If the link cannot be read, nothing is started.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) platform::process::SpawnDetached({program.string(), path});
}

void CLibraryManagementPage::OpenWebTemplate(int side) {
  SideData& data = Data(side);
  CKeyedTree* tree = GetTree(side);
  // Opens the focused item, even when several are selected. Despite the method's name, generation
  // templates are handled too.
  const wxTreeItemId item = tree->GetFocusedItem();
  if ((m_kind != kWebTemplates && m_kind != kGenerationTemplates) || !data.library || !item.IsOk()) return;
  // A side without a library is passed to the dialog as an empty path.
  const auto path = [this](int s) {
    const CDBLibrary* library = Data(s).library;
    return library ? library->GetPath() : std::string();
  };
  // The dialog stores what the user keeps (its save button, or Yes to its
  // question on OK), in either library; both sides are read again.
  if (m_kind == kGenerationTemplates) {
    CScreenGroupDlg dialog(side, tree->GetKey(item), path(kLeft), path(kRight), GetSafeHwnd());
    dialog.DoModal();
  } else {
    CInternetSettingsDlg dialog(side, tree->GetKey(item), path(kLeft), path(kRight), GetSafeHwnd());
    dialog.DoModal();
  }
  Load(kLeft);
  Load(kRight);
}

// Builds the menu from the state at the time of the call, so it has to be made anew for each
// click. The entries are the same on every page, and those that do not apply to the kind or the
// selection are disabled.
std::unique_ptr<wxMenu> CLibraryManagementPage::BuildContextMenu(int side) {
  wxArrayTreeItemIds selected;
  GetTree(side)->GetSelections(selected);
  const bool templates = m_kind == kWebTemplates || m_kind == kGenerationTemplates;
  auto menu = std::make_unique<wxMenu>();
  menu->Append(platform::ui::WxId((ID_OPEN)), wxString::FromUTF8("Ouvrir"))
      ->Enable(m_kind == kQuestions || (templates && GetTree(side)->GetFocusedItem().IsOk()));
  menu->Append(platform::ui::WxId((ID_RENAME)), wxString::FromUTF8("Renommer"))
      ->Enable(m_kind != kQuestions && selected.size() == 1 && IsWritable(side));
  menu->Append(platform::ui::WxId((ID_DELETE)), wxString::FromUTF8("Supprimer"))
      ->Enable(m_kind != kQuestions && !selected.empty());
  menu->Append(platform::ui::WxId((ID_COPY)), wxString::FromUTF8("&Copier"))
      ->Enable(m_kind == kQuestions);
  menu->Append(platform::ui::WxId((ID_DEFAULT)), wxString::FromUTF8("Par défaut"))
      ->Enable(templates && selected.size() == 1);
  menu->Bind(wxEVT_MENU, [this, side](wxCommandEvent& e) {
    // Turns the wx id back into the command number that WxId was given.
    const unsigned id = platform::ui::CommandId(e.GetId());
    CKeyedTree* tree = GetTree(side);
    if (id == ID_OPEN && m_kind == kQuestions) OpenCategoryFile(side);
    if (id == ID_OPEN && m_kind != kQuestions) OpenWebTemplate(side);
    // Only starts the edit in the tree. The name is stored by Rename, once the end of the edit has
    // been handled.
    if (id == ID_RENAME && tree->GetFocusedItem().IsOk()) tree->EditLabel(tree->GetFocusedItem());
    if (id == ID_DELETE) DeleteSelection(side);
    if (id == ID_COPY) CopyToClipboard(side);
    if (id == ID_DEFAULT) SetDefault(side);
  });
  return menu;
}

void CLibraryManagementPage::ShowContextMenu(int side, const wxPoint& screen) {
  // The local pointer keeps the menu alive while it is open and frees it on return. The screen
  // point is turned back into the tree's own coordinates for the popup.
  const std::unique_ptr<wxMenu> menu = BuildContextMenu(side);
  platform::ui::PopupAndRun(*GetTree(side), *menu, GetTree(side)->ScreenToClient(screen));
}

}  // namespace duvodi
