// The outline list of the question pickers and the layout windows: items
// numbered from 0 with a text, a number, an indent level (1 at the top), a
// picture (0 heading, 1 question, 2 loop) and an expanded state. A window
// shows the model; the helpers below work on it alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

struct ElementOutline {
  std::string texte;
  std::int32_t donnee = 0;
  std::int16_t indent = 1;
  std::int16_t picture = 0;
  bool deplie = false;
};

class COutline {
 public:
  void Vider() { m_elements.clear(); }
  std::int16_t ListCount() const { return static_cast<std::int16_t>(m_elements.size()); }
  // Appends an item at the top level.
  void AjouterElement(const std::string& texte);
  ElementOutline& Element(std::int16_t i) { return m_elements[static_cast<std::size_t>(i)]; }
  const ElementOutline& Element(std::int16_t i) const { return m_elements[static_cast<std::size_t>(i)]; }
  // An item's level goes at most one below the item before it (the first
  // is at level 1); false, the level unchanged, for any other value.
  bool DefinirIndent(std::int16_t i, std::int16_t indent);

 private:
  std::vector<ElementOutline> m_elements;
};

// The nearest earlier item with a smaller level; -1 at level 1 or for none.
std::int16_t DonnerParentOutline(const COutline& outline, std::int16_t index);
void DeplierOutline(COutline& outline);
// Elements 0 .. nombre - 1 of the question table, item i standing for
// element i, all expanded; a level the outline refuses becomes 1.
void RemplirOutlineQuestions(std::int16_t nombre, COutline& outline);

// The whole text of a box selected when it gets the focus (an empty box is
// left alone); `Zone` has GetValue() and SetSelection(from, to).
template <class Zone>
void SelectionnerTexte(Zone& zone) {
  const auto texte = zone.GetValue();
  if (!texte.empty()) zone.SetSelection(0, static_cast<long>(texte.length()));
}

}  // namespace zuzevi
