// CMultiTreeModel: the selection rules of a tree that selects several items
// at once (click, Ctrl-click, Shift-click, a rubber band, Shift and Ctrl with
// the arrows), without the toolkit: the tree it drives gives the items in
// display order, moves its caret and passes the notifications on, which the
// parent may veto. CMultiTree (MultiTree.h) is the wxTreeCtrl it drives.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace platform::ui {

class CMultiTreeModel {
 public:
  using Item = std::uintptr_t;  // 0: no item
  static constexpr unsigned kSelected = 0x2;
  static constexpr unsigned kFocused = 0x1;
  enum class Notice { SelChanging, SelChanged, Click, RightClick, BeginDrag, BeginRightDrag };
  enum class Button { Left, Right };

  class Host {
   public:
    virtual ~Host() = default;
    // Items not hidden in a collapsed branch, top to bottom.
    virtual std::vector<Item> VisibleItems() const = 0;
    virtual std::vector<Item> Children(Item item) const = 0;
    virtual bool IsExpanded(Item item) const = 0;
    // Moves the tree's caret (0 clears it); false when it cannot.
    virtual bool MoveCaret(Item item) = 0;
    // Shows an item's new selected state.
    virtual void ShowSelected(Item item, bool selected) = 0;
    // Tells the parent; for SelChanging, true when the parent vetoes.
    virtual bool Notify(Notice notice, Item item, bool selecting) = 0;
  };

  explicit CMultiTreeModel(Host& host) : m_host(host) {}

  bool IsMultiSelect() const { return m_multi; }
  bool SetMultiSelect(bool on);
  bool SetItemState(Item item, unsigned state, unsigned mask);
  unsigned GetItemState(Item item, unsigned mask) const;
  bool IsSelected(Item item) const { return m_selected.count(item) != 0; }
  Item Caret() const { return m_caret; }
  Item Anchor() const { return m_anchor; }
  bool SelectItem(Item item);
  Item GetFirstSelectedItem() const;
  Item GetNextSelectedItem(Item item) const;
  std::vector<Item> Selection() const;
  void SelectAll(bool select) { SelectAllIgnore(select, 0); }
  void SelectAllIgnore(bool select, Item ignore);
  void SelectRange(Item from, Item to, bool only);
  bool SelectChildren(Item item, bool select, bool recurse);

  // The mouse on an item: button down, then a click (up) or a drag.
  void ItemButtonDown(Item item, Button button, bool shift, bool ctrl);
  void ItemClick(Item item, Button button, bool shift, bool ctrl);
  void ItemDrag(Item item, Button button, bool dragAllowed);

  // The rubber band from empty space.
  void BandDown(bool shift, bool ctrl);
  // The band passed the drag distance: without modifiers the selection goes.
  void BandStart();
  // The items whose rows the band meets now.
  void BandApply(const std::set<Item>& inside);
  void BandEscape();
  void BandEnd(Button button);

  // Up or Down with multi-selection on.
  void ArrowKey(bool up, bool shift, bool ctrl);
  // A branch about to collapse.
  void Collapsing(Item item);
  // An item removed from the tree.
  void Forget(Item item);

 private:
  bool ChangeSelected(Item item, bool select);
  void Descendants(Item item, bool onlyExpanded, std::vector<Item>& out) const;

  Host& m_host;
  bool m_multi = true;
  Item m_caret = 0;
  Item m_anchor = 0;
  std::set<Item> m_selected;
  // The band: items selected before it (Shift or Ctrl), and those it selected.
  bool m_bandShift = false, m_bandCtrl = false, m_bandStarted = false;
  std::set<Item> m_remembered, m_byBand;
};

}  // namespace platform::ui
