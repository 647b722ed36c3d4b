// fSelQuestion, the several-question picker shown modally over the
// CSelectionQuestions model: the listed outline on the left, the chosen list
// on the right; the result is left in Echange.
#pragma once

#include <cstdint>

namespace zuzevi {

enum {
  kSelQuestionDialogue = 3400,
  kLstQuestions = 3401,
  kLstChoix,
  kCmdDroite,
  kCmdGauche,
  kCmdTTDroite,
  kCmdTTGauche,
};

// Echange.ValeurDialogue (field-count flag) and ModeDialogue are set by the
// caller; `legende` is the caption's text number.
void AfficherSelectionQuestions(std::int32_t legende = 1846);

}  // namespace zuzevi
