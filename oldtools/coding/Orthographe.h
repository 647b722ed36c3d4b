// The spell check of a text control, word by word through DeZeza32, each
// unknown word put to the user. Offsets count characters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zuzevi {

// True once the coding window's SPLInitialiser(1036) answered -1.
inline bool OrthographeInitialisee = false;

// Makes the library ready for French (SPLInitialiser(1036)) from the folder
// NUVRA.INI names in [Orthographe] Dictionnaires=, else the system's; sets
// and returns OrthographeInitialisee.
bool InitialiserOrthographe();

// What the check needs of the control: its text and its selection.
class IControleTexte {
 public:
  virtual ~IControleTexte() = default;
  virtual std::string Texte() const = 0;
  virtual void DefinirTexte(const std::string& texte) = 0;
  virtual void Selectionner(std::int32_t debut, std::int32_t longueur) = 0;
};

// The spelling error dialog for one word: true with the word that replaces
// it (the word itself to pass it by), false when the user cancels.
using AfficherErreur = std::function<bool(const std::string& mot, const std::string& suggestions,
                                          std::string& remplacement)>;

// Texts longer than this are refused with a message: the check is meant
// for an answer, and a window's offsets hold no more.
inline constexpr std::int32_t kTexteOrthographeMax = 32767;

// True when the check ran to its end (or did not run); false when the user
// cancelled it (SPLTerminer called) or the text is too long (message shown).
bool VerifierOrthographe(IControleTexte& controle, const AfficherErreur& afficher);

// The text before its first zero character.
std::string CouperAuNul(const std::string& texte);
// The `longueur` characters after the first `offset` replaced.
std::string RemplacerMot(const std::string& texte, const std::string& remplacement,
                         std::int32_t offset, std::int32_t longueur);
// Number of characters of a UTF-8 text.
std::int32_t NombreCaracteres(const std::string& texte);

}  // namespace zuzevi
