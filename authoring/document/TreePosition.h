// A questionnaire tree item's place: the item, its parent (-1 top level,
// -2 not in the tree) and its previous sibling (-1 first child).
#pragma once

#include <cstdint>

#include "nuvcmn/Objet.h"

namespace duvodi {

class CTreePosition : public CObjet {
 public:
  CTreePosition() = default;
  CTreePosition(std::int32_t item, std::int32_t parent, std::int32_t previous)
      : m_item(item), m_parent(parent), m_previous(previous) {}

  std::int32_t m_item = -1;
  std::int32_t m_parent = -1;  // a default position is a top-level item
  std::int32_t m_previous = -1;

  bool operator==(const CTreePosition&) const = default;
};

}  // namespace duvodi
