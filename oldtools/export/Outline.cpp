/*
 * Builds and queries a flat list whose tree shape lies only in the items' indent levels. The fill
 * clears the list, appends the questions in order, checks each level against the item just before
 * it, then expands everything.
 */
#include "oldtools/export/Outline.h"

#include "nuvsai/Questionnaire.h"

namespace zuzevi {

void COutline::AjouterElement(const std::string& texte) {
  ElementOutline e;
  e.texte = texte;
  m_elements.push_back(e);
}

bool COutline::DefinirIndent(std::int16_t i, std::int16_t indent) {
  // The first item is measured against level 0, so only 1 passes there; after an item at level 2,
  // levels 1 to 3 pass.
  const std::int16_t avant = i > 0 ? m_elements[static_cast<std::size_t>(i - 1)].indent : 0;
  if (indent < 1 || indent > avant + 1) return false;
  m_elements[static_cast<std::size_t>(i)].indent = indent;
  return true;
}

std::int16_t DonnerParentOutline(const COutline& outline, std::int16_t index) {
  if (index < 0 || index >= outline.ListCount()) return -1;
  const std::int16_t niveau = outline.Element(index).indent;
  if (niveau <= 1) return -1;
  // Items at the same or a deeper level are stepped over: with levels 1, 2, 3, 2 the parent of the
  // last item is item 0.
  for (std::int16_t i = static_cast<std::int16_t>(index - 1); i >= 0; --i)
    if (outline.Element(i).indent < niveau) return i;
  return -1;
}

void DeplierOutline(COutline& outline) {
  for (std::int16_t i = 0; i < outline.ListCount(); ++i) outline.Element(i).deplie = true;
}

void RemplirOutlineQuestions(std::int16_t nombre, COutline& outline) {
  outline.Vider();
  for (std::int16_t i = 0; i < nombre && static_cast<std::size_t>(i) < TabQuestions.size(); ++i) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
    outline.AjouterElement(q.LibelleCourt);
    ElementOutline& e = outline.Element(i);
    e.donnee = i;
    if (!outline.DefinirIndent(i, q.Indent)) outline.DefinirIndent(i, 1);
    e.picture = q.PictureType;
  }
  DeplierOutline(outline);
}

}  // namespace zuzevi
