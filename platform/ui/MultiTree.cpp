#include "platform/ui/MultiTree.h"

#include <dlfcn.h>

#include <wx/settings.h>

namespace platform::ui {

wxDEFINE_EVENT(EVT_MULTITREE_CLICK, wxTreeEvent);

void KeepScrollbarsStill(wxWindow& window) {
  // Looked up at run time: the program builds against wxWidgets alone, and
  // the toolkit under it is there to answer.
  using TypeOf = unsigned long (*)();
  using IsA = int (*)(void*, unsigned long);
  using SetOverlay = void (*)(void*, int);
  static const auto scrolledType = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
  static const auto isA = reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  static const auto setOverlay =
      reinterpret_cast<SetOverlay>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
  void* widget = window.GetHandle();
  if (!scrolledType || !isA || !setOverlay || !widget || !isA(widget, scrolledType())) return;
  setOverlay(widget, 0);
}

using Item = CMultiTreeModel::Item;
using Notice = CMultiTreeModel::Notice;

class CMultiTree::CHost : public CMultiTreeModel::Host {
 public:
  explicit CHost(CMultiTree& tree) : m_tree(tree) {}
  std::vector<Item> VisibleItems() const override {
    std::vector<Item> out;
    const wxTreeItemId root = m_tree.GetRootItem();
    if (!root.IsOk()) return out;
    if (!m_tree.HasFlag(wxTR_HIDE_ROOT)) out.push_back(ToItem(root));
    if (m_tree.HasFlag(wxTR_HIDE_ROOT) || m_tree.IsExpanded(root)) Walk(root, out);
    return out;
  }
  std::vector<Item> Children(Item item) const override {
    std::vector<Item> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree.GetFirstChild(ToId(item), cookie); c.IsOk();
         c = m_tree.GetNextChild(ToId(item), cookie))
      out.push_back(ToItem(c));
    return out;
  }
  bool IsExpanded(Item item) const override { return m_tree.IsExpanded(ToId(item)); }
  // The caret is the model's: the control's own one would select the item
  // it lands on.
  bool MoveCaret(Item) override { return true; }
  void ShowSelected(Item item, bool selected) override {
    m_tree.m_applying = true;
    if (selected)
      m_tree.wxTreeCtrl::SelectItem(ToId(item), true);
    else
      m_tree.wxTreeCtrl::UnselectItem(ToId(item));
    m_tree.m_applying = false;
  }
  bool Notify(Notice notice, Item item, bool selecting) override {
    wxEventType type = wxEVT_TREE_SEL_CHANGED;
    switch (notice) {
      case Notice::SelChanging: type = wxEVT_TREE_SEL_CHANGING; break;
      case Notice::SelChanged: type = wxEVT_TREE_SEL_CHANGED; break;
      case Notice::Click: type = EVT_MULTITREE_CLICK; break;
      case Notice::RightClick: type = wxEVT_TREE_ITEM_RIGHT_CLICK; break;
      case Notice::BeginDrag: type = wxEVT_TREE_BEGIN_DRAG; break;
      case Notice::BeginRightDrag: type = wxEVT_TREE_BEGIN_RDRAG; break;
    }
    wxTreeEvent event(type, &m_tree, ToId(item));
    if (notice == Notice::SelChanging || notice == Notice::SelChanged) {
      if (selecting)
        event.SetItem(ToId(item));
      else
        event.SetOldItem(ToId(item));
    }
    if (notice == Notice::BeginDrag || notice == Notice::BeginRightDrag)
      event.SetPoint(m_tree.m_downPoint);
    m_tree.ProcessWindowEvent(event);
    return notice == Notice::SelChanging && !event.IsAllowed();
  }

 private:
  void Walk(const wxTreeItemId& parent, std::vector<Item>& out) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = m_tree.GetFirstChild(parent, cookie); c.IsOk();
         c = m_tree.GetNextChild(parent, cookie)) {
      out.push_back(ToItem(c));
      if (m_tree.IsExpanded(c)) Walk(c, out);
    }
  }
  CMultiTree& m_tree;
};


CMultiTree::CMultiTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxTreeCtrl(parent, id, pos, size, style | wxTR_MULTIPLE),
      m_host(std::make_unique<CHost>(*this)),
      m_model(std::make_unique<CMultiTreeModel>(*m_host)) {
  Bind(wxEVT_LEFT_DOWN, &CMultiTree::OnMouseDown, this);
  Bind(wxEVT_RIGHT_DOWN, &CMultiTree::OnMouseDown, this);
  Bind(wxEVT_LEFT_UP, &CMultiTree::OnMouseUp, this);
  Bind(wxEVT_RIGHT_UP, &CMultiTree::OnMouseUp, this);
  Bind(wxEVT_MOTION, &CMultiTree::OnMouseMove, this);
  Bind(wxEVT_KEY_DOWN, &CMultiTree::OnKeyDown, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSING, &CMultiTree::OnCollapsing, this);
  Bind(wxEVT_TREE_SEL_CHANGING, &CMultiTree::OnOwnSelection, this);
  Bind(wxEVT_TREE_SEL_CHANGED, &CMultiTree::OnOwnSelection, this);
  Bind(wxEVT_TREE_DELETE_ITEM, &CMultiTree::OnDeleted, this);
  KeepScrollbarsStill(*this);
}

CMultiTree::~CMultiTree() {
  // The items go while the model that hears of them still exists.
  Unbind(wxEVT_TREE_DELETE_ITEM, &CMultiTree::OnDeleted, this);
}

void CMultiTree::OnOwnSelection(wxTreeEvent& event) {
  // The control's own notices of the changes we make are not the parent's.
  if (m_applying) return;
  event.Skip();
}

void CMultiTree::OnDeleted(wxTreeEvent& event) {
  m_model->Forget(ToItem(event.GetItem()));
  event.Skip();
}

void CMultiTree::OnCollapsing(wxTreeEvent& event) {
  m_model->Collapsing(ToItem(event.GetItem()));
  event.Skip();
}

bool CMultiTree::SetItemState(const wxTreeItemId& item, unsigned state, unsigned mask) {
  return m_model->SetItemState(ToItem(item), state, mask);
}
unsigned CMultiTree::GetItemState(const wxTreeItemId& item, unsigned mask) const {
  return m_model->GetItemState(ToItem(item), mask);
}
bool CMultiTree::SelectItemAlone(const wxTreeItemId& item) { return m_model->SelectItem(ToItem(item)); }
wxTreeItemId CMultiTree::GetFirstSelectedItem() const { return ToId(m_model->GetFirstSelectedItem()); }
wxTreeItemId CMultiTree::GetNextSelectedItem(const wxTreeItemId& item) const {
  return ToId(m_model->GetNextSelectedItem(ToItem(item)));
}
void CMultiTree::SelectAllIgnore(bool select, const wxTreeItemId& item) {
  m_model->SelectAllIgnore(select, ToItem(item));
}
void CMultiTree::SelectRange(const wxTreeItemId& from, const wxTreeItemId& to, bool only) {
  m_model->SelectRange(ToItem(from), ToItem(to), only);
}
bool CMultiTree::SelectChildren(const wxTreeItemId& item, bool select, bool recurse) {
  return m_model->SelectChildren(ToItem(item), select, recurse);
}
bool CMultiTree::IsItemSelected(const wxTreeItemId& item) const {
  return m_model->IsSelected(ToItem(item));
}

void CMultiTree::OnMouseDown(wxMouseEvent& event) {
  int flags = 0;
  const wxTreeItemId item = HitTest(event.GetPosition(), flags);
  if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEMBUTTON)) {
    event.Skip();  // the tree's own expand and collapse
    return;
  }
  const bool onItem = item.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL |
                                               wxTREE_HITTEST_ONITEMSTATEICON));
  if (!m_model->IsMultiSelect()) {
    // One item at a time, chosen through the model like every other change,
    // so that what the parent reads is what the user clicked. The double
    // click stays the control's (an activation).
    if (!HasFocus()) SetFocus();
    if (onItem) {
      m_model->SelectItem(ToItem(item));
      m_host->Notify(event.RightDown() ? Notice::RightClick : Notice::Click, ToItem(item), false);
    }
    return;
  }
  m_button = event.RightDown() ? CMultiTreeModel::Button::Right : CMultiTreeModel::Button::Left;
  m_shift = event.ShiftDown();
  m_ctrl = event.ControlDown();
  m_downPoint = event.GetPosition();
  m_pressed = true;
  m_dragging = m_bandStarted = false;
  if (!HasFocus()) SetFocus();
  if (onItem) {
    m_band = false;
    m_pressedItem = item;
    m_model->ItemButtonDown(ToItem(item), m_button, m_shift, m_ctrl);
  } else {
    m_band = true;
    m_pressedItem = wxTreeItemId();
    m_model->BandDown(m_shift, m_ctrl);
  }
  if (!HasCapture()) CaptureMouse();
}

void CMultiTree::OnMouseMove(wxMouseEvent& event) {
  if (!m_pressed) {
    event.Skip();
    return;
  }
  const wxPoint p = event.GetPosition();
  const bool beyond = std::abs(p.x - m_downPoint.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X, this) ||
                      std::abs(p.y - m_downPoint.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this);
  if (m_band) {
    if (!m_bandStarted && beyond) {
      m_bandStarted = true;
      m_model->BandStart();
    }
    if (m_bandStarted) m_model->BandApply(ItemsInBand(wxRect(m_downPoint, p)));
    return;
  }
  if (!m_dragging && beyond) {
    m_dragging = true;
    m_pressed = false;
    if (HasCapture()) ReleaseMouse();
    m_model->ItemDrag(ToItem(m_pressedItem), m_button, m_dragAllowed);
  }
}

void CMultiTree::OnMouseUp(wxMouseEvent& event) {
  if (!m_pressed) {
    event.Skip();
    return;
  }
  m_pressed = false;
  if (HasCapture()) ReleaseMouse();
  if (m_band)
    m_model->BandEnd(m_button);
  else
    m_model->ItemClick(ToItem(m_pressedItem), m_button, m_shift, m_ctrl);
}

std::set<Item> CMultiTree::ItemsInBand(const wxRect& band) const {
  std::set<Item> inside;
  for (Item item : m_host->VisibleItems()) {
    wxRect row;
    if (!GetBoundingRect(ToId(item), row, false)) continue;
    row.x = 0;
    row.width = std::max(GetClientSize().x, row.GetRight() + 1);
    if (row.Intersects(band)) inside.insert(item);
  }
  return inside;
}

void CMultiTree::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (m_pressed && m_band && key == WXK_ESCAPE) {
    m_model->BandEscape();
    return;
  }
  if (key != WXK_UP && key != WXK_DOWN) {
    event.Skip();
    return;
  }
  // From the model's caret (the item last clicked), never the control's own.
  const bool multi = m_model->IsMultiSelect();
  m_model->ArrowKey(key == WXK_UP, multi && event.ShiftDown(), multi && event.ControlDown());
  if (m_model->Caret()) EnsureVisible(ToId(m_model->Caret()));
}

}  // namespace platform::ui
