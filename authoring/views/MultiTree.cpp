/*
 * A keyed tree with multiple selection; the selected items are found by walking the whole tree
 * from its root, which gives them in tree order.
 */
#include "authoring/views/MultiTree.h"

namespace duvodi {

CMultiTree::CMultiTree(wxWindow* parent, wxWindowID id)
    : CKeyedTree(parent, id, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE) {}

std::vector<wxTreeItemId> CMultiTree::GetSelectedInOrder() const {
  std::vector<wxTreeItemId> items;
  if (!GetRootItem().IsOk()) return items;
  for (wxTreeItemId i = GetNextTreeItem(*this, GetRootItem()); i.IsOk(); i = GetNextTreeItem(*this, i))
    if (IsSelected(i)) items.push_back(i);
  return items;
}

}  // namespace duvodi
