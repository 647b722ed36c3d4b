// The several-question picker without its window: the listed outline, the
// chosen list in questionnaire order and the checks of OK, with the results
// handed back through Echange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

struct ElementOutline {
  std::string texte;
  std::int16_t question = 0;  // index in TabQuestions
  std::int16_t indent = 1;
  std::int16_t picture = 0;   // 0 chapter, 1 question, 2 loop
};

// Export fields question `index` needs: NbMaxReponse for a closed question
// (types 1, 6, 7, as the Access export makes them), 1 for an open or
// numeric one, 0 otherwise, times the iterations of every loop around it.
std::int32_t DonnerNbChampNecessaire(std::int16_t index);

class CSelectionQuestions {
 public:
  // Reads the field-count flag (Echange.ValeurDialogue) and the mode.
  CSelectionQuestions();
  const std::vector<ElementOutline>& Outline() const { return m_outline; }
  const std::vector<std::int16_t>& Choix() const { return m_choix; }
  // The outline item at the position, when it is a question.
  void Deplacer(std::size_t position);
  void ToutAjouter();
  void Retirer(std::size_t position);
  void ToutRetirer() { m_choix.clear(); }
  // OK: false (with the message shown and `selection` set to the entry to
  // select, or -1) when a check refuses; true with Echange filled.
  bool Valider(std::int32_t* selection = nullptr);
  // Cancel, and closing by the frame: no command runs on an old choice.
  void Annuler();

 private:
  std::vector<ElementOutline> m_outline;
  std::vector<std::int16_t> m_choix;
  bool m_compterChamps = false;
  std::int16_t m_mode = 0;
};

}  // namespace zuzevi
