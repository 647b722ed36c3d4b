// frmCodage, the coding window: the open answer of each interview beside
// the responses of its coding question, shown modally by the tools window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zuzevi {

enum {
  kCodageDialogue = 3530,
  kTxtOuverte,
  kLstModalite,
  kFrmDataControl,
  kLblPosition,
  kDtaFirst,
  kDtaAvant,
  kDtaApres,
  kDtaLast,
  kCmdLibelle,
  kCmdInserer,
  kCmdVerifier,
  kCmdQuitter,
  kCmdOk,
};

// The one-line input (fSaisirChaine): the prompt and the initial text in,
// true with the text as typed when confirmed.
using SaisirTexte = std::function<bool(const std::string& invite, std::string& texte)>;

// Codes the open question at `ouverte` into the coding question at `codage`.
void AfficherCodage(std::int16_t ouverte, std::int16_t codage, const SaisirTexte& saisir);

// Beeps the window gave since the program started (a wrong typed number,
// a move past either end).
int NombreBipsCodage();

}  // namespace zuzevi
