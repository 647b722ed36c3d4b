/*
 * Lets the user reshape a tree of chapters and the place and order of the elements listed beside
 * it. Edits go to m_model by integer key and the widgets are then refilled from it, so tree items
 * and list rows are short-lived views that carry keys. m_shown is the key whose elements fill the
 * list, and the source when rows are moved. m_filling silences change handlers while the code
 * itself changes controls. m_armed makes the next change of focused chapter move the selected rows
 * there; a drag does the same without arming.
 */
#include "authoring/dialogs/HierarchyDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

using namespace platform::ui;
using platform::strings::LoadString;

namespace {

constexpr unsigned kRootText = 64143, kAskMove = 64144, kAskAbandon = 64145, kNeedLabel = 63454;
constexpr unsigned kColumnQuestion = 63561, kAskAfterPredecessors = 64148;
// Period of m_dragTimer in milliseconds. A mouse resting at an edge sends no events, so scrolling
// is driven by time and not by movement.
constexpr int kDragScrollMs = 75;
// Near the tree's top, or its bottom and a little below it, a drag scrolls it.
constexpr int kScrollZone = 10, kScrollBelow = 75;

// Ties a tree item to its model key. The tree owns this object and deletes it with the item, so it
// must come from new and must not be shared between items.
class CKeyData : public wxTreeItemData {
 public:
  explicit CKeyData(int key) : m_key(key) {}
  int m_key;
};

// Controls marked Custom go through CreateCustomControl: the tree, the list and the bitmap
// buttons. A new button needs an entry both here and in kButtons.
CDialogTemplate HierarchyTemplate() {
  using D = CHierarchyDlg;
  return {D::IDD,
          "Reconstruire la hiérarchie",
          585,
          373,
          false,
          false,
          {{D::IDC_TREE, CtrlKind::Custom, "", 7, 7, 250, 300},
           {D::IDC_UP, CtrlKind::Custom, "", 262, 7, 20, 16},
           {D::IDC_DOWN, CtrlKind::Custom, "", 262, 26, 20, 16},
           {D::IDC_LEFT, CtrlKind::Custom, "", 262, 45, 20, 16},
           {D::IDC_RIGHT, CtrlKind::Custom, "", 262, 64, 20, 16},
           {D::IDC_INSERT, CtrlKind::Custom, "", 262, 90, 20, 16},
           {D::IDC_DELETE, CtrlKind::Custom, "", 262, 109, 20, 16},
           {D::IDC_MATCHING, CtrlKind::Custom, "", 262, 135, 20, 16},
           {D::IDC_ARM, CtrlKind::Custom, "", 262, 180, 20, 16},
           {D::IDC_LIST, CtrlKind::Custom, "", 290, 7, 240, 280},
           {D::IDC_ROW_UP, CtrlKind::Custom, "", 535, 7, 20, 16},
           {D::IDC_ROW_DOWN, CtrlKind::Custom, "", 535, 26, 20, 16},
           {IDC_STATIC, CtrlKind::Static, "Chercher:", 290, 295, 40, 10},
           {D::IDC_SEARCH, CtrlKind::Edit, "", 332, 293, 198, 14},
           {D::IDC_CAPTION, CtrlKind::Edit, "", 7, 314, 523, 52, kCtrlMultiLine},
           {IDOK, CtrlKind::Button, "OK", 535, 314, 45, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 535, 332, 45, 14}}};
}

// Look of a bitmap button, found by control id. A tip of 0 means no tooltip; other values are
// string identifiers.
struct CButtonLook {
  int id;
  const char* art;
  unsigned tip;
};

const CButtonLook kButtons[] = {
    {CHierarchyDlg::IDC_UP, wxART_GO_UP, 63773},        {CHierarchyDlg::IDC_DOWN, wxART_GO_DOWN, 63774},
    {CHierarchyDlg::IDC_LEFT, wxART_GO_BACK, 63771},    {CHierarchyDlg::IDC_RIGHT, wxART_GO_FORWARD, 63772},
    {CHierarchyDlg::IDC_INSERT, wxART_PLUS, 63775},     {CHierarchyDlg::IDC_DELETE, wxART_DELETE, 63776},
    {CHierarchyDlg::IDC_MATCHING, wxART_FILE_OPEN, 64146}, {CHierarchyDlg::IDC_ARM, wxART_GO_TO_PARENT, 0},
    {CHierarchyDlg::IDC_ROW_UP, wxART_GO_UP, 0},        {CHierarchyDlg::IDC_ROW_DOWN, wxART_GO_DOWN, 0},
};

}  // namespace

CHierarchyDlg::CHierarchyDlg(const CQuestionnaire& working, wxWindow* parent)
    : CDialog(HierarchyTemplate(), parent), m_model(working) {}

// Defined here because the header only forward-declares CUtilArbre, and destroying its unique_ptr
// needs the complete type.
CHierarchyDlg::~CHierarchyDlg() = default;

wxWindow* CHierarchyDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_TREE) {
    // Several chapters may be selected at once, so moves work on the selection while insert,
    // delete and the caption field go by the focused item.
    m_tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_MULTIPLE);
    return m_tree;
  }
  if (control.id == IDC_LIST) {
    m_list = new wxListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    return m_list;
  }
  for (const CButtonLook& look : kButtons) {
    if (look.id != control.id) continue;
    auto* button = new wxBitmapButton(parent, WxIdOf(control.id), wxArtProvider::GetBitmapBundle(look.art, wxART_BUTTON));
    if (look.tip) button->SetToolTip(wxString::FromUTF8(LoadString(look.tip)));
    return button;
  }
  return CDialog::CreateCustomControl(control, parent);
}

// The tree and the list must exist once the base call returns, since m_tree and m_list are used
// without a check.
bool CHierarchyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_icons = std::make_unique<CUtilArbre>();
  m_icons->SetTreeImageList(*m_tree);
  m_icons->SetListImageList(*m_list);
  m_list->AppendColumn(wxString::FromUTF8(LoadString(kColumnQuestion)), wxLIST_FORMAT_LEFT, 300);
  FillTree();
  EnableItem(IDC_CAPTION, false);
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnCaretChanged(); });
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& event) {
    // The root keeps its name.
    if (KeyOf(event.GetItem()) == CHierarchy::kRoot) {
      event.Veto();
      return;
    }
    // Stays set until OnEndLabel, so that Insert, Delete, OK and Cancel act on the label editor
    // and not on the chapters.
    m_labelEditing = true;
  });
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& event) { OnEndLabel(event); });
  m_tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
    const wxKeyEvent& key = event.GetKeyEvent();
    const int code = key.GetKeyCode();
    // Alt with an arrow does the same as the arrow buttons. Returning without Skip keeps the tree
    // from acting on the key as well. The flag names the end of the selection that gets the focus:
    // the first chapter for up and right, the last for down and left.
    if (key.AltDown()) {
      if (code == WXK_UP) return MoveChapters(&CHierarchy::MoveUp, true);
      if (code == WXK_DOWN) return MoveChapters(&CHierarchy::MoveDown, false);
      if (code == WXK_LEFT) return MoveChapters(&CHierarchy::ShiftLeft, false);
      if (code == WXK_RIGHT) return MoveChapters(&CHierarchy::ShiftRight, true);
    }
    if (code == WXK_INSERT && !m_labelEditing) return InsertChapter();
    if (code == WXK_DELETE && !m_labelEditing) return DeleteChapter();
    event.Skip();
  });
  MapCommand(IDC_UP, [this] { MoveChapters(&CHierarchy::MoveUp, true); });
  MapCommand(IDC_DOWN, [this] { MoveChapters(&CHierarchy::MoveDown, false); });
  MapCommand(IDC_LEFT, [this] { MoveChapters(&CHierarchy::ShiftLeft, false); });
  MapCommand(IDC_RIGHT, [this] { MoveChapters(&CHierarchy::ShiftRight, true); });
  MapCommand(IDC_INSERT, [this] { InsertChapter(); });
  MapCommand(IDC_DELETE, [this] { DeleteChapter(); });
  // Arming needs selected rows; with none, the button clears an earlier arming. A later change of
  // the row selection disarms again.
  MapCommand(IDC_ARM, [this] { m_armed = !SelectedRows().empty(); });
  MapCommand(IDC_MATCHING, [this] { OpenMatchingFile(); });
  // Decided once, so m_readFile must be set before the dialog is initialised.
  EnableItem(IDC_MATCHING, static_cast<bool>(m_readFile));
  MapCommand(IDC_ROW_UP, [this] { MoveRows(true); });
  MapCommand(IDC_ROW_DOWN, [this] { MoveRows(false); });
  MapChange(IDC_CAPTION, [this] {
    // The code's own writes to the field must not be stored in the model as if the user had typed
    // them.
    if (m_filling) return;
    const int key = KeyOf(m_tree->GetFocusedItem());
    if (key <= -3) m_model.SetLongCaption(key, GetDlgItemText(IDC_CAPTION));
  });
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { m_armed = false; });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { m_armed = false; });
  m_list->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { BeginListDrag(); });
  // While dragging the dialog holds the mouse: the release comes to it.
  wxWindow* window = GetSafeHwnd();
  window->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    if (m_dragging) EndListDrag(true);
    event.Skip();
  });
  // The system took the mouse away, so the drag ends without a drop. wxWidgets expects a window
  // that captures the mouse to handle this event.
  window->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    if (m_dragging) EndListDrag(false);
  });
  m_dragTimer = std::make_unique<wxTimer>();
  m_dragTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ScrollWhileDragging(); });
  // The dialog opens on the root, its top-level elements listed.
  m_filling = true;
  // m_shown already starts as kRoot, so OnCaretChanged would see nothing to do here. The handlers
  // are muted and ShowKey is called directly instead.
  m_tree->SelectItem(m_root);
  m_tree->SetFocusedItem(m_root);
  m_filling = false;
  ShowKey(CHierarchy::kRoot);
  return true;
}

void CHierarchyDlg::BeginListDrag() {
  wxWindow* window = GetSafeHwnd();
  if (m_dragging || !window || SelectedRows().empty()) return;
  m_armed = false;
  m_dragging = true;
  window->SetCursor(wxCursor(wxCURSOR_HAND));
  window->CaptureMouse();
  m_dragTimer->Start(kDragScrollMs);
}

// Timer, capture and cursor are put back before the drop is examined, so the question asked by
// MoveSelectionTo opens with the mouse free.
void CHierarchyDlg::EndListDrag(bool drop) {
  wxWindow* window = GetSafeHwnd();
  // Cleared before the release, so that an event arriving meanwhile finds no drag to end.
  m_dragging = false;
  m_dragTimer->Stop();
  if (window) {
    if (window->HasCapture()) window->ReleaseMouse();
    window->SetCursor(wxNullCursor);
  }
  if (!drop) return;
  int flags = 0;
  const wxTreeItemId target = m_tree->HitTest(m_tree->ScreenToClient(wxGetMousePosition()), flags);
  // The mouse must be on an item's icon or label; a release on blank space moves nothing.
  if (!target.IsOk() || !(flags & wxTREE_HITTEST_ONITEM)) return;
  const int key = KeyOf(target);
  if (key == m_shown) return;
  MoveSelectionTo(key);
  // The moved rows leave the list of the chapter shown.
  FillList(m_model.Elements(m_shown));
}

void CHierarchyDlg::ScrollWhileDragging() {
  if (!m_dragging) return;
  // The position is relative to the tree and may lie outside it. With a height of 300, y below 10
  // scrolls up, y from 281 to 374 scrolls down, and other values leave the tree still.
  const wxPoint at = m_tree->ScreenToClient(wxGetMousePosition());
  const int height = m_tree->GetClientSize().y;
  if (at.y < kScrollZone) m_tree->ScrollLines(-1);
  else if (at.y > height - 2 * kScrollZone && at.y < height + kScrollBelow) m_tree->ScrollLines(1);
  else return;
  m_tree->Refresh();
}

// An invalid item, or one without key data, counts as the root, so callers get a usable key even
// when nothing is focused.
int CHierarchyDlg::KeyOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return CHierarchy::kRoot;
  auto* data = dynamic_cast<CKeyData*>(m_tree->GetItemData(item));
  return data ? data->m_key : CHierarchy::kRoot;
}

// Searches depth first and returns an invalid item when the key is not in the tree, so callers
// test IsOk. Look items up again after FillTree, which destroys and recreates them; keys are what
// lasts.
wxTreeItemId CHierarchyDlg::ItemOf(int key) const {
  std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& item) -> wxTreeItemId {
    if (KeyOf(item) == key) return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk();
         child = m_tree->GetNextChild(item, cookie))
      if (wxTreeItemId found = find(child); found.IsOk()) return found;
    return {};
  };
  return find(m_root);
}

void CHierarchyDlg::FillBranch(const wxTreeItemId& item, int key) {
  for (int chapter : m_model.Chapters(key)) {
    const CQuestion& question = m_model.QuestionOf(chapter);
    const int image = GetQuestionImageIndex(question);
    wxTreeItemId child = m_tree->AppendItem(item, wxString::FromUTF8(question.GetShortcut()), image, image,
                                            new CKeyData(chapter));
    FillBranch(child, chapter);
  }
}

void CHierarchyDlg::FillTree() {
  // Deleting and adding items can raise selection events, and OnCaretChanged must not act on a
  // half-built tree.
  m_filling = true;
  m_tree->DeleteAllItems();
  m_root = m_tree->AddRoot(wxString::FromUTF8(LoadString(kRootText)), 1, 1, new CKeyData(CHierarchy::kRoot));
  FillBranch(m_root, CHierarchy::kRoot);
  m_tree->ExpandAll();
  m_tree->ScrollTo(m_root);
  m_filling = false;
}

// Refills the tree, then restores selection and focus by key. Keys no longer in the tree are
// skipped, and an empty select leaves nothing selected.
void CHierarchyDlg::RebuildTree(const std::vector<int>& select, bool focusFirst) {
  FillTree();
  // FillTree has just cleared the flag, so it is set again for the selection calls.
  m_filling = true;
  m_tree->UnselectAll();
  for (int key : select)
    if (wxTreeItemId item = ItemOf(key); item.IsOk()) m_tree->SelectItem(item, true);
  if (!select.empty())
    if (wxTreeItemId focus = ItemOf(focusFirst ? select.front() : select.back()); focus.IsOk())
      m_tree->SetFocusedItem(focus);
  m_filling = false;
  // The shown list may have changed (a deleted chapter's elements).
  if (m_shown != CHierarchy::kSearchResults) FillList(m_model.Elements(m_shown));
}

// Walking the tree gives the keys in display order, a parent before its children, which
// RebuildTree relies on to tell the first from the last. The root is left out even when selected.
std::vector<int> CHierarchyDlg::SelectedChapters() const {
  std::vector<int> keys;
  std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& item) {
    if (item != m_root && m_tree->IsSelected(item)) keys.push_back(KeyOf(item));
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk();
         child = m_tree->GetNextChild(item, cookie))
      walk(child);
  };
  walk(m_root);
  return keys;
}

// Rows come in ascending order; MoveRows needs this for front, back and its binary search.
std::vector<int> CHierarchyDlg::SelectedRows() const {
  std::vector<int> rows;
  for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
       row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(static_cast<int>(row));
  return rows;
}

// The values in selected are row numbers within keys, not keys.
void CHierarchyDlg::FillList(const std::vector<int>& keys, const std::vector<int>& selected) {
  m_list->DeleteAllItems();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const CQuestion& question = m_model.QuestionOf(keys[i]);
    const long row = m_list->InsertItem(static_cast<long>(i), wxString::FromUTF8(question.GetShortcut()),
                                        GetQuestionImageIndex(question));
    // Keys can be negative. The step through intptr_t extends the sign, so -3 is still -3 after
    // the reverse casts in MoveSelectionTo and MoveRows.
    m_list->SetItemPtrData(row, static_cast<wxUIntPtr>(static_cast<std::intptr_t>(keys[i])));
  }
  for (int row : selected) {
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(row);
  }
}

void CHierarchyDlg::ShowKey(int key) {
  m_filling = true;
  // Keys of -3 and below have a long caption that can be edited; for others the field is emptied
  // and disabled.
  if (key <= -3) {
    SetDlgItemText(IDC_CAPTION, m_model.QuestionOf(key).GetLongCaption(m_model.Language()));
    EnableItem(IDC_CAPTION, true);
  } else {
    SetDlgItemText(IDC_CAPTION, "");
    EnableItem(IDC_CAPTION, false);
  }
  m_filling = false;
  m_shown = key;
  FillList(m_model.Elements(key));
}

void CHierarchyDlg::OnCaretChanged() {
  if (m_filling) return;
  const int key = KeyOf(m_tree->GetFocusedItem());
  if (key == m_shown) return;
  if (m_armed) {
    m_armed = false;
    // Must come before ShowKey: the move reads the selected rows and takes m_shown as its source,
    // and ShowKey replaces both. ShowKey follows even when the user answers no.
    MoveSelectionTo(key);
  }
  ShowKey(key);
}

// Asks first, then has the model move the keys of the selected rows. The list is not refreshed
// here; both callers do that.
void CHierarchyDlg::MoveSelectionTo(int target) {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  std::string label = m_model.QuestionOf(target == CHierarchy::kRoot ? target : target).GetShortcut();
  if (target == CHierarchy::kRoot) label = LoadString(kRootText);
  std::string question = LoadString(kAskMove);
  if (const std::size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, label);
  if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  std::vector<int> keys;
  for (int row : rows) keys.push_back(static_cast<int>(static_cast<std::intptr_t>(m_list->GetItemData(row))));
  m_model.MoveElements(keys, target, m_shown);
}

// Applies one of the CHierarchy moves to the selected chapters. When it returns false the tree is
// left alone; otherwise the same keys restore the selection.
void CHierarchyDlg::MoveChapters(bool (CHierarchy::*move)(const std::vector<int>&), bool focusFirst) {
  m_armed = false;
  const std::vector<int> selected = SelectedChapters();
  if (selected.empty() || !(m_model.*move)(selected)) return;
  RebuildTree(selected, focusFirst);
}

void CHierarchyDlg::InsertChapter() {
  const int key = m_model.InsertChapter(KeyOf(m_tree->GetFocusedItem()));
  RebuildTree({key}, true);
  // The rebuild made new items, so the new chapter is found by key and its label opened for
  // naming.
  if (wxTreeItemId item = ItemOf(key); item.IsOk()) {
    m_tree->SelectItem(item);
    m_tree->EditLabel(item);
  }
}

void CHierarchyDlg::DeleteChapter() {
  const int key = KeyOf(m_tree->GetFocusedItem());
  if (key == CHierarchy::kRoot) return;
  m_model.DeleteChapter(key);
  // Must precede RebuildTree, which refills the list from m_shown and would otherwise ask for the
  // elements of the deleted chapter.
  m_shown = CHierarchy::kRoot;
  RebuildTree({}, true);
  ShowKey(CHierarchy::kRoot);
}

// A label is kept if it is not empty and Rename accepts it. Veto puts the old text back, so tree
// and model agree.
void CHierarchyDlg::OnEndLabel(wxTreeEvent& event) {
  m_labelEditing = false;
  if (event.IsEditCancelled()) return;
  const int key = KeyOf(event.GetItem());
  const std::string label = event.GetLabel().utf8_string();
  if (label.empty()) {
    event.Veto();
    AfxMessageBox(kNeedLabel, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!m_model.Rename(key, label)) {
    event.Veto();
    return;
  }
  // The caption field belongs to the renamed chapter, so it is read again from the model.
  if (key == m_shown) {
    m_filling = true;
    SetDlgItemText(IDC_CAPTION, m_model.QuestionOf(key).GetLongCaption(m_model.Language()));
    m_filling = false;
  }
}

// Moves the selected rows as one block, closing any gaps between them. Does nothing when the block
// already touches the end it would move towards.
void CHierarchyDlg::MoveRows(bool up) {
  m_armed = false;
  const std::vector<int> rows = SelectedRows();
  const int count = m_list->GetItemCount();
  if (rows.empty() || (up && rows.front() == 0) || (!up && rows.back() == count - 1)) return;
  std::vector<int> keys, moved;
  for (int row = 0; row < count; ++row)
    keys.push_back(static_cast<int>(static_cast<std::intptr_t>(m_list->GetItemData(row))));
  for (int row : rows) moved.push_back(keys[static_cast<std::size_t>(row)]);
  // The block goes one row up (before the row above the first) or down.
  int at = up ? rows.front() - 1 : rows.back() + 2 - static_cast<int>(rows.size());
  // The position counts within rest, the list without the moved rows. With five rows and 1 and 2
  // selected, rest is 0, 3, 4. Up gives 0 and the order 1, 2, 0, 3, 4; down gives 2 + 2 - 2 = 2
  // and the order 0, 3, 1, 2, 4. Rows 1 and 3 moved up give 1, 3, 0, 2, 4.
  std::vector<int> rest;
  for (int row = 0; row < count; ++row)
    if (!std::binary_search(rows.begin(), rows.end(), row)) rest.push_back(keys[static_cast<std::size_t>(row)]);
  at = std::clamp(at, 0, static_cast<int>(rest.size()));
  rest.insert(rest.begin() + at, moved.begin(), moved.end());
  // The block stays selected at its new place, so the button can be pressed again.
  std::vector<int> selected;
  for (std::size_t i = 0; i < moved.size(); ++i) selected.push_back(at + static_cast<int>(i));
  m_model.SetElements(m_shown, rest);
  FillList(m_shown == CHierarchy::kSearchResults ? rest : m_model.Elements(m_shown), selected);
}

void CHierarchyDlg::Search() {
  std::vector<int> keys;
  std::string error;
  if (!m_model.Search(GetDlgItemText(IDC_SEARCH), keys, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // With this key RebuildTree leaves the found rows in place instead of listing a chapter.
  m_shown = CHierarchy::kSearchResults;
  FillList(keys);
}

void CHierarchyDlg::OpenMatchingFile() {
  if (!m_readFile) return;
  FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "qes";
  request.filter =
      "Tous les fichiers Nuvra|*.qes;*.qex;*.vad;*.xml|Fichiers Nuvra QES (*.qes)|*.qes|Fichiers d'échange Nuvra "
      "(*.qex)|*.qex|Fichiers tide (*,qew)|*.vad|Fichiers XML (*.xml)|*.xml||";
  std::vector<std::string> paths;
  if (!Prompter().FileDialog(request, paths) || paths.empty()) return;
  CQuestionnaire matching;
  // No message here: the reader reports its own failures.
  if (!m_readFile(paths.front(), matching)) return;
  std::string error;
  const auto askAfterPredecessors = [] {
    return AfxMessageBox(LoadString(kAskAfterPredecessors), MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  if (!m_model.TakeStructure(matching, error, askAfterPredecessors)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The chapter shown may not exist in the new structure, so the view returns to the root before
  // RebuildTree reads m_shown.
  m_shown = CHierarchy::kRoot;
  RebuildTree({}, true);
  ShowKey(CHierarchy::kRoot);
}

void CHierarchyDlg::OnOK() {
  // Enter in the search field searches; in a label being edited it ends the edit.
  if (wxWindow::FindFocus() == GetDlgItem(IDC_SEARCH)) {
    Search();
    return;
  }
  if (m_labelEditing) {
    m_tree->EndEditLabel(m_tree->GetFocusedItem(), false);
    return;
  }
  // With nothing modified, OK closes as a cancel, so the caller has no change to take over.
  EndDialog(m_model.IsModified() ? IDOK : IDCANCEL);
}

// While a label is being edited this drops just that edit. Otherwise pending changes bring up a
// question whose default button is No.
void CHierarchyDlg::OnCancel() {
  if (m_labelEditing) {
    m_tree->EndEditLabel(m_tree->GetFocusedItem(), true);
    return;
  }
  if (m_model.IsModified() &&
      AfxMessageBox(LoadString(kAskAbandon), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return;
  EndDialog(IDCANCEL);
}

}  // namespace duvodi
