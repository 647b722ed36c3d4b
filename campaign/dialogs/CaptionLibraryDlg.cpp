/*
 * Edits a working copy of caption groups and libraries in a tree and two lists. OnInitDialog
 * copies the data from the store and fills the controls, whose items carry plain pointers to the
 * nodes; OnOK hands the result back and OnCancel leaves the store alone. Groups are owned by
 * m_groups and may appear under several libraries, while the tick of a label is kept by each
 * library. Handlers therefore look up the tree items of a changed node through ItemsShowing and
 * work out the ticks again with ShowTicks.
 */
#include "campaign/dialogs/CaptionLibraryDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <functional>

#include "campaign/shell/CaptionLibraryFile.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace ui = platform::ui;
using nuvra_wave::CCaption;
using nuvra_wave::CCaptionGroup;
using nuvra_wave::CCaptionLibrary;
using nuvra_wave::CCaptionLibraryBase;

namespace {

// Pairs of a shown name and a pattern, parted by bars and closed by a double bar.
constexpr char kFileFilter[] = "XML Files (*.xml)|*.xml|All Files (*.*)|*.*||";
constexpr char kFileName[] = "CaptionsLibrary.xml";
// The values are positions in the tree's image list, so OnInitDialog must add the folder, list and
// file pictures in this order.
enum { kImageLibrary = 0, kImageGroup = 1, kImageLabel = 2 };

// The three columns fill the width between margins of 7: the label list starts at 373 and ends at
// 373 + 160 = 533 of 540. The response button starts hidden until OnInitDialog finds captions for
// it.
ui::CDialogTemplate CaptionLibraryTemplate() {
  using ui::CtrlKind;
  using D = CCaptionLibraryDlg;
  return {D::IDD,
          "Caption Libraries",
          540,
          295,
          false,
          false,
          {{ui::IDC_STATIC, CtrlKind::Static, "Libraries", 7, 7, 100, 8},
           {D::IDC_TREE, CtrlKind::Custom, "", 7, 17, 176, 232},
           {D::IDC_NEW_LIBRARY, CtrlKind::Button, "+", 7, 252, 22, 14},
           {D::IDC_REMOVE_IN_TREE, CtrlKind::Button, "-", 31, 252, 22, 14},
           {D::IDC_ADD_TO_LIBRARY, CtrlKind::Custom, "", 185, 122, 22, 16},
           {ui::IDC_STATIC, CtrlKind::Static, "Groups", 209, 7, 100, 8},
           {D::IDC_GROUPS, CtrlKind::Custom, "", 209, 17, 160, 232},
           {D::IDC_NEW_GROUP, CtrlKind::Button, "+", 209, 252, 22, 14},
           {D::IDC_REMOVE_GROUP, CtrlKind::Button, "-", 233, 252, 22, 14},
           {ui::IDC_STATIC, CtrlKind::Static, "Labels", 373, 7, 100, 8},
           {D::IDC_LABELS, CtrlKind::Custom, "", 373, 17, 160, 232},
           {D::IDC_NEW_LABEL, CtrlKind::Button, "+", 373, 252, 22, 14},
           {D::IDC_REMOVE_LABEL, CtrlKind::Button, "-", 397, 252, 22, 14},
           {D::IDC_ADD_RESPONSES, CtrlKind::Custom, "", 487, 252, 22, 14, ui::kCtrlHidden},
           {D::IDC_MAKE_BASE, CtrlKind::Custom, "", 511, 252, 22, 14},
           {D::IDC_BEVEL, CtrlKind::Custom, "", 7, 271, 526, 2},
           {D::IDC_IMPORT, CtrlKind::Button, "Import", 7, 276, 50, 14},
           {D::IDC_EXPORT, CtrlKind::Button, "Export", 61, 276, 50, 14},
           {IDOK, CtrlKind::Button, "OK", 429, 276, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 483, 276, 50, 14}}};
}

// What the tree's items carry: the node they show.
class CNodeData : public wxTreeItemData {
 public:
  explicit CNodeData(CCaptionLibraryBase* node) : node(node) {}
  // Not owned: the tree deletes this wrapper with its item, but not the node. An item must
  // therefore go before its node does.
  CCaptionLibraryBase* node;
};

// Paints a 16 by 16 picture with the native check box inset by one pixel on each side, for the
// tree's state images.
wxBitmap CheckBoxImage(wxWindow& window, bool ticked) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  wxRendererNative::Get().DrawCheckBox(&window, dc, wxRect(1, 1, 14, 14),
                                       ticked ? wxCONTROL_CHECKED : 0);
  // The bitmap must leave the device context before it is returned, since wxWidgets does not allow
  // other uses while it is selected.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// Selects and focuses one row and clears both states on the others; -1 clears them all and scrolls
// nowhere. The change raises the selection events, through which the group list refills the label
// list.
void SelectRow(wxListCtrl& list, long row) {
  const long mask = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, i == row ? mask : 0, mask);
  if (row >= 0) list.EnsureVisible(row);
}

// The data is compared as a bare address, so it must be the same pointer value that SetItemPtrData
// received. Gives -1 when no row holds it.
long RowOfData(const wxListCtrl& list, const void* data) {
  for (long i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemData(i) == reinterpret_cast<wxUIntPtr>(data)) return i;
  return -1;
}

// Enter and Escape in a label's edit end the edit, not the dialog.
void KeepEditKeys(wxTextCtrl* edit, std::function<void(bool cancel)> end) {
  // GetEditControl gives null when no edit is open, as when it ended before the deferred call ran.
  if (!edit) return;
  // The char hook comes before the dialog turns Enter into its default button or Escape into
  // Cancel. Other keys are skipped so that typing still works.
  edit->Bind(wxEVT_CHAR_HOOK, [end](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
      end(false);
    else if (key == WXK_ESCAPE)
      end(true);
    else
      event.Skip();
  });
}

// Gives -1 for a null list as well as for no selection, which SelectedGroup and SelectedCaption
// turn into a null result.
long SelectedRowOf(const wxListCtrl* list) {
  return list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
}

}  // namespace

// Only wires buttons to handlers; the store is not read until OnInitDialog. The two response
// captions are read at the click, so SetResponseCaptions may follow construction.
CCaptionLibraryDlg::CCaptionLibraryDlg(wxWindow* parent, nuvra_wave::CCaptionLibraryStore& store)
    : CDialog(CaptionLibraryTemplate(), parent), m_store(store) {
  MapCommand(IDC_NEW_LIBRARY, [this] { OnNewLibrary(); });
  MapCommand(IDC_ADD_TO_LIBRARY, [this] { OnAddToLibrary(); });
  MapCommand(IDC_REMOVE_IN_TREE, [this] { OnRemoveInTree(); });
  MapCommand(IDC_NEW_GROUP, [this] { OnNewGroup(); });
  MapCommand(IDC_REMOVE_GROUP, [this] { OnRemoveGroup(); });
  MapCommand(IDC_NEW_LABEL, [this] { AddCaptions({"(label text)"}); });
  MapCommand(IDC_REMOVE_LABEL, [this] { OnRemoveLabel(); });
  MapCommand(IDC_ADD_RESPONSES, [this] {
    AddCaptions({m_responseCaptions[0], m_responseCaptions[1]});
  });
  MapCommand(IDC_MAKE_BASE, [this] { OnMakeBase(); });
  MapCommand(IDC_IMPORT, [this] { OnImport(); });
  MapCommand(IDC_EXPORT, [this] { OnExport(); });
}

// Runs after OK as after Cancel. The libraries refer to groups that m_groups owns, so both lists
// are passed on together.
CCaptionLibraryDlg::~CCaptionLibraryDlg() {
  nuvra_wave::FreeCaptionLibraries(m_groups, m_libraries);
}

// Must be called before OnInitDialog, which looks at the flag once to decide whether to show the
// button that adds these captions.
void CCaptionLibraryDlg::SetResponseCaptions(const std::string& first, const std::string& second) {
  m_responseCaptions[0] = first;
  m_responseCaptions[1] = second;
  m_hasResponseCaptions = true;
}

// A mode other than edit or apply gets the reconcile wording. For the tree's remove button, type 0
// names a library and 1 a group; another value, such as the -1 UpdateButtons passes for no
// selection, gets the general text. Ids without a tip give an empty string.
std::string CCaptionLibraryDlg::ToolTipOf(int id, int mode, int treeSelectionType) {
  switch (id) {
    case IDOK:
      return mode == kModeEdit    ? "Save any changes and close"
             : mode == kModeApply ? "Save any changes and remove duplicate reponses using the "
                                    "captions libraries"
                                  : "Save any changes and reconcile using the selected libraries";
    case IDCANCEL:
      return mode == kModeEdit    ? "Close without saving any changes"
             : mode == kModeApply ? "Close without saving changes or applying the caption libraries"
                                  : "Close without saving changes or reconciling";
    case IDC_ADD_TO_LIBRARY:
      return "Add the selected group to the selected library";
    case IDC_NEW_GROUP:
      return "Create a new captions group";
    case IDC_REMOVE_GROUP:
      return "Remove the selected captions group";
    case IDC_NEW_LABEL:
      return "Create a new label and add it to the selected captions group";
    case IDC_REMOVE_LABEL:
      return "Remove the selected label";
    case IDC_IMPORT:
      return "Import a caption library";
    case IDC_EXPORT:
      return "Export your caption library to a file";
    case IDC_NEW_LIBRARY:
      return "Create a new library";
    case IDC_REMOVE_IN_TREE:
      return treeSelectionType == 0   ? "Remove the selected library"
             : treeSelectionType == 1 ? "Remove the selected group"
                                      : "Remove the selected library or group";
    case IDC_ADD_RESPONSES:
      return "Add the response short captions to the selected group";
    case IDC_MAKE_BASE:
      return "Make the selected caption the base caption for the group";
    default:
      return {};
  }
}

wxWindow* CCaptionLibraryDlg::CreateCustomControl(const ui::CDialogControl& control,
                                                  wxWindow* parent) {
  const int wxId = WxIdOf(control.id);
  switch (control.id) {
    case IDC_TREE:
      // The hidden root makes the libraries the visible top level, and LibraryOf relies on them
      // sitting directly under the root.
      return new wxTreeCtrl(
          parent, wxId, wxDefaultPosition, wxDefaultSize,
          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE);
    case IDC_GROUPS:
    case IDC_LABELS:
      return new wxListCtrl(parent, wxId, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS);
    case IDC_ADD_TO_LIBRARY:
      return new wxBitmapButton(parent, wxId,
                                wxArtProvider::GetBitmap(wxART_GO_BACK, wxART_BUTTON));
    case IDC_ADD_RESPONSES:
      return new wxBitmapButton(parent, wxId, wxArtProvider::GetBitmap(wxART_PLUS, wxART_BUTTON));
    case IDC_MAKE_BASE:
      return new wxBitmapButton(parent, wxId,
                                wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_BUTTON));
    case IDC_BEVEL:
      return new wxStaticLine(parent, wxId);
    default:
      return CDialog::CreateCustomControl(control, parent);
  }
}

// The order matters: the data is copied first, the controls are found and their handlers bound
// next, and only then are the lists filled, because filling the groups selects a row and its
// selection event is what fills the labels.
bool CCaptionLibraryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_store.CopyCaptionLibraries(m_groups, m_libraries);
  m_tree = Item<wxTreeCtrl>(IDC_TREE);
  m_groupList = Item<wxListCtrl>(IDC_GROUPS);
  m_labelList = Item<wxListCtrl>(IDC_LABELS);

  auto* images = new wxImageList(16, 16, true);
  images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)));
  images->Add(wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_OTHER, wxSize(16, 16)));
  images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, wxSize(16, 16)));
  // The tree takes ownership of an assigned image list, as it does for the states below, so
  // neither is deleted here.
  m_tree->AssignImageList(images);
  auto* states = new wxImageList(16, 16, true);
  // Index 0 is the empty box and 1 the ticked one; IsItemTicked and ShowTicks use these numbers as
  // item states.
  states->Add(CheckBoxImage(*m_tree, false));
  states->Add(CheckBoxImage(*m_tree, true));
  m_tree->AssignStateImageList(states);
  m_tree->AddRoot("");

  for (wxListCtrl* list : {m_groupList, m_labelList}) {
    const int width = list->GetClientSize().x - 4;
    // With a client width of 240, width is 236, the first column gets 236 * 65 / 100 = 153 and the
    // second 236 - 153 - 4 = 79.
    const int first = width * 65 / 100;
    list->AppendColumn(list == m_groupList ? "Group name" : "Label text", wxLIST_FORMAT_LEFT,
                       first);
    list->AppendColumn(list == m_groupList ? "Type" : "Role", wxLIST_FORMAT_LEFT,
                       width - first - 4);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [list](wxListEvent& event) { list->EditLabel(event.GetIndex()); });
    list->Bind(wxEVT_LIST_KEY_DOWN, [list](wxListEvent& event) {
      // Keys other than F2 are skipped so the list keeps its usual handling of them.
      if (event.GetKeyCode() != WXK_F2) return event.Skip();
      if (const long row = SelectedRowOf(list); row >= 0) list->EditLabel(row);
    });
    list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this, list](wxListEvent& event) {
      event.Skip();
      // The edit control may not exist yet while this event is handled, so hooking its keys waits
      // until the event is done.
      list->CallAfter([list] {
        KeepEditKeys(list->GetEditControl(), [list](bool cancel) { list->EndEditLabel(cancel); });
      });
    });
    list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this, list](wxListEvent& event) {
      if (event.IsEditCancelled()) return;
      const std::string name = event.GetLabel().utf8_string();
      // The casts tell a group row from a caption row, so one handler serves both lists. The event
      // is not vetoed, so the list writes its own row and the rename methods take care of the
      // tree.
      auto* node = reinterpret_cast<CCaptionLibraryBase*>(list->GetItemData(event.GetIndex()));
      if (!node) return;
      if (auto* group = dynamic_cast<CCaptionGroup*>(node))
        OnGroupRenamed(*group, name);
      else if (auto* caption = dynamic_cast<CCaption*>(node))
        OnCaptionRenamed(*caption, name);
    });
  }
  m_groupList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) {
    FillLabels();
    UpdateButtons();
  });
  // With no group selected FillLabels leaves the list empty, so captions of the former group do
  // not linger.
  m_groupList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
    FillLabels();
    UpdateButtons();
  });
  // The type column works as a drop-down: a click on it offers the two names.
  // The rows are drawn, and clicked, in the list's inner window.
  for (wxWindow* area : m_groupList->GetChildren())
    area->Bind(wxEVT_LEFT_DOWN, [this, area](wxMouseEvent& event) {
      event.Skip();
      // The click is measured in the inner window; going through screen coordinates gives a point
      // comparable with the list's cell rectangles.
      const wxPoint at = m_groupList->ScreenToClient(area->ClientToScreen(event.GetPosition()));
      for (long row = 0; row < m_groupList->GetItemCount(); ++row) {
        wxRect cell;
        if (m_groupList->GetSubItemRect(row, 1, cell) && cell.Contains(at)) {
          // Deferred so the list finishes its own handling of the click before the choice takes
          // the focus; the choice hides itself when it loses it.
          m_groupList->CallAfter([this, row] { OnTypeClick(row); });
          return;
        }
      }
    });
  for (auto type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED})
    m_labelList->Bind(type, [this](wxListEvent&) {
      UpdateBaseButton();
      UpdateButtons();
    });
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { UpdateButtons(); });
  m_tree->Bind(wxEVT_TREE_STATE_IMAGE_CLICK,
               [this](wxTreeEvent& event) { OnTick(event.GetItem()); });
  m_tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
    if (event.GetKeyCode() != WXK_F2) return event.Skip();
    if (const wxTreeItemId item = m_tree->GetSelection(); item.IsOk()) m_tree->EditLabel(item);
  });
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& event) {
    event.Skip();
    const wxTreeItemId item = event.GetItem();
    // The item is copied into the lambda because the event no longer exists when the deferred call
    // runs.
    m_tree->CallAfter([this, item] {
      KeepEditKeys(m_tree->GetEditControl(),
                   [this, item](bool cancel) { m_tree->EndEditLabel(item, cancel); });
    });
  });
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& event) {
    if (event.IsEditCancelled()) return;
    const wxTreeItemId item = event.GetItem();
    const std::string name = event.GetLabel().utf8_string();
    // The control writes the label after this handler; ours comes first.
    event.Veto();
    // The vetoed text is written by OnTreeRenamed, which sets it on all items showing the node,
    // this one included.
    OnTreeRenamed(item, name);
  });

  FillTree();
  FillGroups();
  UpdateButtons();
  UpdateBaseButton();
  // The template hides this button, so it appears only when the caller supplied the two response
  // captions.
  if (m_hasResponseCaptions)
    if (wxWindow* button = GetDlgItem(IDC_ADD_RESPONSES)) button->Show();
  SetDlgItemText(IDOK, m_mode == kModeEdit ? "OK" : m_mode == kModeApply ? "Apply" : "Reconcile");
  for (int id : {int(IDOK), int(IDCANCEL), int(IDC_ADD_TO_LIBRARY), int(IDC_NEW_GROUP),
                 int(IDC_REMOVE_GROUP), int(IDC_NEW_LABEL), int(IDC_REMOVE_LABEL), int(IDC_IMPORT),
                 int(IDC_EXPORT), int(IDC_NEW_LIBRARY), int(IDC_REMOVE_IN_TREE),
                 int(IDC_ADD_RESPONSES), int(IDC_MAKE_BASE)})
    if (wxWindow* control = GetDlgItem(id))
      control->SetToolTip(wxString::FromUTF8(ToolTipOf(id, m_mode)));
  return true;
}

// Returns null for an invalid item and for the hidden root, which carries no data, so callers can
// pass a selection without testing it first.
CCaptionLibraryBase* CCaptionLibraryDlg::NodeOf(const wxTreeItemId& item) const {
  if (!m_tree || !item.IsOk()) return nullptr;
  auto* data = dynamic_cast<CNodeData*>(m_tree->GetItemData(item));
  return data ? data->node : nullptr;
}

bool CCaptionLibraryDlg::IsItemTicked(const wxTreeItemId& item) const {
  return m_tree && item.IsOk() && m_tree->GetItemState(item) == 1;
}

// Climbs until the parent is the root, so a label goes to its group and then to its library, and a
// library gives itself. An invalid item ends the loop and the result is null.
CCaptionLibrary* CCaptionLibraryDlg::LibraryOf(const wxTreeItemId& item) const {
  wxTreeItemId at = item;
  while (at.IsOk() && m_tree->GetItemParent(at) != m_tree->GetRootItem())
    at = m_tree->GetItemParent(at);
  return dynamic_cast<CCaptionLibrary*>(NodeOf(at));
}

// A group added to two libraries has two items, and so has each of its labels. The walk keeps a
// stack of items still to expand instead of recursing. The result is a separate list, which lets
// callers delete the found items while looping over it.
std::vector<wxTreeItemId> CCaptionLibraryDlg::ItemsShowing(const CCaptionLibraryBase* node) const {
  std::vector<wxTreeItemId> found;
  std::vector<wxTreeItemId> pending{m_tree->GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId at = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(at, cookie); child.IsOk();
         child = m_tree->GetNextChild(at, cookie)) {
      if (NodeOf(child) == node) found.push_back(child);
      pending.push_back(child);
    }
  }
  return found;
}

// The row data was stored as a CCaptionGroup pointer in FillGroups or OnNewGroup, so the cast back
// must name that type.
CCaptionGroup* CCaptionLibraryDlg::SelectedGroup() const {
  const long row = SelectedRowOf(m_groupList);
  return row < 0 ? nullptr : reinterpret_cast<CCaptionGroup*>(m_groupList->GetItemData(row));
}

CCaption* CCaptionLibraryDlg::SelectedCaption() const {
  const long row = SelectedRowOf(m_labelList);
  return row < 0 ? nullptr : reinterpret_cast<CCaption*>(m_labelList->GetItemData(row));
}

CCaptionLibraryBase* CCaptionLibraryDlg::TreeSelection() const {
  return m_tree ? NodeOf(m_tree->GetSelection()) : nullptr;
}

// Adds one group with its labels below a library item. The states come from the library, so the
// same caption can be ticked in one library and not in another. Returns the group's item for the
// caller to expand or select.
wxTreeItemId CCaptionLibraryDlg::AddGroupItem(const wxTreeItemId& libraryItem,
                                              CCaptionLibrary& library, CCaptionGroup& group) {
  const wxTreeItemId groupItem = m_tree->AppendItem(libraryItem, wxString::FromUTF8(group.Name),
                                                    kImageGroup, -1, new CNodeData(&group));
  for (const auto& caption : group.Captions) {
    const wxTreeItemId item = m_tree->AppendItem(groupItem, wxString::FromUTF8(caption->Text),
                                                 kImageLabel, -1, new CNodeData(caption.get()));
    m_tree->SetItemState(item, library.GetCaptionState(caption.get()) ? 1 : 0);
  }
  ShowTicks(libraryItem);
  return groupItem;
}

// A group or library shows a tick when every label under it is ticked.
void CCaptionLibraryDlg::ShowTicks(const wxTreeItemId& libraryItem) {
  auto* library = dynamic_cast<CCaptionLibrary*>(NodeOf(libraryItem));
  if (!library) return;
  // The ticked flags start true and are cleared by the first unticked child, so the other two
  // flags are needed to keep an empty library or group from showing a tick.
  bool libraryTicked = true, any = false;
  wxTreeItemIdValue groups;
  for (wxTreeItemId groupItem = m_tree->GetFirstChild(libraryItem, groups); groupItem.IsOk();
       groupItem = m_tree->GetNextChild(libraryItem, groups)) {
    bool groupTicked = true, anyLabel = false;
    wxTreeItemIdValue labels;
    for (wxTreeItemId item = m_tree->GetFirstChild(groupItem, labels); item.IsOk();
         item = m_tree->GetNextChild(groupItem, labels)) {
      const bool ticked = library->GetCaptionState(static_cast<const CCaption*>(NodeOf(item))) != 0;
      m_tree->SetItemState(item, ticked ? 1 : 0);
      groupTicked = groupTicked && ticked;
      anyLabel = true;
    }
    // An empty group counts as unticked and so unticks its library: one fully ticked group beside
    // one without labels gives a ticked group under an unticked library.
    groupTicked = groupTicked && anyLabel;
    m_tree->SetItemState(groupItem, groupTicked ? 1 : 0);
    libraryTicked = libraryTicked && groupTicked;
    any = true;
  }
  m_tree->SetItemState(libraryItem, libraryTicked && any ? 1 : 0);
}

// Rebuilds the tree from m_libraries; deleting the old children also deletes their CNodeData.
// Freezing avoids a redraw for each item.
void CCaptionLibraryDlg::FillTree() {
  m_tree->Freeze();
  m_tree->DeleteChildren(m_tree->GetRootItem());
  for (const auto& library : m_libraries) {
    const wxTreeItemId libraryItem =
        m_tree->AppendItem(m_tree->GetRootItem(), wxString::FromUTF8(library->Name), kImageLibrary,
                           -1, new CNodeData(library.get()));
    for (CCaptionGroup* group : library->Groups)
      if (group) AddGroupItem(libraryItem, *library, *group);
    // AddGroupItem has done this after each group, but a library without groups gets its state set
    // only here.
    ShowTicks(libraryItem);
  }
  wxTreeItemIdValue cookie;
  wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
  for (wxTreeItemId at = first; at.IsOk(); at = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
    m_tree->Expand(at);
  if (first.IsOk()) m_tree->EnsureVisible(first);
  m_tree->Thaw();
}

void CCaptionLibraryDlg::FillGroups() {
  // The rows move, so an open type drop-down would point at another.
  if (m_typeChoice) m_typeChoice->Hide();
  m_groupList->Freeze();
  m_groupList->DeleteAllItems();
  // The index of a name is the value of Type it stands for, which the type choice relies on when
  // it writes an index back.
  m_typeNames = {"Response", "Question"};
  for (const auto& group : m_groups) {
    const long row =
        m_groupList->InsertItem(m_groupList->GetItemCount(), wxString::FromUTF8(group->Name));
    m_groupList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(group.get()));
    // A Type outside 0 to 1 is shown as the nearest name, so 5 reads as Question, without changing
    // the stored value.
    const auto type = static_cast<std::size_t>(std::clamp(group->Type, 0, 1));
    m_groupList->SetItem(row, 1, wxString::FromUTF8(m_typeNames[type]));
  }
  m_groupList->Thaw();
  // Selecting the first row raises the event that fills the labels; an empty list raises none, so
  // the labels are cleared directly.
  if (m_groupList->GetItemCount() > 0)
    SelectRow(*m_groupList, 0);
  else
    FillLabels();
  m_groupList->Refresh();
}

// Without a selected group the list stays empty. The Base role is not stored on the caption but
// found by comparing its identifier with the group's BaseLabelID.
void CCaptionLibraryDlg::FillLabels() {
  m_labelList->DeleteAllItems();
  CCaptionGroup* group = SelectedGroup();
  if (!group) return;
  for (const auto& caption : group->Captions) {
    const long row =
        m_labelList->InsertItem(m_labelList->GetItemCount(), wxString::FromUTF8(caption->Text));
    m_labelList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(caption.get()));
    m_labelList->SetItem(row, 1, caption->Identifier == group->BaseLabelID ? "Base" : "Duplicate");
  }
  if (m_labelList->GetItemCount() > 0) SelectRow(*m_labelList, 0);
}

// Works from the current selections alone, so it has to run again after a change of selection or
// data.
void CCaptionLibraryDlg::UpdateButtons() {
  if (!m_tree) return;
  CCaptionGroup* group = SelectedGroup();
  CCaptionLibraryBase* selected = TreeSelection();
  auto* library = dynamic_cast<CCaptionLibrary*>(selected);
  EnableItem(IDC_REMOVE_GROUP, group != nullptr);
  EnableItem(IDC_NEW_LABEL, group != nullptr);
  EnableItem(IDC_ADD_RESPONSES, group != nullptr);
  EnableItem(IDC_REMOVE_LABEL, SelectedCaption() != nullptr);
  // With nothing selected the type is -1, which disables removal and picks the general tool tip.
  const int type = selected ? selected->GetType() : -1;
  EnableItem(IDC_REMOVE_IN_TREE, type == 0 || type == 1);
  if (wxWindow* button = GetDlgItem(IDC_REMOVE_IN_TREE))
    button->SetToolTip(wxString::FromUTF8(ToolTipOf(IDC_REMOVE_IN_TREE, m_mode, type)));
  // The HasChild test keeps a group from being added twice to one library; OnAddToLibrary repeats
  // it.
  EnableItem(IDC_ADD_TO_LIBRARY, group && library && !library->HasChild(group));
}

void CCaptionLibraryDlg::UpdateBaseButton() {
  CCaption* caption = SelectedCaption();
  EnableItem(IDC_MAKE_BASE,
             caption && caption->Group && caption->Identifier != caption->Group->BaseLabelID);
}

// Adds captions to the selected group and inserts their rows and items in place, so the tree need
// not be rebuilt. Does nothing without a selected group or with no texts.
void CCaptionLibraryDlg::AddCaptions(const std::vector<std::string>& texts) {
  CCaptionGroup* group = SelectedGroup();
  if (!group || texts.empty()) return;
  wxTreeItemId lastItem;
  for (const std::string& text : texts) {
    auto owned = std::make_unique<CCaption>(text, group);
    // The plain pointer is taken before the move, as owned is empty afterwards.
    CCaption* caption = owned.get();
    group->AddChild(std::move(owned));
    const long row = m_labelList->InsertItem(m_labelList->GetItemCount(), wxString::FromUTF8(text));
    m_labelList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(caption));
    m_labelList->SetItem(row, 1, "Duplicate");
    for (const wxTreeItemId& groupItem : ItemsShowing(group)) {
      lastItem = m_tree->AppendItem(groupItem, wxString::FromUTF8(text), kImageLabel, -1,
                                    new CNodeData(caption));
      // A new caption starts unticked in each library showing the group, so a group whose two
      // labels were ticked loses its tick when a third arrives, and ShowTicks carries that up to
      // the library.
      if (CCaptionLibrary* library = LibraryOf(groupItem)) library->SetCaptionState(caption, 0);
      ShowTicks(m_tree->GetItemParent(groupItem));
    }
  }
  if (lastItem.IsOk()) m_tree->SelectItem(lastItem);
  const long last = m_labelList->GetItemCount() - 1;
  SelectRow(*m_labelList, last);
  m_labelList->SetFocus();
  // A single caption comes from the new label button with placeholder text, so it opens for
  // editing; the response captions already have their texts.
  if (texts.size() == 1) m_labelList->EditLabel(last);
  UpdateBaseButton();
  UpdateButtons();
}

void CCaptionLibraryDlg::OnNewLibrary() {
  m_libraries.push_back(std::make_unique<CCaptionLibrary>("(library name)"));
  // The vector holds unique pointers, so the address given to the tree stays good when m_libraries
  // grows.
  CCaptionLibrary* library = m_libraries.back().get();
  const wxTreeItemId item = m_tree->AppendItem(m_tree->GetRootItem(), "(library name)",
                                               kImageLibrary, -1, new CNodeData(library));
  m_tree->SetItemState(item, 0);
  m_tree->SelectItem(item);
  m_tree->SetFocus();
  m_tree->EditLabel(item);
  UpdateButtons();
}

void CCaptionLibraryDlg::OnAddToLibrary() {
  CCaptionGroup* group = SelectedGroup();
  const wxTreeItemId libraryItem = m_tree->GetSelection();
  auto* library = dynamic_cast<CCaptionLibrary*>(NodeOf(libraryItem));
  if (!group || !library || library->HasChild(group)) return;
  // Must precede AddGroupItem, which asks the library for the caption states.
  library->AddChild(group);
  const wxTreeItemId groupItem = AddGroupItem(libraryItem, *library, *group);
  m_tree->Expand(libraryItem);
  m_tree->Expand(groupItem);
  // The selection moves to the group, so UpdateButtons then turns off the add button, which needs
  // a library selected.
  m_tree->SelectItem(groupItem);
  UpdateButtons();
}

// Takes out a library, or a group from one library; the groups themselves stay in m_groups and in
// the group list. A selected label matches neither branch, so nothing is removed.
void CCaptionLibraryDlg::OnRemoveInTree() {
  const wxTreeItemId item = m_tree->GetSelection();
  CCaptionLibraryBase* node = NodeOf(item);
  if (!node) return;
  if (auto* library = dynamic_cast<CCaptionLibrary*>(node)) {
    // The items go first because their CNodeData point at the library about to be destroyed.
    m_tree->Delete(item);
    std::erase_if(m_libraries, [library](const auto& owned) { return owned.get() == library; });
  } else if (auto* group = dynamic_cast<CCaptionGroup*>(node)) {
    // The parent is looked up while the item still exists, since its id cannot be used after
    // Delete.
    const wxTreeItemId libraryItem = m_tree->GetItemParent(item);
    if (auto* parent = dynamic_cast<CCaptionLibrary*>(NodeOf(libraryItem)))
      parent->RemoveGroup(group);
    m_tree->Delete(item);
    ShowTicks(libraryItem);
    m_tree->SelectItem(libraryItem);
  }
  UpdateButtons();
}

// The new group belongs to no library until OnAddToLibrary puts it there.
void CCaptionLibraryDlg::OnNewGroup() {
  m_groups.push_back(std::make_unique<CCaptionGroup>("(group name)"));
  CCaptionGroup* group = m_groups.back().get();
  const long row = m_groupList->InsertItem(m_groupList->GetItemCount(), "(group name)");
  m_groupList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(group));
  m_groupList->SetItem(row, 1, wxString::FromUTF8(m_typeNames[0]));
  // The pointer must be on the row by now, since selecting the row raises the event whose handler
  // reads SelectedGroup.
  SelectRow(*m_groupList, row);
  m_groupList->SetFocus();
  m_groupList->EditLabel(row);
}

// Unlinks the group from its row, the libraries and the tree items before it is destroyed, as all
// of these hold plain pointers to it.
void CCaptionLibraryDlg::OnRemoveGroup() {
  const long row = SelectedRowOf(m_groupList);
  CCaptionGroup* group = SelectedGroup();
  if (!group) return;
  if (m_typeChoice) m_typeChoice->Hide();
  m_groupList->DeleteItem(row);
  for (const auto& library : m_libraries) library->RemoveGroup(group);
  for (const wxTreeItemId& item : ItemsShowing(group)) {
    const wxTreeItemId libraryItem = m_tree->GetItemParent(item);
    m_tree->Delete(item);
    ShowTicks(libraryItem);
  }
  while (!group->Captions.empty()) group->Captions.pop_back();
  std::erase_if(m_groups, [group](const auto& owned) { return owned.get() == group; });
  // The label rows may still hold addresses of the freed captions, and UpdateBaseButton reads
  // through the selected one, so the rows are rebuilt first.
  FillLabels();
  UpdateBaseButton();
  UpdateButtons();
}

void CCaptionLibraryDlg::OnRemoveLabel() {
  const long row = SelectedRowOf(m_labelList);
  CCaption* caption = SelectedCaption();
  if (!caption || !caption->Group) return;
  m_labelList->DeleteItem(row);
  for (const wxTreeItemId& item : ItemsShowing(caption)) {
    // A label sits two levels below its library, so the library item is the parent of its parent,
    // fetched before the deletion.
    const wxTreeItemId libraryItem = m_tree->GetItemParent(m_tree->GetItemParent(item));
    if (CCaptionLibrary* library = LibraryOf(item)) library->RemoveCaptionState(caption);
    m_tree->Delete(item);
    ShowTicks(libraryItem);
  }
  // The loop above reached the libraries through tree items; this pass goes through all libraries,
  // whether or not they show the caption.
  for (const auto& library : m_libraries) library->RemoveCaptionState(caption);
  // Comes last because the tree search and the library states need the caption until here; it must
  // not be used afterwards.
  caption->Group->RemoveChild(caption);
  UpdateBaseButton();
  UpdateButtons();
}

// Only BaseLabelID changes in the data, so the former base needs no edit of its own; rewriting the
// role of each row removes its mark.
void CCaptionLibraryDlg::OnMakeBase() {
  CCaption* caption = SelectedCaption();
  if (!caption || !caption->Group) return;
  caption->Group->BaseLabelID = caption->Identifier;
  for (long i = 0; i < m_labelList->GetItemCount(); ++i)
    m_labelList->SetItem(
        i, 1,
        reinterpret_cast<CCaption*>(m_labelList->GetItemData(i)) == caption ? "Base" : "Duplicate");
  UpdateBaseButton();
  UpdateButtons();
}

// Adds the file's content to the working copy and replaces nothing; the store receives it only on
// OK.
void CCaptionLibraryDlg::OnImport() {
  ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "xml";
  request.fileName = kFileName;
  request.filter = kFileFilter;
  std::vector<std::string> paths;
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  // Read into local lists, so a failed read leaves the working copy as it was.
  nuvra_wave::CaptionGroupList groups;
  nuvra_wave::CaptionLibraryList libraries;
  if (!ReadCaptionLibrary(groups, libraries, paths.front())) {
    AfxMessageBox("Unable to import the captions library.", MB_OK);
    return;
  }
  // Captions keep their identifiers, so each group's base still matches.
  for (auto& group : groups) {
    // A new identifier lets the same file be imported twice without two groups sharing one.
    group->Identifier = nuvra_wave::SGuid::Create();
    // Only the owning pointer moves; the group keeps its address, so library pointers to it remain
    // good.
    m_groups.push_back(std::move(group));
  }
  for (auto& library : libraries) {
    library->Identifier = nuvra_wave::SGuid::Create();
    m_libraries.push_back(std::move(library));
  }
  FillTree();
  FillGroups();
  UpdateButtons();
}

// Writes the working copy, so edits not yet confirmed with OK are in the file as well.
void CCaptionLibraryDlg::OnExport() {
  ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "xml";
  request.fileName = kFileName;
  request.filter = kFileFilter;
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  if (!WriteCaptionLibrary(paths.front(), m_groups, m_libraries))
    AfxMessageBox("Unable to export the captions library.", MB_OK);
}

// Flips the tick in the library's data, then shows the result. A click on a group or library gives
// all labels below it one state: a group with one of two labels ticked shows no tick, so the click
// ticks both.
void CCaptionLibraryDlg::OnTick(const wxTreeItemId& item) {
  CCaptionLibraryBase* node = NodeOf(item);
  CCaptionLibrary* library = LibraryOf(item);
  if (!node || !library) return;
  const std::int32_t state = IsItemTicked(item) ? 0 : 1;
  if (auto* caption = dynamic_cast<CCaption*>(node)) {
    library->SetCaptionState(caption, state);
  } else if (auto* group = dynamic_cast<CCaptionGroup*>(node)) {
    for (const auto& caption : group->Captions) library->SetCaptionState(caption.get(), state);
  } else {
    for (CCaptionGroup* group : library->Groups)
      if (group)
        for (const auto& caption : group->Captions) library->SetCaptionState(caption.get(), state);
  }
  // ShowTicks sets this again from the labels, so a click on a group without labels ends unticked.
  m_tree->SetItemState(item, state);
  wxTreeItemId libraryItem = item;
  while (m_tree->GetItemParent(libraryItem) != m_tree->GetRootItem())
    libraryItem = m_tree->GetItemParent(libraryItem);
  ShowTicks(libraryItem);
}

// The type cell is a drop-down: a choice laid over the cell while it is used.
void CCaptionLibraryDlg::OnTypeClick(long row) {
  // The call was deferred, so the row may be gone by now.
  if (row < 0 || row >= m_groupList->GetItemCount()) return;
  auto* group = reinterpret_cast<CCaptionGroup*>(m_groupList->GetItemData(row));
  if (!group) return;
  wxRect cell;
  if (!m_groupList->GetSubItemRect(row, 1, cell)) return;
  if (!m_typeChoice) {
    // Made once and reused. It is a child of the dialog and not of the list, hence the conversion
    // of coordinates below.
    m_typeChoice = new wxChoice(GetSafeHwnd(), wxID_ANY);
    m_typeChoice->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      event.Skip();
      // Deferred so the window is not hidden inside its own focus event.
      m_typeChoice->CallAfter([this] { m_typeChoice->Hide(); });
    });
    m_typeChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
      // The row was noted when the choice opened, and the list may have become shorter since.
      if (m_typeRow < 0 || m_typeRow >= m_groupList->GetItemCount()) return;
      auto* chosenGroup = reinterpret_cast<CCaptionGroup*>(m_groupList->GetItemData(m_typeRow));
      const wxString chosen = m_typeChoice->GetStringSelection();
      // The chosen name is matched without case; no match keeps the type.
      for (std::size_t i = 0; chosenGroup && i < m_typeNames.size(); ++i)
        if (chosen.CmpNoCase(wxString::FromUTF8(m_typeNames[i])) == 0) {
          // Choosing Question, at index 1, stores Type 1.
          chosenGroup->Type = static_cast<std::int32_t>(i);
          m_groupList->SetItem(m_typeRow, 1, chosen);
        }
    });
  }
  // Set before the choice is shown, because its handler reads the row from here.
  m_typeRow = row;
  m_typeChoice->Clear();
  for (const std::string& name : m_typeNames) m_typeChoice->Append(wxString::FromUTF8(name));
  // In wxWidgets SetSelection sends no choice event, so opening the drop-down does not write the
  // type.
  m_typeChoice->SetSelection(std::clamp(group->Type, 0, 1));
  const wxPoint at = GetSafeHwnd()->ScreenToClient(m_groupList->ClientToScreen(cell.GetPosition()));
  m_typeChoice->SetSize(at.x, at.y, cell.width, -1);
  m_typeChoice->Raise();
  m_typeChoice->Show();
  m_typeChoice->SetFocus();
}

// Reached from the group list, which writes its own row, so only the tree items are updated, one
// for each library showing the group.
void CCaptionLibraryDlg::OnGroupRenamed(CCaptionGroup& group, const std::string& name) {
  group.SetName(name);
  for (const wxTreeItemId& item : ItemsShowing(&group))
    m_tree->SetItemText(item, wxString::FromUTF8(name));
}

void CCaptionLibraryDlg::OnCaptionRenamed(CCaption& caption, const std::string& name) {
  caption.SetName(name);
  for (const wxTreeItemId& item : ItemsShowing(&caption))
    m_tree->SetItemText(item, wxString::FromUTF8(name));
}

// The node can show in several libraries and in a list as well. A caption whose group is not
// selected has no row, so RowOfData gives -1 and the label list is left alone.
void CCaptionLibraryDlg::OnTreeRenamed(const wxTreeItemId& item, const std::string& name) {
  CCaptionLibraryBase* node = NodeOf(item);
  if (!node) return;
  node->SetName(name);
  const wxString text = wxString::FromUTF8(name);
  for (const wxTreeItemId& shown : ItemsShowing(node)) m_tree->SetItemText(shown, text);
  if (const long row = RowOfData(*m_groupList, node); row >= 0) m_groupList->SetItemText(row, text);
  if (const long row = RowOfData(*m_labelList, node); row >= 0) m_labelList->SetItemText(row, text);
}

// The one place where the working copy reaches the store. It must be handed over before the dialog
// is destroyed, since the destructor releases the lists.
void CCaptionLibraryDlg::OnOK() {
  m_store.SetCaptionLibraries(m_groups, m_libraries);
  EndDialog(IDOK);
}

// The working copy goes with the dialog, once its window no longer shows it.
void CCaptionLibraryDlg::OnCancel() { EndDialog(IDCANCEL); }

// Both captions are needed to offer the response button; with either null it stays hidden. A
// result other than OK is reported as cancel.
int CCaptionLibraryPrompt::Run(int mode, const std::string* kept, const std::string* removed) {
  // Paired with LeaveModalState below, so a new early return in between would have to leave the
  // state too.
  m_core.EnterModalState();
  CCaptionLibraryDlg dialog(m_parent, m_core.CaptionLibrary());
  dialog.SetMode(mode);
  if (kept && removed) dialog.SetResponseCaptions(*kept, *removed);
  const int result = dialog.DoModal();
  m_core.LeaveModalState();
  return result == IDOK ? kDialogOk : kDialogCancel;
}

}  // namespace tide
