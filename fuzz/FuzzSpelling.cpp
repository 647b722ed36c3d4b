// Zuzevi's spell checker (DeZeza32 over Hunspell) on any answer text: every
// unknown word it reports lies inside the text at the characters it names,
// its suggestions are UTF-8, and a check that passes every word ends.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "oldtools/coding/DeZeza.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

namespace {

std::u32string Caracteres(std::string_view s) {
  std::u32string out;
  for (std::size_t p = 0; p < s.size();) {
    char32_t c = 0;
    out.push_back(platform::encoding::NextCodePoint(s, p, c) ? c : U'\uFFFD');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A small French dictionary of its own, so the run needs no installed one.
  const std::string dossier = platform::files::CreateTempFolder("fuzz-spelling");
  std::ofstream(dossier + "fr_FR.aff")
      << "SET UTF-8\nTRY esaitnrulodcpmévqfgbhàxèjyêzç\nREP 1\nREP f ph\n";
  std::ofstream(dossier + "fr_FR.dic") << "6\nle\nchat\nnoir\ncafé\nest\nbon\n";
  dezeza::SPLDefinirDossier(dossier);
  dezeza::SPLDefinirListePersonnelle(dossier + "perso.dic");
  return dezeza::SPLInitialiser(1036) == -1 ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string texte(reinterpret_cast<const char*>(data), size);
  const std::u32string tout = Caracteres(texte);
  std::size_t position = 0;
  for (int tour = 0;; ++tour) {
    NUV_FUZZ_CHECK(tour <= static_cast<int>(tout.size()) + 1);
    std::string reste;
    for (std::size_t i = position; i < tout.size(); ++i)
      platform::encoding::AppendUtf8(reste, tout[i]);
    std::string mot, suggestions;
    std::int32_t debut = -1, longueur = -1;
    const std::int16_t r = dezeza::SPLVerifier(reste, mot, debut, longueur, suggestions);
    NUV_FUZZ_CHECK(r == 0 || r == 1 || r == 2);
    if (r == 0) break;
    NUV_FUZZ_CHECK(debut >= 0 && longueur > 0);
    const std::u32string r32 = Caracteres(reste);
    NUV_FUZZ_CHECK(static_cast<std::size_t>(debut + longueur) <= r32.size());
    NUV_FUZZ_CHECK(Caracteres(mot) ==
                   r32.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(longueur)));
    NUV_FUZZ_CHECK(platform::encoding::IsValidUtf8(suggestions));
    // Every other word ignored for good, the others passed once.
    if (tour % 2) dezeza::SPLIgnorerTous(mot);
    position += static_cast<std::size_t>(debut + longueur);
  }
  dezeza::SPLTerminer();
  return 0;
}
