// The small modal dialogs of the tools window, read and written through
// Echange: fSel1Question (one question), fSaisirChaine (one line of text)
// and fRemplacer (what replaces each unrecognised answer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oldtools/import/Progression.h"

class wxWindow;
class wxWindowDisabler;

namespace zuzevi {

struct AnomaliesQuestion;

enum {
  kSel1QuestionDialogue = 3410,
  kLstUneQuestion = 3411,
  kSaisirChaineDialogue = 3420,
  kTxtChaine = 3421,
  kRemplacerDialogue = 3430,
  kLstReponse = 3431,
  kCmbModalite,
  kOptModalite,
  kOptNonInterroge,
  kOptNonReponse,
  kOptRien,
  kLblQuestionRemplacer,
};

// The questionnaire outline under the caption text `legende`: -1 in
// Echange.RetourDialogue with the index in ValeurDialogue when one is
// chosen (OK or a double-click), 0 otherwise.
void AfficherSelectionUneQuestion(std::int32_t legende);

// Prompt in Echange.SaisieMessage, initial text in SaisieValeur. Confirmed:
// SaisieMessage "True" and SaisieValeur the text as typed; otherwise
// SaisieMessage "False", SaisieValeur untouched. Returns the confirmation.
bool AfficherSaisirChaine();

// The replacement of the anomalies found: Echange.TabSelection starts as the
// values; true (RetourDialogue -1) with the choices when confirmed.
bool AfficherRemplacer(const AnomaliesQuestion& anomalies, std::vector<std::int32_t>& remplacements);

}  // namespace zuzevi
