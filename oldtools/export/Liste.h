// Lists of distinct tagged values with a separate count, as the older
// programs gather loops, codes and levels: a linear lookup and an append
// that refuses a value already there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuzevi {

// A tagged value: nothing (Vide), Null, a number (any width) or a text.
struct ValeurListe {
  enum class Genre { Vide, Nul, Nombre, Texte };
  Genre genre = Genre::Vide;
  double nombre = 0;
  std::string texte;

  static ValeurListe Rien() { return {}; }
  static ValeurListe Null() { return {Genre::Nul, 0, {}}; }
  static ValeurListe Nombre(double n) { return {Genre::Nombre, n, {}}; }
  static ValeurListe Texte(std::string t) { return {Genre::Texte, 0, std::move(t)}; }
};

// Texts match exactly (case included), numbers by value, a number never a
// text; nothing matches 0 and the empty text; Null matches nothing.
bool ValeursEgales(const ValeurListe& a, const ValeurListe& b);

// True with the first matching index among entries 0 .. nombre - 1;
// `position` is untouched otherwise.
bool ChercherDansListe(const ValeurListe& valeur, std::int32_t nombre, const std::vector<ValeurListe>& liste,
                       std::int16_t& position);
// Appends at index `nombre` (the list cut there first) when the value is
// not among the first `nombre` entries.
bool AjouterSansDoublon(const ValeurListe& valeur, std::int32_t& nombre, std::vector<ValeurListe>& liste);

}  // namespace zuzevi
