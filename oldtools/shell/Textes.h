// Texts by number (from NuvSai32), the status line of the main window and
// the constants set once at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace zuzevi {

// Text `numero` as the library gives it, converted to UTF-8; empty for an
// unknown number.
std::string LireTexteRessource(std::int32_t numero);

// A value put into a placeholder: a text, or a number shown in its regional
// form.
using ValeurTexte = std::variant<std::string, double>;
struct Remplacement {
  std::string marque;  // "|1", "|2", "|3"
  ValeurTexte valeur;
};
// Text `numero` with each placeholder replaced, pair after pair; a value
// brought in by one pair is searched by the later pairs.
std::string FormaterTexteRessource(std::int16_t numero, const std::vector<Remplacement>& liste);
// The replacement step of FormaterTexteRessource on a given text.
std::string RemplacerMarques(std::string texte, const std::vector<Remplacement>& liste);
// A number in its ordinary text form with the user's decimal separator.
std::string TexteNombre(double valeur);

// The status line: what it shows, the message kept with it, whether it is
// shown; the window repaints it when told.
struct LigneEtat {
  std::string caption;
  std::string tag;
  bool visible = false;
  std::function<void()> repeindre;  // set by the main window
};
LigneEtat& LigneEtatPrincipale();

void AfficherMessageEtat(const std::string& texte);
void AfficherProgression(double valeur, double total);
void MasquerMessageEtat();

void InitialiserCaractereNul();
// LibelleNonReponse (text 3), LibelleSemiOuverte (text 4) and the user's
// decimal separator (from the numeric locale; "." when it gives none).
void InitialiserConstantesRegionales();

}  // namespace zuzevi
