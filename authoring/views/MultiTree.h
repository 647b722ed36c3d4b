// CMultiTree: the questionnaire tree control, with several items selected
// at once; its owner gives the items' texts and images.
#pragma once

#include <functional>

#include "authoring/views/UtilArbre.h"

namespace duvodi {

class CMultiTree : public CKeyedTree {
 public:
  CMultiTree(wxWindow* parent, wxWindowID id);
  void DecorateItem(const wxTreeItemId& item) override {
    if (m_decorate) m_decorate(item);
  }
  std::function<void(const wxTreeItemId&)> m_decorate;
  // The selected items in tree order.
  std::vector<wxTreeItemId> GetSelectedInOrder() const;
};

}  // namespace duvodi
