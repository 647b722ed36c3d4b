/*
 * Reads one or two numbers out of free text as a lower and an upper bound. LireBornes looks for a
 * start, takes the longest run of number characters and has Valeur convert it, then repeats this
 * from where the first number ended. The decimal separator comes from the shared SeparateurDecimal
 * and may be longer than one byte.
 */
#include "oldtools/shell/Bornes.h"

#include <charconv>

#include "oldtools/shell/Module.h"

namespace zuzevi {

namespace {

// Characters are bytes here: the separator and the digits are ASCII, and
// the bytes of other characters never match them.
bool EstChiffreOuSeparateur(const std::string& t, std::size_t i) {
  if (t[i] >= '0' && t[i] <= '9') return true;
  return !SeparateurDecimal.empty() && t.compare(i, SeparateurDecimal.size(), SeparateurDecimal) == 0;
}

// Valid only where EstChiffreOuSeparateur holds; a separator is stepped over whole, never byte by
// byte.
std::size_t LongueurCaractere(const std::string& t, std::size_t i) {
  if (t[i] >= '0' && t[i] <= '9') return 1;
  return SeparateurDecimal.empty() ? 1 : SeparateurDecimal.size();
}

bool EstDebutNombre(const std::string& t, std::size_t i) {
  if (EstChiffreOuSeparateur(t, i)) return true;
  // A sign counts only directly before a number character, so the dash in "5 - 10" is passed over.
  return (t[i] == '+' || t[i] == '-') && i + 1 < t.size() && EstChiffreOuSeparateur(t, i + 1);
}

std::size_t ChercherDebut(const std::string& t, std::size_t depuis) {
  for (std::size_t i = depuis; i < t.size(); ++i)
    if (EstDebutNombre(t, i)) return i;
  return std::string::npos;
}

// The number text starting at i: a sign first, then number characters.
std::size_t FinNombre(const std::string& t, std::size_t i) {
  if (t[i] == '+' || t[i] == '-') ++i;
  while (i < t.size() && EstChiffreOuSeparateur(t, i)) i += LongueurCaractere(t, i);
  return i;
}

bool Valeur(const std::string& t, std::size_t debut, std::size_t fin, double& out) {
  std::string n = t.substr(debut, fin - debut);
  if (!SeparateurDecimal.empty() && SeparateurDecimal != ".") {
    // from_chars knows only the point, so "3,5" becomes "3.5" when the separator is a comma, and a
    // text that already has a point is refused.
    if (n.find('.') != std::string::npos) return false;
    if (auto p = n.find(SeparateurDecimal); p != std::string::npos) n.replace(p, SeparateurDecimal.size(), ".");
  }
  const char* b = n.data();
  // from_chars accepts a leading minus but not a plus.
  if (*b == '+') ++b;
  if (b == n.data() + n.size()) return false;
  auto r = std::from_chars(b, n.data() + n.size(), out, std::chars_format::fixed);
  // The whole run must be used up: "1,2,3" becomes "1.2,3", stops at the comma and fails.
  return r.ec == std::errc() && r.ptr == n.data() + n.size();
}

}  // namespace

std::int16_t EstCaractereNumerique(const std::string& caractere) {
  if (caractere.size() == 1 && caractere[0] >= '0' && caractere[0] <= '9') return kVrai;
  return !caractere.empty() && caractere == SeparateurDecimal ? kVrai : kFaux;
}

std::int16_t LireBornes(const std::string& texte, double& premier, double& second) {
  if (texte.empty()) return kFaux;
  const std::size_t d1 = ChercherDebut(texte, 0);
  if (d1 == std::string::npos) return kFaux;
  const std::size_t f1 = FinNombre(texte, d1);
  double v1;
  if (!Valeur(texte, d1, f1, v1)) return kFaux;
  // Written before the second number is checked, so callers may use the results only after kVrai.
  premier = v1;
  if (f1 >= texte.size()) {
    second = premier;
    return kVrai;
  }
  const std::size_t d2 = ChercherDebut(texte, f1);
  // Text without a further number is accepted: "7 ans" gives 7 and 7.
  if (d2 == std::string::npos) {
    second = premier;
    return kVrai;
  }
  const std::size_t f2 = FinNombre(texte, d2);
  double v2;
  if (!Valeur(texte, d2, f2, v2)) return kFaux;
  second = v2;
  // Equal bounds pass, reversed ones do not.
  if (second < premier) return kFaux;
  // Trailing text is allowed, but a third number as in "1 2 3" makes the bounds ambiguous and is
  // refused.
  for (std::size_t i = f2; i < texte.size(); ++i)
    if (EstChiffreOuSeparateur(texte, i)) return kFaux;
  return kVrai;
}

}  // namespace zuzevi
