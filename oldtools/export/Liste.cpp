/*
 * Looks up and appends tagged values in a vector whose used length is a separate count held by the
 * caller. The append runs the lookup first, and both judge sameness through ValeursEgales.
 */
#include "oldtools/export/Liste.h"

#include <algorithm>

namespace zuzevi {

bool ValeursEgales(const ValeurListe& a, const ValeurListe& b) {
  using G = ValeurListe::Genre;
  // Null fails even against Null, so AjouterSansDoublon stores every Null it is given.
  if (a.genre == G::Nul || b.genre == G::Nul) return false;
  if (a.genre == G::Vide && b.genre == G::Vide) return true;
  if (a.genre == G::Vide || b.genre == G::Vide) {
    const ValeurListe& autre = a.genre == G::Vide ? b : a;
    return autre.genre == G::Nombre ? autre.nombre == 0 : autre.texte.empty();
  }
  if (a.genre != b.genre) return false;
  return a.genre == G::Nombre ? a.nombre == b.nombre : a.texte == b.texte;
}

bool ChercherDansListe(const ValeurListe& valeur, std::int32_t nombre, const std::vector<ValeurListe>& liste,
                       std::int16_t& position) {
  // The 32767 cap keeps the index within the 16-bit `position`; a count beyond the list's size is
  // clipped, and a negative one finds nothing.
  const std::int32_t n = std::min<std::int32_t>({nombre, static_cast<std::int32_t>(liste.size()), 32767});
  for (std::int32_t i = 0; i < n; ++i)
    if (ValeursEgales(liste[static_cast<std::size_t>(i)], valeur)) {
      position = static_cast<std::int16_t>(i);
      return true;
    }
  return false;
}

bool AjouterSansDoublon(const ValeurListe& valeur, std::int32_t& nombre, std::vector<ValeurListe>& liste) {
  std::int16_t p = 0;
  if (ChercherDansListe(valeur, nombre, liste, p)) return false;
  const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(nombre, 0));
  liste.resize(n + 1);
  liste[n] = valeur;
  ++nombre;
  return true;
}

}  // namespace zuzevi
