// CMultiTree: a tree control selecting several items at once with the
// mouse (click, Ctrl-click, Shift-click, a rubber band from empty space) and
// the Up and Down keys with Shift or Ctrl; in single mode (SetMultiSelect
// false) a click or an arrow chooses one item, through the model all the
// same, the arrows moving from the item clicked. Every selection change reaches the
// parent as wxEVT_TREE_SEL_CHANGING (which it may veto) and then
// wxEVT_TREE_SEL_CHANGED; a left click as EVT_MULTITREE_CLICK, a right one as
// wxEVT_TREE_ITEM_RIGHT_CLICK, drags as wxEVT_TREE_BEGIN_(R)DRAG. Collapsing a branch
// deselects what it hides. The rules are CMultiTreeModel's.
#pragma once

#include <wx/treectrl.h>

#include <memory>

#include "platform/ui/MultiTreeModel.h"

namespace platform::ui {

wxDECLARE_EVENT(EVT_MULTITREE_CLICK, wxTreeEvent);

// Gives a scrolled window (a tree) scrollbars that stay as they are: the
// toolkit's overlay scrollbars fade in whenever the pointer moves over the
// window, and each frame of the fade draws the whole window again, so that a
// click redraws far more than the rows it changed.
void KeepScrollbarsStill(wxWindow& window);

class CMultiTree : public wxTreeCtrl {
 public:
  CMultiTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);
  ~CMultiTree() override;

  CMultiTreeModel& Model() { return *m_model; }
  bool SetMultiSelect(bool on) { return m_model->SetMultiSelect(on); }
  bool SetItemState(const wxTreeItemId& item, unsigned state, unsigned mask);
  unsigned GetItemState(const wxTreeItemId& item, unsigned mask) const;
  bool SelectItemAlone(const wxTreeItemId& item);
  wxTreeItemId GetFirstSelectedItem() const;
  wxTreeItemId GetNextSelectedItem(const wxTreeItemId& item) const;
  void SelectAll(bool select) { m_model->SelectAll(select); }
  void SelectAllIgnore(bool select, const wxTreeItemId& item);
  void SelectRange(const wxTreeItemId& from, const wxTreeItemId& to, bool only);
  bool SelectChildren(const wxTreeItemId& item, bool select, bool recurse);
  bool IsItemSelected(const wxTreeItemId& item) const;
  // Forbids the drag notifications.
  void SetDragAllowed(bool allowed) { m_dragAllowed = allowed; }

  // What the mouse and keys do, also called by tests with simulated events.
  void OnMouseDown(wxMouseEvent& event);
  void OnMouseUp(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);

  static CMultiTreeModel::Item ToItem(const wxTreeItemId& id) {
    return reinterpret_cast<CMultiTreeModel::Item>(id.GetID());
  }
  static wxTreeItemId ToId(CMultiTreeModel::Item item) {
    return wxTreeItemId(reinterpret_cast<void*>(item));
  }

 private:
  class CHost;
  void OnCollapsing(wxTreeEvent& event);
  void OnOwnSelection(wxTreeEvent& event);
  void OnDeleted(wxTreeEvent& event);
  std::set<CMultiTreeModel::Item> ItemsInBand(const wxRect& band) const;

  std::unique_ptr<CHost> m_host;
  std::unique_ptr<CMultiTreeModel> m_model;
  bool m_applying = false;  // our own changes of the control's state
  bool m_dragAllowed = true;
  // The button that went down and where; the item under it, if any.
  bool m_pressed = false;
  bool m_band = false, m_bandStarted = false, m_dragging = false;
  CMultiTreeModel::Button m_button = CMultiTreeModel::Button::Left;
  wxTreeItemId m_pressedItem;
  wxPoint m_downPoint;
  bool m_shift = false, m_ctrl = false;
};

}  // namespace platform::ui
