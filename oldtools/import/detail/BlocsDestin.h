// The layout of Destin files shared by their readers and the importer:
// record sizes, 16-bit numbers, and the block rule of the data sections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "oldtools/import/Commun.h"
#include "oldtools/import/Destin.h"

namespace zuzevi::detail {

inline constexpr std::size_t kTailleVariable = 95, kTailleLibelle = 39, kEnteteDonnees = 1000, kBloc = 1000;

inline std::int16_t Entier16(std::string_view o, std::size_t pos) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(o[pos]) | (static_cast<std::uint8_t>(o[pos + 1]) << 8));
}

inline std::string Enregistrement(const CLecteurOctets& f, std::size_t n) {
  return "fichier « " + f.Nom() + " », enregistrement " + std::to_string(n + 1);
}

// The size of one value and how many a block holds.
inline std::size_t TailleValeur(const VariableDestin& v) {
  switch (v.TypeVariable) {
    case 1: return 2 * static_cast<std::size_t>(v.Largeur);
    case 2: return 2;
    case 3: return 6;
    case 4: return static_cast<std::size_t>(v.Largeur);
    default: return 0;
  }
}
inline std::size_t ValeursParBloc(const VariableDestin& v) {
  if (v.TypeVariable == 1) return 500 / static_cast<std::size_t>(v.Largeur);
  if (v.TypeVariable == 2) return 500;
  if (v.TypeVariable == 3) return 166;
  return kBloc / static_cast<std::size_t>(v.Largeur);
}
inline std::int16_t Sections(const VariableDestin& v) {
  if (v.TypeVariable == 0) return 0;
  return v.NbRepetitions > 1 ? v.NbRepetitions : 1;
}
// Bytes of one section of N values: N div per-block + 1 whole blocks.
inline std::uint64_t TailleSection(const VariableDestin& v, std::uint64_t n) { return (n / ValeursParBloc(v) + 1) * kBloc; }
inline std::uint64_t PositionValeur(const VariableDestin& v, std::uint64_t k) {
  return (k / ValeursParBloc(v)) * kBloc + (k % ValeursParBloc(v)) * TailleValeur(v);
}

}  // namespace zuzevi::detail
