// CMultiTree: the questionnaire tree control, with several items selected
// at once; its owner gives the items' texts and images.
#pragma once

#include <functional>

#include "authoring/views/UtilArbre.h"

namespace duvodi {

class CMultiTree : public CKeyedTree {
 public:
  CMultiTree(wxWindow* parent, wxWindowID id);
  ItemLook LookOf(std::int32_t key) const override { return m_look ? m_look(key) : ItemLook{}; }
  std::function<ItemLook(std::int32_t)> m_look;
  // The selected items in tree order.
  std::vector<wxTreeItemId> GetSelectedInOrder() const;
};

}  // namespace duvodi
