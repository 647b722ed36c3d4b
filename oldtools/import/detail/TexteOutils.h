// What the two passes of the delimited text import share.
#pragma once

#include <string>
#include <vector>

#include "oldtools/shell/Modalites.h"

namespace zuzevi::detail {

// Only spaces go, not tabs or line ends. A text of nothing but spaces returns early, since substr
// would throw on a start at npos.
inline std::string Rogne(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

inline bool EstColonneFermee(std::int16_t t) { return t == -1 || t == 1 || t == 6 || t == 7; }

inline std::vector<std::string> Parties(const std::string& valeur, const std::string& separateur) {
  std::vector<std::string> p;
  std::int16_t n = 0;
  DecouperChaine(valeur, separateur, n, p);
  p.resize(static_cast<std::size_t>(n));
  return p;
}

// A path without '/' comes back whole, one ending in '/' gives an empty name.
inline std::string NomFichier(const std::string& chemin) {
  const auto p = chemin.find_last_of('/');
  return p == std::string::npos ? chemin : chemin.substr(p + 1);
}

}  // namespace zuzevi::detail
