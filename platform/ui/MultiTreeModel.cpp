#include "platform/ui/MultiTreeModel.h"

#include <algorithm>

namespace platform::ui {

bool CMultiTreeModel::ChangeSelected(Item item, bool select) {
  if (!item || IsSelected(item) == select) return true;
  if (m_host.Notify(Notice::SelChanging, item, select)) return false;
  if (select)
    m_selected.insert(item);
  else
    m_selected.erase(item);
  m_host.ShowSelected(item, select);
  m_host.Notify(Notice::SelChanged, item, select);
  return true;
}

bool CMultiTreeModel::SetMultiSelect(bool on) {
  const bool previous = m_multi;
  m_multi = on;
  if (previous && !on) {
    const bool caretSelected = m_caret && IsSelected(m_caret);
    for (Item item : std::vector<Item>(m_selected.begin(), m_selected.end()))
      if (item != m_caret) ChangeSelected(item, false);
    if (!caretSelected) ChangeSelected(m_caret, false);
  }
  return previous;
}

bool CMultiTreeModel::SetItemState(Item item, unsigned state, unsigned mask) {
  if (!item) return false;
  if (!m_multi) {
    // One selected item, which is the caret.
    if ((mask & kFocused) && (state & kFocused)) {
      if (!m_host.MoveCaret(item)) return false;
      m_caret = item;
      SelectAllIgnore(false, item);
      return ChangeSelected(item, true);
    }
    if (mask & kSelected) return ChangeSelected(item, (state & kSelected) != 0);
    return true;
  }
  bool wantSelected = IsSelected(item);
  bool selectionAsked = (mask & kSelected) != 0;
  if (selectionAsked) wantSelected = (state & kSelected) != 0;
  if (mask & kFocused) {
    if (state & kFocused) {
      // The old caret keeps its selection; moving the focus alone never
      // changes what is selected.
      if (!m_host.MoveCaret(item)) return false;
      m_caret = item;
    } else if (item == m_caret) {
      m_host.MoveCaret(0);
      m_caret = 0;
    }
  }
  if (selectionAsked) return ChangeSelected(item, wantSelected);
  return true;
}

unsigned CMultiTreeModel::GetItemState(Item item, unsigned mask) const {
  unsigned state = 0;
  if (IsSelected(item)) state |= kSelected;
  if (item && item == m_caret) state |= kFocused;
  return state & mask;
}

bool CMultiTreeModel::SelectItem(Item item) {
  if (!m_multi) return SetItemState(item, kSelected | kFocused, kSelected | kFocused);
  SelectAll(false);
  SetItemState(item, kSelected | kFocused, kSelected | kFocused);
  return true;
}

CMultiTreeModel::Item CMultiTreeModel::GetFirstSelectedItem() const {
  for (Item item : m_host.VisibleItems())
    if (IsSelected(item)) return item;
  return 0;
}

CMultiTreeModel::Item CMultiTreeModel::GetNextSelectedItem(Item after) const {
  const std::vector<Item> visible = m_host.VisibleItems();
  auto it = std::find(visible.begin(), visible.end(), after);
  if (it == visible.end()) return 0;
  for (++it; it != visible.end(); ++it)
    if (IsSelected(*it)) return *it;
  return 0;
}

std::vector<CMultiTreeModel::Item> CMultiTreeModel::Selection() const {
  std::vector<Item> out;
  for (Item item = GetFirstSelectedItem(); item; item = GetNextSelectedItem(item))
    out.push_back(item);
  return out;
}

void CMultiTreeModel::SelectAllIgnore(bool select, Item ignore) {
  for (Item item : m_host.VisibleItems())
    if (item != ignore && IsSelected(item) != select) ChangeSelected(item, select);
}

void CMultiTreeModel::SelectRange(Item from, Item to, bool only) {
  const std::vector<Item> visible = m_host.VisibleItems();
  const auto a = std::find(visible.begin(), visible.end(), from);
  const auto b = std::find(visible.begin(), visible.end(), to);
  if (a == visible.end() || b == visible.end()) return;
  const auto lo = std::min(a, b), hi = std::max(a, b);
  for (auto it = visible.begin(); it != visible.end(); ++it)
    if (it >= lo && it <= hi)
      ChangeSelected(*it, true);
    else if (only)
      ChangeSelected(*it, false);
}

void CMultiTreeModel::Descendants(Item item, bool onlyExpanded, std::vector<Item>& out) const {
  for (Item child : m_host.Children(item)) {
    out.push_back(child);
    if (!onlyExpanded || m_host.IsExpanded(child)) Descendants(child, onlyExpanded, out);
  }
}

bool CMultiTreeModel::SelectChildren(Item item, bool select, bool recurse) {
  bool touchedCaret = false;
  std::vector<Item> children;
  if (recurse)
    Descendants(item, true, children);
  else
    children = m_host.Children(item);
  for (Item child : children) {
    if (child == m_caret) touchedCaret = true;
    ChangeSelected(child, select);
  }
  return touchedCaret;
}

void CMultiTreeModel::ItemButtonDown(Item item, Button button, bool shift, bool ctrl) {
  if (button == Button::Right) {
    if (shift) return;
    if (ctrl) {
      m_anchor = item;
      return;
    }
  }
  if (button == Button::Left && shift) {
    if (!m_anchor) m_anchor = m_caret;
    SelectRange(m_anchor ? m_anchor : item, item, !ctrl);
    SetItemState(item, kFocused, kFocused);
    return;
  }
  if (!ctrl) {
    if (!IsSelected(item)) SelectAllIgnore(false, item);
    SetItemState(item, kSelected | kFocused, kSelected | kFocused);
  }
  m_anchor = 0;
}

void CMultiTreeModel::ItemClick(Item item, Button button, bool shift, bool ctrl) {
  if (button == Button::Left && !shift) {
    if (ctrl) {
      SetItemState(item, kFocused | (IsSelected(item) ? 0 : kSelected), kFocused | kSelected);
    } else {
      SelectAllIgnore(false, item);
      SetItemState(item, kSelected | kFocused, kSelected | kFocused);
    }
  }
  m_host.Notify(button == Button::Left ? Notice::Click : Notice::RightClick, item, false);
}

void CMultiTreeModel::ItemDrag(Item item, Button button, bool dragAllowed) {
  SetItemState(item, kSelected | kFocused, kSelected | kFocused);
  if (dragAllowed)
    m_host.Notify(button == Button::Left ? Notice::BeginDrag : Notice::BeginRightDrag, item, false);
}

void CMultiTreeModel::BandDown(bool shift, bool ctrl) {
  m_bandShift = shift;
  m_bandCtrl = ctrl;
  m_bandStarted = false;
  m_remembered.clear();
  m_byBand.clear();
  if (shift || ctrl)
    for (Item item : Selection()) m_remembered.insert(item);
}

void CMultiTreeModel::BandStart() {
  m_bandStarted = true;
  if (!m_bandShift && !m_bandCtrl) SelectAll(false);
}

void CMultiTreeModel::BandApply(const std::set<Item>& inside) {
  for (Item item : m_host.VisibleItems()) {
    const bool in = inside.count(item) != 0;
    const bool remembered = m_remembered.count(item) != 0;
    if (in) {
      if (!remembered && !IsSelected(item)) {
        if (ChangeSelected(item, true)) m_byBand.insert(item);
      } else if (remembered) {
        if (m_bandCtrl) ChangeSelected(item, false);
        // With Shift it stays selected and is the band's from now on.
        if (m_bandShift) {
          m_remembered.erase(item);
          m_byBand.insert(item);
        }
      }
    } else {
      if (m_byBand.count(item)) {
        ChangeSelected(item, false);
        m_byBand.erase(item);
      } else if (remembered) {
        ChangeSelected(item, true);
      }
    }
  }
}

void CMultiTreeModel::BandEscape() {
  SelectAll(false);
  m_bandStarted = false;
  m_bandShift = m_bandCtrl = true;  // the end clears nothing more
}

void CMultiTreeModel::BandEnd(Button button) {
  if (!m_bandStarted && !m_bandShift && !m_bandCtrl) SelectAll(false);
  m_remembered.clear();
  m_byBand.clear();
  m_host.Notify(button == Button::Left ? Notice::Click : Notice::RightClick, 0, false);
}

void CMultiTreeModel::ArrowKey(bool up, bool shift, bool ctrl) {
  const std::vector<Item> visible = m_host.VisibleItems();
  if (visible.empty()) return;
  const Item old = m_caret;
  if (!m_anchor) m_anchor = old;
  if (!shift && !ctrl) {
    m_anchor = 0;
    SelectAll(false);
  }
  auto it = std::find(visible.begin(), visible.end(), old);
  Item target;
  if (it == visible.end())
    target = visible.front();
  else if (up)
    target = it == visible.begin() ? old : *(it - 1);
  else
    target = it + 1 == visible.end() ? old : *(it + 1);
  if (!shift && !ctrl) {
    SetItemState(target, kSelected | kFocused, kSelected | kFocused);
    return;
  }
  if (shift) SelectRange(m_anchor ? m_anchor : target, target, true);
  SetItemState(target, kFocused, kFocused);
}

void CMultiTreeModel::Collapsing(Item item) {
  std::vector<Item> hidden;
  Descendants(item, true, hidden);
  bool caretHidden = false;
  for (Item child : hidden) {
    if (child == m_caret) caretHidden = true;
    ChangeSelected(child, false);
  }
  if (caretHidden && !IsSelected(item)) {
    m_host.MoveCaret(0);
    m_caret = 0;
  }
}

void CMultiTreeModel::Forget(Item item) {
  m_selected.erase(item);
  m_remembered.erase(item);
  m_byBand.erase(item);
  if (m_caret == item) m_caret = 0;
  if (m_anchor == item) m_anchor = 0;
}

}  // namespace platform::ui
