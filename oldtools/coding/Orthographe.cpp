/*
 * Walks a text through the spell checker one word at a time, showing each unknown word and putting
 * the answer back in the control. Positions are counted in characters, as the library counts them,
 * and turned into byte offsets only to cut the UTF-8 string. InitialiserOrthographe must have
 * succeeded first, or the check does nothing.
 */
#include "oldtools/coding/Orthographe.h"

#include "oldtools/coding/DeZeza.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace {

// Byte offset of character `n` (the end when the text is shorter).
std::size_t Octet(const std::string& texte, std::int32_t n) {
  std::size_t p = 0;
  // In "été" character 1 starts at byte 2, as é takes two bytes.
  for (std::int32_t i = 0; i < n && p < texte.size(); ++i) {
    char32_t c = 0;
    platform::encoding::NextCodePoint(texte, p, c);
  }
  return p;
}

}  // namespace

bool InitialiserOrthographe() {
  // The folder is set first because SPLInitialiser takes it when it runs.
  dezeza::SPLDefinirDossier(LireIni("Orthographe", "Dictionnaires", ""));
  OrthographeInitialisee = dezeza::SPLInitialiser(1036) == -1;
  return OrthographeInitialisee;
}

std::int32_t NombreCaracteres(const std::string& texte) {
  std::int32_t n = 0;
  for (std::size_t p = 0; p < texte.size(); ++n) {
    char32_t c = 0;
    platform::encoding::NextCodePoint(texte, p, c);
  }
  return n;
}

std::string CouperAuNul(const std::string& texte) { return texte.substr(0, texte.find('\0')); }

std::string RemplacerMot(const std::string& texte, const std::string& remplacement,
                         std::int32_t offset, std::int32_t longueur) {
  const std::size_t debut = Octet(texte, offset);
  // In "un été", offset 3 and length 3 give bytes 3 to 8, since the word holds five bytes.
  const std::size_t fin = debut + Octet(texte.substr(debut), longueur);
  return texte.substr(0, debut) + remplacement + texte.substr(fin);
}

bool VerifierOrthographe(IControleTexte& controle, const AfficherErreur& afficher) {
  // With no dictionary loaded, true comes back as for a text read to its end.
  if (!OrthographeInitialisee) return true;
  std::string texte = controle.Texte();
  if (NombreCaracteres(texte) > kTexteOrthographeMax) {
    platform::ui::Prompter().MessageBox(
        "La réponse a plus de 32767 caractères : son orthographe ne peut pas être vérifiée.",
        platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::int32_t position = 0;
  while (true) {
    std::string mot, suggestions;
    std::int32_t offset = 0, longueur = 0;
    const std::string reste = texte.substr(Octet(texte, position));
    const std::int16_t r = dezeza::SPLVerifier(reste, mot, offset, longueur, suggestions);
    if (r == 1) {
      // The library's offset counts from the start of `reste`, so `position` is added.
      controle.Selectionner(position + offset, longueur);
      std::string reponse;
      if (!afficher || !afficher(CouperAuNul(mot), suggestions, reponse)) {
        dezeza::SPLTerminer();
        return false;
      }
      texte = RemplacerMot(texte, reponse, position + offset, longueur);
      controle.DefinirTexte(texte);
      // The search resumes after the answer, which is not checked again; an ignored word would
      // otherwise be found forever. With "mto" at 3 answered by "mot", it goes on from 6.
      position += offset + NombreCaracteres(reponse);
    } else if (r == 2) {
      // The library hands the replacement it registered for this word.
      const std::string remplacement = CouperAuNul(suggestions);
      texte = RemplacerMot(texte, remplacement, position + offset, longueur);
      controle.DefinirTexte(texte);
      position += offset + NombreCaracteres(remplacement);
    } else {
      return true;
    }
  }
}

}  // namespace zuzevi
