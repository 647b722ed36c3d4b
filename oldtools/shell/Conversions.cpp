#include "oldtools/shell/detail/Conversions.h"

#include <charconv>

#include "oldtools/shell/Reglages.h"

namespace zuzevi::detail {

double ValDebut(const std::string& texte) {
  std::size_t i = texte.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negatif = false;
  if (texte[i] == '+' || texte[i] == '-') negatif = texte[i++] == '-';
  // Only digits and one point can continue the number (no exponent here:
  // the lists hold codes).
  std::size_t fin = i;
  bool point = false;
  while (fin < texte.size() && ((texte[fin] >= '0' && texte[fin] <= '9') || (texte[fin] == '.' && !point))) {
    point = point || texte[fin] == '.';
    ++fin;
  }
  double v = 0;
  if (fin > i && !(fin == i + 1 && texte[i] == '.'))
    std::from_chars(texte.data() + i, texte.data() + fin, v, std::chars_format::fixed);
  return negatif ? -v : v;
}

bool EstNumerique(const std::string& texte, double& valeur) { return EstNombre(texte, valeur); }

}  // namespace zuzevi::detail
