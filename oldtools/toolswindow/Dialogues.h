// The small modal dialogs of the tools window, read and written through
// Echange: fSel1Question (one question), fSaisirChaine (one line of text)
// and fRemplacer (what replaces each unrecognised answer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  kProgressionDialogue = 3440,
  kLblProgression = 3441,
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

// A long command's progress, in front of `parent` (the other windows
// disabled while it shows), with "Annuler". Avancer shows done of total,
// lets the windows answer and is false once Annuler was pressed.
class CProgressionOutils {
 public:
  CProgressionOutils(wxWindow* parent, const std::string& titre);
  ~CProgressionOutils();
  CProgressionOutils(const CProgressionOutils&) = delete;
  CProgressionOutils& operator=(const CProgressionOutils&) = delete;
  bool Avancer(std::int32_t fait, std::int32_t total);

 private:
  class CFenetre;
  std::unique_ptr<CFenetre> m_fenetre;
  std::unique_ptr<wxWindowDisabler> m_seule;  // only the progress answers the user
};

}  // namespace zuzevi
