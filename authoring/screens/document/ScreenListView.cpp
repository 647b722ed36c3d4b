/*
 * Shows the questionnaire's screen groups and their screens as a two-level tree and carries out
 * the commands on them. An item holds an index into the questionnaire and a sort key, while its
 * text is read from the model. Commands pass through CanDo, which judges the selection, and Do,
 * which dispatches them; the F2 and Delete keys go straight to their handlers. Edits copy the old
 * state before touching the live object, then hand that copy to the document as an undo action and
 * mark the screens modified. Deleting sets a flag and leaves the object in its array, so the
 * indexes held by items and undo records stay valid. The active group, drawn in bold, is the
 * fallback when no item has the focus.
 */
#include "authoring/screens/document/ScreenListView.h"

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <map>
#include <utility>

#include "authoring/screens/document/ScreenGroupDlg.h"
#include "authoring/screens/document/ScreenSheet.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

// Positions in the tree's image list; they must match the order in which the constructor adds the
// two icons.
constexpr int kGroupImage = 0, kScreenImage = 1;

// A root item carries a group index, a child a screen index and the
// position of the screen's first question, which orders the children.
class CItemData : public wxTreeItemData {
 public:
  explicit CItemData(int index, int key = 0) : m_index(index), m_key(key) {}
  // Index into the questionnaire's groups or screens, depending on the level of the item. It
  // counts deleted entries too, so it is not the item's position in the tree.
  int m_index;
  // A cached copy of GetFirstQuestionPosition, taken when the item is made. It goes stale when
  // questions move, until RefreshItems computes it again. Groups keep 0 and are not sorted.
  int m_key;
};

// Null for an invalid item and for the hidden root, which is added without data. The cast relies
// on groups and screens being appended with a CItemData, so any new kind of item must carry one
// too.
CItemData* DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  return item.IsOk() ? static_cast<CItemData*>(tree.GetItemData(item)) : nullptr;
}

}  // namespace

// The multi-selection tree, with the list's keys taken before its own and
// its children ordered by their first question.
class CScreenListView::CTree : public ui::CMultiTree {
 public:
  CTree(CScreenListView& owner)
      : CMultiTree(&owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT |
                       wxTR_MULTIPLE),
        m_owner(owner) {
    // The base class's key handler is taken off and OnKey put in its place; OnKey calls the base
    // method itself for the keys it does not use. Unbind needs the same method and object pointer
    // as the Bind it undoes, hence the cast to the base type.
    Unbind(wxEVT_KEY_DOWN, &CMultiTree::OnKeyDown, static_cast<CMultiTree*>(this));
    Bind(wxEVT_KEY_DOWN, &CTree::OnKey, this);
  }

 protected:
  // Called by SortChildren for two screens of one group. The result is negative, zero or positive;
  // for instance keys 2 and 5 give -1, while equal keys on screens 4 and 1 give 3, which puts
  // screen 1 first.
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override {
    const int left = DataOf(*this, a)->m_key, right = DataOf(*this, b)->m_key;
    if (left != right) return left < right ? -1 : 1;
    // Equal first questions keep the questionnaire's order of screens.
    return DataOf(*this, a)->m_index - DataOf(*this, b)->m_index;
  }

 private:
  void OnKey(wxKeyEvent& event) {
    // F2 and Delete act whatever the enable rules say; the handlers check.
    if (event.GetKeyCode() == WXK_F2) {
      m_owner.StartRename();
    } else if (event.GetKeyCode() == WXK_DELETE) {
      m_owner.DeleteSelected();
    } else {
      OnKeyDown(event);
    }
  }
  CScreenListView& m_owner;
};

CScreenListView::CScreenListView(wxWindow* parent, CScreenListHost& host) : wxPanel(parent), m_host(host) {
  m_tree = new CTree(*this);
  m_tree->SetMultiSelect(true);
  m_tree->AddRoot(wxString());
  auto* images = new wxImageList(16, 16, true, 2);
  images->Add(LoadPngIcon(422));
  images->Add(LoadPngIcon(421));
  // AssignImageList hands the list over to the tree, which deletes it; SetImageList would leave
  // that to this class.
  m_tree->AssignImageList(images);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tree, 1, wxEXPAND);
  SetSizer(sizer);

  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &CScreenListView::OnBeginEdit, this);
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &CScreenListView::OnEndEdit, this);
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CScreenListView::OnActivated, this);
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CScreenListView::OnRightClick, this);
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CScreenListView::OnSelectionChanged, this);
  // One pair of handlers serves the whole set: the update handler asks CanDo and the command
  // handler calls Do. The command is captured by value because the loop variable is gone when the
  // handlers run. A new command needs an entry here as well as a case in CanDo and in Do.
  for (unsigned command : {kSelectActiveGroup, kUseAsDefaultTemplate, kOpen, kTest, kMerge, kGenerate,
                           kGenerateFromExisting, kRegenerate, kVerify, kDelete, kRename, kProperties, kNewGroup}) {
    ui::BindCommand(*this, command, [this, command] { Do(command); });
    ui::BindUpdate(*this, command, [this, command](ui::CCmdUI& cmd) { cmd.Enable(CanDo(command)); });
  }
}

CScreenListView::~CScreenListView() = default;

// Fetched from the host at each use instead of being kept, since the host may have no document.
// Callers must handle null.
CQuestionnaire* CScreenListView::Questionnaire() const {
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  return document ? document->GetCurrentQuestionnaire() : nullptr;
}

// Gives the lowest position in the questionnaire among the questions the screen uses; questions at
// positions 7 and 3 give 3. Ids that are not found are passed over, and a screen left with none
// returns kNoQuestion. That constant has to be larger than any position for the minimum to work,
// which also sorts such screens last in their group.
int CScreenListView::GetFirstQuestionPosition(const CEcran& screen, const CQuestionnaire& questionnaire) {
  int first = kNoQuestion;
  for (std::int32_t id : screen.GetUsedQuestionIDs()) {
    int position = -1;
    if (questionnaire.FindQuestionById(id, position) && position >= 0) first = std::min(first, position);
  }
  return first;
}

// ---- Items ----

bool CScreenListView::IsGroupItem(const wxTreeItemId& item) const {
  // The level in the tree is what tells groups from screens: a group's parent is the hidden root.
  // The root has no parent, so it does not count as a group.
  return item.IsOk() && m_tree->GetItemParent(item) == m_tree->GetRootItem();
}

// Returns -1 for an invalid item or the root. A group index and a screen index can be the same
// number, so check IsGroupItem before using the result.
int CScreenListView::IndexOf(const wxTreeItemId& item) const {
  const CItemData* data = DataOf(*m_tree, item);
  return data ? data->m_index : -1;
}

// The text is empty without a questionnaire, for the root, or when the index no longer lies within
// the model's range.
std::string CScreenListView::TextOf(const wxTreeItemId& item) const {
  const CQuestionnaire* q = Questionnaire();
  const int index = IndexOf(item);
  if (!q || index < 0) return {};
  if (IsGroupItem(item))
    return index < q->GetScreenGroupCount() ? q->GetScreenGroup(index).GetName() : std::string();
  return index < q->GetNbreEcran() ? q->GetEcran(index).GetCaption(*q) : std::string();
}

// Compares model indexes, not positions in the tree. An invalid item comes back when the group is
// not shown, and also for -1, so FillTree can pass an unset active group.
wxTreeItemId CScreenListView::FindGroupItem(int group) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); item.IsOk();
       item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
    if (IndexOf(item) == group) return item;
  return {};
}

// Walks the children of the groups, because screen indexes run through the whole questionnaire and
// do not tell which group item to look under.
wxTreeItemId CScreenListView::FindScreenItem(int screen) const {
  wxTreeItemIdValue groups;
  for (wxTreeItemId group = m_tree->GetFirstChild(m_tree->GetRootItem(), groups); group.IsOk();
       group = m_tree->GetNextChild(m_tree->GetRootItem(), groups)) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(group, cookie); item.IsOk();
         item = m_tree->GetNextChild(group, cookie))
      if (IndexOf(item) == screen) return item;
  }
  return {};
}

// Appends at the end of the group without sorting, so that a caller adding many screens sorts
// once. SortGroup must follow.
wxTreeItemId CScreenListView::AppendScreen(const wxTreeItemId& group, int screen) {
  const CQuestionnaire* q = Questionnaire();
  const int key = q ? GetFirstQuestionPosition(q->GetEcran(screen), *q) : kNoQuestion;
  // Appended with its text: a text set afterwards is measured at once, item
  // by item, where the list measures its new items together.
  const std::string text = q && screen >= 0 && screen < q->GetNbreEcran() ? q->GetEcran(screen).GetCaption(*q) : std::string();
  return m_tree->AppendItem(group, wxString::FromUTF8(text), kScreenImage, kScreenImage, new CItemData(screen, key));
}

void CScreenListView::SortGroup(const wxTreeItemId& group) { m_tree->SortChildren(group); }

void CScreenListView::DeleteAllItems() { m_tree->DeleteChildren(m_tree->GetRootItem()); }

// Rebuilds the tree from the model. The active group is not preserved: it goes back to the first
// group that is not deleted, so with group 0 deleted and group 1 live it becomes 1, and with no
// live group it stays -1. The tree also takes the keyboard focus.
void CScreenListView::FillTree() {
  DeleteAllItems();
  m_activeGroup = -1;
  if (const CQuestionnaire* q = Questionnaire()) {
    for (int i = 0; i < q->GetScreenGroupCount(); ++i) {
      if (q->GetScreenGroup(i).IsDeleted()) continue;
      // Set before the group is inserted, as InsertScreenGroupItem compares against it to choose
      // bold.
      if (m_activeGroup < 0) m_activeGroup = i;
      InsertScreenGroupItem(i, false);
    }
  }
  if (wxTreeItemId active = FindGroupItem(m_activeGroup); active.IsOk()) m_tree->SetItemBold(active, true);
  m_tree->SetFocus();
}

// Runs FillTree with a progress callback, which receives the running number of screens added over
// all groups: two groups of 3 and 2 screens report 1 to 5. The callback is cleared afterwards so
// that later insertions do not call into a caller that has finished.
void CScreenListView::RefillReporting(const std::function<void(int)>& screenAdded) {
  m_screenAdded = screenAdded;
  m_screensAdded = 0;
  FillTree();
  m_screenAdded = nullptr;
}

// Adds the group and its screens at the end of the tree, then sorts and expands it. An index out
// of range adds nothing. It does not look for an existing item or for a deleted group, so callers
// must do that.
void CScreenListView::InsertScreenGroupItem(int group, bool select) {
  CQuestionnaire* q = Questionnaire();
  if (!q || group < 0 || group >= q->GetScreenGroupCount()) return;
  const CScreenGroup& screens = q->GetScreenGroup(group);
  const wxTreeItemId item = m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(screens.GetName()),
                                               kGroupImage, kGroupImage, new CItemData(group));
  m_tree->SetItemBold(item, group == m_activeGroup);
  for (int i = 0; i < screens.GetScreensCount(); ++i) {
    const int screen = screens.GetScreenIndex(i);
    // The group's list may name screens that are deleted or out of range; these get no item and
    // are not counted in the progress.
    if (screen >= 0 && screen < q->GetNbreEcran() && !q->GetEcran(screen).IsDeleted()) {
      AppendScreen(item, screen);
      if (m_screenAdded) m_screenAdded(++m_screensAdded);
    }
  }
  SortGroup(item);
  m_tree->Expand(item);
  if (select) m_tree->SelectItemAlone(item);
}

// Does nothing if the screen already has an item, so a repeated call makes no duplicate, or if its
// group is not in the tree.
void CScreenListView::InsertScreenItem(int screen) {
  const CQuestionnaire* q = Questionnaire();
  if (!q || screen < 0 || screen >= q->GetNbreEcran() || FindScreenItem(screen).IsOk()) return;
  const wxTreeItemId group = FindGroupItem(q->GetEcran(screen).GetGroup());
  if (!group.IsOk()) return;
  AppendScreen(group, screen);
  SortGroup(group);
}

void CScreenListView::RemoveScreenItem(int screen) {
  if (wxTreeItemId item = FindScreenItem(screen); item.IsOk()) m_tree->Delete(item);
}

void CScreenListView::RemoveScreenGroupItem(int group) {
  if (wxTreeItemId item = FindGroupItem(group); item.IsOk()) m_tree->Delete(item);
}

void CScreenListView::SelectScreen(int screen) {
  if (wxTreeItemId item = FindScreenItem(screen); item.IsOk()) {
    m_tree->SelectItemAlone(item);
    m_tree->EnsureVisible(item);
  }
}

void CScreenListView::UpdateScreenItem(int screen) {
  if (wxTreeItemId item = FindScreenItem(screen); item.IsOk())
    m_tree->SetItemText(item, wxString::FromUTF8(TextOf(item)));
}

// An unchanged text is not set again: each setting repaints the list.
void CScreenListView::SetTextIfChanged(const wxTreeItemId& item) {
  const wxString text = wxString::FromUTF8(TextOf(item));
  if (m_tree->GetItemText(item) != text) m_tree->SetItemText(item, text);
}

// Brings texts, bold state and order up to date without rebuilding, which keeps the selection and
// the expanded state. It neither adds nor removes items; that takes FillTree or the insert and
// remove methods.
void CScreenListView::RefreshItems() {
  // Texts come from the model; a screen's first question may have moved.
  const CQuestionnaire* q = Questionnaire();
  wxTreeItemIdValue groups;
  for (wxTreeItemId group = m_tree->GetFirstChild(m_tree->GetRootItem(), groups); group.IsOk();
       group = m_tree->GetNextChild(m_tree->GetRootItem(), groups)) {
    SetTextIfChanged(group);
    if (m_tree->IsBold(group) != (IndexOf(group) == m_activeGroup)) m_tree->SetItemBold(group, IndexOf(group) == m_activeGroup);
    bool moved = false;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(group, cookie); item.IsOk();
         item = m_tree->GetNextChild(group, cookie)) {
      SetTextIfChanged(item);
      CItemData* data = DataOf(*m_tree, item);
      if (q && data->m_index < q->GetNbreEcran()) {
        const int key = GetFirstQuestionPosition(q->GetEcran(data->m_index), *q);
        // The new key is compared before it is stored, and the group is sorted after the inner
        // loop: sorting reads the stored keys, and reordering children during the walk would upset
        // the cookie-based iteration.
        moved = moved || key != data->m_key;
        data->m_key = key;
      }
    }
    if (moved) SortGroup(group);
  }
  m_tree->Refresh();
}

// Takes a question's position, turns it into its code, and selects the first screen in tree order
// that uses it. When no shown screen does, the selection stays as it was.
void CScreenListView::SelectScreenOfQuestion(int question) {
  const CQuestionnaire* q = Questionnaire();
  if (question < 0 || !q || question >= q->GetNbreQuestion()) return;
  const std::int32_t id = q->GetQuestion(question).GetCodeQuestion();
  wxTreeItemIdValue groups;
  for (wxTreeItemId group = m_tree->GetFirstChild(m_tree->GetRootItem(), groups); group.IsOk();
       group = m_tree->GetNextChild(m_tree->GetRootItem(), groups)) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(group, cookie); item.IsOk();
         item = m_tree->GetNextChild(group, cookie))
      if (q->GetEcran(IndexOf(item)).EstPourCodeQuestion(id)) {
        m_tree->SelectItemAlone(item);
        m_tree->EnsureVisible(item);
        return;
      }
  }
}

// ---- Selection ----

int CScreenListView::GetSelection(std::vector<wxTreeItemId>& items) const {
  // Returns 1 for screens, 2 for groups and 0 for an empty or mixed selection, appending the items
  // to the caller's vector. On a mix it stops at the first item of the other kind, which is
  // already appended: items then holds at least two entries but perhaps not the whole selection.
  // Pass an empty vector.
  int kind = 0;
  for (wxTreeItemId item = m_tree->GetFirstSelectedItem(); item.IsOk(); item = m_tree->GetNextSelectedItem(item)) {
    items.push_back(item);
    const int here = IsGroupItem(item) ? 2 : 1;
    if (kind == 0) kind = here;
    if (kind != here) return 0;
  }
  return kind;
}

// Fills two parallel vectors, index and screen. Unlike GetSelection it accepts some mixed
// selections: when the first selected item is a screen, later groups are skipped, but when the
// first one is a group nothing is collected.
void CScreenListView::CollectSelectedScreens(std::vector<int>& indexes, std::vector<CEcran*>& screens) const {
  CQuestionnaire* q = Questionnaire();
  const wxTreeItemId first = m_tree->GetFirstSelectedItem();
  if (!q || !first.IsOk() || IsGroupItem(first)) return;
  for (wxTreeItemId item = first; item.IsOk(); item = m_tree->GetNextSelectedItem(item)) {
    if (IsGroupItem(item)) continue;
    indexes.push_back(IndexOf(item));
    screens.push_back(q->GetAdrEcran(IndexOf(item)));
  }
}

std::vector<int> CScreenListView::GetSelectedScreens() const {
  std::vector<int> indexes;
  std::vector<CEcran*> screens;
  CollectSelectedScreens(indexes, screens);
  return indexes;
}

// The focused item, which in a multi-selection tree need not be a selected one. The hidden root
// counts as no caret.
wxTreeItemId CScreenListView::Caret() const {
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  return caret.IsOk() && caret != m_tree->GetRootItem() ? caret : wxTreeItemId();
}

// The group under the caret, or the parent group of a screen. Without a caret it falls back to the
// active group, which is -1 in a tree without groups, so callers check for a negative result.
int CScreenListView::CaretGroup() const {
  const wxTreeItemId caret = Caret();
  if (!caret.IsOk()) return m_activeGroup;
  return IndexOf(IsGroupItem(caret) ? caret : m_tree->GetItemParent(caret));
}

bool CScreenListView::VersionTest() const {
  const CQuestionnaire* q = Questionnaire();
  return q && q->GetFileVersion() >= 500;
}

bool CScreenListView::HasScreens() const {
  const CQuestionnaire* q = Questionnaire();
  return q && q->GetNbreEcran() > 0;
}

// ---- Commands ----

bool CScreenListView::CanDo(unsigned command) const {
  const CQuestionnaire* q = Questionnaire();
  // Without a questionnaire or while the host is not shown, no command is available, even one
  // reached by a route other than the menu.
  if (!q || !m_host.IsShown()) return false;
  std::vector<wxTreeItemId> items;
  const int kind = GetSelection(items);
  const std::size_t count = items.size();
  switch (command) {
    case kSelectActiveGroup:
    case kUseAsDefaultTemplate:
      return count == 1 && kind == 2;
    case kOpen:
      // A single group cannot be opened. Larger selections pass even if they contain groups,
      // because OpenSelected leaves those out.
      return count >= 1 && !(count == 1 && IsGroupItem(Caret()));
    case kTest:
      return HasScreens();
    case kMerge: {
      // Merging needs at least two screens under the same group item. The count is tested before
      // items.front() is used, as an empty vector has no front.
      if (!VersionTest() || count < 2 || kind != 1) return false;
      const wxTreeItemId parent = m_tree->GetItemParent(items.front());
      return std::all_of(items.begin(), items.end(),
                         [&](const wxTreeItemId& item) { return m_tree->GetItemParent(item) == parent; });
    }
    case kGenerate:
      return VersionTest() && count == 1;
    case kGenerateFromExisting:
      return VersionTest() && count == 1 && HasScreens();
    case kRegenerate:
      return HasScreens() && kind == 1;
    case kVerify: {
      if (!VersionTest() || count != 1) return false;
      const wxTreeItemId group = FindGroupItem(CaretGroup());
      // The false argument counts direct children, so a group qualifies when at least one screen
      // is shown under it.
      return group.IsOk() && m_tree->GetChildrenCount(group, false) > 0;
    }
    case kDelete:
      return kind != 0;
    case kRename:
      return VersionTest() && count == 1;
    case kProperties:
      // Screens together, or one group.
      return VersionTest() && (kind == 1 || (kind == 2 && count == 1));
    case kNewGroup:
      return q->GetFileVersion() > 409;
    default:
      return false;
  }
}

void CScreenListView::Do(unsigned command) {
  // Checked again here because a command may arrive without its enabled state having been asked
  // for, as from OnActivated. The cases below rely on it: kRegenerate, for example, treats the
  // selected indexes as screen indexes without testing the kind.
  if (!CanDo(command)) return;
  std::vector<wxTreeItemId> items;
  switch (command) {
    case kSelectActiveGroup:
      SelectActiveGroup();
      break;
    case kUseAsDefaultTemplate:
      UseAsDefaultTemplate();
      break;
    case kOpen:
      OpenSelected();
      break;
    case kTest:
      TestScreen();
      break;
    case kMerge:
      Merge();
      break;
    case kGenerate:
      if (const int group = CaretGroup(); group >= 0) m_host.GenerateScreens(group);
      break;
    case kGenerateFromExisting:
      // The caret's group only: nothing without a caret.
      if (Caret().IsOk()) m_host.GenerateScreensFromExisting(CaretGroup());
      break;
    case kRegenerate: {
      std::vector<wxTreeItemId> items;
      GetSelection(items);
      std::vector<const CEcran*> screens;
      for (const wxTreeItemId& item : items) screens.push_back(Questionnaire()->GetAdrEcran(IndexOf(item)));
      m_host.RegenerateScreens(screens);
      break;
    }
    case kVerify:
      if (const int group = CaretGroup(); group >= 0) {
        m_host.VerifyGroup(group);
        // The tree is rebuilt from the model after the check. As a side effect of FillTree the
        // active group returns to the first live one.
        FillTree();
      }
      break;
    case kDelete:
      DeleteSelected();
      break;
    case kRename:
      StartRename();
      break;
    case kProperties:
      if (GetSelection(items) == 2)
        EditGroupProperties(IndexOf(items.front()));
      else
        EditProperties();
      break;
    case kNewGroup:
      NewGroup();
      break;
    default:
      break;
  }
}

void CScreenListView::BuildContextMenu(wxMenu& menu) const {
  ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kMenu, 0);
}

void CScreenListView::OnRightClick(wxTreeEvent& event) {
  wxMenu menu;
  BuildContextMenu(menu);
  // At the pointer: the tree's event gives no reliable point under GTK.
  (void)event;
  ui::PopupAndRun(*m_tree, menu);
}

void CScreenListView::OnSelectionChanged(wxTreeEvent& event) {
  // Skip lets the event go on to any other handler after the host has been told.
  event.Skip();
  m_host.SelectionChanged();
}

void CScreenListView::OnActivated(wxTreeEvent& event) {
  // Activating a group leads to no command here; a screen goes through Do, so the same conditions
  // hold as for the menu.
  if (event.GetItem().IsOk() && !IsGroupItem(event.GetItem())) Do(kOpen);
}

// Moves the bold mark from the old group to the one under the caret. The old item is looked up
// before m_activeGroup changes, since that index is how it is found. The choice lives in this view
// and makes no undo step.
void CScreenListView::SelectActiveGroup() {
  const int group = CaretGroup();
  if (group < 0 || group == m_activeGroup) return;
  if (wxTreeItemId old = FindGroupItem(m_activeGroup); old.IsOk()) m_tree->SetItemBold(old, false);
  m_activeGroup = group;
  if (wxTreeItemId item = FindGroupItem(group); item.IsOk()) m_tree->SetItemBold(item, true);
}

void CScreenListView::OpenSelected() {
  std::vector<int> screens;
  for (wxTreeItemId item = m_tree->GetFirstSelectedItem(); item.IsOk(); item = m_tree->GetNextSelectedItem(item))
    if (!IsGroupItem(item)) screens.push_back(IndexOf(item));
  // Opening a window may change the selection; the list was taken first.
  for (int screen : screens) m_host.OpenScreen(screen);
}

// Starts a test at the first question, in questionnaire order, that the screen uses. The screen is
// the one at the caret, or screen 0 when the caret is on a group or missing. If the screen uses no
// question, nothing starts and no interview number is requested.
void CScreenListView::TestScreen() {
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  if (!q || !document || q->GetNbreEcran() == 0) return;
  const wxTreeItemId caret = Caret();
  const int screen = caret.IsOk() && !IsGroupItem(caret) ? IndexOf(caret) : 0;
  const CEcran& shown = q->GetEcran(screen);
  for (int i = 0; i < q->GetNbreQuestion(); ++i)
    if (shown.EstPourCodeQuestion(q->GetQuestion(i).GetCodeQuestion())) {
      m_host.TestScreen(shown.GetGroup(), i, document->GetNextTestInterviewNumber());
      return;
    }
}

// Expects items of one kind, as GetSelection ensures for its callers: deleting a group item also
// deletes its children, so a list holding both could be left with ids of items already gone.
void CScreenListView::RemoveItems(std::vector<wxTreeItemId> items) {
  // Last first, children only when asked for screens.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->IsOk()) m_tree->Delete(*it);
}

// Flags the selected screens or groups as deleted and removes their items; a mixed selection does
// nothing. It is also reached directly from the Delete key, so it makes its own checks.
void CScreenListView::DeleteSelected() {
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  std::vector<wxTreeItemId> items;
  const int kind = GetSelection(items);
  if (!q || !document || kind == 0) return;
  ObArray<CObjet> records;
  if (kind == 1) {
    for (const wxTreeItemId& item : items) {
      const int index = IndexOf(item);
      CEcran& live = *q->GetAdrEcran(index);
      auto saved = std::make_unique<CEcran>(q);
      // The copy has to be taken before SetDeleted, otherwise undo would restore a screen that is
      // still marked deleted.
      saved->CopyProperties(live);
      live.SetDeleted(true);
      m_host.CloseScreenWindow(index);
      records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(saved), index));
    }
  } else {
    for (const wxTreeItemId& item : items) {
      const int index = IndexOf(item);
      CScreenGroup& live = *q->GetAdrScreenGroup(index);
      auto saved = std::make_unique<CScreenGroup>();
      saved->CopyProperties(live);
      live.SetDeleted(true);
      records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreenGroup, std::move(saved), index));
    }
  }
  RemoveItems(items);
  document->SetScreensModified();
  // The separate records are wrapped in one kGroup action, so deleting five screens is undone in a
  // single step.
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
}

// Reached from the command and from F2, so the version and the single selection are tested here.
// EditLabel then leads to OnBeginEdit and OnEndEdit.
void CScreenListView::StartRename() {
  std::vector<wxTreeItemId> items;
  GetSelection(items);
  if (!VersionTest() || items.size() != 1) return;
  m_tree->EditLabel(items.front());
}

void CScreenListView::OnBeginEdit(wxTreeEvent& event) {
  std::vector<wxTreeItemId> items;
  GetSelection(items);
  // The tree can start an edit by itself, for instance on a click on a label, without passing
  // through StartRename.
  if (items.size() != 1) event.Veto();
}

void CScreenListView::OnEndEdit(wxTreeEvent& event) {
  // The item's text always comes from the model.
  event.Veto();
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  std::vector<wxTreeItemId> items;
  GetSelection(items);
  const wxTreeItemId item = event.GetItem();
  // Must stay after the veto: a cancelled or refused edit leaves here with the model untouched and
  // the old text in place.
  if (!q || !document || items.size() != 1 || event.IsEditCancelled()) return;
  const std::string text = event.GetLabel().utf8_string();
  const int index = IndexOf(item);
  if (IsGroupItem(item)) {
    // A group cannot lose its name: an empty entry is dropped without an undo step. For a screen,
    // below, an empty entry means something else: it brings back the default caption, and the flag
    // passed to SetCaption is then false instead of true.
    if (text.empty()) return;
    CScreenGroup& live = *q->GetAdrScreenGroup(index);
    auto saved = std::make_unique<CScreenGroup>();
    saved->CopyProperties(live);
    live.SetName(text);
    document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kScreenGroup, std::move(saved), index));
  } else {
    CEcran& live = *q->GetAdrEcran(index);
    auto saved = std::make_unique<CEcran>(q);
    saved->CopyProperties(live);
    if (text.empty())
      live.SetCaption(live.GetDefaultCaption(*q), false);
    else
      live.SetCaption(text, true);
    document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(saved), index));
    m_host.UpdateScreenWindow(index);
  }
  document->SetScreensModified();
  // After the control has put its own text back.
  CallAfter([this, item] {
    if (item.IsOk()) m_tree->SetItemText(item, wxString::FromUTF8(TextOf(item)));
  });
}

// ---- Merge ----

bool CScreenListView::CheckMergeLoops(const std::vector<int>& screens, bool& loops) const {
  // Tells whether the screens' loops allow a merge. For each screen it gathers the loops around
  // its questions, without duplicates, and compares these lists pairwise. The loops output is
  // separate from the result: it becomes true as soon as one element remains inside a loop, and
  // Merge uses it to decide on the subform mode. A conflict shows one message and returns false.
  loops = false;
  const CQuestionnaire* q = Questionnaire();
  if (!q) return false;
  std::vector<std::vector<std::int32_t>> lists;
  for (int index : screens) {
    std::vector<std::int32_t> sorted;
    const CEcran& screen = q->GetEcran(index);
    for (int e = 0; e < screen.GetNbreElement(); ++e) {
      const CElement& element = *screen.GetAdrElement(e);
      int position = -1;
      // Labels, elements without a question and elements whose question cannot be found place no
      // demand on the loops.
      if (element.GetCodeQuestion() == -1 || element.GetType() == kElemLabel ||
          !q->FindQuestionById(element.GetCodeQuestion(), position) || position < 0)
        continue;
      CListe found;
      if (!q->IsQuestionInLoop(position, found)) continue;
      std::vector<std::int32_t> remaining(found.begin(), found.end());
      if (element.GetType() == kElemResponseBlock) {
        // The loops the block iterates itself are no constraint.
        std::vector<std::int32_t> iterated;
        // The block's loop settings are 1-based positions in the list of enclosing loops; values
        // outside it mean no loop. With loops 12 and 15 around the question and a vertical loop of
        // 1, 12 is dropped and 15 remains as a constraint. The ids are collected first and erased
        // afterwards, because erasing at once would shift the second position.
        for (int loop : {static_cast<int>(element.GetRBVerticalLoop()), static_cast<int>(element.GetRBHorizontalLoop())})
          if (loop >= 1 && loop <= found.GetSize()) iterated.push_back(found.GetAt(loop - 1));
        std::erase_if(remaining, [&](std::int32_t l) {
          return std::find(iterated.begin(), iterated.end(), l) != iterated.end();
        });
      }
      if (remaining.empty()) continue;
      loops = true;
      for (std::int32_t loop : remaining)
        if (std::find(sorted.begin(), sorted.end(), loop) == sorted.end()) sorted.push_back(loop);
    }
    // Sorted so that two screens listing the same loops in a different order compare equal.
    std::sort(sorted.begin(), sorted.end());
    lists.push_back(std::move(sorted));
  }
  for (std::size_t a = 0; a < lists.size(); ++a)
    for (std::size_t b = a + 1; b < lists.size(); ++b) {
      // Only the common length is compared, so the shorter list must be the beginning of the
      // longer one. Lists 12, 15 and 12 agree; 12, 15 and 12, 18 do not. A screen without loops
      // has an empty list and agrees with any other.
      const std::size_t common = std::min(lists[a].size(), lists[b].size());
      if (!std::equal(lists[a].begin(), lists[a].begin() + static_cast<std::ptrdiff_t>(common), lists[b].begin())) {
        AfxMessageBox(kIdsMergeLoops, MB_OK | MB_ICONEXCLAMATION);
        return false;
      }
    }
  return true;
}

// Appends the elements of the other selected screens below those of the first selected one, then
// flags the emptied sources as deleted. All the changes form one undo action. The loop check comes
// first, before anything is changed.
void CScreenListView::Merge() {
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  std::vector<wxTreeItemId> items;
  if (!q || !document || GetSelection(items) != 1 || items.size() < 2) return;
  std::vector<int> screens;
  for (const wxTreeItemId& item : items) screens.push_back(IndexOf(item));
  bool loops = false;
  if (!CheckMergeLoops(screens, loops)) return;

  const int target = screens.front();
  CEcran& into = *q->GetAdrEcran(target);
  // Tops in twips; heights come in pixels, 15 twips each.
  double bottom = 0;
  for (int e = 0; e < into.GetNbreElement(); ++e) {
    CElement& element = *into.GetAdrElement(e);
    if (!element.EstSupprime())
      bottom = std::max(bottom, element.m_rect.m_y + 15.0 * element.GetRealHeight(*q, nullptr));
  }
  ObArray<CObjet> records;
  // A target that receives looped questions is switched from subform mode 0 to 1; another mode is
  // left alone. The old properties are recorded before the switch so that undo brings the mode
  // back.
  if (loops && into.m_subFormMode == 0) {
    auto saved = std::make_unique<CEcran>(q);
    saved->CopyProperties(into);
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(saved), target));
    into.m_subFormMode = 1;
  }
  ObArray<CObjet> added;
  CDWordArray positions;
  std::vector<wxTreeItemId> gone;
  for (std::size_t s = 1; s < screens.size(); ++s) {
    CEcran& from = *q->GetAdrEcran(screens[s]);
    bottom += 150;
    // The offset is fixed for the whole source screen while bottom grows with each element, so the
    // elements keep their distances from one another. Suppose the target ends at 3000 plus 20
    // pixels, that is 3300: the offset is 3450, and an element at 600 lands at 4050. If it is 10
    // pixels high, bottom becomes 4200 and the next screen starts from 4350.
    const double offset = bottom;
    for (int e = 0; e < from.GetNbreElement(); ++e) {
      CElement& source = *from.GetAdrElement(e);
      if (source.EstSupprime()) continue;
      auto copy = std::make_unique<CElement>(source);
      // The copy must not keep the code of its source; the code it ends up with is read back from
      // the target after AddElement.
      copy->SetCodeElement(0);
      copy->m_rect.m_y += offset;
      bottom = std::max(bottom, copy->m_rect.m_y + 15.0 * source.GetRealHeight(*q, nullptr));
      auto state = std::make_unique<CElement>(*copy);
      // Ownership of the copy passes to the target here, so the undo state is taken from the
      // screen by the returned index and not from copy.
      const int at = into.AddElement(std::move(copy));
      if (at < 0) continue;
      // The state before: the element deleted, with the code it now has.
      *state = *into.GetAdrElement(at);
      state->SetDeleted(true);
      added.push_back(std::move(state));
      // Kept in step with added: entry n of one belongs to entry n of the other. A refused element
      // is therefore left out of both.
      positions.push_back(static_cast<std::uint32_t>(at));
    }
    auto saved = std::make_unique<CEcran>(q);
    saved->CopyProperties(from);
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(saved), screens[s]));
    from.SetDeleted(true);
    m_host.CloseScreenWindow(screens[s]);
    gone.push_back(items[s]);
  }
  // The items go after the loop, when the model changes for all the sources are complete. The
  // target's item stays.
  RemoveItems(gone);
  records.push_back(
      std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(added), std::move(positions), target));
  document->SetScreensModified();
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  m_host.UpdateScreenWindow(target);
  // The target may now contain an earlier question than before, which changes its sort key and its
  // place in the group.
  RefreshItems();
}

}  // namespace duvodi

namespace duvodi {

// Opens one sheet for all the selected screens, working on copies so that the live screens change
// only through ApplyScreenProperties.
void CScreenListView::EditProperties() {
  CQuestionnaire* q = Questionnaire();
  std::vector<wxTreeItemId> items;
  if (!q || GetSelection(items) != 1) return;
  std::vector<int> indexes;
  // Owns the copies; pages holds plain pointers to them in the same order as indexes.
  std::vector<std::unique_ptr<CEcran>> copies;
  std::vector<CEcran*> pages;
  for (const wxTreeItemId& item : items) {
    indexes.push_back(IndexOf(item));
    copies.push_back(std::make_unique<CEcran>(q));
    copies.back()->CopyProperties(q->GetEcran(indexes.back()));
    pages.push_back(copies.back().get());
  }
  // The indexes are captured by value, so the callback has its own list, which
  // ApplyScreenProperties pairs with the applied screens by position.
  RunScreenSheet(*q, pages, false, this, [this, indexes](const std::vector<CEcran*>& applied) {
    ApplyScreenProperties(indexes, std::vector<const CEcran*>(applied.begin(), applied.end()));
  });
}

// The dialog edits a local copy, so cancelling leaves the group as it was. After OK, the name and
// the settings in text form decide whether anything changed.
void CScreenListView::EditGroupProperties(int group) {
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  if (!q || !document || group < 0 || group >= q->GetScreenGroupCount()) return;
  CScreenGroup copy;
  copy.CopyProperties(q->GetScreenGroup(group));
  const CIniFile ini;
  CScreenGroupDlg dialog(&copy, q, ini.GetLibraryPath(), ini.GetGlobalLibraryPath(), this);
  if (dialog.DoModal() != IDOK) return;
  CScreenGroup& live = *q->GetAdrScreenGroup(group);
  // Nothing changed: no undo step.
  if (copy.GetName() == live.GetName() && copy.GetGenerationSettings().ToString() == live.GetGenerationSettings().ToString())
    return;
  auto saved = std::make_unique<CScreenGroup>();
  // The old state is saved before the edited copy overwrites the live group; the other way round,
  // undo would restore the new values.
  saved->CopyProperties(live);
  live.CopyProperties(copy);
  document->SetScreensModified();
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kScreenGroup, std::move(saved), group));
  m_host.SelectionChanged();
  RefreshItems();
}

// The group stays outside the questionnaire while the dialog is open, and cancelling simply frees
// it. The default template is applied before the name is set, so the dialog opens with the
// standard new name whatever the template brought along.
void CScreenListView::NewGroup() {
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  if (!q || !document) return;
  auto group = std::make_unique<CScreenGroup>();
  group->CreateID(q);
  m_host.ApplyDefaultTemplate(*group);
  group->SetName(platform::strings::LoadString(kIdsNewGroupName));
  const CIniFile ini;
  CScreenGroupDlg dialog(group.get(), q, ini.GetLibraryPath(), ini.GetGlobalLibraryPath(), this);
  if (dialog.DoModal() != IDOK) return;
  // AddScreenGroup takes ownership, so group is empty from here on and the new group is referred
  // to by its index.
  const int index = q->AddScreenGroup(std::move(group));
  // Undone, the group is back to not being there.
  auto before = std::make_unique<CScreenGroup>();
  before->SetDeleted(true);
  before->GetGenerationSettings().m_first = true;
  document->SetScreensModified();
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kScreenGroup, std::move(before), index));
  InsertScreenGroupItem(index, true);
}

// Writes each edited copy to the live screen at the same position in indexes. Lists of different
// length, or empty ones, are refused, so no empty undo step arises. However many screens are
// involved, they make one undo step.
void CScreenListView::ApplyScreenProperties(const std::vector<int>& indexes, const std::vector<const CEcran*>& screens) {
  CQuestionnaire* q = Questionnaire();
  CQuestionnaireDocument* document = m_host.GetQuestionnaireDocument();
  if (!q || !document || indexes.size() != screens.size() || indexes.empty()) return;
  ObArray<CObjet> records;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    CEcran& live = *q->GetAdrEcran(indexes[i]);
    auto saved = std::make_unique<CEcran>(q);
    // Saved for each screen just before it is overwritten, so every record holds the state prior
    // to this change.
    saved->CopyProperties(live);
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(saved), indexes[i]));
    live.CopyProperties(*screens[i]);
    m_host.UpdateScreenWindow(indexes[i]);
  }
  document->SetScreensModified();
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  RefreshItems();
}

}  // namespace duvodi

namespace duvodi {

// Looks for a template that is not deleted and whose settings match, and returns the first one's
// id. An empty path, a library that does not open and a missing match all give false without a
// message, and id is then unchanged, so the caller can simply try the next library.
bool CScreenListView::FindTemplateInLibrary(const std::string& path, const CGenerationSettings& settings,
                                            std::int32_t& id) {
  if (path.empty()) return false;
  CDBLibrary library(path);
  std::vector<CGenerationSettings> templates;
  if (!library.Open(true) || !library.GetGenerationSettingsTemplateList(templates)) return false;
  for (const CGenerationSettings& one : templates)
    if (!one.m_deleted && one.CompareSettings(settings)) {
      id = one.GetID();
      return true;
    }
  return false;
}

// Makes the settings of the selected group, or of the selected screen's group, the default
// template. A matching template is looked for in the local library, then in the global one; if
// neither has it, a copy is saved in the local library. A failure or a refusal to replace leaves
// the default as it was.
void CScreenListView::UseAsDefaultTemplate() {
  CQuestionnaire* q = Questionnaire();
  const wxTreeItemId first = m_tree->GetFirstSelectedItem();
  if (!q || !first.IsOk()) return;
  const int group = IndexOf(IsGroupItem(first) ? first : m_tree->GetItemParent(first));
  if (group < 0 || group >= q->GetScreenGroupCount()) return;
  const CGenerationSettings& settings = q->GetScreenGroup(group).GetGenerationSettings();
  CIniFile ini;
  // Builds the settings entry from the library number, 1 for local and 2 for global, and the
  // template id: template 42 of the global library gives "2=42;".
  auto entry = [](int library, std::int32_t id) { return std::to_string(library) + "=" + std::to_string(id) + ";"; };
  std::int32_t id = 0;
  if (FindTemplateInLibrary(ini.GetLibraryPath(), settings, id)) {
    ini.SetDefaultTemplates(entry(1, id));
    return;
  }
  if (FindTemplateInLibrary(ini.GetGlobalLibraryPath(), settings, id)) {
    ini.SetDefaultTemplates(entry(2, id));
    return;
  }
  CDBLibrary library(ini.GetLibraryPath());
  if (!library.Open(false)) {
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CGenerationSettings copy(settings);
  // With id 0 the copy is not tied to the template its settings came from. If the name is already
  // taken and the user agrees, it gets the existing id instead, so that the save replaces that
  // template.
  copy.SetID(0);
  copy.m_modified = true;
  std::int32_t existing = 0;
  if (library.IsGenerationSettingsExisting(copy.GetTemplateName(), existing)) {
    if (AfxMessageBox(kIdsReplaceTemplate, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    copy.SetID(existing);
  }
  if (!library.SaveGenerationSettingsTemplate(copy)) {
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The id is read after saving, because a new template still has 0 before it.
  ini.SetDefaultTemplates(entry(1, copy.GetID()));
}

}  // namespace duvodi
