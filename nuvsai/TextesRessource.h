// NuvSai32's texts by number: every caption and message of the older tools,
// in French and English (French where an English text is missing).
#pragma once

#include <cstdint>
#include <string>

namespace nuvsai {

inline constexpr int kLangueFrancais = 1036;
inline constexpr int kLangueAnglais = 1033;

// Stores in `chaine` the text of `numero` as Windows-1252 bytes (the callers
// convert them); an unknown number gives an empty text. Returns 0.
std::int32_t NUVLireChaineRessource(std::string& chaine, std::int32_t numero);

// The language of the texts (French by default; any other language than
// English gives French).
void NUVDefinirLangue(int langue);
int NUVLangue();
// True when a text exists for the number in the language.
bool NUVTexteExiste(std::int32_t numero, int langue);

}  // namespace nuvsai
