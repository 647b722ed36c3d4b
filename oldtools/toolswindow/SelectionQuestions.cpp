/*
 * Holds the state of a question picker: an outline built once from TabQuestions, and a list of
 * chosen question indexes kept sorted and free of duplicates. Settings come in and results go out
 * through the shared Echange. ValeurDialogue serves both ways, a bool flag on entry and the number
 * of choices on exit, so the constructor must read it before Valider or Annuler overwrites it. A
 * refused Valider leaves Echange untouched, and the picker can go on with the same choice.
 */
#include "oldtools/toolswindow/SelectionQuestions.h"

#include <algorithm>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

void MessageSelection(const std::string& texte) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

// The index must be a valid position in TabQuestions; a negative one would turn into a huge
// offset.
const QuestionQuestionnaire& Fiche(std::int16_t index) { return TabQuestions[static_cast<std::size_t>(index)]; }

std::int16_t NbModalites(std::int16_t index) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(index, libelles, codes, n);
  return n;
}

bool DansBoucle(std::int16_t index) { return !DonnerBouclesQuestion(index).empty(); }

}  // namespace

std::int32_t DonnerNbChampNecessaire(std::int16_t index) {
  const QuestionQuestionnaire& q = Fiche(index);
  std::int32_t n = 0;
  if (q.TypeQuestion == 1 || q.TypeQuestion == 6 || q.TypeQuestion == 7) n = q.NbMaxReponse;
  else if (q.TypeQuestion == 4 || q.TypeQuestion == 5) n = 1;
  // Loops multiply: a closed question with NbMaxReponse 3 inside loops of 4 and 2 responses needs
  // 3 * 4 * 2 = 24 fields. A type that starts at 0 stays at 0 whatever surrounds it.
  for (const std::int16_t boucle : DonnerBouclesQuestion(index)) n *= NbModalites(boucle);
  return n;
}

CSelectionQuestions::CSelectionQuestions() {
  // When ValeurDialogue holds another type than bool, get_if gives null and fields are not
  // counted.
  if (const bool* b = std::get_if<bool>(&Echange.ValeurDialogue)) m_compterChamps = *b;
  m_mode = Echange.ModeDialogue;
  for (std::int16_t i = 0; i < NbQuestions && static_cast<std::size_t>(i) < TabQuestions.size(); ++i) {
    const QuestionQuestionnaire& q = Fiche(i);
    if (q.EstSauvegarde == 0) continue;
    bool liste = false, arbre = false;
    // Modes 0 and 4 keep chapters and loops with their indents; the others give a flat list of
    // questions. Mode 1 takes types 6, 7 and single-answer type 1, mode 2 type 4, both outside
    // loops; mode 3 takes every type but 4, inside loops too. An unknown mode lists nothing.
    switch (m_mode) {
      case 0:
      case 4: liste = arbre = true; break;
      case 1:
        liste = q.PictureType == 1 && ((q.TypeQuestion == 1 && q.EstMultiple == 0) || q.TypeQuestion == 6 ||
                                       q.TypeQuestion == 7) && !DansBoucle(i);
        break;
      case 2: liste = q.PictureType == 1 && q.TypeQuestion == 4 && !DansBoucle(i); break;
      case 3: liste = q.PictureType == 1 && q.TypeQuestion != 4; break;
      default: break;
    }
    if (!liste) continue;
    // An outline starts at indent 1.
    m_outline.push_back({q.LibelleCourt, i, arbre ? std::max<std::int16_t>(q.Indent, 1) : std::int16_t{1}, q.PictureType});
  }
}

void CSelectionQuestions::Deplacer(std::size_t position) {
  if (position >= m_outline.size()) return;
  const std::int16_t q = m_outline[position].question;
  if (Fiche(q).PictureType != 1) return;
  // Inserting at the lower bound keeps questionnaire order: 5 added to {2, 7} gives {2, 5, 7}, and
  // adding it again changes nothing. ToutAjouter relies on this to skip what is already chosen.
  const auto it = std::lower_bound(m_choix.begin(), m_choix.end(), q);
  if (it == m_choix.end() || *it != q) m_choix.insert(it, q);
}

void CSelectionQuestions::ToutAjouter() {
  for (std::size_t i = 0; i < m_outline.size(); ++i) Deplacer(i);
}

// The position counts in the chosen list, not in the outline as for Deplacer.
void CSelectionQuestions::Retirer(std::size_t position) {
  if (position < m_choix.size()) m_choix.erase(m_choix.begin() + static_cast<std::ptrdiff_t>(position));
}

bool CSelectionQuestions::Valider(std::int32_t* selection) {
  if (selection) *selection = -1;
  auto refuser = [&](std::int32_t entree, const std::string& texte) {
    if (selection) *selection = entree;
    MessageSelection(texte);
    return false;
  };
  if (m_compterChamps) {
    std::int32_t somme = 0;
    for (const std::int16_t q : m_choix) somme += DonnerNbChampNecessaire(q);
    // A total of 255 fields is accepted, 256 is refused.
    if (somme > 255) return refuser(-1, FormaterTexteRessource(1850, {{"|1", static_cast<double>(somme)}}));
  } else if (m_mode == 4) {
    if (m_choix.size() < 2) return refuser(-1, LireTexteRessource(2198));
    const std::int16_t premiere = m_choix[0];
    if (DansBoucle(premiere)) return refuser(0, LireTexteRessource(2199));
    const QuestionQuestionnaire& p = Fiche(premiere);
    const std::int16_t reference = EstQuestionFermee(premiere) ? NbModalites(premiere) : 0;
    // Each question is compared with the first one, not with its neighbour, so a refusal points at
    // the first entry that differs from it.
    for (std::size_t k = 1; k < m_choix.size(); ++k) {
      const std::int16_t q = m_choix[k];
      const QuestionQuestionnaire& f = Fiche(q);
      if (DansBoucle(q)) return refuser(0, LireTexteRessource(2199));
      if (f.PictureType != p.PictureType || f.TypeQuestion != p.TypeQuestion || f.EstMultiple != p.EstMultiple)
        return refuser(static_cast<std::int32_t>(k), LireTexteRessource(2200));
      // A different number of responses only warns: the loop goes on and the choice can still be
      // accepted.
      if (EstQuestionFermee(q) && NbModalites(q) != reference) MessageSelection(LireTexteRessource(3003));
    }
  }
  Echange.TabSelection.assign(m_choix.begin(), m_choix.end());
  Echange.RetourDialogue = kVrai;
  Echange.ValeurDialogue = static_cast<std::int32_t>(m_choix.size());
  return true;
}

void CSelectionQuestions::Annuler() {
  Echange.RetourDialogue = kFaux;
  Echange.TabSelection.clear();
  Echange.ValeurDialogue = std::int32_t{0};
}

}  // namespace zuzevi
