// The small modal dialogs of the coding: the names of a new coding question
// (frmCodageOuverte), the interview number to go to (fNroIntvw) and the
// spelling error (fSpellErreur). Each hands its answer back as its result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zuzevi {

enum {
  kCodageOuverteDialogue = 3500,
  kTxtRaccourci,
  kTxtLibelleLong,
  kNroIntvwDialogue = 3510,
  kTxtNro,
  kSpellErreurDialogue = 3520,
  kTxtMot,
  kTxtCorrige,
  kLstMot,
  kCmdChanger,
  kCmdChangerTous,
  kCmdIgnorer,
  kCmdIgnorerTous,
  kCmdAjouter,
};

// The short name (trimmed, never blank) and the long label (trimmed, the
// short name when left empty); nothing when cancelled.
std::optional<std::pair<std::string, std::string>> DemanderCodageOuverte(
    const std::string& libelleLong);

// A number from 1 to `maximum`, the box showing `courant` at first; nothing
// when cancelled.
std::optional<std::int32_t> DemanderNroInterview(std::int32_t courant, std::int32_t maximum);

// One unknown word with the library's suggestions (each ended by a zero
// character): true with the word that replaces it (the word itself for
// Ignore, Ignore all and Add), false when the check is cancelled.
bool AfficherErreurOrthographe(const std::string& mot, const std::string& suggestions,
                               std::string& remplacement);

// What "Ajouter" does with the word: kept in the personal word list.
void AjouterMotDictionnaire(const std::string& mot);

}  // namespace zuzevi
