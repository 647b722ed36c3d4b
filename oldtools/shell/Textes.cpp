/*
 * Fetches numbered texts, fills their placeholders and keeps the process's one status line record.
 * The status functions change that record first and then call the repaint hook.
 * AfficherMessageEtat has to run before AfficherProgression, which builds its caption from the
 * stored tag. Numbers go through TexteNombre, so their look depends on the separator set by
 * InitialiserConstantesRegionales.
 */
#include "oldtools/shell/Textes.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

#include "nuvsai/TextesRessource.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Module.h"

namespace zuzevi {

std::string LireTexteRessource(std::int32_t numero) {
  std::string ansi;
  nuvsai::NUVLireChaineRessource(ansi, numero);
  return DepuisAnsi(ansi);
}

// to_chars gives the shortest digits that read back as the same double, at most a few dozen
// characters, so 64 bytes are enough. With a comma as separator 2.5 becomes "2,5".
std::string TexteNombre(double valeur) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, valeur);
  std::string text(buffer, r.ptr);
  if (!SeparateurDecimal.empty())
    if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, SeparateurDecimal);
  return text;
}

std::string FormaterTexteRessource(std::int16_t numero, const std::vector<Remplacement>& liste) {
  return RemplacerMarques(LireTexteRessource(numero), liste);
}

std::string RemplacerMarques(std::string texte, const std::vector<Remplacement>& liste) {
  for (const Remplacement& r : liste) {
    // An empty mark is found at every position, so the replacing loop below would never end.
    if (r.marque.empty()) continue;
    const std::string valeur =
        std::holds_alternative<std::string>(r.valeur) ? std::get<std::string>(r.valeur)
                                                      : TexteNombre(std::get<double>(r.valeur));
    // Inserted text is not searched again for the same placeholder.
    for (std::size_t pos = texte.find(r.marque); pos != std::string::npos;
         pos = texte.find(r.marque, pos + valeur.size())) {
      texte.replace(pos, r.marque.size(), valeur);
    }
  }
  return texte;
}

LigneEtat& LigneEtatPrincipale() {
  static LigneEtat ligne;
  return ligne;
}

namespace {
void Repeindre() {
  if (LigneEtatPrincipale().repeindre) LigneEtatPrincipale().repeindre();
}
}  // namespace

void AfficherMessageEtat(const std::string& texte) {
  LigneEtat& l = LigneEtatPrincipale();
  l.caption = texte;
  l.tag = texte;
  l.visible = true;
  Repeindre();
}

void AfficherProgression(double valeur, double total) {
  LigneEtat& l = LigneEtatPrincipale();
  // Without a positive total there is nothing to divide by, so the bare count is shown. Otherwise
  // 1 of 8 is 12.5 and shows 12, while 3 of 8 is 37.5 and shows 38.
  if (total <= 0) {
    l.caption = l.tag + " - " + TexteNombre(valeur);
  } else {
    // Rounded half to even, as the 16-bit conversion does.
    const double pourcentage = std::nearbyint(valeur / total * 100);
    l.caption = l.tag + " - " + std::to_string(static_cast<long long>(std::fabs(pourcentage))) + " %";
  }
  Repeindre();
}

void MasquerMessageEtat() {
  LigneEtatPrincipale().visible = false;
  Repeindre();
}

void InitialiserCaractereNul() { CaractereNul = std::string(1, '\0'); }

void InitialiserConstantesRegionales() {
  LibelleNonReponse = LireTexteRessource(3);
  LibelleSemiOuverte = LireTexteRessource(4);
  // The user's numeric locale stands for the regional settings' "sDecimal".
  std::string separateur = ".";
  if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    if (radix && *radix) separateur = radix;
    freelocale(loc);
  }
  if (!separateur.empty()) SeparateurDecimal = separateur;
}

}  // namespace zuzevi
